#include "twMovedVertexNormals.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFaceNormals = 29;
// Moved vertices beyond this fraction of the live ones: one full update.
constexpr double kFullUpdateShare = 0.25;

void SortUnique(std::vector<int>& list)
{
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace

void twMovedVertexNormals::Refresh(twTriMesh& mesh, std::vector<int>& moved)
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  twTriSet* faces = mesh.GetTriSet();
  if (moved.empty() || !vertices || !faces)
    return;
  mesh.ResetBoundingBox();
  SortUnique(moved);
  if (static_cast<double>(moved.size()) > kFullUpdateShare * vertices->GetNumLiveElements()) {
    mesh.UpdateNormals(false, true, true);
    return;
  }

  std::vector<int> around;
  around.reserve(moved.size() * 6);
  for (int v : moved)
    if (vertices->IsElementUsed(v))
      for (int f : mesh.GetVertexFaces(v))
        if (f >= 0)
          around.push_back(f);
  SortUnique(around);

  std::vector<int> ring;
  ring.reserve(around.size() * 3);
  const twVec3f* positions = vertices->GetAttributeArrayVec3f(27);
  twVec3f* faceNormals = faces->GetAttributeArrayVec3f(kFaceNormals);
  const int vertexCount = vertices->GetNumElements();
  for (int f : around) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* t = faces->GetFaceVertices(f);
    if (!t)
      continue;
    ring.insert(ring.end(), t, t + 3);
    if (!faceNormals || !positions || t[0] < 0 || t[1] < 0 || t[2] < 0 || t[0] >= vertexCount ||
        t[1] >= vertexCount || t[2] >= vertexCount)
      continue;
    const twVec3f n = (positions[t[1]] - positions[t[0]]).Cross(positions[t[2]] - positions[t[0]]);
    const float length = n.Length();
    // A face that collapsed keeps the direction it had.
    if (length > 1e-16f && std::isfinite(length))
      faceNormals[f] = n / length;
  }
  ring.insert(ring.end(), moved.begin(), moved.end());
  SortUnique(ring);
  mesh.UpdateNormalsAtVertices(ring);
}

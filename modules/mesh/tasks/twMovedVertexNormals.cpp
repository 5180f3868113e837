#include "twMovedVertexNormals.h"

#include "twAttributeIds.h"
#include "twBox.h"
#include "twElementSet.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cmath>

namespace {

// Moved vertices beyond this fraction of the live ones: one full update.
constexpr double kFullUpdateShare = 0.25;

// Orders and merges a list through a bit set over the list's own stretch
// of indices, which `set` keeps for membership tests: a footprint of
// thousands of vertices costs a sort of its tens of thousands of face
// entries otherwise, the largest part of a brush step's refresh.
void SortUnique(std::vector<int>& list, twElementSet& set)
{
  set.clear();
  set.InsertList(list);
  list.clear();
  list.reserve(set.size());
  set.ForEach([&](int i) { list.push_back(i); });
}

// A few moved vertices grow the box as moving a point does; measuring the
// whole mesh again would cost more than the move.  The box holds every
// vertex either way, and its centre stays the mesh's centre vector.
void GrowBox(twTriMesh& mesh, twPointSet& vertices, const std::vector<int>& moved, const twVec3f* positions)
{
  twBox3f box;
  vertices.GetBoundingBox(box, 0);
  const twBox3f before = box;
  const int count = vertices.GetNumElements();
  for (int v : moved)
    if (v >= 0 && v < count && vertices.IsElementUsed(v))
      box.AddPoint(positions[v]);
  if (box == before)
    return;
  vertices.SetBoundingBox(box);
  mesh.SetBoundingBox(box);
  mesh.SetVector(0, (box.min + box.max) * 0.5f);
}

}  // namespace

void twMovedVertexNormals::Refresh(twTriMesh& mesh, std::vector<int>& moved)
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  twTriSet* faces = mesh.GetTriSet();
  if (moved.empty() || !vertices || !faces)
    return;
  // Only indices of the vertex set can have moved; a stray one would
  // stretch the bit sets beyond the mesh.
  const int count = vertices->GetNumElements();
  std::erase_if(moved, [count](int v) { return v < 0 || v >= count; });
  if (moved.empty())
    return;
  twElementSet movedSet;
  SortUnique(moved, movedSet);
  if (static_cast<double>(moved.size()) > kFullUpdateShare * vertices->GetNumLiveElements()) {
    mesh.ResetBoundingBox();
    mesh.UpdateNormals(false, true, true);
    return;
  }
  const twVec3f* positions = vertices->GetAttributeArrayVec3f(27);
  if (!positions)
    return;
  GrowBox(mesh, *vertices, moved, positions);
  const int vertexCount = vertices->GetNumElements();
  auto corners = [&](int f) -> const int* {
    if (f < 0 || !faces->IsElementUsed(f))
      return nullptr;
    const int* t = faces->GetFaceVertices(f);
    if (!t || t[0] < 0 || t[1] < 0 || t[2] < 0 || t[0] >= vertexCount || t[1] >= vertexCount || t[2] >= vertexCount)
      return nullptr;
    return t;
  };
  auto cross = [&](const int* t) {
    const twVec3d p0(positions[t[0]]);
    return (twVec3d(positions[t[1]]) - p0).Cross(twVec3d(positions[t[2]]) - p0);
  };

  // One walk of each moved vertex's fan both gathers the faces whose
  // normals changed and sums the vertex's own normal, as the full update
  // does: the fans are what costs on a large mesh.
  std::vector<int> around;
  around.reserve(moved.size() * 7);
  std::vector<twVec3d> sums(moved.size(), twVec3d(0.0, 0.0, 0.0));
  for (size_t i = 0; i < moved.size(); ++i) {
    if (!vertices->IsElementUsed(moved[i]))
      continue;
    for (int f : mesh.GetVertexFaces(moved[i]))
      if (const int* t = corners(f)) {
        around.push_back(f);
        sums[i] += cross(t);
      }
  }
  twElementSet scratch;
  SortUnique(around, scratch);

  // New face normals; the corners that did not move form the ring whose
  // normals the moved faces changed too.
  twVec3f* faceNormals = faces->GetAttributeArrayVec3f(twFaceAttr::kNormals);
  std::vector<int> ring;
  ring.reserve(around.size());
  for (int f : around) {
    const int* t = corners(f);
    if (!t)
      continue;
    for (int k = 0; k < 3; ++k)
      if (!movedSet.contains(t[k]))
        ring.push_back(t[k]);
    if (!faceNormals)
      continue;
    const twVec3d n = cross(t);
    const double length = n.Length();
    // A face that collapsed keeps the direction it had.
    if (length > 1e-16 && std::isfinite(length))
      faceNormals[f] = twVec3f(n / length);
  }
  SortUnique(ring, scratch);
  if (!vertices->HasNormals(0))
    return;

  // A sum too short to give a direction goes to the mesh, which repairs it
  // from the region around.
  std::vector<int> vanished;
  auto store = [&](int v, const twVec3d& sum) {
    const double length = sum.Length();
    if (!(length > 1e-16)) {
      vanished.push_back(v);
      return;
    }
    const twVec3f n(sum / length);
    vertices->SetNormal(v, &n);
  };
  for (size_t i = 0; i < moved.size(); ++i)
    if (vertices->IsElementUsed(moved[i]))
      store(moved[i], sums[i]);
  for (int v : ring) {
    if (!vertices->IsElementUsed(v))
      continue;
    twVec3d sum(0.0, 0.0, 0.0);
    for (int f : mesh.GetVertexFaces(v))
      if (const int* t = corners(f))
        sum += cross(t);
    store(v, sum);
  }
  if (!vanished.empty())
    mesh.UpdateNormalsAtVertices(vanished);
}

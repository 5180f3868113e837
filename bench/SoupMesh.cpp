/*
 * Copies an indexed triangle list into a mesh that the manager creates under the caller's index,
 * filling the sets first and deriving the rest from them.
 */
#include "SoupMesh.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cstdint>

twTriMesh* SoupMesh::Load(twSurfaceMgr& meshes, int index, const std::vector<twVec3f>& points,
                          const std::vector<std::array<int, 3>>& faces)
{
  constexpr int kMeshes = 0x12000000;
  constexpr int kPositions = 27;
  constexpr int kTriples = 27;
  twTriMesh* mesh = meshes.CreateMesh(index, kMeshes, nullptr, nullptr);
  if (!mesh)
    return nullptr;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(kPositions);
  vertices->Reserve(uint32_t(points.size()));
  // Faces are stored unchanged below, so this relies on a new set numbering its elements from 0 in
  // the order of points: face {0, 1, 2} joins the first three.
  for (const twVec3f& p : points)
    vertices->SetPointXYZ(vertices->AddElement(), p.x, p.y, p.z);
  twTriSet* triples = mesh->GetTriSet();
  triples->CreateAttribute(kTriples);
  triples->Reserve(uint32_t(faces.size()));
  for (const auto& f : faces)
    triples->SetFaceVertices(triples->AddElement(), f.data());
  // Runs only once all triples are in, since connectivity derives from them.
  mesh->BuildTopology(1, 0, 100);
  mesh->UpdateNormals(false, false, false);
  mesh->ResetBoundingBox();
  mesh->SetFlag0(true, false);
  mesh->SetVisible(true, false);
  return mesh;
}

#include "MeshTaskHost.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

MeshTaskHost::MeshTaskHost() : TaskHost(64, 64, {TW_MESH_PLUGIN}) {}

twTriMesh* MeshTaskHost::AddMesh(int index, const MeshShape& shape, bool select, int kind)
{
  twTriMesh* mesh = Meshes()->CreateMesh(index, kind, nullptr, nullptr);
  if (!mesh)
    return nullptr;
  shape.WriteTo(*mesh->GetPointSetSlot(0), *mesh->GetTriSet());
  mesh->BuildTopology(1, 0, 100);
  mesh->UpdateNormals(false, false, false);
  mesh->ResetBoundingBox();
  mesh->SetFlag0(true, false);
  mesh->SetVisible(true, false);
  if (select)
    Meshes()->SelectObject(index, false);
  return mesh;
}

std::vector<twVec3f> MeshTaskHost::Positions(twTriMesh* mesh)
{
  std::vector<twVec3f> out;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!vertices)
    return out;
  for (int i = 0; i < vertices->GetNumElements(); ++i)
    out.push_back(*vertices->GetPoint(i));
  return out;
}

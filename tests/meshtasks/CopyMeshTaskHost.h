#pragma once
// The mesh task host with the analytic-surface module as well, for the copy
// task's plane-widget operations; its meshes are made as MeshTaskHost makes
// them.

#include "MeshFixture.h"
#include "TaskHost.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <string>
#include <vector>

class CopyMeshTaskHost : public TaskHost {
public:
  explicit CopyMeshTaskHost(bool withAnalyticSurfaces = true)
      : TaskHost(64, 64, Modules(withAnalyticSurfaces))
  {
  }

  twTriMesh* AddMesh(int index, const MeshShape& shape, bool select = true, int kind = 0x12000000)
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

private:
  static std::vector<std::string> Modules(bool withAnalyticSurfaces)
  {
    std::vector<std::string> modules{TW_MESH_PLUGIN};
    if (withAnalyticSurfaces)
      modules.push_back(TW_ANALYTIC_SURFACE_PLUGIN);
    return modules;
  }
};

#pragma once
// A functor applied to whole meshes by the mesh manager's walk, after it has
// written the fields (application, manager and the current mesh).

class twApp;
class twPointSet;
class twSurfaceMgr;
class twTriMesh;
class twTriSet;

class twMeshFunc {
public:
  virtual void Apply(int objectIndex) = 0;
  virtual ~twMeshFunc() = default;

  twApp* app = nullptr;
  twSurfaceMgr* manager = nullptr;
  twTriMesh* mesh = nullptr;
  twPointSet* vertexSet = nullptr;
  twTriSet* faceSet = nullptr;
};

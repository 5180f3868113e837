#pragma once
// What every mesh functor carries for its walk to fill: the application,
// the mesh manager (null while no module offers one), the mesh, its vertex
// set (or the point set a vertex walk actually visits) and its face set.

class twApp;
class twPointSet;
class twSurfaceMgr;
class twTriMesh;
class twTriSet;

struct twMeshFunctorFields {
  twApp* app = nullptr;
  twSurfaceMgr* manager = nullptr;
  twTriMesh* mesh = nullptr;
  twPointSet* vertexSet = nullptr;
  twTriSet* faceSet = nullptr;
};

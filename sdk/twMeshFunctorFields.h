#pragma once
// What every mesh functor carries for its walk to fill: the application,
// the mesh manager (null while no module offers one), the mesh, its vertex
// set (or the point set a vertex walk actually visits) and its face set;
// a face walk adds its mode.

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
  // The face walk's mode and the manager kind it was asked for (-1 and 0
  // outside a face walk): a drawing functor that keeps what it drew uses
  // them to choose the same faces again.
  int walkMode = -1;
  int walkTypeCode = 0;
};

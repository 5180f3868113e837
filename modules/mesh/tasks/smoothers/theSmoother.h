#pragma once
// Base of the vertex functors that do all smoothing in twMesh: the
// smoothing tasks build one by code and hand it to a vertex walk, and the
// smoothing brushes use the same classes.  The base moves nothing; its
// Begin fills the managers and tells whether the vertices are tied to a
// constraining surface (vertex attribute 32).
//
// The mesh manager's walks fill `app`; a mesh's own walk does not, so a
// caller that walks one mesh directly sets `app` first.  A smoother lives
// for one walk and is deleted by whoever made it.

#include "twPointFunc.h"

class twDataBaseMgr;
class twSurfaceMgr;

class theSmoother : public twPointFunc {
public:
  void Begin() override;
  bool Apply(int) override { return true; }

  twDataBaseMgr* database = nullptr;
  twSurfaceMgr* surfaceMgr = nullptr;
  // Read by the smoothing task after the walk: the positions moved, so the
  // normals want recomputing.
  bool refreshNormals = true;
  // Moved vertices of a constrained mesh are put back onto the surface
  // they are tied to.
  bool reConstrain = false;
  bool verticesConstrained = false;
};

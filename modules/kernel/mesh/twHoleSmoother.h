#pragma once
// Base of the functors that smooth the vertices around a hole while its
// own boundary stays fixed.  They are applied to hole ids: by
// twTriMesh::ForEachHole, by twSurfaceMgr::ApplyHoleFunc, or directly.
//
// Begin fills the three fields below from the application field, which the
// walk of the mesh manager sets and twTriMesh::ForEachHole does not: a
// caller of the mesh's own walk sets `app` first.  A caller that applies
// the functor directly fills the functor fields and these three itself.

#include "twFaceFunc.h"


class twDataBaseMgr;
class twPointSet;
class twSurfaceMgr;

class twHoleSmoother : public twFaceFunc {
public:
  twDataBaseMgr* database = nullptr;
  twSurfaceMgr* surfaceMgr = nullptr;
  // The vertex set carries surface points on a constraining mesh
  // (attribute 32).
  bool constrained = false;

  void Begin() override;
  // Puts the vertex back onto the constraining surface, searched from the
  // surface points of its interior neighbours.  The vertex keeps its point
  // and position when no neighbour offers one or the search fails; its
  // position stays when the new point does not evaluate.
  virtual void ProjectVertexToConstraint(int vertex);

protected:
  // Locks the hole's boundary, grows it by `rings` rings and runs the
  // mesh's vertex operation `operation` on the grown set with full weight
  // (ApplyVertexOperation skips locked vertices, so the boundary stays);
  // only the locks it set are taken off again.  Nothing for an unknown
  // hole.
  void SmoothBehindBoundary(int hole, int rings, unsigned operation);
};

#pragma once
// Constrained meshes: projecting vertices back onto the constraining
// surface, ring normals, and the hole curves (which need a curve manager).
// The mesh forwards the operations of its interface here.

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twTriMesh.h"

#include <deque>
#include <set>
#include <vector>

class twTriMeshImpl;

class twMeshConstraint {
public:
  explicit twMeshConstraint(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshConstraint(const twMeshConstraint&) = delete;
  twMeshConstraint& operator=(const twMeshConstraint&) = delete;

  bool GetSurfacePointAverageNormal(const ConstrainedPoint& p, twVec3f& out, int rings);
  bool ProjectVerticesToConstraint(const std::set<int>& vertices);
  void CreateHoleCurve(int hole);
  void SmoothHoleBoundary(int hole);

private:
  twTriMeshImpl& mesh_;
};

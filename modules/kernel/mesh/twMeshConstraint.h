#pragma once
// Constrained meshes: projecting vertices onto the constraining mesh, ring
// normals at surface points, and the hole curves, which need a curve
// manager.  The mesh forwards the operations of its interface here.

#include "ConstrainedPoint.h"
#include "twTriMesh.h"

#include <set>

class twCurveMgr;
class twDataBaseMgr;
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
  twDataBaseMgr* Database();
  twCurveMgr* CurveMgr();
  // The normalised sum of the vertex normals of the set; (0, 0, 1) for a
  // vanishing sum.
  twVec3f SumOfNormals(const std::set<int>& vertices);

  twTriMeshImpl& mesh_;
};

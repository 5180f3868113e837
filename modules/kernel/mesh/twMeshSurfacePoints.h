#pragma once
// Surface points: validity, position and normals, moving a point over the
// surface, closest points and plane stepping.
// The mesh forwards the operations of its interface here.

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twTriMesh.h"

#include <deque>
#include <set>
#include <vector>

class twTriMeshImpl;

class twMeshSurfacePoints {
public:
  explicit twMeshSurfacePoints(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshSurfacePoints(const twMeshSurfacePoints&) = delete;
  twMeshSurfacePoints& operator=(const twMeshSurfacePoints&) = delete;

  bool IsSurfacePointValid(const ConstrainedPoint& p);
  bool GetSurfacePointPosition(const ConstrainedPoint& p, twVec3f& out, int which);
  bool GetSurfacePointNormal(const ConstrainedPoint& p, twVec3f& out);
  bool GetSurfacePointRawNormal(const ConstrainedPoint& p, twVec3f& out);
  bool UpdateConstrainedNormals();
  bool MoveSurfacePoint(ConstrainedPoint* p, const twVec3f* target, bool skipHidden);
  bool FindSurfacePointOnLine(const std::vector<ConstrainedPointEx>& candidates, ConstrainedPoint* out, const twVec3f* point, const twVec3f* direction, bool fallback, bool skipHidden);
  bool FindSurfacePoint(const std::vector<ConstrainedPointEx>& candidates, ConstrainedPoint* out, const twVec3f* target, bool fallback, bool skipHidden);
  ConstrainedPoint GetClosestSurfacePoint(const twVec3f* p, float maxDistance, bool skipHidden);
  ConstrainedPoint GetClosestSurfacePointByNormal(const twVec3f* p, const twVec3f* normal, float maxDistance, bool skipHidden);

private:
  twTriMeshImpl& mesh_;
};

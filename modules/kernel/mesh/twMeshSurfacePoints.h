#pragma once
// Surface points: validity, position and normals, moving a point over the
// surface, closest points and plane stepping.
// The mesh forwards the operations of its interface here.

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twLine3.h"
#include "twTriMesh.h"

#include <deque>
#include <set>
#include <vector>

class twTaskDataPlaneMeshIntersection;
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
  // The interpolated vertex normal, unnormalised; `weighted` false sums a
  // face point's corners without its weights.
  bool BlendNormals(const ConstrainedPoint& p, twVec3f& out, bool weighted);
  // One run of the plane-mesh walk (task 0x2007) from `start` toward
  // `target` (operation 8), or toward the line through `target` (operation
  // 7), with the caller's record; `reached` is where it ended.
  bool RunPlaneWalk(twTaskDataPlaneMeshIntersection& record, int operation, bool skipHidden,
                    const ConstrainedPointEx& start, const twVec3f& target, const twLine3d* line,
                    ConstrainedPoint& reached);
  // The faces around the vertex that a search may land on, with their
  // triangles: hole ids, hidden faces (when asked) and faces without a
  // triangle are left out.
  std::vector<std::pair<int, twTriangle3f>> SearchFaces(int vertex, bool skipHidden);
  // A target next to where the point stands: among the faces around the
  // point's corners, the one the target projects into nearest to it.
  // False when the target projects into none of them.
  bool ProjectIntoNeighbourhood(ConstrainedPoint* p, const twVec3f& target, bool skipHidden);
  // Steps 2 to 4 of the closest-point searches around the vertex v.
  ConstrainedPoint SurfacePointNearVertex(int v, const twVec3f& p, const twVec3f* lineDirection, bool skipHidden);
  // The fallback of the searches: the face around the vertex closest to
  // the target that the target projects into.
  bool FallBackToClosestVertex(ConstrainedPoint* out, const twVec3f& target, bool skipHidden);

  twTriMeshImpl& mesh_;
};

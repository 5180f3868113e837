/*
 * Finds a point where the plane cuts a given face, starts the plane-mesh intersection task there
 * and picks up the curve it makes. Crosses and Trace read the face through Corners and apply the
 * same side test, so they agree on which faces are cut. Trace then takes the faces the curve
 * passes out of the caller's pending set, which keeps them from seeding again.
 */
#include "twSectionCurveTracer.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twCurve.h"
#include "twCurveMgr.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twPolygonClip.h"
#include "twTaskDataPlaneMeshIntersection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTriangle3f.h"

namespace {

constexpr int kIntersectionTask = 0x2007;
constexpr int kClosedSection = 4;
using twVertexAttr::kPositions;

}  // namespace

twSectionCurveTracer::twSectionCurveTracer(twApp* app, twCurveMgr* curves, twTriMesh* mesh, int meshIndex)
    : app_(app), curves_(curves), mesh_(mesh), meshIndex_(meshIndex)
{
}

bool twSectionCurveTracer::Corners(int face, twVec3f out[3]) const
{
  twTriSet* faces = mesh_ ? mesh_->GetTriSet() : nullptr;
  twPointSet* vertices = mesh_ ? mesh_->GetPointSetSlot(0) : nullptr;
  if (!faces || !vertices || face < 0 || face >= faces->GetNumElements())
    return false;
  const int* v = faces->GetFaceVertices(face);
  for (int k = 0; k < 3; ++k)
    out[k] = *vertices->GetPoint(v[k]);
  return true;
}

bool twSectionCurveTracer::Crosses(int face, const twPlane3f& plane) const
{
  twVec3f p[3];
  if (!Corners(face, p))
    return false;
  int above = 0;
  // A corner exactly on the plane counts as not above: distances 0, 0, 2 make a crossing, 0, 0, -2
  // do not.
  for (const twVec3f& c : p)
    above += plane.SignedDistance(c) > 0.0f ? 1 : 0;
  return above == 1 || above == 2;
}

bool twSectionCurveTracer::Trace(int face, const twPlane3f& plane, bool clampSeed, std::set<int>& pending,
                                 std::vector<int>* made)
{
  twVec3f p[3];
  if (!app_ || !curves_ || !Corners(face, p))
    return false;
  bool above[3];
  int count = 0;
  for (int k = 0; k < 3; ++k) {
    above[k] = plane.SignedDistance(p[k]) > 0.0f;
    count += above[k] ? 1 : 0;
  }
  if (count == 0 || count == 3)
    return false;
  // The lone corner is the one alone on its side.
  int lone = 0;
  // With one corner above, the search is for the true entry; with two above, for the false one.
  // Sides true, true, false give lone = 2.
  for (int k = 0; k < 3; ++k)
    if (above[k] == (count == 1))
      lone = k;
  twVec3f h1, h2;
  IntersectPlaneWithCornerEdges(p[lone], p[(lone + 1) % 3], p[(lone + 2) % 3], h1, h2, plane);
  const twVec3f middle = (h1 + h2) * 0.5f;

  twTriangle3f triangle;
  if (!mesh_->GetFaceTriangle(face, triangle, kPositions))
    return false;
  // The start is rebuilt from the weights instead of taken from the midpoint, so the position and
  // the face coordinates given to the task name the same point even if clamping changed the
  // weights.
  const twVec3f w = triangle.GetBarycentric(middle, clampSeed);
  const twVec3f start = triangle.p0 * w.x + triangle.p1 * w.y + triangle.p2 * w.z;

  twTaskMgr* tasks = app_->GetTaskMgr();
  twTaskData* data = tasks ? tasks->CreateTaskData(kIntersectionTask) : nullptr;
  auto* walk = dynamic_cast<twTaskDataPlaneMeshIntersection*>(data);
  if (!walk) {
    // Data of another type is let go through its reference count, by taking a reference and giving
    // it back.
    if (data) {
      data->AddRef();
      data->Release();
    }
    return false;
  }
  walk->AddRef();
  walk->opCode = kClosedSection;
  walk->createCurve = true;
  walk->curveVisible = true;
  walk->plane = twPlane3d(plane);
  walk->start.point.kind = ConstrainedPoint::kFace;
  walk->start.point.meshId = meshIndex_;
  walk->start.point.element = face;
  // Two weights are enough, as the three add up to 1: 0.2 and 0.3 leave 0.5 for the last corner.
  walk->start.point.face = {w.x, w.y};
  walk->start.position[0] = start.x;
  walk->start.position[1] = start.y;
  walk->start.position[2] = start.z;
  // Cleared before the run, so that a positive index afterwards can only come from the task.
  walk->curveIndex = 0;
  tasks->RunTaskDirect(kIntersectionTask, walk);
  // Read before Release, which may free the task data.
  const int index = walk->curveIndex;
  walk->Release();

  twCurve* curve = index > 0 ? curves_->GetCurve(index) : nullptr;
  if (!curve)
    return false;
  if (made)
    made->push_back(index);
  curve->Refresh();
  // Erasing invalidates iterators to the removed faces, so a caller looping over the set must not
  // keep one across this call. Without a face list the trace still counts as made.
  if (const std::set<int>* passed = curve->GetSegmentFaces(0, 1.0))
    for (const int f : *passed)
      pending.erase(f);
  return true;
}

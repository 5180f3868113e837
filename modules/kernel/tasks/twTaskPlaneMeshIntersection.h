#pragma once
// The plane-mesh intersection task (0x2007): traces a curve on one mesh
// where a plane cuts it, with one of the plane walkers, and copies what the
// walker found into the record.  By the record's operation code:
//   0  start to end with the first walker family, which appends to result;
//   1  start to end; 2 start to an end met loosely (its fan, its edge's
//      neighbour entries); both give start and the finishing crossings;
//   3  as 1 in the plane through both points and their normals;
//   4  the cross section through start: closed (true) or open (false, the
//      polyline from boundary to boundary still in result);
//   5, 6  `length` on both sides of start, along the surface / in space;
//   7  where the ray meets the surface, written into end;
//   8, 9  the surface point nearest to end's position, written into end.
// Operations 4 to 6 make a curve object of the result on request, which
// needs a curve manager; without one that step answers false.  Other codes
// and records of other classes answer false.  No mesh is changed.
//
// The walkers are members, reused by every request: runs of one task object
// are serialised, because a mesh asks for walks directly (RunTaskDirect,
// which does not wait for a background request to end).

#include "CrossSectionSwitch2.h"
#include "FixedPlaneSeedRayTracer.h"
#include "SeedClosestPoint.h"
#include "SeedClosestPointMultiTry.h"
#include "SeedRayTracer.h"
#include "StartEndSwitch.h"
#include "StartEndSwitch2.h"
#include "StartEndSwitchFlexAbleEnd.h"
#include "StartSpaceDistance2.h"
#include "StartSurfaceDistance2.h"
#include "twTaskAdaptor.h"

#include <mutex>

class twTaskDataPlaneMeshIntersection;

class twTaskPlaneMeshIntersection : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2007;

  // A fresh record filled from the default record.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Every field; both must be plane-mesh intersection records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  // The plane through the start s and the end e that the surface normals
  // at both tilt; false (with a plane still set) when s and e coincide.
  bool SectionPlaneFromPoints(const ConstrainedPointEx& start, const ConstrainedPointEx& end, twPlane3d& plane);

protected:
  // Held for a whole run, recursively: a curve manager called from a run
  // may move its points through the mesh, which asks this task again on
  // the same thread after the walk is done.
  std::recursive_mutex runLock_;

  StartEndSwitch startEnd_;
  StartEndSwitch2 startEnd2_;
  StartEndSwitchFlexAbleEnd flexibleEnd_;
  StartSurfaceDistance2 surfaceDistance_;
  StartSpaceDistance2 spaceDistance_;
  CrossSectionSwitch2 crossSection_;
  FixedPlaneSeedRayTracer fixedRayTracer_;
  SeedRayTracer rayTracer_;
  SeedClosestPoint closestPoint_;
  SeedClosestPointMultiTry closestPointMultiTry_;

private:
  bool Run(twTaskDataPlaneMeshIntersection& record);
  // The walker aimed from the record's start (and end, when withEnd) with
  // the record's plane; endKind fixes the end kind without an end point.
  void Aim(twDoubleSwitchConstrainedPoint2& walker, twTaskDataPlaneMeshIntersection& record, bool withEnd,
           int endKind);
  bool StartToEnd(twTaskDataPlaneMeshIntersection& record);
  bool CrossSection(twTaskDataPlaneMeshIntersection& record);
  bool SectionOfLength(twTaskDataPlaneMeshIntersection& record, twSimpleSwitch& walker);
  bool RayHit(twTaskDataPlaneMeshIntersection& record);
  bool ClosestPoint(twTaskDataPlaneMeshIntersection& record, StartEndSwitch2& walker, bool returnWalk);
  // A curve object of the result (three points or more); false without a
  // curve manager.
  bool MakeCurve(twTaskDataPlaneMeshIntersection& record, bool closed);
};

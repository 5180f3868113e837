// The plane-mesh intersection task.
//
// Every operation aims one walker from the record (start, end and their
// kinds, plane, options), runs it and copies its lists back.  The walkers
// keep their lists between runs; what a requester may keep is only what
// was copied into its record, so a later request cannot change an earlier
// answer.
//
// Positions and normals are read in the mesh's own coordinates, the frame
// the walkers work in: a plane built from transformed points would miss
// the faces it is walked over on a moved mesh.

#include "twTaskPlaneMeshIntersection.h"

#include "twApp.h"
#include "twCurve.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twLine3.h"
#include "twTaskDataPlaneMeshIntersection.h"

#include <cmath>
#include <cstdio>

namespace {

enum IntersectionOperation {
  kStartToEnd = 0,
  kStartToEnd2 = 1,
  kStartToFlexibleEnd = 2,
  kStartToEndInSectionPlane = 3,
  kCrossSection = 4,
  kSurfaceLength = 5,
  kSpaceLength = 6,
  kRayHit = 7,
  kClosestPoint = 8,
  kClosestPointMultiTry = 9,
};

// Squared lengths and lengths below these do not make a plane.
constexpr double kTinySquared = 1e-16;
constexpr double kTiny = 1e-8;

// Built when the module is loaded; the commands edit it in place.
twTaskDataPlaneMeshIntersection g_intersectionDefaults;

twVec3d PositionInDouble(const ConstrainedPointEx& p) { return {p.position[0], p.position[1], p.position[2]}; }

bool AreaNormal(twDataBaseMgr* database, const ConstrainedPoint& p, twVec3d& out)
{
  float n[3] = {0.0f, 0.0f, 0.0f};
  const bool found = database && database->GetSurfacePointAreaNormal(&p, 1, n, false);
  out = {n[0], n[1], n[2]};
  return found;
}

// e lies farther than kTiny from the line through s and t.
bool OffLine(const twVec3d& s, const twVec3d& t, const twVec3d& e)
{
  return PointLineDistance3d(twLine3d(s, t), e) > kTiny;
}

}  // namespace

// --- Records ------------------------------------------------------------------------------------

twTaskData* twTaskPlaneMeshIntersection::CreateTaskData()
{
  auto* record = new twTaskDataPlaneMeshIntersection;
  CopyTaskData(&g_intersectionDefaults, record);
  return record;
}

twTaskData* twTaskPlaneMeshIntersection::GetDefaultTaskData() { return &g_intersectionDefaults; }

void twTaskPlaneMeshIntersection::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataPlaneMeshIntersection*>(source);
  auto* to = dynamic_cast<twTaskDataPlaneMeshIntersection*>(destination);
  if (!from || !to || from == to)
    return;
  // The header assignment leaves the reference count and the operation code.
  *to = *from;
  to->opCode = from->opCode;
}

// --- Execute ------------------------------------------------------------------------------------

bool twTaskPlaneMeshIntersection::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataPlaneMeshIntersection*>(data);
  if (!record)
    return false;
  std::lock_guard<std::recursive_mutex> hold(runLock_);
  try {
    return Run(*record);
  } catch (...) {
    return false;
  }
}

bool twTaskPlaneMeshIntersection::Run(twTaskDataPlaneMeshIntersection& record)
{
  record.result.clear();
  switch (record.opCode) {
  case kStartToEnd: return StartToEnd(record);
  case kStartToEnd2:
  case kStartToFlexibleEnd: {
    twDoubleSwitchConstrainedPoint2& walker =
        record.opCode == kStartToEnd2 ? static_cast<twDoubleSwitchConstrainedPoint2&>(startEnd2_) : flexibleEnd_;
    Aim(walker, record, true, 0);
    if (!walker.Walk() || !walker.current)
      return false;
    record.walkerPoints = *walker.current;
    record.result.push_back(record.start);
    record.result.insert(record.result.end(), walker.current->begin(), walker.current->end());
    return true;
  }
  case kStartToEndInSectionPlane: {
    twPlane3d plane;
    if (!SectionPlaneFromPoints(record.start, record.end, plane))
      return false;
    Aim(startEnd2_, record, true, 0);
    startEnd2_.plane = plane;
    const bool reached = startEnd2_.Walk();
    if (startEnd2_.current)
      record.walkerPoints = *startEnd2_.current;
    else
      record.walkerPoints.clear();
    record.result = record.walkerPoints;
    return reached;
  }
  case kCrossSection: return CrossSection(record);
  case kSurfaceLength:
    surfaceDistance_.limit = record.length;
    return SectionOfLength(record, surfaceDistance_);
  case kSpaceLength:
    spaceDistance_.limit = record.length;
    return SectionOfLength(record, spaceDistance_);
  case kRayHit: return RayHit(record);
  case kClosestPoint: return ClosestPoint(record, closestPoint_, false);
  case kClosestPointMultiTry:
    closestPointMultiTry_.skipHiddenFaces = record.skipHiddenFaces;
    return ClosestPoint(record, closestPointMultiTry_, true);
  default: return false;
  }
}

void twTaskPlaneMeshIntersection::Aim(twDoubleSwitchConstrainedPoint2& walker,
                                      twTaskDataPlaneMeshIntersection& record, bool withEnd, int endKind)
{
  walker.app = app_;
  walker.start = &record.start;
  walker.startKind = record.start.point.kind;
  walker.end = withEnd ? &record.end : nullptr;
  walker.endKind = withEnd ? record.end.point.kind : endKind;
  walker.plane = record.plane;
}

bool twTaskPlaneMeshIntersection::StartToEnd(twTaskDataPlaneMeshIntersection& record)
{
  record.result.push_back(record.start);
  startEnd_.app = app_;
  startEnd_.start = &record.start;
  startEnd_.startKind = record.start.point.kind;
  startEnd_.end = &record.end;
  startEnd_.endKind = record.end.point.kind;
  startEnd_.result = &record.result;
  bool reached = false;
  try {
    reached = startEnd_.Walk(record.plane);
  } catch (...) {
    std::printf("PlaneMeshIntersection::doStartEnd FAILED\n");
    std::fflush(stdout);
    reached = false;
  }
  // The list belongs to the record, which may go before the next run.
  startEnd_.result = nullptr;
  return reached;
}

bool twTaskPlaneMeshIntersection::CrossSection(twTaskDataPlaneMeshIntersection& record)
{
  Aim(crossSection_, record, false, record.start.point.kind);
  const bool closed = crossSection_.Walk();
  const auto& a = crossSection_.pointsA;
  const auto& b = crossSection_.pointsB;
  if (!closed) {
    // Open: from one boundary through the start to the other.
    record.result.assign(a.rbegin(), a.rend());
    record.result.push_back(record.start);
    record.result.insert(record.result.end(), b.begin(), b.end());
  } else if (b.size() >= 2) {
    // A closed section lies in front B, which kept walking round.
    record.result.push_back(record.start);
    record.result.insert(record.result.end(), b.begin(), b.end());
  }
  if (record.createCurve)
    return MakeCurve(record, closed && b.size() >= 2);
  return closed;
}

bool twTaskPlaneMeshIntersection::SectionOfLength(twTaskDataPlaneMeshIntersection& record, twSimpleSwitch& walker)
{
  Aim(walker, record, false, ConstrainedPoint::kFace);
  if (!walker.Walk())
    return false;
  const auto& a = walker.pointsA;
  const auto& b = walker.pointsB;
  if (!a.empty()) {
    // The halves are joined so that the polyline runs the same way round
    // the surface normal whichever front went which way.
    const twVec3d d = PositionInDouble(a.front()) - PositionInDouble(record.start);
    const twVec3d c = walker.plane.normal.Cross(d);
    twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
    float n[3] = {0.0f, 0.0f, 0.0f};
    const bool hasNormal = database && database->GetSurfacePointNormal(&record.start.point, n, false);
    const bool aFirst = !hasNormal || twVec3d(n[0], n[1], n[2]).Dot(c) > 0.0;
    const auto& first = aFirst ? a : b;
    const auto& second = aFirst ? b : a;
    record.result.assign(first.rbegin(), first.rend());
    record.result.push_back(record.start);
    record.result.insert(record.result.end(), second.begin(), second.end());
  } else if (!b.empty()) {
    record.result.push_back(record.start);
    record.result.insert(record.result.end(), b.begin(), b.end());
  }
  if (record.createCurve)
    return MakeCurve(record, false);
  return true;
}

bool twTaskPlaneMeshIntersection::RayHit(twTaskDataPlaneMeshIntersection& record)
{
  Aim(fixedRayTracer_, record, false, ConstrainedPoint::kFace);
  fixedRayTracer_.skipHiddenFaces = record.skipHiddenFaces;
  const twVec3d s = PositionInDouble(record.start);
  const twVec3d o = record.ray.origin;
  // The plane holds the ray, and turns about it to hold the start too.
  fixedRayTracer_.plane = twPlane3d(s, o, o + record.ray.direction * 10.0);
  fixedRayTracer_.ray = record.ray;
  if (!fixedRayTracer_.Walk() || !fixedRayTracer_.current || fixedRayTracer_.current->empty())
    return false;
  record.end = fixedRayTracer_.current->back();
  return true;
}

bool twTaskPlaneMeshIntersection::ClosestPoint(twTaskDataPlaneMeshIntersection& record, StartEndSwitch2& walker,
                                               bool returnWalk)
{
  twPlane3d plane;
  if (!SectionPlaneFromPoints(record.start, record.end, plane))
    return false;
  Aim(walker, record, true, 0);
  walker.plane = plane;
  const bool reached = walker.Walk();
  if (!reached && !returnWalk)
    return false;
  if (walker.current)
    record.walkerPoints = *walker.current;
  else
    record.walkerPoints.clear();
  if (!record.walkerPoints.empty())
    record.end = record.walkerPoints.back();
  return returnWalk ? reached : true;
}

// --- The section plane --------------------------------------------------------------------------

bool twTaskPlaneMeshIntersection::SectionPlaneFromPoints(const ConstrainedPointEx& start,
                                                         const ConstrainedPointEx& end, twPlane3d& plane)
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  const twVec3d s = PositionInDouble(start);
  const twVec3d e = PositionInDouble(end);
  twVec3d ns;
  twVec3d ne;
  AreaNormal(database, start.point, ns);
  const bool hasEndNormal = AreaNormal(database, end.point, ne);
  const double d = (e - s).Length();

  if (d <= kTiny) {
    // One point gives no plane: a plane is still set, tilted by whatever
    // the normals offer, and the operation fails.
    twVec3d w = ns.Perpendicular();
    if (hasEndNormal)
      w = std::fabs(ns.Dot(ne) - 1.0) <= kTinySquared ? ne.Perpendicular() : ne;
    plane = twPlane3d(s, s + ns, e + w);
    return false;
  }

  twVec3d t;
  if (hasEndNormal) {
    const twVec3d n = (ns + ne).Normalized();
    const twVec3d m = (s + e) * 0.5;
    twVec3d near = m + n;
    if ((near - s).LengthSquared() <= kTinySquared)
      near = m + n.Perpendicular();
    const auto usable = [&](const twVec3d& p) { return (p - s).LengthSquared() > kTinySquared && OffLine(s, p, e); };
    if (usable(near))
      t = near;
    else if (usable(m + n * d))
      t = m + n * d;
    else
      t = s + ns.Perpendicular();
  } else {
    t = OffLine(s, s + ns, e) ? s + ns * d : s + ns.Perpendicular() * d;
  }
  plane = twPlane3d(s, t, e);
  return true;
}

// --- The curve ----------------------------------------------------------------------------------

bool twTaskPlaneMeshIntersection::MakeCurve(twTaskDataPlaneMeshIntersection& record, bool closed)
{
  const auto& points = record.result;
  if (points.size() < 3)
    return false;
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  twCurveMgr* curves = database ? database->GetCurveMgr() : nullptr;
  if (!curves)
    return false;
  const int index = curves->NewCurveIndex();
  twCurve* curve = curves->CreateCurve(index, record.curveVisible ? 1 : 0);
  if (!curve)
    return false;
  record.curveIndex = index;

  // An end stands in the chain as its node, named by a point of the end
  // node kind.
  const auto appendNode = [&](const ConstrainedPointEx& at) {
    const int node = curves->CreateNode(at.point);
    ConstrainedPointEx chainPoint = at;
    chainPoint.point.kind = twCurve::kEndNodeKind;
    chainPoint.point.element = node;
    curve->AppendChainPoint(curve->NewPoint(chainPoint));
    return node;
  };
  const int firstNode = appendNode(points.front());
  curves->AddStartCurve(firstNode, index);
  const size_t inner = closed ? points.size() : points.size() - 1;
  for (size_t i = 1; i < inner; ++i)
    curve->AppendChainPoint(curve->NewPoint(points[i]));
  int lastNode = firstNode;
  if (closed)
    curve->AppendChainPoint(curve->DuplicatePoint(curve->GetChainPoint(0)));
  else
    lastNode = appendNode(points.back());
  curves->AddEndCurve(lastNode, index);
  curve->SetParameterNode(0.0, firstNode);
  curve->SetParameterNode(1.0, lastNode);
  curves->UpdateCurve(index, true);
  if (!record.curveVisible)
    curve->SetVisible(false, false);
  return true;
}

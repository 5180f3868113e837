// twToolMeshPlaneSection3Points: the points' press, grab and drag, the plane
// steps and the section curve of mode 5.

#include "twToolMeshPlaneSection3Points.h"

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCurve.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMarkerMgr.h"
#include "twPlane3d.h"
#include "twShaderDataCurveCreation.h"
#include "twShaderDataCurveDefault.h"
#include "twShaderDataMarker.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDeleteCurve.h"
#include "twTaskDataPlaneMeshIntersection.h"
#include "twTaskMgr.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"
#include "twWidget.h"

#include <cmath>

// Named: the sources of the module share unity batches.
namespace mesh_section3_tool {

// The mode whose plane is not shown but cut into a section curve.
constexpr int kSectionMode = 5;

constexpr int kFlagMarkersShown = 0x10143;
// Cleared while a section tool of mode 5 is current, set again on every
// exit.
constexpr int kFlagSectionToolOff = 0x10147;

constexpr int kTaskPick = 0x2000;
constexpr int kTaskDeleteCurve = 0x5004;
constexpr int kOpCrossSection = 4;
constexpr int kOpDeleteCurve = 1;

// The curves' texture layer of the image manager.
constexpr int kCurveTextures = 8;

}  // namespace mesh_section3_tool

twToolMeshPlaneSection3Points::twToolMeshPlaneSection3Points(int objectKind, int planeMode)
    : twToolMeshPlane(objectKind, planeMode)
{
}

// --- Life cycle ---------------------------------------------------------------------------------

bool twToolMeshPlaneSection3Points::Enter(bool sameGroup)
{
  if (twMarkerMgr* markers = Markers())
    markers->SetMode(1);
  app_->SetBooleanFlag(mesh_section3_tool::kFlagMarkersShown, true, true);
  // The markers of an earlier use stay in the manager; this use starts
  // without points.
  for (int& marker : pointMarkers)
    marker = -1;
  // The old curve is forgotten, not deleted. Slots and curve are reset before the plane tool's
  // Enter, so whatever that call triggers finds a tool without points.
  sectionCurve = -1;
  const bool answer = twToolMeshPlane::Enter(sameGroup);
  if (planeMode != mesh_section3_tool::kSectionMode)
    return answer;

  InvalidateMeshTextures(mesh_section3_tool::kCurveTextures);
  if (lists.layerCurveCreation)
    lists.layerCurveCreation->enabled = false;
  twDisplayMgr* display = app_->GetDisplayMgr();
  // One redraw with the layer list, while curve creation is off, refreshes the curve layer without
  // a section curve. The main list must be set again afterwards, or later redraws would go on
  // using the layer list.
  SetRedrawMode(lists.layerList);
  display->Redraw(twRedrawView::kAllQueued);
  SetRedrawMode(lists.mainList);
  if (lists.layerCurveDefault) {
    // The set is made when absent and then emptied, so it names no curve until
    // KeepOnlySectionCurve puts one in.
    if (!lists.layerCurveDefault->curveIndices)
      lists.layerCurveDefault->curveIndices.emplace();
    lists.layerCurveDefault->curveIndices->clear();
  }
  app_->SetBooleanFlag(mesh_section3_tool::kFlagSectionToolOff, false, true);
  return answer;
}

void twToolMeshPlaneSection3Points::Exit(bool sameGroup)
{
  app_->SetBooleanFlag(mesh_section3_tool::kFlagSectionToolOff, true, true);
  twToolMeshPlane::Exit(sameGroup);
}

void twToolMeshPlaneSection3Points::Resume()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  if (planeMode == mesh_section3_tool::kSectionMode) {
    InvalidateMeshTextures(mesh_section3_tool::kCurveTextures);
    // The curve textures were just invalidated, so the section curve is handed to the creation
    // record again before the layer list is drawn. Without a curve the record stays as it was.
    if (sectionCurve != -1 && lists.layerCurveCreation) {
      lists.layerCurveCreation->enabled = true;
      lists.layerCurveCreation->curveIndex = sectionCurve;
      lists.layerCurveCreation->mode = 0;
    }
    SetRedrawMode(lists.layerList);
    display->Redraw(twRedrawView::kAllQueued);
    SetRedrawMode(lists.mainList);
  } else {
    SetRedrawMode(lists.mainList);
    display->Redraw(twRedrawView::kAllQueued);
  }
  AfterResume();
}

void twToolMeshPlaneSection3Points::AfterBuildLists()
{
  // The base call comes first because it builds the lists; the marker record is looked up only
  // after that.
  twToolMeshPlane::AfterBuildLists();
  if (lists.marker)
    lists.marker->enabled = true;
}

// --- Managers and points ------------------------------------------------------------------------

twMarkerMgr* twToolMeshPlaneSection3Points::Markers() { return DataBaseMgr()->GetMarkerMgr(); }

twCurveMgr* twToolMeshPlaneSection3Points::Curves() { return DataBaseMgr()->GetCurveMgr(); }

bool twToolMeshPlaneSection3Points::AllPlaced() const
{
  return pointMarkers[0] != -1 && pointMarkers[1] != -1 && pointMarkers[2] != -1;
}

int twToolMeshPlaneSection3Points::FirstFreeSlot() const
{
  // The lowest free slot is taken, so the points fill up in order: with slots {4, -1, -1} the
  // answer is 1.
  for (int slot = 0; slot < 3; ++slot)
    if (pointMarkers[slot] == -1)
      return slot;
  return -1;
}

// Pass a real marker index only. A free slot holds -1, so a search for -1 would answer that slot
// instead of reporting that nothing was found.
int twToolMeshPlaneSection3Points::SlotOf(int marker) const
{
  for (int slot = 0; slot < 3; ++slot)
    if (pointMarkers[slot] == marker)
      return slot;
  return -1;
}

// On failure the output is left untouched, so callers must test the answer before using it.
// Success also proves that the marker manager exists, which several callers rely on.
bool twToolMeshPlaneSection3Points::Position(int slot, twVec3d& out)
{
  twMarkerMgr* markers = Markers();
  float p[3] = {0.0f, 0.0f, 0.0f};
  if (!markers || pointMarkers[slot] == -1 || !markers->GetMarkerPosition(p, pointMarkers[slot], 0))
    return false;
  out = twVec3d(p[0], p[1], p[2]);
  return true;
}

bool twToolMeshPlaneSection3Points::UnderCursor(int marker, float x, float y)
{
  twMarkerMgr* markers = Markers();
  float p[3] = {0.0f, 0.0f, 0.0f};
  twVec2d at;
  if (!markers || marker == -1 || !markers->GetMarkerPosition(p, marker, 0) ||
      !ProjectToView(twVec3d(p[0], p[1], p[2]), at))
    return false;
  // The hit area is a square around the projected marker, edges included. With a half size of 5
  // and a marker at x = 100, a cursor at x = 105 still hits and one at 106 misses.
  return std::fabs(at.x - x) <= pickHalfSize && std::fabs(at.y - y) <= pickHalfSize;
}

bool twToolMeshPlaneSection3Points::PickSurface(float x, float y, ConstrainedPoint& out)
{
  pickData.x = x;
  pickData.y = y;
  // The pick task reads the cursor from pickData and leaves its result there. A run that succeeds
  // may still have met no face, so both answers are needed before the point is filled in.
  if (!app_->GetTaskMgr()->RunTask(mesh_section3_tool::kTaskPick, &pickData) || !pickData.faceHit)
    return false;
  out = ConstrainedPoint{};
  out.kind = ConstrainedPoint::kFace;
  out.meshId = pickData.meshIndex;
  out.element = pickData.face;
  out.face = {static_cast<float>(pickData.u), static_cast<float>(pickData.v)};
  return true;
}

// --- Press, drag and release --------------------------------------------------------------------

bool twToolMeshPlaneSection3Points::AcceptButtonDown(float x, float y)
{
  twMarkerMgr* markers = Markers();
  if (!markers)
    return false;
  // What the last press left behind is cleared first, so a press that hits nothing cannot go on as
  // a drag or a parallel move.
  markers->ClearSelection();
  parallelMove = false;
  grabbed = false;
  if (AllPlaced()) {
    Grab(x, y);
  } else {
    // With one or two points the plane is updated right here. After the third, Grab does it,
    // because it calls PlaneFromThreePoints.
    Place(x, y);
    // The third point just placed is grabbed at once: the press that
    // placed it may go on as a drag.
    if (AllPlaced())
      Grab(x, y);
    else
      UpdateByNumberOfPoints();
  }
  if (grabbed)
    OverlayRedraw(false);
  return false;
}

void twToolMeshPlaneSection3Points::Grab(float x, float y)
{
  twMarkerMgr* markers = Markers();
  activePoint = -1;
  // The first slot under the cursor wins, so where markers overlap the lower slot is grabbed.
  for (int slot = 0; slot < 3; ++slot) {
    if (!UnderCursor(pointMarkers[slot], x, y))
      continue;
    markers->SelectObject(pointMarkers[slot], true);
    grabbed = true;
    activePoint = slot;
    break;
  }
  if (activePoint == -1)
    return;
  // Shift is read at the press and holds for the whole drag; pressing or letting go of it later
  // changes nothing. Only the first point in mode 5 can move the plane in parallel.
  parallelMove = activePoint == 0 && planeMode == mesh_section3_tool::kSectionMode &&
                 IsModifierHeld(twModifierKey::Shift);
  // This call does more than give a normal: it writes the plane and, in mode 5, traces the curve
  // anew. The normal stays fixed during the drag as the reference for MovePlaneParallel and for
  // the direction check in ParallelCurveStep.
  lastNormal = PlaneFromThreePoints();
}

void twToolMeshPlaneSection3Points::Place(float x, float y)
{
  twMarkerMgr* markers = Markers();
  // A free slot is a precondition: AcceptButtonDown comes here only while one is left.
  activePoint = FirstFreeSlot();
  int found = -1;
  int index = 0;
  // All markers of the manager are tried, not just this tool's, so one left from an earlier use
  // can serve as a point without a second being made on top of it.
  for (bool more = markers->GetFirstObjectIndex(&index); more; more = markers->GetNextObjectIndex(&index))
    if (UnderCursor(index, x, y)) {
      found = index;
      break;
    }
  if (found != -1) {
    grabbed = true;
    // A marker that already is one of the points is grabbed again; a foreign one goes into the
    // free slot. With slots {4, -1, -1}, pressing on marker 4 makes slot 0 active, while pressing
    // on marker 9 puts it in slot 1.
    const int slot = SlotOf(found);
    if (slot != -1)
      activePoint = slot;
    else
      pointMarkers[activePoint] = found;
    markers->SelectObject(found, true);
    return;
  }
  ConstrainedPoint picked;
  // A press beside the surface places nothing: the slot stays free and no drag begins. The same
  // holds when the marker cannot be created below.
  if (!PickSurface(x, y, picked))
    return;
  const int marker = markers->CreateMarker(picked, twTypeCode::kMarkers);
  if (marker < 0)
    return;
  markers->SelectObject(marker, true);
  pointMarkers[activePoint] = marker;
  grabbed = true;
}

bool twToolMeshPlaneSection3Points::AcceptDrag(float x, float y)
{
  if (!grabbed)
    return false;
  twMarkerMgr* markers = Markers();
  const int marker = activePoint != -1 ? pointMarkers[activePoint] : -1;
  // A marker that does not stand on a surface is not dragged.
  if (markers && marker != -1 && markers->GetMarkerPoint(marker).kind != ConstrainedPoint::kExplicit) {
    ConstrainedPoint picked;
    // When the cursor leaves the surface the marker keeps its last place and the plane is not
    // recomputed, but the drag goes on and picks up again on the next hit.
    if (PickSurface(x, y, picked)) {
      markers->SetMarkerPoint(marker, picked);
      UpdateByNumberOfPoints();
    }
  }
  OverlayRedraw(false);
  return false;
}

bool twToolMeshPlaneSection3Points::AcceptButtonUp(float, float)
{
  if (!grabbed)
    return false;
  if (twMarkerMgr* markers = Markers())
    markers->ClearSelection();
  grabbed = false;
  twDisplayMgr* display = app_->GetDisplayMgr();
  // In mode 5, and in the other modes during a drag, only the active view was redrawn, so any
  // further views are brought up to date on release.
  if (display->GetNumVisibleViews() > 1) {
    SetRedrawMode(lists.mainList);
    display->Redraw(twRedrawView::kAllQueued);
  }
  return false;
}

void twToolMeshPlaneSection3Points::ReportSelection(float x, float y)
{
  twToolMeshPlane::ReportSelection(x, y);
  if (!HasSelectedMeshes())
    return;
  grabbed = false;
  const int slot = FirstFreeSlot();
  if (slot == -1)
    return;
  activePoint = slot;
  // The click that selected a mesh counts as a press too, so it places the next point straight
  // away. With all three points placed it only selects.
  AcceptButtonDown(x, y);
}

// --- Middle button, wheel and keys --------------------------------------------------------------

int twToolMeshPlaneSection3Points::ButtonDownMiddle(twVec2f pos)
{
  // The curve stays in the curve manager as an ordinary curve.
  sectionCurve = -1;
  app_->SetBooleanFlag(mesh_section3_tool::kFlagMarkersShown, true, true);
  twMarkerMgr* markers = Markers();
  const bool sectionMode = planeMode == mesh_section3_tool::kSectionMode;
  // Mode 5 drops the curve from its display records but keeps the points. The other modes delete
  // the markers and free the slots.
  if (sectionMode) {
    if (lists.layerCurveDefault && lists.layerCurveDefault->curveIndices)
      lists.layerCurveDefault->curveIndices->clear();
    InvalidateMeshTextures(mesh_section3_tool::kCurveTextures);
    if (lists.layerCurveCreation)
      lists.layerCurveCreation->enabled = false;
    SetRedrawMode(lists.layerList);
  } else {
    for (int& marker : pointMarkers) {
      if (marker != -1 && markers)
        markers->DeleteObject(marker, false);
      marker = -1;
    }
  }
  const int answer = twToolMeshPlane::ButtonDownMiddle(pos);
  if (sectionMode) {
    // The points stay: the mesh they stand on is selected again, so that
    // the widget comes back and the next press grabs them.
    twSurfaceMgr* meshes = SurfaceMgr();
    // One point is enough to find the mesh, so the loop ends at the first occupied slot.
    for (const int marker : pointMarkers)
      if (marker != -1) {
        if (markers && meshes)
          meshes->SelectObject(markers->GetMarkerPoint(marker).meshId, true);
        break;
      }
    SetRedrawMode(lists.mainList);
  }
  return answer;
}

void twToolMeshPlaneSection3Points::OnMouseWheel(int delta, twVec2f pos)
{
  WheelStepMarker(static_cast<float>(delta), pos);
  app_->SetBooleanFlag(mesh_section3_tool::kFlagMarkersShown, true, true);
  OverlayRedraw(false);
}

int twToolMeshPlaneSection3Points::OnCommand(int command, int action)
{
  // The marker step is tried before anything else, and a key it takes goes no further.
  if (KeyStepMarker(command, action)) {
    app_->SetBooleanFlag(mesh_section3_tool::kFlagMarkersShown, true, true);
    OverlayRedraw(true);
    return 1;
  }
  // The plane tool would turn the plane with them.
  if (command == twToolCommand::Left || command == twToolCommand::Right)
    return 0;
  return twToolMeshPlane::OnCommand(command, action);
}

// --- The plane steps ----------------------------------------------------------------------------

void twToolMeshPlaneSection3Points::UpdateByNumberOfPoints()
{
  // The slots fill in order, so an empty first slot means there are no points at all. A parallel
  // move comes into play only once all three exist.
  if (pointMarkers[0] == -1)
    return;
  if (pointMarkers[1] == -1)
    PlaneFromOnePoint();
  else if (pointMarkers[2] == -1)
    PlaneFromTwoPoints();
  else if (parallelMove)
    MovePlaneParallel();
  else
    PlaneFromThreePoints();
}

void twToolMeshPlaneSection3Points::WritePlane(const twPlane3d& plane)
{
  twAnalyticSurfaceMgr* analytic = AnalyticMgr();
  if (!analytic)
    return;
  const int id = PlaneId();
  // Made when the id holds none yet: the points define the plane whole.
  if (twAnalyticPlane* object = analytic->GetPlane(id))
    object->SetPlane3d(plane);
  // The plane is made active whether or not an object was found for the id, and the widget goes
  // back to part 0.
  analytic->SetActive(id, true);
  if (twWidget* widget = GetWidget())
    widget->SetActivePart(0);
}

twVec3d twToolMeshPlaneSection3Points::PlaneFromOnePoint()
{
  twVec3d p0;
  if (!Position(0, p0))
    return {0.0, 0.0, 0.0};
  // One point fixes no direction, so the plane is taken as horizontal: a point at (1, 2, 5) gives
  // the plane z = 5. No section curve is traced at this stage, even in mode 5.
  const twPlane3d plane(p0, twVec3d(0.0, 0.0, 1.0));
  WritePlane(plane);
  return plane.normal;
}

twVec3d twToolMeshPlaneSection3Points::PlaneFromTwoPoints()
{
  twMarkerMgr* markers = Markers();
  twVec3d p0, p1;
  float n[3] = {0.0f, 0.0f, 0.0f};
  // The marker manager needs no test of its own: Position fails without one, and the conditions
  // stop there before the normal is asked for.
  if (!Position(0, p0) || !Position(1, p1) || !markers->GetMarkerNormal(n, pointMarkers[0], 1, 0))
    return {0.0, 0.0, 0.0};
  // The third point is the first one moved along its surface normal, so the plane holds both
  // points and stands upright on the surface at the first. Points (0,0,0) and (1,0,0) with normal
  // (0,0,1) give the plane y = 0.
  const twPlane3d plane(p0, p1, p0 + twVec3d(n[0], n[1], n[2]));
  WritePlane(plane);
  if (planeMode == mesh_section3_tool::kSectionMode)
    CurveStep(plane);
  return plane.normal;
}

twVec3d twToolMeshPlaneSection3Points::PlaneFromThreePoints()
{
  twVec3d p0, p1, p2;
  if (!Position(0, p0) || !Position(1, p1) || !Position(2, p2))
    return {0.0, 0.0, 0.0};
  // The order of the points decides which way the normal faces: exchanging two of them turns it
  // round. ParallelCurveStep depends on this to notice a curve that runs backwards.
  const twPlane3d plane(p0, p1, p2);
  WritePlane(plane);
  if (planeMode == mesh_section3_tool::kSectionMode)
    CurveStep(plane);
  return plane.normal;
}

twVec3d twToolMeshPlaneSection3Points::MovePlaneParallel()
{
  twVec3d p0;
  if (!Position(0, p0))
    return {0.0, 0.0, 0.0};
  // Only the first point's position is used, with the normal kept from the press. The other two
  // points do not steer the plane here; they are moved after it along the new curve.
  const twPlane3d plane(p0, lastNormal);
  WritePlane(plane);
  if (planeMode == mesh_section3_tool::kSectionMode)
    ParallelCurveStep(plane);
  return plane.normal;
}

// --- The section curve --------------------------------------------------------------------------

int twToolMeshPlaneSection3Points::TraceSectionCurve(const twPlane3d& plane)
{
  twMarkerMgr* markers = Markers();
  twVec3d p0;
  // All that the trace needs is checked before the record is touched. On any failure the answer is
  // -1, which this class uses for no curve.
  if (!planeIntersectionData || !markers || !Position(0, p0))
    return -1;
  twTaskDataPlaneMeshIntersection& record = *planeIntersectionData;
  record.opCode = mesh_section3_tool::kOpCrossSection;
  record.createCurve = true;
  record.curveVisible = true;
  record.plane = plane;
  // The cut starts from the first point, given both as the surface element it stands on and as a
  // position.
  record.start.point = markers->GetMarkerPoint(pointMarkers[0]);
  record.start.position[0] = static_cast<float>(p0.x);
  record.start.position[1] = static_cast<float>(p0.y);
  record.start.position[2] = static_cast<float>(p0.z);
  if (!app_->GetTaskMgr()->RunTask(twTaskDataPlaneMeshIntersection::kTaskId, &record))
    return -1;
  return record.curveIndex;
}

void twToolMeshPlaneSection3Points::DeleteCurve(int curve)
{
  twTaskDataDeleteCurve record;
  record.opCode = mesh_section3_tool::kOpDeleteCurve;
  // The callers set sectionCurve to -1 after this, since the index no longer names their curve.
  record.objectIndex = curve;
  app_->GetTaskMgr()->RunTask(mesh_section3_tool::kTaskDeleteCurve, &record);
}

void twToolMeshPlaneSection3Points::KeepOnlySectionCurve()
{
  twShaderDataCurveDefault* record = lists.layerCurveDefault;
  if (!record)
    return;
  if (!record->curveIndices)
    record->curveIndices.emplace();
  record->curveIndices->clear();
  // This also runs after a failed trace. The set then holds just -1, and the curve of the step
  // before is no longer listed.
  record->curveIndices->insert(sectionCurve);
}

void twToolMeshPlaneSection3Points::CurveStep(const twPlane3d& plane)
{
  // The old curve goes before the new one is traced, so a drag does not pile up a curve per step.
  // A curve given up by the middle button is spared, because sectionCurve is -1 by then.
  if (sectionCurve != -1) {
    DeleteCurve(sectionCurve);
    sectionCurve = -1;
  }
  sectionCurve = TraceSectionCurve(plane);
  KeepOnlySectionCurve();
}

void twToolMeshPlaneSection3Points::ParallelCurveStep(const twPlane3d& plane)
{
  twCurveMgr* curves = Curves();
  // The second and third point keep their parameters on the curve: where
  // they were on the old one is where they go on the new one.
  bool follow = false;
  double t1 = 0.0, t2 = 0.0;
  if (sectionCurve != -1 && curves) {
    twVec3d p1, p2;
    twCurve* old = curves->GetCurve(sectionCurve);
    // The parameters must be read before the old curve is deleted below. If either point has no
    // position the curve is still replaced, but the points are not moved.
    if (old && Position(1, p1) && Position(2, p2)) {
      t1 = old->GetParameterAt(twVec3f(p1));
      t2 = old->GetParameterAt(twVec3f(p2));
      follow = true;
    }
    DeleteCurve(sectionCurve);
    sectionCurve = -1;
  }
  sectionCurve = TraceSectionCurve(plane);
  twCurve* fresh = follow && sectionCurve != -1 ? curves->GetCurve(sectionCurve) : nullptr;
  if (fresh) {
    // A point that stood at parameter 0.25 of the old curve goes to 0.25 of the new one.
    SetPointsAlong(*fresh, t1, t2);
    // The new curve may run the other way round: the plane through the
    // moved points then faces away from the one the press saw.
    twVec3d p0, p1, p2;
    // A negative dot product means that the two normals face opposite ways: (0,0,-1) against
    // (0,0,1) gives -1. The curve is then reversed and the points are set a second time, because
    // the same parameters now count from the other end.
    if (Position(0, p0) && Position(1, p1) && Position(2, p2) &&
        twPlane3d(p0, p1, p2).normal.Dot(lastNormal) < 0.0) {
      ReverseCurve(*curves, *fresh, sectionCurve);
      SetPointsAlong(*fresh, t1, t2);
    }
  }
  KeepOnlySectionCurve();
}

void twToolMeshPlaneSection3Points::SetPointsAlong(twCurve& curve, double t1, double t2)
{
  // The manager is not tested because this runs only after Position succeeded for both points. The
  // first point is left out, as it is the one being dragged. A parameter without a point leaves
  // its marker where it was.
  twMarkerMgr* markers = Markers();
  ConstrainedPointEx at;
  if (curve.GetPointAtParameter(t1, &at))
    markers->SetMarkerPointEx(pointMarkers[1], at);
  if (curve.GetPointAtParameter(t2, &at))
    markers->SetMarkerPointEx(pointMarkers[2], at);
}

// The curve runs the other way: its end nodes exchange their roles in both
// the nodes' curve lists and the curve's parameter map.  A closed curve
// starts and ends at one node, so the curve leaves both of its lists
// before it enters them again.
void twToolMeshPlaneSection3Points::ReverseCurve(twCurveMgr& curves, twCurve& curve, int index)
{
  // Both nodes are read before anything changes, since the parameter map is overwritten further
  // down. With nodes 7 and 9 at parameters 0.0 and 1.0, the map ends as 9 and 7.
  const int first = curve.GetParameterNode(0.0);
  const int last = curve.GetParameterNode(1.0);
  curves.RemoveStartCurve(first, index);
  curves.RemoveEndCurve(last, index);
  curves.AddEndCurve(first, index);
  curves.AddStartCurve(last, index);
  curve.SetParameterNode(0.0, last);
  curve.SetParameterNode(1.0, first);
  curve.Reverse();
}

// --- Drawing ------------------------------------------------------------------------------------

void twToolMeshPlaneSection3Points::OverlayRedraw(bool allViews)
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  // Outside mode 5 there is no curve to overlay, so the current list is simply redrawn, in all
  // views when asked. Mode 5 does not read allViews and draws the active view only.
  if (planeMode != mesh_section3_tool::kSectionMode) {
    display->Redraw(allViews ? twRedrawView::kAllNow : display->GetActiveView());
    return;
  }
  twShaderDataCurveCreation* record = lists.overlayCurveCreation;
  if (record && sectionCurve != -1) {
    record->enabled = true;
    record->curveIndex = sectionCurve;
    record->mode = 0;
  }
  SetRedrawMode(lists.overlayList);
  display->Redraw(display->GetActiveView());
  // The record shows the curve only while its overlay is drawn.
  if (record)
    record->enabled = false;
  // The main list has to come back here, or the next ordinary redraw would use the overlay list.
  SetRedrawMode(lists.mainList);
}

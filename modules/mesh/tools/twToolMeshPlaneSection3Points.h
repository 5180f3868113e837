#pragma once
// twToolMeshPlaneSection3Points: a plane tool whose plane the user does not
// drag but defines by up to three points placed on mesh surfaces.  The
// points are markers of the marker manager: one point makes the plane
// horizontal through it, two make it pass through both and contain the
// surface normal at the first, three make it pass through all three.
//
// In modes 1 and 2 the plane is the active analytic plane the mesh display
// clips or colours by, as in the plane tool.  In mode 5 the plane is not
// drawn: the tool traces the cross-section curve of the mesh through the
// first point in that plane and shows it, tracing it anew whenever a point
// moves.  There, pressing the first point with Shift moves the plane
// parallel to itself, and the other two points slide along the new curve
// by keeping their curve parameters.
//
// The points outlive the tool: leaving it keeps the markers, entering it
// again forgets them (without deleting them).  Without a marker manager no
// point is ever placed and the plane is only what the plane tool's own
// operations make of it.
//
// The widget never takes a press, a drag or a release here: the press,
// drag and release hooks place, grab and move the points and answer
// false.

#include "twToolMeshPlane.h"
#include "twVec3.h"

struct ConstrainedPoint;
class twCurve;
class twCurveMgr;
class twMarkerMgr;
class twPlane3d;

class twToolMeshPlaneSection3Points : public twToolMeshPlane {
public:
  twToolMeshPlaneSection3Points(int objectKind, int planeMode);

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Resume() override;
  // Steps through the markers; the plane tool's wheel edit of the plane is
  // not offered here.
  void OnMouseWheel(int delta, twVec2f pos) override;
  // Up and Down step through the markers; Left and Right do nothing.
  int OnCommand(int command, int action) override;

  // Modes 1 and 2 delete the points; mode 5 keeps them and the last curve.
  int ButtonDownMiddle(twVec2f pos) override;
  // A selection made by the selection gestures places the next point where
  // it was made.
  void ReportSelection(float x, float y) override;
  void AfterBuildLists() override;
  bool AcceptButtonDown(float x, float y) override;
  bool AcceptButtonUp(float x, float y) override;
  bool AcceptDrag(float x, float y) override;

  // The plane steps: each writes the plane into the analytic plane the tool
  // edits, switches it active and answers the new plane's normal (zero
  // when the points it needs are not there).
  twVec3d PlaneFromOnePoint();
  twVec3d PlaneFromTwoPoints();
  twVec3d PlaneFromThreePoints();
  twVec3d MovePlaneParallel();
  // The section curve of the mesh under the first point in the plane; its
  // curve index, -1 when none was made.
  int TraceSectionCurve(const twPlane3d& plane);

private:
  twMarkerMgr* Markers();
  twCurveMgr* Curves();
  bool AllPlaced() const;
  int FirstFreeSlot() const;
  int SlotOf(int marker) const;
  bool Position(int slot, twVec3d& out);
  // The marker's window position lies in the square of `pickHalfSize`
  // pixels around (x, y), edges included.
  bool UnderCursor(int marker, float x, float y);
  // The point in the face under (x, y).
  bool PickSurface(float x, float y, ConstrainedPoint& out);
  void Place(float x, float y);
  void Grab(float x, float y);
  void UpdateByNumberOfPoints();
  // The plane stored, switched active, and the widget's part 0 made the
  // active one.
  void WritePlane(const twPlane3d& plane);
  void CurveStep(const twPlane3d& plane);
  void ParallelCurveStep(const twPlane3d& plane);
  void DeleteCurve(int curve);
  // Moves the second and third point to the curve's points at t1 and t2.
  void SetPointsAlong(twCurve& curve, double t1, double t2);
  void ReverseCurve(twCurveMgr& curves, twCurve& curve, int index);
  void KeepOnlySectionCurve();
  // allViews: modes other than 5 redraw every view instead of the active one.
  void OverlayRedraw(bool allViews);

  // The last left press hit or placed a point; drags move that point.
  bool grabbed = false;
  // Marker index of the first, second and third point; -1 = not placed.
  int pointMarkers[3] = {-1, -1, -1};
  // Slot (0 to 2) of the point drags move; -1 = none.
  int activePoint = -1;
  // The first point was pressed with Shift in mode 5: drags move the plane
  // parallel to itself.
  bool parallelMove = false;
  // Normal of the three-point plane at the last press that found a point
  // while all three were placed.
  twVec3d lastNormal{0.0, 0.0, 0.0};
  // The section curve the tool made last (mode 5); -1 = none.
  int sectionCurve = -1;
  // Half size, in pixels, of the square around the cursor in which a press
  // finds a point.
  float pickHalfSize = 10.0f;
};

#pragma once
// twToolMeshTouchProber: new faces of a constrained mesh from probe points
// the operator touches on the surface (tools 0xC001A and 0xC001B).
//
// Each touch leaves a marker at a facing hole-boundary vertex under the
// cursor, or else at the surface point there; the marker manager keeps the
// touched markers in order as its probe list.  A drag moves the probe that
// was touched last (or the marker the press found).  The middle button
// builds an open strip of quads over the probe list with the extrusion task
// (0x2031) and starts a new list; the keys z, x and c build an open strip, an
// open fan or a closed fan over the same list and keep it, so that another
// build can be tried.  Delete takes the last probe back, Escape drops the
// list.
//
// Markers live in the marker manager, which no module of this system
// registers: without one the tool places nothing, and a build hands the
// extrusion task an empty list, which it refuses.  The curve snap of Shift
// and Ctrl needs the curve-information task and the curve manager; while
// either is missing a touch with those keys takes the surface point as a
// plain touch does.

#include "ConstrainedPoint.h"
#include "twToolMeshSelectionBase.h"

#include <vector>

class twMarkerMgr;
class twTaskDataExtrudeMesh;

class twToolMeshTouchProber : public twToolMeshSelectionBase {
public:
  // `argument` is kept with the tool and read by nothing: the two
  // registrations differ by it alone.
  twToolMeshTouchProber(int objectKind, int argument);

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Resume() override;
  void OnModifierKey(int modifier, int action) override;
  int OnCommand(int command, int action) override;
  void OnKey(int key, int action) override;
  // An extrusion request (0x2031) runs on a private copy that carries the
  // tool's kind and the probe list, hands its results back to `data` and
  // answers the run's result; a request without a record runs nothing and
  // is refused.  Other requests go to the selection base.
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;

  // Mode 9 of the selection base's rows.
  void OnMoveInMode(float x, float y) override;
  void OnLeftDownInMode(float x, float y) override;
  void OnLeftDragInMode(float x, float y) override;
  int ButtonDownMiddle(twVec2f pos) override;
  // Probing selects no faces: nothing to report.
  void ReportSelection(float, float) override {}

  int GetArgument() const { return argument_; }
  int GetCurrentMarker() const { return currentMarker_; }

protected:
  // What lies under the cursor for a probe.
  struct Target {
    ConstrainedPoint point;
    // A curve point: the marker follows Ctrl into its locked state.
    bool onCurve = false;
  };

  twMarkerMgr* Markers();
  std::vector<int> Probes();
  // The marker under the cursor while markers are shown (bool flag
  // 0x10143), with its position when asked; -1 for none.
  int MarkerUnderCursor(float x, float y, twVec3f* position);
  // The target under (x, y): a facing hole-boundary vertex (unless
  // `withHoles` is false), a curve point with Shift or Ctrl, or the surface
  // point under the cursor.  False when there is none, or when the point
  // cannot be evaluated: a marker there would have no place.
  bool TargetAt(float x, float y, bool withHoles, Target* out);
  // The hole query at (x, y): the boundary vertex under the cursor when it
  // faces the viewer.  Mesh, hole, position in the hole's loop and vertex,
  // or false.
  bool FacingHoleVertexAt(float x, float y, int* mesh, int* hole, int* loopIndex, int* vertex);
  // The new marker at the point, appended to the probe list; -1 when the
  // marker manager has no place for it.
  int AppendProbeAt(const ConstrainedPoint& point);
  // Whether the surface gives the point a position and a normal.
  bool HasPlace(const ConstrainedPoint& point);
  void SetMarkerLocked(int marker, bool locked);

  // The marker selection cleared, then the manager told probing ended.
  void EndProbing();
  // Texture layer of the object kind the build changed: 1 meshes, 2
  // constrained meshes, 8 every layer for other kinds.
  int BuiltLayer() const;
  // The three records that follow bool flag 0x1012D take its value.
  void FollowConstrainedDepthFlag();
  // The layer list drawn, then back to the main list.
  void RedrawLayerList(int viewId);
  // The overlay list drawn in the active view, then back to the main list.
  void RedrawOverlayView();

  // Runs the extrusion task over the probe list with operation `op`: a
  // record made by the task and released after (`made`), or one of the
  // tool's own, as the callers of the middle button and the keys do.
  bool Build(int op, bool made, bool wait);

  int argument_;
  int currentMarker_ = -1;

private:
  void Hover(float x, float y);
  void Touch(float x, float y);
  void MoveProbe(float x, float y);
  void RemoveLastProbe();
  // Shows the curves that a probing entry hid over the composite surfaces.
  void ShowCurves();
  void HideBoundaryCurves();
};

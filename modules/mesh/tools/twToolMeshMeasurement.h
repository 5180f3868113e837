#pragma once
// twToolMeshMeasurement: straight distances in the scene.  A left click
// fixes a first point (the surface under the cursor, or a marker near it);
// while the mouse moves the status line shows the point under the cursor
// and its distance from the fixed point with the three axis components,
// and a rubber line joins the two.  The middle button forgets the point.
//
// The tool gives the base no mode: its interaction lives in the handlers
// below, and the base's mode-routed rows stay inert.

#include "twShaderDataBasicXOR.h"
#include "twTaskDataTriangleInfo.h"
#include "twToolMeshSelectionBase.h"
#include "twVec3.h"
#include "twXorShape.h"

class twToolMeshMeasurement : public twToolMeshSelectionBase {
public:
  explicit twToolMeshMeasurement(int objectKind);

  bool Enter(bool sameGroup) override;
  // Only the pending refreshes: measuring deletes nothing.
  void Exit(bool sameGroup) override;
  void Suspend() override;
  // Shows the line again and keeps it marked as shown, so that the next
  // erase takes it away instead of leaving a stale line.
  void Resume() override;
  int OnMouseMotion(twVec2f pos) override;
  int OnCommand(int command, int action) override;
  void OnKey(int key, int action) override;

  void PreMouseButton(twVec2f pos) override;
  int ButtonDownLeft(twVec2f pos) override;
  int ButtonDownMiddle(twVec2f pos) override;

  void EraseOverlay() override;
  void DrawOverlay() override;
  void ReportSelection(float, float) override {}

private:
  // The surface point under (x, y), else the position of the first marker
  // whose screen position lies within markerPickRadius of it.
  bool LocatePoint(float x, float y, twVec3f* out);

  twTaskDataTriangleInfo measurePick;
  // Kind 11: the line through the record's own 3-D point list, which holds
  // the fixed point and the current point.
  twShaderDataBasicXOR measureOverlay;
  twXorShape measureShape{measureOverlay};
  float markerPickRadius = 10.0f;
  bool hasPoint = false;
  twVec3f fixedPoint{0.0f, 0.0f, 0.0f};
};

#pragma once
// twToolHalvikTurnTableCalibration: the turntable axis of a Halvik
// digitizer from a scan of a calibration object (tool 0x3011).  A
// calibrate request scans the object; two markers are then placed on the
// scan where its surface turns by about 30 degrees (or by the operator),
// and their positions and normals give the axis: a point in vector flag
// 0x64003 and a direction with y >= 0 in 0x64004, which the screen axis
// draws.  Either marker can be dragged (the axis follows) and a left click
// adds the missing one; a set-axis request computes the axis once more and
// clears the calibration, as leaving the tool does.
//
// It is the marker editor (option 0) restricted to its two markers: the
// editor's handlers call the three marker operations overridden here, and
// the middle button does nothing.
//
// The axis needs both markers on the surface, with normals that are not
// parallel; otherwise "No marker to compute the axis!" is printed and the
// flags keep the last axis.  No module of this system registers a Halvik
// task or a marker manager: then nothing is scanned and nothing placed.

#include "twMarkerStrip.h"
#include "twToolMeshMarkerEditor.h"

class twToolHalvikTurnTableCalibration : public twToolMeshMarkerEditor {
public:
  static constexpr int kFlagAxisPoint = 0x64003;
  static constexpr int kFlagAxisDirection = 0x64004;

  explicit twToolHalvikTurnTableCalibration(int objectKind);

  // Middle button down: nothing.
  int ButtonDownMiddle(twVec2f pos) override;

  // The missing calibration marker at the surface point under (x, y); the
  // axis once both stand.  -1 when nothing was placed.
  int CreateMarkerAt(float x, float y) override;
  // Only the two calibration markers are found.
  int FindMarkerAt(float x, float y) override;
  // The marker onto the surface point under (x, y) (no status line), then
  // the axis.
  void MoveMarkerTo(int marker, float x, float y) override;

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override {}
  void Resume() override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;

  // The axis from the two markers into the flags; false, flags kept, when
  // it cannot be computed.
  bool ComputeTurnTableAxis();

  int GetAxisMarker1() const { return axisMarker1; }
  int GetAxisMarker2() const { return axisMarker2; }
  int GetCalibrationMesh() const { return calibrationMesh; }

protected:
  // Places the two markers on the calibration scan.
  void PlaceMarkers();
  // Deletes the markers and the scan; the indices stay.
  void DeleteCalibration();
  // A marker index whose marker has gone counts as missing.
  void ForgetDeletedMarkers();
  void RedrawActiveView();

  int axisMarker1 = -1;
  int axisMarker2 = -1;
  int calibrationMesh = -1;
  // Marks the scan mesh as the calibration's own, so that leaving deletes
  // it only while it is that mesh: the user may delete it meanwhile and an
  // import take its index.
  twMarkerStrip scanMark_;
};

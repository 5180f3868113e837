#pragma once
// twToolOstrelScannerControl: the mesh selection tool while the ZNV scanner
// runs.  Its periodic update draws the newest scan line of every growing
// scan mesh straight onto the shown picture of the active view (no scene
// redraw), post-processes one finished scan mesh that the scanner plug-in
// queued, and answers the scanner's flags (auto stop, frame stop, next
// frame) with the next request of the scanner control task.  It runs the
// scanner and scan-file requests itself and stops the scan it last started
// when it is left.  After a box selection in the front or back view it can
// pick the box's corners on the surface for the scan page (scan-area
// picking).
//
// The growing meshes are read inside the tool manager's update, which holds
// the application lock; the scanner plug-in appends their vertices only
// under that lock, so a line is never read half written.
//
// The pause between two planar frames is a deadline, not a wait: the next
// frame flag stays set and the first update at least one second after it
// was first seen starts the frame, so the window thread never sleeps.  The
// clock is replaceable for tests.

#include "twToolMeshSelection.h"

#include <chrono>
#include <map>
#include <optional>

class twTaskDataOstrelZnvControl;
class twTriMesh;

class twToolOstrelScannerControl : public twToolMeshSelection {
public:
  using Clock = std::chrono::steady_clock::time_point (*)();
  static constexpr int kToolId = 0x3012;

  explicit twToolOstrelScannerControl(int objectKind);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Resume() override;
  // Only redraws every view: the redraw mode stays what it is.
  void Activate(int backupMode) override;
  void OnViewChanged() override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;
  void OnUpdate() override;

  // Scan-area picking, then the selection tool's report.
  void ReportSelection(float x, float y) override;

  // Null restores the steady clock.
  void SetClock(Clock clock) { clock_ = clock ? clock : &std::chrono::steady_clock::now; }

private:
  void ResetCounters();
  void DrawNewLines();
  // Draws the next line of a growing mesh: the used vertices from `counter`
  // on that lie on the line of the first of them.  The counter moves past
  // that line.  True when the mesh had vertices beyond the counter.
  bool DrawNextLine(twTriMesh* mesh, int& counter);
  void PostProcess(twTriMesh* mesh);
  void RemoveFloaters(int meshIndex);
  void HandleFlags();
  bool RunAndRefresh(int taskId, twTaskData* data, bool wait);
  twTaskDataOstrelZnvControl* ScannerRecord();
  void PickScanArea();

  // Per view: vertices of the growing meshes already drawn in that view.
  std::map<int, int> drawnPoints_;
  // -1 none, 0 the scan-file task, 1 the scanner task: what Exit stops.
  int lastScannerRequest_ = -1;
  Clock clock_ = &std::chrono::steady_clock::now;
  // When the next frame flag was first seen set; empty while it is clear.
  std::optional<std::chrono::steady_clock::time_point> nextFrameSeen_;

  // One update at a time in the whole process: a task run inside the
  // update keeps the tool manager updating while it waits.
  static bool updating_;
};

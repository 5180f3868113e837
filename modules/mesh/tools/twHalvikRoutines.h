#pragma once
// twHalvikRoutines: the one place where the tools that can drive a Halvik
// digitizer (the Halvik scanner control tool and the mesh align tools)
// hand over to the digitizer: the tool's preparation and clean-up, its
// requests and completions of the Halvik tasks (0x8000 to 0x8024) and its
// periodic poll.  They work on what every tool on twToolCommonControlBase
// has: its application, its id and the id of its last Halvik request
// (`currentHalvikTask`).
//
// The poll's tick and the pending multi-focus notice belong to the process,
// not to a tool: a digitizer runs one sequence at a time, whichever tool
// follows it.  Both are touched only on the thread that calls the tool
// manager.
//
// No module of this system registers a Halvik task: then a request is not
// taken (false), and the poll and the clean-up find no record to run.
// Requests answer false as well for a host record that is not a Halvik
// record and for a record the task manager cannot make.

class twApp;
class twTaskData;
class twToolCommonControlBase;

class twHalvikRoutines {
public:
  // Bool flags the routines and their hosts share.
  static constexpr int kFlagMonitor = 0x1015D;
  static constexpr int kFlagMonitorB = 0x1015E;
  static constexpr int kFlagAutoSequence = 0x1A000;
  static constexpr int kFlagSequenceA = 0x1A001;
  static constexpr int kFlagHideBeforeScan = 0x1A002;
  static constexpr int kFlagSequenceB = 0x1A003;
  // Float flag: the turntable angle in degrees.
  static constexpr int kFlagAngle = 0x49000;
  // Long flags shown to the host.
  static constexpr int kFlagFocusStart = 0x22001;
  static constexpr int kFlagScanCounter = 0x28000;
  // Updates between two automatic turntable steps, and between two
  // refreshes of the monitor picture.
  static constexpr int kStepTicks = 10;
  static constexpr int kMonitorTicks = 5;

  static void Prepare(twToolCommonControlBase& tool);
  static void CleanUp(twToolCommonControlBase& tool);
  static bool Request(twToolCommonControlBase& tool, int taskId, twTaskData* data, bool wait);
  static bool TaskDone(twToolCommonControlBase& tool, int taskId, twTaskData* data, int state);
  static void Poll(twToolCommonControlBase& tool);

  // Hides every triangle mesh (a scan is shown alone).
  static void HideAllMeshes(twApp* app);
  // Every texture layer of every mesh out of date; nothing without an
  // image module.
  static void InvalidateTextures(twApp* app);

private:
  static bool RequestMulti(twApp* app, twTaskData* data, bool wait);
  static bool RequestDevice(twToolCommonControlBase& tool, int taskId, twTaskData* data, bool wait);
  static void Scan(twToolCommonControlBase& tool, int taskId, twTaskData* copy);
  // Lowers the turntable angle below 360 degrees, one turn at a time.
  static void LowerAngle(twApp* app);
  static void Redraw(twApp* app, int view);

  static int tick_;
  static bool multiFocusPending_;
};

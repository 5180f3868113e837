#pragma once
// twHalvikRoutines: the one place where the tools that can drive a Halvik
// digitizer (the Halvik scanner tools and the mesh align tools) hand over
// to the digitizer's routines: the tool's preparation and clean-up, its
// requests and completions of the Halvik tasks (0x8000 to 0x8024) and its
// periodic poll.  They work on the tool's application pointer and tool id
// alone, so any tool can call them.
//
// No module of this system registers a Halvik task, and the routines are
// not filled in yet: until then every call does nothing, a request is not
// taken (false) and a completion is left to the caller (false).

class twApp;
class twTaskData;

class twHalvikRoutines {
public:
  static void Prepare(twApp* app, int toolId);
  static void CleanUp(twApp* app, int toolId);
  static bool Request(twApp* app, int toolId, int taskId, twTaskData* data, bool wait);
  static bool TaskDone(twApp* app, int toolId, int taskId, twTaskData* data, int state);
  static void Poll(twApp* app, int toolId);
};

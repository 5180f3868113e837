#pragma once
// twToolPatchSelectionBase: what the three patch tools (face selection,
// stitcher, grid selection) share on top of the mesh-tool selection base.
// They work on the composite surfaces (patch models) of the
// composite-surface manager rather than on plain meshes: a screen box
// selects whole surfaces, Ctrl+A and Ctrl+I select all and invert, H hides
// and shows (face and grid selection), Delete runs the patch deletion task
// 0x6001, and the requests of the patch and grid tasks 0x6000-0x6009 run
// here or in the background on a copy of the request.
//
// No module of this system registers the composite-surface manager or any
// of these tasks: the keys and reports then do nothing and the requests
// fail in the task manager.

#include "twToolMeshSelectionBase.h"

class twCompSurfaceMgr;

class twToolPatchSelectionBase : public twToolMeshSelectionBase {
public:
  explicit twToolPatchSelectionBase(int objectKind);

  void OnKey(int key, int action) override;
  // Delete on key-down; the rest as the selection base has them.
  int OnCommand(int command, int action) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;

  // Every view (true) or the active view (false).
  void RedrawSelection(bool allViews) override;
  // The patch tools report through ReportCounts alone.
  void ReportSelection(float /*x*/, float /*y*/) override {}

protected:
  twCompSurfaceMgr* CompSurfaces();
  // Brings the appearance of every composite surface up to date.
  void UpdateAppearances();
  // Runs the request on a copy here; true also without a record.
  bool RunCopyHere(int taskId, twTaskData* data, bool wait);
  // Starts the request on a copy in the background; false while the
  // application is busy (the copy is given back), without a record, for an
  // unregistered task or for a record of another class than the task's.
  bool RunCopyInBackground(int taskId, twTaskData* data);
  // The default record of a task with one reference for the caller; null
  // when no module registers the task.
  twTaskData* HoldDefaultRecord(int taskId);

  // The tasks whose requests run here and those that run in the
  // background.
  virtual bool RunsHere(int taskId);
  virtual bool RunsInBackground(int taskId);
  // The object kinds Ctrl+A and Ctrl+I take.
  virtual int SelectAllKind() { return kAllObjectKinds; }
  // Whether H hides and shows.
  virtual bool HidesPatches() { return true; }
  // Delete's task run and the texture layers it makes stale.
  virtual void DeletePatches();

private:
  void HidePatches(bool hide, int walkMode, bool clearSelection);
};

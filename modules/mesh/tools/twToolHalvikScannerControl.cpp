/*
 * Divides the tool's work between the shared Halvik routines and the mesh selection base. Enter
 * and Exit run the routines' Prepare and CleanUp ahead of the base's own steps, requests and
 * completions are split by task id, and the periodic update polls the digitizer.
 */
#include "twToolHalvikScannerControl.h"

#include "twDisplayMgr.h"
#include "twHalvikRoutines.h"
#include "twTaskDataHalvikControl.h"

twToolHalvikScannerControl::twToolHalvikScannerControl(int objectKind) : twToolMeshSelection(objectKind) {}

bool twToolHalvikScannerControl::Enter(bool sameGroup)
{
  twHalvikRoutines::Prepare(*this);
  return twToolMeshSelection::Enter(sameGroup);
}

void twToolHalvikScannerControl::Exit(bool sameGroup)
{
  twHalvikRoutines::CleanUp(*this);
  twToolMeshSelection::Exit(sameGroup);
}

void twToolHalvikScannerControl::Activate(int)
{
  overlayShape.Forget();
  Redraw(twRedrawView::kAllQueued);
}

bool twToolHalvikScannerControl::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  // Both ends of the range belong to Halvik; an id outside it goes to the selection tool.
  if (taskId >= twHalvikTask::kFirst && taskId <= twHalvikTask::kLast)
    return twHalvikRoutines::Request(*this, taskId, data, wait);
  return twToolMeshSelection::OnTaskRequest(taskId, data, wait);
}

bool twToolHalvikScannerControl::OnTaskDone(int taskId, twTaskData* data, int state)
{
  if (twHalvikTask::IsDigitizerTask(taskId))
    return twHalvikRoutines::TaskDone(*this, taskId, data, state);
  return twToolMeshSelection::OnTaskDone(taskId, data, state);
}

void twToolHalvikScannerControl::OnUpdate() { twHalvikRoutines::Poll(*this); }

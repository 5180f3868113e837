/*
 * Drives the digitizer by setting an operation code on task records and giving them to the task
 * manager, either directly or as a background run. A device request is copied into a record of its
 * own, while a turntable sequence only raises flags and leaves the poll to start its steps from
 * the task's default record. The tool keeps the id of the last device task asked for, which tells
 * the poll and the clean-up whose defaults to use. Preparation must come before the first request
 * because it clears that id.
 */
#include "twHalvikRoutines.h"

#include "theHideMeshFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMsg.h"
#include "twNewTaskRecord.h"
#include "twSurfaceMgr.h"
#include "twTaskDataHalvikMultiControl.h"
#include "twTaskMgr.h"
#include "twToolCommonControlBase.h"
#include "twTypeCodes.h"

#include <cmath>

// Named: the sources of the module share unity batches.
namespace halvik_routines {

constexpr uint16_t kMsgLayout = 72;
constexpr int32_t kFourViews = 5;
constexpr uint16_t kMsgScanStarted = 0xA004;
constexpr uint16_t kMsgScanStopped = 0xA005;
constexpr int kAllMeshes = 0;
constexpr int kMonitorView = 1;
constexpr float kFullTurn = 360.0f;

// The device id that serves device i of the multi-device control, -1 when
// its type names no family.
int DeviceTask(int deviceType, int i)
{
  // The id right after the family's own belongs to device 0, so type 2 with i = 3 gives
  // kFamilyType2 + 4.
  switch (deviceType) {
    case 1: return twHalvikTask::kFamilyType1 + 1 + i;
    case 2: return twHalvikTask::kFamilyType2 + 1 + i;
    case 4: return twHalvikTask::kFamilyType4 + 1 + i;
    default: return -1;
  }
}

// The task's default record when it is a digitizer record; null otherwise.
twTaskDataHalvikControl* Defaults(twApp* app, int taskId)
{
  // The cast gives null for a null pointer too, so callers need one test for both a missing record
  // and one of another class.
  return dynamic_cast<twTaskDataHalvikControl*>(app->GetTaskMgr()->GetDefaultTaskData(taskId));
}

// A new record of the task with one reference for the caller; null when
// the task manager cannot make one of the digitizer's class.
twTaskDataHalvikControl* NewRecord(twApp* app, int taskId)
{
  return twNewTaskRecord<twTaskDataHalvikControl>(app->GetTaskMgr(), taskId);
}

// Hands the record to a background run; a refused start never comes back
// through OnTaskDone, so its reference is given up here.
void RunInBackground(twApp* app, int toolId, int taskId, twTaskData* record)
{
  // After an accepted start the reference belongs to the run and TaskDone releases it, so callers
  // must not use the record after this call.
  if (app->GetTaskMgr()->RunTaskInBackground(toolId, taskId, record) < 0)
    record->Release();
}

}  // namespace halvik_routines

// Counts updates for both the turntable steps and the monitor picture. It is not reset when one
// takes over from the other: a count of 5 left by the monitor means the first step waits for only
// five more counted updates.
int twHalvikRoutines::tick_ = 0;
// Raised by Scan when a manual multi-focus sequence begins; Poll sends the closing notice and
// lowers it once the sequence flag is down.
bool twHalvikRoutines::multiFocusPending_ = false;

void twHalvikRoutines::HideAllMeshes(twApp* app)
{
  twSurfaceMgr* meshes = app->GetDataBaseMgr()->GetSurfaceMgr();
  if (!meshes)
    return;
  meshes->SetTraversalFilter(true, false, false);
  theHideMeshFunc hide(true);
  hide.notify = true;
  meshes->ApplyMeshFunc(&hide, halvik_routines::kAllMeshes, twTypeCode::kMeshes, nullptr, 1);
}

void twHalvikRoutines::InvalidateTextures(twApp* app)
{
  if (tw2DImageMgr* images = app->GetDataBaseMgr()->Get2DImageMgr())
    images->InvalidateMeshTextures(tw2DImageMgr::kAllChannels);
}

void twHalvikRoutines::Redraw(twApp* app, int view) { app->GetDisplayMgr()->Redraw(view); }

// --- Preparation and clean-up -------------------------------------------------------------------

void twHalvikRoutines::Prepare(twToolCommonControlBase& tool)
{
  twApp* app = tool.GetApp();
  // With -1 the poll returns at once and the clean-up runs no task, until a request to a single
  // device sets an id.
  tool.currentHalvikTask = -1;
  const twMsg layout = twMsg::Ints(twMsg::kNotice, halvik_routines::kMsgLayout, halvik_routines::kFourViews);
  app->SendMsg(&layout);
  app->SetBooleanFlag(kFlagMonitor, true, true);
  app->SetBooleanFlag(kFlagMonitorB, true, true);
  InvalidateTextures(app);
}

void twHalvikRoutines::CleanUp(twToolCommonControlBase& tool)
{
  twApp* app = tool.GetApp();
  const int taskId = tool.currentHalvikTask;
  if (taskId != -1) {
    // The end operation runs before the defaults change. A direct run leaves the reference with
    // the caller, so it is released here.
    if (twTaskDataHalvikControl* end = halvik_routines::NewRecord(app, taskId)) {
      end->opCode = twHalvikOp::kEndMonitoring;
      app->GetTaskMgr()->RunTask(taskId, end);
      end->Release();
    }
    // Lowering both the sequence flag and the default's continuous monitoring keeps a later poll
    // from starting another step or refreshing the picture.
    if (twTaskDataHalvikControl* defaults = halvik_routines::Defaults(app, taskId)) {
      app->SetBooleanFlag(kFlagAutoSequence, false, true);
      defaults->continuousMonitor = false;
    }
  }
  app->SetBooleanFlag(kFlagMonitor, false, true);
  app->SetBooleanFlag(kFlagMonitorB, false, true);
  InvalidateTextures(app);
}

// --- Requests -----------------------------------------------------------------------------------

bool twHalvikRoutines::Request(twToolCommonControlBase& tool, int taskId, twTaskData* data, bool wait)
{
  // No record means nothing to run, and that counts as taken.
  if (!data)
    return true;
  if (taskId == twHalvikTask::kMultiControl)
    return RequestMulti(tool.GetApp(), data, wait);
  return RequestDevice(tool, taskId, data, wait);
}

bool twHalvikRoutines::RequestMulti(twApp* app, twTaskData*, bool wait)
{
  // The request only triggers: what runs is in the default record, which
  // the task command library fills.
  twTaskMgr* tasks = app->GetTaskMgr();
  auto* multi = dynamic_cast<twTaskDataHalvikMultiControl*>(tasks->GetDefaultTaskData(twHalvikTask::kMultiControl));
  if (!multi)
    return false;
  // Runs the device record held inside the default record itself, not a copy, so its operation
  // code must be set before this call.
  const auto run = [&](int i) {
    twTaskDataHalvikControl& device = multi->devices[i];
    const int id = halvik_routines::DeviceTask(device.deviceType, i);
    if (id != -1)
      tasks->RunTask(id, &device);
  };
  // The flag shows the number of this scan and the record then holds the next one: at scanCounter
  // 4 the flag gets 4 and the following scan gets 5.
  const auto startScan = [&](twTaskDataHalvikControl& device, int operation) {
    device.autoFocus = multi->autoFocus;
    device.opCode = operation;
    app->SetLongFlag(kFlagScanCounter, multi->scanCounter, true);
    ++multi->scanCounter;
  };
  if (multi->allDevices) {
    switch (multi->opCode) {
      case twHalvikMultiOp::kScan:
        // Two passes, so that the scan of each enabled device is run before the first end. With
        // devices 0 and 2 enabled the order is scan 0, scan 2, end 0, end 2.
        for (int i = 0; i < twTaskDataHalvikMultiControl::kDevices; ++i)
          if (multi->devices[i].deviceEnabled) {
            startScan(multi->devices[i], twHalvikOp::kMultiDeviceScan);
            run(i);
          }
        for (int i = 0; i < twTaskDataHalvikMultiControl::kDevices; ++i)
          if (multi->devices[i].deviceEnabled) {
            multi->devices[i].opCode = twHalvikOp::kMultiDeviceEnd;
            run(i);
          }
        break;
      case twHalvikMultiOp::kFocus:
        for (int i = 0; i < twTaskDataHalvikMultiControl::kDevices; ++i)
          if (multi->devices[i].deviceEnabled) {
            multi->devices[i].opCode = twHalvikOp::kFocus;
            run(i);
          }
        break;
      case twHalvikMultiOp::kStep:
        for (int i = 0; i < twTaskDataHalvikMultiControl::kDevices; ++i)
          if (multi->devices[i].deviceEnabled) {
            multi->devices[i].opCode = twHalvikOp::kMultiDeviceStep;
            // Each enabled device gets the step code, but only those of type 1 are run with it.
            if (multi->devices[i].deviceType == 1)
              run(i);
          }
        break;
      default: break;
    }
  } else {
    const int i = multi->currentDevice;
    // A device number outside the eight names no device.
    if (i >= 0 && i < twTaskDataHalvikMultiControl::kDevices && multi->devices[i].deviceEnabled) {
      twTaskDataHalvikControl& device = multi->devices[i];
      switch (multi->opCode) {
        // A plain scan of one device uses another code than the scan of all devices; kScanOne
        // gives a single device that shared code.
        case twHalvikMultiOp::kScan: startScan(device, twHalvikOp::kScanTriangulate); break;
        case twHalvikMultiOp::kScanOne: startScan(device, twHalvikOp::kMultiDeviceScan); break;
        case twHalvikMultiOp::kFocus: device.opCode = twHalvikOp::kFocus; break;
        case twHalvikMultiOp::kStep: device.opCode = twHalvikOp::kMultiDeviceStep; break;
        case twHalvikMultiOp::kEnd: device.opCode = twHalvikOp::kMultiDeviceEnd; break;
        default: break;
      }
      run(i);
    }
  }
  if (wait)
    Redraw(app, twRedrawView::kAllQueued);
  return true;
}

bool twHalvikRoutines::RequestDevice(twToolCommonControlBase& tool, int taskId, twTaskData* data, bool wait)
{
  twApp* app = tool.GetApp();
  twTaskMgr* tasks = app->GetTaskMgr();
  // Set before the checks below, so the poll and the clean-up look to this task even when the
  // request is refused.
  tool.currentHalvikTask = taskId;
  // Copying a record of another class into a digitizer record would read
  // fields it does not have.
  twTaskDataHalvikControl* defaults = halvik_routines::Defaults(app, taskId);
  if (!defaults || !dynamic_cast<twTaskDataHalvikControl*>(data))
    return false;
  twTaskDataHalvikControl* copy = halvik_routines::NewRecord(app, taskId);
  if (!copy)
    return false;
  tasks->CopyTaskData(taskId, data, copy);
  // The focus start shown comes from the default record, not from the request's copy.
  app->SetLongFlag(kFlagFocusStart, defaults->focusStart, true);
  // Scan takes over the reference to the copy, so that case returns directly; the other cases meet
  // at the release below.
  switch (copy->opCode) {
    case twHalvikOp::kScanTriangulate:
      Scan(tool, taskId, copy);
      return true;
    case twHalvikOp::kSingleTurnTableStep:
      // One record serves twice: the step runs first and the video update after it. With the
      // turntable disabled nothing runs, yet the request still counts as taken.
      if (copy->turnTableEnabled) {
        tasks->RunTask(taskId, copy);
        copy->opCode = twHalvikOp::kUpdateVideo;
        tasks->RunTask(taskId, copy);
      }
      break;
    default:
      tasks->RunTask(taskId, copy);
      if (wait)
        Redraw(app, twRedrawView::kAllQueued);
      break;
  }
  copy->Release();
  return true;
}

// Takes over the caller's reference: each path either hands the record to a background run or
// releases it. Without a turntable there is one run at angle 0; with a manual turntable and no
// multi-focus there is one run at the angle reached so far; the remaining cases become a sequence.
// The record must be a digitizer record, which RequestDevice has checked, because the cast below
// does not test it.
void twHalvikRoutines::Scan(twToolCommonControlBase& tool, int taskId, twTaskData* record)
{
  twApp* app = tool.GetApp();
  auto* copy = static_cast<twTaskDataHalvikControl*>(record);
  if (app->GetBooleanFlag(kFlagHideBeforeScan)) {
    HideAllMeshes(app);
    InvalidateTextures(app);
  }
  if (!copy->turnTableEnabled) {
    app->SetBooleanFlag(kFlagAutoSequence, false, true);
    app->SetFloatFlag(kFlagAngle, 0.0f, true);
    halvik_routines::RunInBackground(app, tool.GetID(), taskId, copy);
    return;
  }
  if (!copy->turnTableManual || copy->multiFocus) {
    // The poll starts the steps of the sequence; nothing runs now.
    app->SetBooleanFlag(kFlagAutoSequence, true, true);
    app->SetBooleanFlag(kFlagSequenceA, true, true);
    app->SetBooleanFlag(kFlagSequenceB, false, true);
    // An automatic sequence starts from angle 0; a manual multi-focus one keeps its angle and
    // announces its start instead.
    if (!copy->turnTableManual) {
      app->SetFloatFlag(kFlagAngle, 0.0f, true);
    } else {
      const twMsg started(twMsg::kNotice, halvik_routines::kMsgScanStarted);
      app->SendMsg(&started);
      multiFocusPending_ = true;
    }
    // The poll copies its steps from the default record, so this copy has no further use.
    copy->Release();
    return;
  }
  app->SetBooleanFlag(kFlagAutoSequence, false, true);
  LowerAngle(app);
  halvik_routines::RunInBackground(app, tool.GetID(), taskId, copy);
}

void twHalvikRoutines::LowerAngle(twApp* app)
{
  float angle = app->GetFloatFlag(kFlagAngle);
  // Subtracting a turn at a time never ends for an angle the subtraction
  // cannot change, and lowers a large angle by a rounded step rather than
  // by 360 (a float that large cannot hold angle - 360): such an angle is
  // reduced in one go, and one without a value starts from 0.
  if (!std::isfinite(angle)) {
    app->SetFloatFlag(kFlagAngle, 0.0f, true);
    return;
  }
  // An angle of 730 goes to 370 and then to 10, with the flag written each time. At 1e10
  // neighbouring floats are 1024 apart, so subtracting 360 gives 1e10 again and fmod yields 280 in
  // one go. Angles below 360, negative ones included, stay as they are.
  while (angle >= halvik_routines::kFullTurn) {
    const float lowered = angle - halvik_routines::kFullTurn;
    // Widening both values to double compares the step really taken with 360, free of a second
    // float rounding.
    const bool exact = static_cast<double>(angle) - static_cast<double>(lowered) == halvik_routines::kFullTurn;
    angle = exact ? lowered : std::fmod(angle, halvik_routines::kFullTurn);
    app->SetFloatFlag(kFlagAngle, angle, true);
  }
}

// --- Completions --------------------------------------------------------------------------------

bool twHalvikRoutines::TaskDone(twToolCommonControlBase& tool, int taskId, twTaskData* data, int)
{
  twApp* app = tool.GetApp();
  // Completions without data differ: a family task answers false, any other task true.
  if (twHalvikTask::IsFamily(taskId)) {
    if (!data)
      return false;
    if (const auto* record = dynamic_cast<twTaskDataHalvikControl*>(data)) {
      // A video update asks for the monitor view alone, which spares the wider redraw on each new
      // picture.
      if (record->opCode == twHalvikOp::kUpdateVideo)
        app->GetDisplayMgr()->RequestRedraw(halvik_routines::kMonitorView);
      else
        Redraw(app, twRedrawView::kAllQueued);
    }
    // Released whatever its class, which ends the reference that RunInBackground left with the
    // run.
    data->Release();
    return true;
  }
  if (!data)
    return true;
  Redraw(app, twRedrawView::kAllQueued);
  data->Release();
  return true;
}

// --- Periodic poll ------------------------------------------------------------------------------

void twHalvikRoutines::Poll(twToolCommonControlBase& tool)
{
  twApp* app = tool.GetApp();
  const int taskId = tool.currentHalvikTask;
  twTaskDataHalvikControl* defaults = taskId == -1 ? nullptr : halvik_routines::Defaults(app, taskId);
  if (!defaults)
    return;
  twTaskMgr* tasks = app->GetTaskMgr();
  if (app->GetBooleanFlag(kFlagAutoSequence)) {
    // From 0, ten polls only count and the eleventh starts the step.
    if (tick_ < kStepTicks) {
      ++tick_;
      return;
    }
    tick_ = 0;
    twTaskDataHalvikControl* step = halvik_routines::NewRecord(app, taskId);
    if (!step)
      return;
    tasks->CopyTaskData(taskId, defaults, step);
    // The default record is read anew for each step, so a change of turnTableManual takes effect
    // with the next one.
    step->opCode = defaults->turnTableManual ? twHalvikOp::kScanTriangulate : twHalvikOp::kAutoTurnTableScan;
    halvik_routines::RunInBackground(app, tool.GetID(), taskId, step);
    return;
  }
  if (multiFocusPending_) {
    const twMsg stopped(twMsg::kNotice, halvik_routines::kMsgScanStopped);
    app->SendMsg(&stopped);
    multiFocusPending_ = false;
  }
  if (taskId == twHalvikTask::kFamilyType1)
    return;
  // With continuous monitoring off, each poll that gets here runs the end operation again and
  // leaves the tick alone.
  if (!defaults->continuousMonitor) {
    if (twTaskDataHalvikControl* end = halvik_routines::NewRecord(app, taskId)) {
      end->opCode = twHalvikOp::kEndMonitoring;
      tasks->RunTask(taskId, end);
      end->Release();
    }
    return;
  }
  if (tick_ < kMonitorTicks) {
    ++tick_;
    return;
  }
  // A busy kernel keeps the tick: the picture follows on the first free
  // update.
  if (!app->GetBooleanFlag(kFlagMonitor) || app->IsBusy())
    return;
  // A copy is run so that the default record keeps its own operation code.
  twTaskDataHalvikControl* video = halvik_routines::NewRecord(app, taskId);
  if (!video)
    return;
  tasks->CopyTaskData(taskId, defaults, video);
  video->opCode = twHalvikOp::kUpdateVideo;
  tasks->RunTask(taskId, video);
  app->GetDisplayMgr()->RequestRedraw(halvik_routines::kMonitorView);
  video->Release();
  // Reset only once the update has run: if no record could be made, the tick stays at its limit
  // and the next poll tries again.
  tick_ = 0;
}

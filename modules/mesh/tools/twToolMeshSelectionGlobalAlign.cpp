/*
 * Runs a global alignment as a series of background passes driven by OnUpdate. OnTaskRequest just
 * arms the loop; OnUpdate starts passes through StartPass until the limit is reached, and
 * OnTaskDone carries a lowered sample rate forward and limits how often the views refresh. Once
 * the running flag is down, a later update requests the merge if one was asked for. The state is
 * held in application flags and g_loop, outside the tool object, so Exit has to clear the running
 * flag itself.
 */
#include "twToolMeshSelectionGlobalAlign.h"

#include "theApplyMeshXformFunc.h"
#include "theClearAlignErrorFunc.h"
#include "theComputeAverageEdgeLengthFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMeshToolCodes.h"
#include "twMsg.h"
#include "twSurfaceMgr.h"
#include "twTaskDataAlignMesh.h"
#include "twTaskDataMergeMesh.h"
#include "twTaskMgr.h"
#include "twTypeCodes.h"

// Named: the sources of the module share unity batches.
namespace global_align {

constexpr int kGlobalAlignTask = 0x201C;
constexpr int kGlobalAlignMergeTask = 0x201D;
constexpr int kFlagAbort = 0x10001;
constexpr int kFlagRunning = 0x1100A;
constexpr int kFlagRefreshRate = 0x21007;
constexpr int kFlagSinceRedraw = 0x21008;
constexpr int kFlagPasses = 0x21009;
constexpr int kFlagSearchFactor = 0x4400F;
constexpr int kFlagMergeFactor = 0x44011;
constexpr int kAlignmentLayer = 8;
constexpr int kAllMeshes = 0;
constexpr int kSelectedMeshes = 1;
constexpr int kWalkVisibleMeshes = 9;
constexpr float kDefaultEdgeLength = 0.4f;
constexpr int kKeepIterating = 5;

// One global alignment runs at a time, whichever tool object drives it.
struct LoopState {
  bool alignPassStarted = false;
  bool mergeAfterAlign = false;
  int updateCount = 0;
  int armedOperation = twAlignOp::kGlobal;
};
LoopState g_loop;

}  // namespace global_align


twToolMeshSelectionGlobalAlign::twToolMeshSelectionGlobalAlign() : twToolMeshSelection(twTypeCode::kMeshes) {}

bool twToolMeshSelectionGlobalAlign::Enter(bool sameGroup)
{
  InvalidateMeshTextures(global_align::kAlignmentLayer);
  const twMsg layout = twMsg::Ints(twMsg::kNotice, twMeshToolCode::kMsgViewLayout, twMeshToolCode::kLayoutSingle);
  app_->SendMsg(&layout);
  return twToolMeshSelection::Enter(sameGroup);
}

void twToolMeshSelectionGlobalAlign::Exit(bool sameGroup)
{
  if (twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr()) {
    meshes->SetTraversalFilter(true, false, false);
    // This flag outlives the tool; left set, a later OnUpdate would go on starting passes.
    app_->SetBooleanFlag(global_align::kFlagRunning, false, true);
    theApplyMeshXformFunc bake(0);
    // Exit covers all meshes, whereas the kFinish request applies the transforms of the selected
    // ones.
    meshes->ApplyMeshFunc(&bake, global_align::kAllMeshes, twTypeCode::kMeshes, nullptr, 1);
    theClearAlignErrorFunc clear;
    meshes->ApplyMeshFunc(&clear, global_align::kAllMeshes, twTypeCode::kMeshes, nullptr, 1);
  }
  twToolMeshSelection::Exit(sameGroup);
}

bool twToolMeshSelectionGlobalAlign::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  // A request for any task cancels a pending merge. The reset must precede the switch, where
  // kGlobalWithMerge sets its flag again.
  global_align::g_loop.alignPassStarted = false;
  global_align::g_loop.mergeAfterAlign = false;
  if (taskId != global_align::kGlobalAlignTask)
    return twToolMeshSelection::OnTaskRequest(taskId, data, wait);
  // A null record also fails this cast and is answered with false.
  auto* record = dynamic_cast<twTaskDataAlignMesh*>(data);
  if (!record)
    return false;
  switch (record->opCode) {
    case twAlignOp::kGlobalWithMerge:
      // The caller's record itself is changed to kGlobal; the wish for a merge survives only in
      // g_loop.
      record->opCode = twAlignOp::kGlobal;
      global_align::g_loop.mergeAfterAlign = true;
      [[fallthrough]];
    case twAlignOp::kGlobal:
      global_align::g_loop.armedOperation = twAlignOp::kGlobal;
      // No pass runs here. OnUpdate sees this flag and starts the first one, so the true returned
      // means armed, not aligned. Zeroing both counters gives the new run its full number of
      // passes.
      app_->SetBooleanFlag(global_align::kFlagRunning, true, true);
      app_->SetLongFlag(global_align::kFlagPasses, 0, true);
      app_->SetLongFlag(global_align::kFlagSinceRedraw, 0, true);
      app_->SetFloatFlag(global_align::kFlagSearchFactor, record->searchRange, true);
      return true;
    case twAlignOp::kFinish:
      if (twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr()) {
        meshes->SetTraversalFilter(true, true, false);
        theApplyMeshXformFunc bake(0);
        meshes->ApplyMeshFunc(&bake, global_align::kSelectedMeshes, twTypeCode::kMeshes, nullptr, 1);
      }
      return true;
    case twAlignOp::kForgetSelected:
    case twAlignOp::kForgetAll:
      // Runs directly instead of through RunInBackground, so the task has returned before the
      // caller continues.
      app_->GetTaskMgr()->RunTask(global_align::kGlobalAlignTask, record);
      return true;
    default:
      RunInBackground(global_align::kGlobalAlignTask, record);
      return true;
  }
}

bool twToolMeshSelectionGlobalAlign::StartPass()
{
  auto* defaults = dynamic_cast<twTaskDataAlignMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(global_align::kGlobalAlignTask));
  if (!defaults)
    return false;
  // The operation is set on a copy, so the default record keeps its own opCode while its current
  // sampleRate and other settings reach the pass.
  twTaskDataAlignMesh request = *defaults;
  request.opCode = global_align::g_loop.armedOperation;
  global_align::g_loop.alignPassStarted = true;
  return RunInBackground(global_align::kGlobalAlignTask, &request);
}

// Acts on one update in ten and does one thing each time: stop on abort, start a pass, end the
// run, or, when idle, settle the merge. Busy updates return before the count moves, so they don't
// shorten the wait.
void twToolMeshSelectionGlobalAlign::OnUpdate()
{
  auto* defaults = dynamic_cast<twTaskDataAlignMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(global_align::kGlobalAlignTask));
  if (app_->IsBusy())
    return;
  // From 0 the first update acts at once and leaves the count at 1; the next nine only raise it to
  // 10, and the one after acts again.
  if (global_align::g_loop.updateCount % 10 != 0) {
    ++global_align::g_loop.updateCount;
    return;
  }
  if (app_->GetBooleanFlag(global_align::kFlagRunning)) {
    if (app_->GetBooleanFlag(global_align::kFlagAbort)) {
      // The abort flag is cleared together with the run, otherwise it would stop the next run
      // before its first pass.
      app_->SetBooleanFlag(global_align::kFlagAbort, false, true);
      app_->SetBooleanFlag(global_align::kFlagRunning, false, true);
      global_align::g_loop.updateCount = 1;
      return;
    }
    // Without a default record the limit is 0, so no pass starts. With a limit of 3, passes start
    // at counts 0, 1 and 2, and the acting update that finds 3 goes on to the checks below.
    const int limit = defaults ? defaults->iterationCount : 0;
    if (app_->GetLongFlag(global_align::kFlagPasses) < limit) {
      // Counted before the pass starts, so OnTaskDone already includes this pass when it compares
      // with the refresh rate.
      app_->SetLongFlag(global_align::kFlagSinceRedraw, app_->GetLongFlag(global_align::kFlagSinceRedraw) + 1, true);
      app_->SetLongFlag(global_align::kFlagPasses, app_->GetLongFlag(global_align::kFlagPasses) + 1, true);
      StartPass();
      ++global_align::g_loop.updateCount;
      return;
    }
    // In this mode the limit doesn't end the run: the pass count starts over and passes continue
    // until something clears the running flag, such as the abort branch above.
    if (defaults && defaults->globalConvergenceMode == global_align::kKeepIterating) {
      app_->SetLongFlag(global_align::kFlagSinceRedraw, app_->GetLongFlag(global_align::kFlagSinceRedraw) + 1, true);
      app_->SetLongFlag(global_align::kFlagPasses, 0, true);
      StartPass();
      global_align::g_loop.updateCount = 1;
      return;
    }
    app_->SetBooleanFlag(global_align::kFlagRunning, false, true);
    // Restarting at 1 puts nine skipped updates between the end of the run and the merge check.
    global_align::g_loop.updateCount = 1;
    return;
  }
  // Both flags are needed: with a limit of 0 the run ends without a pass, and the merge is then
  // skipped.
  if (global_align::g_loop.alignPassStarted && global_align::g_loop.mergeAfterAlign)
    RequestMerge();
  global_align::g_loop.alignPassStarted = false;
  global_align::g_loop.mergeAfterAlign = false;
  ++global_align::g_loop.updateCount;
}

// Sizes the merge volume from the average edge length of the visible meshes and sends the request
// through OnTaskRequest, which forwards it to the base tool because it isn't the alignment task.
void twToolMeshSelectionGlobalAlign::RequestMerge()
{
  // No module may register the merge task: then there is nothing to ask.
  auto* merge = dynamic_cast<twTaskDataMergeMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(global_align::kGlobalAlignMergeTask));
  if (!merge)
    return;
  float mean = global_align::kDefaultEdgeLength;
  if (twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr()) {
    meshes->SetTraversalFilter(true, true, false);
    theComputeAverageEdgeLengthFunc average;
    meshes->ApplyMeshFunc(&average, global_align::kWalkVisibleMeshes, twTypeCode::kMeshes, nullptr, 1);
    // The test avoids a division by zero; with no mesh counted, the default edge length stands.
    if (average.meshes > 0)
      mean = average.sum / static_cast<float>(average.meshes);
  }
  // Written into the default record itself, so the value stays there after the merge. A factor of
  // 2 with a sum of 1.5 over 3 meshes gives 2 * 0.5 = 1.
  merge->volumeResolution = app_->GetFloatFlag(global_align::kFlagMergeFactor) * mean;
  OnTaskRequest(global_align::kGlobalAlignMergeTask, merge, true);
}

// Finishes alignment runs and releases their record on each path that has one, so data must not be
// used after this returns.
bool twToolMeshSelectionGlobalAlign::OnTaskDone(int taskId, twTaskData* data, int state)
{
  if (taskId != global_align::kGlobalAlignTask)
    return twToolMeshSelection::OnTaskDone(taskId, data, state);
  if (!data)
    return true;
  // A pass that sampled fewer vertices leaves that for the next ones.
  auto* pass = dynamic_cast<twTaskDataAlignMesh*>(data);
  auto* defaults = dynamic_cast<twTaskDataAlignMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(global_align::kGlobalAlignTask));
  // The default only ever goes down here, and StartPass copies it into the next request.
  if (pass && defaults && pass->sampleRate < defaults->sampleRate)
    defaults->sampleRate = pass->sampleRate;
  if (data->opCode == twAlignOp::kGlobal) {
    // While the loop runs, passes below the refresh rate skip the costly refresh: at a rate of 3,
    // two passes end silently and the third redraws. Once the running flag is down, a finished
    // pass always redraws, so the final result is shown.
    if (app_->GetBooleanFlag(global_align::kFlagRunning) &&
        app_->GetLongFlag(global_align::kFlagSinceRedraw) < app_->GetLongFlag(global_align::kFlagRefreshRate)) {
      data->Release();
      return true;
    }
    app_->SetLongFlag(global_align::kFlagSinceRedraw, 0, true);
  }
  InvalidateMeshTextures(global_align::kAlignmentLayer);
  Redraw(twRedrawView::kAllQueued);
  data->Release();
  return true;
}

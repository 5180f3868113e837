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

namespace twToolMeshSelectionGlobalAlignDetail {

using twTypeCode::kMeshes;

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

}  // namespace twToolMeshSelectionGlobalAlignDetail

using namespace twToolMeshSelectionGlobalAlignDetail;

twToolMeshSelectionGlobalAlign::twToolMeshSelectionGlobalAlign() : twToolMeshSelection(kMeshes) {}

bool twToolMeshSelectionGlobalAlign::Enter(bool sameGroup)
{
  InvalidateMeshTextures(kAlignmentLayer);
  const twMsg layout = twMsg::Ints(twMsg::kNotice, twMeshToolCode::kMsgViewLayout, twMeshToolCode::kLayoutSingle);
  app_->SendMsg(&layout);
  return twToolMeshSelection::Enter(sameGroup);
}

void twToolMeshSelectionGlobalAlign::Exit(bool sameGroup)
{
  if (twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr()) {
    meshes->SetTraversalFilter(true, false, false);
    app_->SetBooleanFlag(kFlagRunning, false, true);
    theApplyMeshXformFunc bake(0);
    meshes->ApplyMeshFunc(&bake, kAllMeshes, kMeshes, nullptr, 1);
    theClearAlignErrorFunc clear;
    meshes->ApplyMeshFunc(&clear, kAllMeshes, kMeshes, nullptr, 1);
  }
  twToolMeshSelection::Exit(sameGroup);
}

bool twToolMeshSelectionGlobalAlign::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  g_loop.alignPassStarted = false;
  g_loop.mergeAfterAlign = false;
  if (taskId != kGlobalAlignTask)
    return twToolMeshSelection::OnTaskRequest(taskId, data, wait);
  auto* record = dynamic_cast<twTaskDataAlignMesh*>(data);
  if (!record)
    return false;
  switch (record->opCode) {
    case twAlignOp::kGlobalWithMerge:
      record->opCode = twAlignOp::kGlobal;
      g_loop.mergeAfterAlign = true;
      [[fallthrough]];
    case twAlignOp::kGlobal:
      g_loop.armedOperation = twAlignOp::kGlobal;
      app_->SetBooleanFlag(kFlagRunning, true, true);
      app_->SetLongFlag(kFlagPasses, 0, true);
      app_->SetLongFlag(kFlagSinceRedraw, 0, true);
      app_->SetFloatFlag(kFlagSearchFactor, record->searchRange, true);
      return true;
    case twAlignOp::kFinish:
      if (twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr()) {
        meshes->SetTraversalFilter(true, true, false);
        theApplyMeshXformFunc bake(0);
        meshes->ApplyMeshFunc(&bake, kSelectedMeshes, kMeshes, nullptr, 1);
      }
      return true;
    case twAlignOp::kForgetSelected:
    case twAlignOp::kForgetAll:
      app_->GetTaskMgr()->RunTask(kGlobalAlignTask, record);
      return true;
    default:
      RunInBackground(kGlobalAlignTask, record);
      return true;
  }
}

bool twToolMeshSelectionGlobalAlign::StartPass()
{
  auto* defaults = dynamic_cast<twTaskDataAlignMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(kGlobalAlignTask));
  if (!defaults)
    return false;
  twTaskDataAlignMesh request = *defaults;
  request.opCode = g_loop.armedOperation;
  g_loop.alignPassStarted = true;
  return RunInBackground(kGlobalAlignTask, &request);
}

void twToolMeshSelectionGlobalAlign::OnUpdate()
{
  auto* defaults = dynamic_cast<twTaskDataAlignMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(kGlobalAlignTask));
  if (app_->IsBusy())
    return;
  if (g_loop.updateCount % 10 != 0) {
    ++g_loop.updateCount;
    return;
  }
  if (app_->GetBooleanFlag(kFlagRunning)) {
    if (app_->GetBooleanFlag(kFlagAbort)) {
      app_->SetBooleanFlag(kFlagAbort, false, true);
      app_->SetBooleanFlag(kFlagRunning, false, true);
      g_loop.updateCount = 1;
      return;
    }
    const int limit = defaults ? defaults->iterationCount : 0;
    if (app_->GetLongFlag(kFlagPasses) < limit) {
      app_->SetLongFlag(kFlagSinceRedraw, app_->GetLongFlag(kFlagSinceRedraw) + 1, true);
      app_->SetLongFlag(kFlagPasses, app_->GetLongFlag(kFlagPasses) + 1, true);
      StartPass();
      ++g_loop.updateCount;
      return;
    }
    if (defaults && defaults->globalConvergenceMode == kKeepIterating) {
      app_->SetLongFlag(kFlagSinceRedraw, app_->GetLongFlag(kFlagSinceRedraw) + 1, true);
      app_->SetLongFlag(kFlagPasses, 0, true);
      StartPass();
      g_loop.updateCount = 1;
      return;
    }
    app_->SetBooleanFlag(kFlagRunning, false, true);
    g_loop.updateCount = 1;
    return;
  }
  if (g_loop.alignPassStarted && g_loop.mergeAfterAlign)
    RequestMerge();
  g_loop.alignPassStarted = false;
  g_loop.mergeAfterAlign = false;
  ++g_loop.updateCount;
}

void twToolMeshSelectionGlobalAlign::RequestMerge()
{
  // No module may register the merge task: then there is nothing to ask.
  auto* merge = dynamic_cast<twTaskDataMergeMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(kGlobalAlignMergeTask));
  if (!merge)
    return;
  float mean = kDefaultEdgeLength;
  if (twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr()) {
    meshes->SetTraversalFilter(true, true, false);
    theComputeAverageEdgeLengthFunc average;
    meshes->ApplyMeshFunc(&average, kWalkVisibleMeshes, kMeshes, nullptr, 1);
    if (average.meshes > 0)
      mean = average.sum / static_cast<float>(average.meshes);
  }
  merge->volumeResolution = app_->GetFloatFlag(kFlagMergeFactor) * mean;
  OnTaskRequest(kGlobalAlignMergeTask, merge, true);
}

bool twToolMeshSelectionGlobalAlign::OnTaskDone(int taskId, twTaskData* data, int state)
{
  if (taskId != kGlobalAlignTask)
    return twToolMeshSelection::OnTaskDone(taskId, data, state);
  if (!data)
    return true;
  // A pass that sampled fewer vertices leaves that for the next ones.
  auto* pass = dynamic_cast<twTaskDataAlignMesh*>(data);
  auto* defaults = dynamic_cast<twTaskDataAlignMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(kGlobalAlignTask));
  if (pass && defaults && pass->sampleRate < defaults->sampleRate)
    defaults->sampleRate = pass->sampleRate;
  if (data->opCode == twAlignOp::kGlobal) {
    if (app_->GetBooleanFlag(kFlagRunning) &&
        app_->GetLongFlag(kFlagSinceRedraw) < app_->GetLongFlag(kFlagRefreshRate)) {
      data->Release();
      return true;
    }
    app_->SetLongFlag(kFlagSinceRedraw, 0, true);
  }
  InvalidateMeshTextures(kAlignmentLayer);
  Redraw(twRedrawView::kAllQueued);
  data->Release();
  return true;
}

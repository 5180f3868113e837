// The decimation commands that a table row cannot state: two queries that
// answer what the task left in the default record, and the decimation of
// the selected meshes, which first asks the mesh manager whether there is
// anything to decimate.  The rest of the family is in the command table.

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTaskDataDecimateMesh.h"
#include "twTaskFrame.h"

#include <list>

namespace {

constexpr int kDecimateTask = 0x2012;
using Decimate = twTaskDataDecimateMesh;

}  // namespace

// The default record runs in the caller's thread (run mode 2), so the
// answer is in the record when the request returns.
TW_TASKAPI int doComputeDecimatePercentToFaceCount(float percent)
{
  return twTaskFrame::Guard(0, [&] {
    return twTaskFrame::Query<int, Decimate>(
        kDecimateTask, twTaskFrame::Source::kDefault, twDecimateOp::kPercentToFaceCount, twTaskFrame::kNoRedraw,
        [&](Decimate& r) {
          r.percent = percent;
          r.useFaceCount = 1;
        },
        [](const Decimate& r) { return r.faceCount; });
  });
}

TW_TASKAPI float doComputeDecimateFaceCountToPercent(int faces)
{
  return twTaskFrame::Guard(0.0f, [&] {
    return twTaskFrame::Query<float, Decimate>(
        kDecimateTask, twTaskFrame::Source::kDefault, twDecimateOp::kFaceCountToPercent, twTaskFrame::kNoRedraw,
        [&](Decimate& r) {
          r.faceCount = faces;
          r.useFaceCount = 1;
        },
        [](const Decimate& r) { return r.percent; });
  });
}

TW_TASKAPI bool doDecimateSelectedMesh(void)
{
  return twTaskFrame::Guard(false, [] {
    // Without a mesh manager there is no selection to go by: refused rather
    // than decimating whatever the task would take for "selected".
    twApp* app = twApi_GetApp(twApi_GetAppType());
    twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
    twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
    const std::list<int>* selection = meshes ? meshes->GetSelectionList() : nullptr;
    if (!selection)
      return false;
    // Nothing selected is nothing to do, and no record is made for it.
    if (selection->empty())
      return true;
    return twTaskFrame::Run<Decimate>(kDecimateTask, twTaskFrame::Source::kNew, twDecimateOp::kDecimate,
                                      twTaskFrame::kRedraw,
                                      [](Decimate& r) { r.scope = twDecimateScope::kSelectedMeshes; });
  });
}

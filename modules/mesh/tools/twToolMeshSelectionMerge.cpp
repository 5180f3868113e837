#include "twToolMeshSelectionMerge.h"

#include "theComputeAverageEdgeLengthFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMeshToolCodes.h"
#include "twMsg.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMergeMesh.h"
#include "twTaskMgr.h"
#include "twTypeCodes.h"

namespace {

using twTypeCode::kMeshes;

constexpr int kTaskMergeMesh = 0x201D;
constexpr int kWalkVisibleMeshes = 9;
// Float flag: the merge tolerance as a factor of the mean edge length.
constexpr int kFlagMergeFactor = 0x44011;
// The edge length assumed when no visible mesh gives one.
constexpr float kDefaultEdgeLength = 0.4f;

using twMeshToolCode::kLayoutSingle;
using twMeshToolCode::kMsgViewLayout;
constexpr uint16_t kMsgMergeDistance = 3842;

}  // namespace

twToolMeshSelectionMerge::twToolMeshSelectionMerge() : twToolMeshSelection(kMeshes) { backup_mode_ = -1; }

bool twToolMeshSelectionMerge::Enter(bool sameGroup)
{
  const twMsg layout = twMsg::Ints(twMsg::kNotice, kMsgViewLayout, kLayoutSingle);
  app_->SendMsg(&layout);
  const bool result = twToolMeshSelection::Enter(sameGroup);

  float mean = kDefaultEdgeLength;
  if (twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr()) {
    meshes->SetTraversalFilter(true, true, false);
    theComputeAverageEdgeLengthFunc average;
    meshes->ApplyMeshFunc(&average, kWalkVisibleMeshes, kMeshes, nullptr, 1);
    if (average.meshes > 0)
      mean = average.sum / static_cast<float>(average.meshes);
  }
  // No module may register the merge task: then there is no tolerance to set.
  auto* merge = dynamic_cast<twTaskDataMergeMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(kTaskMergeMesh));
  if (merge) {
    merge->volumeResolution = app_->GetFloatFlag(kFlagMergeFactor) * mean;
    twMsg msg(twMsg::kNotice, kMsgMergeDistance);
    msg.SetFloat(0, merge->volumeResolution);
    app_->SendMsg(&msg);
  }
  return result;
}

void twToolMeshSelectionMerge::Exit(bool sameGroup)
{
  InvalidateMeshTextures(kAllTextureLayers);
  ClearSelection();
  twToolMeshSelectionBase::Exit(sameGroup);
}

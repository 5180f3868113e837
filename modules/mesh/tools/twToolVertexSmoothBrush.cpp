/*
 * Smooths the mesh under the brush by running the smoothing task at stroke begin and at each drag
 * step. The record is set up from the task's defaults on Enter and again at each stroke begin, and
 * the drag steps reuse it. For the relaxing method, stroke begin also gives the meshes a working
 * copy, and relaxing_ tells the stroke end to have it written back.
 */
#include "twToolVertexSmoothBrush.h"

#include "theSetupLaplacianRelaxPositionFunc.h"
#include "twApp.h"
#include "twShaderDataClearColor.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskMgr.h"
#include "twTypeCodes.h"
#include "twViewFlags.h"

namespace vertex_smooth_brush {

constexpr int kRelaxingMethod = 22;
constexpr int kPositions = 0;

}  // namespace vertex_smooth_brush

twToolVertexSmoothBrush::twToolVertexSmoothBrush(int objectKind, int brushKind)
    : twToolFaceInteractiveBrushBase(objectKind, brushKind)
{
  backup_mode_ = 9;
}

void twToolVertexSmoothBrush::SetupFromDefaults()
{
  auto* defaults =
      dynamic_cast<twTaskDataSmoothMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(twTaskDataSmoothMesh::kTaskId));
  // Without a default record both values fall to 0, which is smoothing of positions with method 0.
  SetupSmoothing(defaults ? defaults->smoothedQuantity : 0, defaults ? defaults->positionMethod : 0);
}

bool twToolVertexSmoothBrush::Enter(bool sameGroup)
{
  const bool answer = twToolFaceInteractiveBrushBase::Enter(sameGroup);
  SetupFromDefaults();
  if (object_kind_ == twTypeCode::kConstrainedMeshes) {
    const bool depth = app_->GetBooleanFlag(twViewFlag::kConstrainedFilled);
    if (lists.clearDepth)
      lists.clearDepth->enabled = depth;
    if (lists.layerClearDepth)
      lists.layerClearDepth->enabled = depth;
  }
  SetRedrawMode(lists.mainList);
  Redraw(-2);
  return answer;
}

void twToolVertexSmoothBrush::OnStrokeApplied(float, float)
{
  using namespace vertex_smooth_brush;
  SetupFromDefaults();
  if (!smoothData)
    return;
  // Both must match: method 22 with another quantity needs no working copy. The answer is kept in
  // relaxing_, so the stroke end does not depend on the record still being the same.
  relaxing_ = smoothData->smoothedQuantity == kPositions && smoothData->positionMethod == kRelaxingMethod;
  if (relaxing_) {
    if (twSurfaceMgr* surfaces = SurfaceMgr())
      surfaces->SetTraversalFilter(true, true, false);
    theSetupLaplacianRelaxPositionFunc on(true);
    ApplyToMeshes(on, false, object_kind_);
  }
  app_->GetTaskMgr()->RunTask(twTaskDataSmoothMesh::kTaskId, smoothData);
  update_on_exit_ = true;
}

void twToolVertexSmoothBrush::OnDragStrokeApplied(float, float)
{
  if (smoothData)
    app_->GetTaskMgr()->RunTask(twTaskDataSmoothMesh::kTaskId, smoothData);
}

void twToolVertexSmoothBrush::OnStrokeFinished(float x, float y)
{
  // The positions are written back before the base ends the stroke, so its closing work sees the
  // relaxed mesh.
  if (relaxing_) {
    relaxing_ = false;
    // Every mesh that got a working copy gives it back, also one hidden
    // during the stroke; meshes without one are left alone.
    theSetupLaplacianRelaxPositionFunc off(false);
    ApplyToMeshes(off, true, object_kind_);
  }
  twToolFaceInteractiveBrushBase::OnStrokeFinished(x, y);
}

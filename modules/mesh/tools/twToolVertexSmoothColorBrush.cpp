/*
 * Smooths vertex colours under the brush by running the smoothing task with a record that Enter
 * sets up once. Enter also creates attribute 17 and backs up the colours; each stroke begin resets
 * that attribute, the drag steps build on it, and Exit removes it.
 */
#include "twToolVertexSmoothColorBrush.h"

#include "theBackupPointAttributeFunc.h"
#include "theCreatePointAttributeFunc.h"
#include "theRemovePointAttributeFunc.h"
#include "theResetPointAttributeFunc.h"
#include "twApp.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskMgr.h"

namespace vertex_smooth_colour_brush {

constexpr int kStrokeMaxima = 17;
constexpr int kColours = 33;
constexpr int kSmoothColours = 3;
constexpr int kColourModeVertex = 1;

}  // namespace vertex_smooth_colour_brush

twToolVertexSmoothColorBrush::twToolVertexSmoothColorBrush(int objectKind, int brushKind)
    : twToolFaceInteractiveBrushBase(objectKind, brushKind)
{
  backup_mode_ = 10;
}

bool twToolVertexSmoothColorBrush::Enter(bool sameGroup)
{
  using namespace vertex_smooth_colour_brush;
  const bool answer = twToolFaceInteractiveBrushBase::Enter(sameGroup);
  // The base's Enter comes first, then the attribute is created, because each stroke begin resets
  // it and Exit removes it.
  theCreatePointAttributeFunc create(kStrokeMaxima);
  ApplyToMeshes(create, false);
  theBackupPointAttributeFunc backup(kColours);
  ApplyToMeshes(backup, false);
  SetupSmoothing(kSmoothColours, 0);
  ShowVertexColours(kColourModeVertex);
  SetRedrawMode(lists.mainList);
  Redraw(-2);
  return answer;
}

void twToolVertexSmoothColorBrush::Exit(bool sameGroup)
{
  // The stroke is ended before attribute 17 is removed below, so no step runs without it.
  EndStrokeNow();
  RestoreLightFlags();
  theRemovePointAttributeFunc remove(vertex_smooth_colour_brush::kStrokeMaxima);
  ApplyToMeshes(remove, true);
  twToolFaceInteractiveBrushBase::Exit(sameGroup);
}

void twToolVertexSmoothColorBrush::OnStrokeApplied(float, float)
{
  // Reset at stroke begin only. A reset in the drag handler would lose what the earlier steps of
  // the same stroke left there.
  theResetPointAttributeFunc reset(vertex_smooth_colour_brush::kStrokeMaxima, 0);
  ApplyToMeshes(reset, false);
  if (smoothData)
    app_->GetTaskMgr()->RunTask(twTaskDataSmoothMesh::kTaskId, smoothData);
  update_on_exit_ = true;
}

void twToolVertexSmoothColorBrush::OnDragStrokeApplied(float, float)
{
  if (smoothData)
    app_->GetTaskMgr()->RunTask(twTaskDataSmoothMesh::kTaskId, smoothData);
}

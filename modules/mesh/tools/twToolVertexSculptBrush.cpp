/*
 * Moves or smooths the mesh under the brush, one task run per mouse step. Stroke begin and drag
 * both go through Dispatch, which reads the keys and the pen button anew each time and lets
 * smoothing win over Ctrl. Smoothing uses the base's cached record, while sculpting works on a
 * short-lived copy of the task's default record. Enter saves the flag 0x10002, the steps force it
 * off again, and Exit restores it.
 */
#include "twToolVertexSculptBrush.h"

#include "twApp.h"
#include "twHeldTaskData.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataCurveIndex.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twVirtualKeys.h"

namespace vertex_sculpt_brush {

constexpr int kFlagKeptOff = 0x10002;
constexpr int kFlagBrushButton = 0x22000;
constexpr int kBrushButtonErases = 2;
constexpr int kWeightedCollection = 2;
constexpr int kScopeSelectedFacesUnlocked = 2;
constexpr int kWeightAttribute = 31;
constexpr int kDirectionUnderCursor = 1;
constexpr int kDirectionFixed = 4;

}  // namespace vertex_sculpt_brush

twToolVertexSculptBrush::twToolVertexSculptBrush(int objectKind, int brushKind)
    : twToolFaceInteractiveBrushBase(objectKind, brushKind)
{
}

bool twToolVertexSculptBrush::Enter(bool sameGroup)
{
  using namespace vertex_sculpt_brush;
  // Saved before the base's Enter and restored after the base's Exit, so both run with the flag
  // off.
  savedFlag_ = app_->GetBooleanFlag(kFlagKeptOff);
  app_->SetBooleanFlag(kFlagKeptOff, false, true);
  const bool answer = twToolFaceInteractiveBrushBase::Enter(sameGroup);
  pickCurve = false;
  pickCurvePoints = true;
  if (lists.curveIndex)
    lists.curveIndex->enabled = true;
  if (lists.clearWhite)
    lists.clearWhite->enabled = true;
  if (lists.layerCurveIndex)
    lists.layerCurveIndex->enabled = true;
  // Ctrl strokes collect weights too, so that they can be sculpted away
  // from nothing but are not moved by the Ctrl stroke itself.
  brushMode1 = kWeightedCollection;
  SetRedrawMode(lists.mainList);
  Redraw(-2);
  return answer;
}

void twToolVertexSculptBrush::Exit(bool sameGroup)
{
  twToolFaceInteractiveBrushBase::Exit(sameGroup);
  app_->SetBooleanFlag(vertex_sculpt_brush::kFlagKeptOff, savedFlag_, true);
}

void twToolVertexSculptBrush::OnStrokeApplied(float x, float y) { Dispatch(x, y); }

void twToolVertexSculptBrush::OnDragStrokeApplied(float x, float y) { Dispatch(x, y); }

void twToolVertexSculptBrush::Dispatch(float x, float y)
{
  using namespace vertex_sculpt_brush;
  app_->SetBooleanFlag(kFlagKeptOff, false, true);
  if (IsModifierHeld(twModifierKey::Shift) || app_->GetLongFlag(kFlagBrushButton) == kBrushButtonErases)
    SmoothStep();
  else if (!IsModifierHeld(twModifierKey::Ctrl))
    SculptStep(x, y);
}

void twToolVertexSculptBrush::SmoothStep()
{
  app_->SetBooleanFlag(vertex_sculpt_brush::kFlagKeptOff, false, true);
  auto* defaults =
      dynamic_cast<twTaskDataSmoothMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(twTaskDataSmoothMesh::kTaskId));
  // Quantity 0 means positions, whatever quantity the default record names; only the position
  // method is taken from it, or 0 when there is no such record.
  SetupSmoothing(0, defaults ? defaults->positionMethod : 0);
  if (!smoothData)
    return;
  app_->GetTaskMgr()->RunTask(twTaskDataSmoothMesh::kTaskId, smoothData);
  update_on_exit_ = true;
}

void twToolVertexSculptBrush::SculptStep(float x, float y)
{
  using namespace vertex_sculpt_brush;
  app_->SetBooleanFlag(kFlagKeptOff, false, true);
  twTaskMgr* tasks = app_->GetTaskMgr();
  // A copy of the default record, which the sculpt commands edit.
  const twHeldTaskData held(tasks, twTaskDataSculptMesh::kTaskId);
  auto* sculpt = held.As<twTaskDataSculptMesh>();
  if (!sculpt)
    return;
  sculpt->scope = kScopeSelectedFacesUnlocked;
  sculpt->weightAttribute = kWeightAttribute;
  // The normal is put into the copy alone, so the default record keeps direction 1 and the next
  // step picks a new normal. When the pick misses, direction 1 goes to the task unchanged.
  if (sculpt->direction == kDirectionUnderCursor) {
    twTriMesh* mesh = PickAt(x, y);
    if (mesh && pickData.face >= 0) {
      sculpt->direction = kDirectionFixed;
      sculpt->fixedDirection = mesh->GetFaceNormal(pickData.face);
    }
  }
  // The record belongs to held, which therefore has to live until the run has returned.
  tasks->RunTask(twTaskDataSculptMesh::kTaskId, sculpt);
  update_on_exit_ = true;
}

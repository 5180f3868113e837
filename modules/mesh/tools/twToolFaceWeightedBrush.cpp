#include "twToolFaceWeightedBrush.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twShaderDataCurveIndex.h"
#include "twShaderDataMarker.h"
#include "twShaderDataTriMeshVisible.h"

#include <algorithm>
#include <iterator>

namespace face_weighted_brush_tool {

// Backup mode of the tools that change vertex positions.
constexpr int kBackupGeometry = 9;
// Render styles: the plain mesh in the main list, the weight colouring in
// the selection list.
constexpr int kStylePlain = 0;
constexpr int kStyleWeights = 7;

// The record drawn just before `record` in the pass, or null.
twShaderData* RecordBefore(twDisplayMgr* display, int passId, const twShaderData* record)
{
  twPassList* pass = display && passId != -1 ? display->GetPassList(passId) : nullptr;
  if (!pass || !record)
    return nullptr;
  const auto at = std::find(pass->begin(), pass->end(), record);
  return at == pass->end() || at == pass->begin() ? nullptr : *std::prev(at);
}

}  // namespace face_weighted_brush_tool


twToolFaceWeightedBrush::twToolFaceWeightedBrush(int objectKind, int brushKind)
    : twToolFaceWeightedBrushBase(objectKind, brushKind)
{
  backup_mode_ = face_weighted_brush_tool::kBackupGeometry;
  weightFieldOn = true;
  keepWeights = true;
  useWeightScale = true;
}

bool twToolFaceWeightedBrush::Enter(bool sameGroup)
{
  const bool answer = twToolFaceWeightedBrushBase::Enter(sameGroup);
  pickCurve = false;
  pickCurvePoints = true;
  twDisplayMgr* display = app_->GetDisplayMgr();
  if (lists.curveIndex) {
    lists.curveIndex->enabled = true;
    if (twShaderData* before = face_weighted_brush_tool::RecordBefore(display, lists.mainList, lists.curveIndex))
      before->enabled = true;
  }
  if (lists.layerCurveIndex)
    lists.layerCurveIndex->enabled = true;
  if (lists.meshVisible)
    lists.meshVisible->renderStyle = face_weighted_brush_tool::kStylePlain;
  if (lists.selMeshVisible)
    lists.selMeshVisible->renderStyle = face_weighted_brush_tool::kStyleWeights;
  if (lists.marker)
    lists.marker->enabled = true;
  savedColourMode_ = app_->GetLongFlag(kColourModeFlag);
  app_->SetLongFlag(kColourModeFlag, kWeightColourMode, true);
  SetRedrawMode(lists.mainList);
  Redraw(twRedrawView::kAllQueued);
  return answer;
}

void twToolFaceWeightedBrush::Exit(bool sameGroup)
{
  app_->SetLongFlag(kColourModeFlag, savedColourMode_, true);
  twToolFaceWeightedBrushBase::Exit(sameGroup);
}

/*
 * Sets up the display state of a weighted brush and undoes part of it on leaving. The constructor
 * fixes the options that the base's stroke code reads later; entry runs the base first, then
 * adjusts the draw records and switches the colour mode, and exit puts the saved mode back before
 * the base's own exit.
 */
#include "twToolFaceWeightedBrush.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twShaderDataCurveIndex.h"
#include "twShaderDataMarker.h"
#include "twShaderDataTriMeshVisible.h"

#include <algorithm>
#include <iterator>

namespace twFaceWeightedBrushToolDetail {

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
  // In a pass A, B, C, asking for B gives A; asking for A, or for a record not in the pass, gives
  // null.
  return at == pass->end() || at == pass->begin() ? nullptr : *std::prev(at);
}

}  // namespace twFaceWeightedBrushToolDetail

namespace tool_detail = twFaceWeightedBrushToolDetail;

twToolFaceWeightedBrush::twToolFaceWeightedBrush(int objectKind, int brushKind)
    : twToolFaceWeightedBrushBase(objectKind, brushKind)
{
  backup_mode_ = tool_detail::kBackupGeometry;
  weightFieldOn = true;
  // Makes the base skip its clearing selection run, both at the button's release and when it ends
  // a stroke left open.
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
    if (twShaderData* before = tool_detail::RecordBefore(display, lists.mainList, lists.curveIndex))
      before->enabled = true;
  }
  if (lists.layerCurveIndex)
    lists.layerCurveIndex->enabled = true;
  if (lists.meshVisible)
    lists.meshVisible->renderStyle = tool_detail::kStylePlain;
  if (lists.selMeshVisible)
    lists.selMeshVisible->renderStyle = tool_detail::kStyleWeights;
  if (lists.marker)
    lists.marker->enabled = true;
  // Must be read before the next line overwrites the flag, or Exit would restore 18 instead of the
  // earlier mode.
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

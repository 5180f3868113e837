/*
 * Frames the strokes of brushes that edit the mesh as they move. Enter prepares the selection
 * operations and the smoothing record; a normal release arrives in OnStrokeFinished, while Exit
 * and Suspend close a stroke still open through EndStrokeNow. The remaining methods are helpers
 * for derived brushes: mesh walks, texture refreshes, light flags and render styles. The smoothing
 * record and the list records may be missing, so each use tests them first.
 */
#include "twToolFaceInteractiveBrushBase.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twMeshFunc.h"
#include "twMeshToolCodes.h"
#include "twShaderDataScreenBoxWidget.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSmoothMesh.h"
#include "twTypeCodes.h"
#include "twViewFlags.h"
#include "twWidgetData.h"

namespace interactive_brush_base {

constexpr int kOpReplaceFaces = 5;
constexpr int kSmoothSelectedFaceVertices = 3;
constexpr int32_t kStyleBrushWork = 8;
constexpr int32_t kStylePlain = 0;
constexpr int32_t kStylePaint = 7;
constexpr int kTexturesLayer4 = 4;
constexpr int kTexturesMeshes = 1;
constexpr int kTexturesConstrained = 2;
constexpr int kTexturesAll = 8;
constexpr int kFlagLightA = 0x10201;

}  // namespace interactive_brush_base

twToolFaceInteractiveBrushBase::twToolFaceInteractiveBrushBase(int objectKind, int brushKind)
    : twToolFaceWeightedBrushBase(objectKind, brushKind)
{
  backup_mode_ = 9;
  weightFieldOn = true;
  // EndStrokeNow reads this: while it is false, an interrupted stroke clears the face selection
  // before it ends.
  keepWeights = false;
  useWeightScale = false;
}

bool twToolFaceInteractiveBrushBase::Enter(bool sameGroup)
{
  using namespace interactive_brush_base;
  // The weighted base then makes Ctrl and the rubber band add (6), so only
  // a plain step replaces the selection with the brushed faces.
  selectOp1 = selectOp2 = selectOp3 = kOpReplaceFaces;
  // The operations are set ahead of this call because the base adjusts them; setting them
  // afterwards would undo its choice for Ctrl and the rubber band.
  const bool answer = twToolFaceWeightedBrushBase::Enter(sameGroup);
  if (lists.selMeshVisible)
    lists.selMeshVisible->renderStyle = kStyleBrushWork;
  // twToolFaceBrush::Enter switches this record off, so switching it on before the base call could
  // be lost.
  if (screenBoxRecord)
    screenBoxRecord->enabled = true;
  if (twWidgetData* widget = GetWidgetData())
    widget->shown = false;
  if (smoothData) {
    smoothData->opCode = kSmoothSelectedFaceVertices;
    smoothData->smoothedQuantity = 0;
    smoothData->positionMethod = 0;
    smoothData->useBackup = true;
    smoothData->weighted = true;
    smoothData->iterationCount = 1;
  }
  return answer;
}

void twToolFaceInteractiveBrushBase::Exit(bool sameGroup)
{
  // Comes first so that the stroke end still finds useBackup and the base's state as the stroke
  // used them.
  EndStrokeNow();
  if (smoothData)
    smoothData->useBackup = false;
  InvalidateMeshTextures(interactive_brush_base::kTexturesAll);
  twToolFaceWeightedBrushBase::Exit(sameGroup);
}

void twToolFaceInteractiveBrushBase::Suspend()
{
  // twToolFaceBrush::Suspend ends an open stroke as well, but without the clearing of the brushed
  // faces that EndStrokeNow does first.
  EndStrokeNow();
  twToolFaceWeightedBrushBase::Suspend();
}

void twToolFaceInteractiveBrushBase::EndStrokeNow()
{
  // Without this test, leaving the tool between strokes could clear a face selection that no
  // stroke made.
  if (!IsStrokeOpen())
    return;
  // What the release would have done before the stroke end: the footprint
  // of the last step is no selection of the user's.  A brush that keeps
  // its last weights (the clone) lets go of the faces in its own stroke
  // end: the selection task's clearing would zero the weights too.
  if (!keepWeights)
    RunSelection(twMeshToolCode::kClearFaceSelection);
  EndOpenStroke();
}

void twToolFaceInteractiveBrushBase::OnStrokeFinished(float x, float y)
{
  twToolFaceWeightedBrushBase::OnStrokeFinished(x, y);
  InvalidateKindTextures();
  Redraw(-1);
  // The redraw replaces the picture under the brush outline, so the outline's state is reset
  // rather than the outline erased.
  ResetOverlayState();
  if (lists.meshIndex)
    lists.meshIndex->pickMode = 0;
}

void twToolFaceInteractiveBrushBase::ApplyToMeshes(twMeshFunc& f, bool everyMesh, int kind)
{
  twSurfaceMgr* surfaces = SurfaceMgr();
  // Without a surface manager f is never run, so a caller that reads results from it must allow
  // for its initial values.
  if (!surfaces)
    return;
  if (everyMesh)
    surfaces->SetTraversalFilter(true, false, false);
  surfaces->ApplyMeshFunc(&f, 0, kind, nullptr, 1);
}

void twToolFaceInteractiveBrushBase::InvalidateKindTextures()
{
  using namespace interactive_brush_base;
  // Layer 4 is refreshed whatever the kind; a tool on neither of the two kinds below gets this
  // refresh alone.
  InvalidateMeshTextures(kTexturesLayer4);
  if (object_kind_ == twTypeCode::kMeshes)
    InvalidateMeshTextures(kTexturesMeshes);
  else if (object_kind_ == twTypeCode::kConstrainedMeshes)
    InvalidateMeshTextures(kTexturesConstrained);
}

void twToolFaceInteractiveBrushBase::ShowVertexColours(int colourMode)
{
  app_->SetBooleanFlag(twViewFlag::kHeadLight, false, true);
  app_->SetBooleanFlag(interactive_brush_base::kFlagLightA, true, true);
  app_->SetBooleanFlag(twViewFlag::kLightShininess, true, true);
  app_->SetLongFlag(twViewFlag::kMeshColourMode, colourMode, true);
}

// Reverses the three flags of ShowVertexColours but not the mesh colour mode, which the caller has
// to put back itself.
void twToolFaceInteractiveBrushBase::RestoreLightFlags()
{
  app_->SetBooleanFlag(twViewFlag::kHeadLight, true, true);
  app_->SetBooleanFlag(interactive_brush_base::kFlagLightA, false, true);
  app_->SetBooleanFlag(twViewFlag::kLightShininess, false, true);
}

void twToolFaceInteractiveBrushBase::ShowPaintStyles()
{
  using namespace interactive_brush_base;
  if (lists.meshVisible)
    lists.meshVisible->renderStyle = kStylePlain;
  // Replaces the style 8 that Enter gave this record, so a brush calls this after the base's
  // Enter.
  if (lists.selMeshVisible)
    lists.selMeshVisible->renderStyle = kStylePaint;
  SetRedrawMode(lists.mainList);
  Redraw(-2);
}

void twToolFaceInteractiveBrushBase::SetupSmoothing(int quantity, int positionMethod)
{
  if (!smoothData)
    return;
  smoothData->targetKind = object_kind_;
  smoothData->opCode = interactive_brush_base::kSmoothSelectedFaceVertices;
  smoothData->smoothedQuantity = quantity;
  smoothData->positionMethod = positionMethod;
  smoothData->weighted = true;
  smoothData->iterationCount = 1;
  // Enter sets this to true, so a brush that wants smoothing without the backup must call
  // SetupSmoothing after Enter, not before.
  smoothData->useBackup = false;
}

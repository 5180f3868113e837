/*
 * Copies vertex colours along a stroke by filling the base's paint record and running the paint
 * task once per mouse step. Enter prepares the record, the per-stroke attribute and the colour
 * backup, and Exit ends a running stroke before the attribute goes. A stroke begin either picks a
 * source (Shift) or notes the stroke start; after that each source place follows from source_,
 * strokeStart_ and the mouse. cloning_ ties the stroke handlers together: it is set at the start
 * only if a source exists, tested by drag and finish, and cleared once the source has moved on.
 */
#include "twToolVertexCloneColorBrush.h"

#include "theBackupPointAttributeFunc.h"
#include "theCreatePointAttributeFunc.h"
#include "theFastClearFaceSelectionFunc.h"
#include "theRemovePointAttributeFunc.h"
#include "theResetPointAttributeFunc.h"
#include "twApp.h"
#include "twDisplayMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPaintMeshAttribute.h"
#include "twTaskMgr.h"
#include "twViewFlags.h"
#include "twVirtualKeys.h"

#include <cstdint>

namespace vertex_clone_brush {

constexpr int kStrokeMaxima = 17;
constexpr int kColours = 33;
constexpr int kPaintSelectedFaces = 3;
constexpr int kFlagPaintMethod = 0x24000;
constexpr int kCloneMethod = 10;
constexpr int kFlagCircleRadius = 0x44003;
constexpr float kDefaultRadius = 20.0f;
constexpr int kColourModeVertex = 1;
constexpr int kColourModeFace = 37;

}  // namespace vertex_clone_brush

twToolVertexCloneColorBrush::twToolVertexCloneColorBrush(int objectKind, int brushKind, int cloneOption)
    : twToolFaceInteractiveBrushBase(objectKind, brushKind), cloneOption_(cloneOption)
{
  backup_mode_ = 10;
  // The release of a stroke must not clear the selection through the
  // selection task: its clearing also zeroes the weights, and the clone
  // keeps the last footprint's weights.  Its stroke end clears the
  // selection itself.
  keepWeights = true;
}

bool twToolVertexCloneColorBrush::Enter(bool sameGroup)
{
  using namespace vertex_clone_brush;
  const bool answer = twToolFaceInteractiveBrushBase::Enter(sameGroup);
  cloning_ = false;
  if (paintData) {
    paintData->opCode = kPaintSelectedFaces;
    paintData->passes = 1;
    // The record holds the table's address as a plain number, so falloffTable must neither be
    // resized nor freed while the paint task can still read it.
    paintData->falloffTable = reinterpret_cast<uintptr_t>(falloffTable.data());
  }
  if (cloneOption_ == 0) {
    theCreatePointAttributeFunc create(kStrokeMaxima);
    ApplyToMeshes(create, false);
    // The steps read the colours as they are now, not as the stroke
    // leaves them.
    theBackupPointAttributeFunc backup(kColours);
    ApplyToMeshes(backup, false);
    if (paintData) {
      paintData->paintTarget = twTaskDataPaintMeshAttribute::kVertexColours;
      paintData->unusedByte = 1;
      paintData->leaveHolesUnlocked = true;
      paintData->weighted = true;
    }
    ShowVertexColours(kColourModeVertex);
  } else {
    // This branch creates no attribute 17 and takes no colour backup; it points the record at the
    // face colours and turns the weighting off.
    if (paintData) {
      paintData->paintTarget = twTaskDataPaintMeshAttribute::kFaceColours;
      paintData->unusedByte = 0;
      paintData->leaveHolesUnlocked = true;
      paintData->weighted = false;
    }
    app_->SetLongFlag(twViewFlag::kMeshColourMode, kColourModeFace, true);
  }
  ShowPaintStyles();
  return answer;
}

void twToolVertexCloneColorBrush::Exit(bool sameGroup)
{
  // A stroke still running is ended first, while attribute 17 still exists on the meshes.
  EndStrokeNow();
  theRemovePointAttributeFunc remove(vertex_clone_brush::kStrokeMaxima);
  ApplyToMeshes(remove, true);
  RestoreLightFlags();
  twToolFaceInteractiveBrushBase::Exit(sameGroup);
}

void twToolVertexCloneColorBrush::OnStrokeApplied(float x, float y)
{
  if (IsModifierHeld(twModifierKey::Shift))
    PickSource(x, y);
  else
    StartClone(x, y);
}

void twToolVertexCloneColorBrush::OnDragStrokeApplied(float x, float y)
{
  // The key is read anew at each step. A drag begun with Shift leaves cloning_ false, so letting
  // go of Shift halfway copies nothing until the next stroke begins.
  if (IsModifierHeld(twModifierKey::Shift))
    PickSource(x, y);
  else if (cloning_)
    CloneStep(x, y);
}

void twToolVertexCloneColorBrush::OnStrokeFinished(float x, float y)
{
  if (twSurfaceMgr* surfaces = SurfaceMgr()) {
    theFastClearFaceSelectionFunc clear;
    surfaces->ApplyMeshFunc(&clear, 0, object_kind_, nullptr, 1);
  }
  twDisplayMgr* display = app_->GetDisplayMgr();
  display->Redraw(display->GetActiveView());
  if (!cloning_)
    return;
  // With source (100, 50), stroke start (200, 80) and stroke end (230, 90), the next source is
  // (130, 60). PickSource tests that place on the mesh first: if nothing is hit there, the old
  // source stays.
  const twVec2f next = SourceFor(x, y);
  PickSource(next.x, next.y);
  cloning_ = false;
}

void twToolVertexCloneColorBrush::InvalidateTextures()
{
  cloning_ = false;
  // Wherever this tool changes the circles, the change sits between EraseOverlay and DrawOverlay,
  // so the old figure is taken away while the records still describe it.
  EraseOverlay();
  overlay2.enabled = false;
  DrawOverlay();
}

twVec2f twToolVertexCloneColorBrush::SourceFor(float x, float y) const
{
  return {source_.x + (x - strokeStart_.x), source_.y + (y - strokeStart_.y)};
}

float twToolVertexCloneColorBrush::CloneRadius()
{
  using namespace vertex_clone_brush;
  float radius = app_->GetFloatFlag(kFlagCircleRadius);
  // Zero counts as not set. The default is written back so that the flag and the circle drawn here
  // agree.
  if (radius == 0.0f) {
    radius = kDefaultRadius;
    app_->SetFloatFlag(kFlagCircleRadius, radius, true);
  }
  return radius;
}

void twToolVertexCloneColorBrush::PickSource(float x, float y)
{
  // The colour is asked for during this one pick and switched off again before the hit test, so
  // that a miss does not leave it on for later picks.
  pickData.wantColor = true;
  PickAt(x, y);
  pickData.wantColor = false;
  if (!pickData.hit)
    return;
  EraseOverlay();
  overlay2.enabled = true;
  overlay2.kind = overlay.kind;
  overlay2.lineWidth = overlay.lineWidth;
  overlay2.a = twVec2d(x, y);
  overlay2.radius = overlay.radius;
  source_ = {x, y};
  sourceSet_ = true;
  DrawOverlay();
}

void twToolVertexCloneColorBrush::StartClone(float x, float y)
{
  using namespace vertex_clone_brush;
  // Done once per stroke and not in CloneStep, so what attribute 17 gathers lasts over all steps
  // of the stroke.
  theResetPointAttributeFunc reset(kStrokeMaxima, 0);
  ApplyToMeshes(reset, false);
  strokeStart_ = {x, y};
  const float radius = CloneRadius();
  EraseOverlay();
  overlay.radius = overlay2.radius = radius;
  overlay.a = twVec2d(x, y);
  // Without a source there is nothing to copy: the stroke only shows the
  // brush.
  cloning_ = sourceSet_;
  DrawOverlay();
  if (cloning_)
    RequestClone(x, y);
}

void twToolVertexCloneColorBrush::CloneStep(float x, float y)
{
  // Read at each step, so a radius changed during the stroke shows at the next mouse move.
  const float radius = CloneRadius();
  EraseOverlay();
  overlay.radius = overlay2.radius = radius;
  overlay.a = twVec2d(x, y);
  const twVec2f from = SourceFor(x, y);
  overlay2.a = twVec2d(from.x, from.y);
  RequestClone(x, y);
  DrawOverlay();
}

void twToolVertexCloneColorBrush::RequestClone(float x, float y)
{
  using namespace vertex_clone_brush;
  if (!paintData)
    return;
  // The task gets the source, the stroke start and the current centre, not the displaced source.
  // SourceFor serves the circle and the stroke end, so its formula has to match what the task
  // works out from these points.
  paintData->sourceX = source_.x;
  paintData->sourceY = source_.y;
  paintData->targetX = strokeStart_.x;
  paintData->targetY = strokeStart_.y;
  paintData->centreX = x;
  paintData->centreY = y;
  // The paint method is a flag of the whole application, so it is switched for this run alone and
  // put back afterwards. An early return between the two calls would leave the clone method set.
  const int32_t method = app_->GetLongFlag(kFlagPaintMethod);
  app_->SetLongFlag(kFlagPaintMethod, kCloneMethod, false);
  app_->GetTaskMgr()->RunTask(twTaskDataPaintMeshAttribute::kTaskId, paintData);
  app_->SetLongFlag(kFlagPaintMethod, method, false);
  update_on_exit_ = true;
}

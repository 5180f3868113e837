/*
 * Fills the inherited paint record for one of three paint targets, then turns each stroke step
 * into a run of the paint task or a pick under the cursor. Enter must come first, since the steps
 * change nothing in the record and rely on what it set. Picks and painting meet in application
 * flags: a pick writes the paint colour or layer value there. In vertex colour mode attribute 17
 * spans the session: Enter creates it, Commit and Undo zero it, Exit removes it.
 */
#include "twToolMeshPaintColorBrush.h"

#include "theCreateInitialzedPointAttributeFunc.h"
#include "theRemovePointAttributeFunc.h"
#include "theResetPointAttributeFunc.h"
#include "twApp.h"
#include "twAttributeTypes.h"
#include "twMsg.h"
#include "twTaskDataPaintMeshAttribute.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec4.h"
#include "twViewFlags.h"
#include "twVirtualKeys.h"

namespace mesh_paint_brush {

constexpr int kStrokeMaxima = 17;
constexpr int kLayerValues = 4;
constexpr int kFaceColourAttribute = 32;
constexpr int kPaintSelectedFaces = 3;
constexpr int kPlainCollection = 0;
constexpr int kFlagLayerValue = 0x20088;
constexpr int kFlagPaintColour = 0x72000;
constexpr uint16_t kMsgRed = 68, kMsgGreen = 69, kMsgBlue = 70;
constexpr int kColourModeVertex = 1;
constexpr int kColourModeFace = 37;
constexpr int kColourModeLayer = 39;

}  // namespace mesh_paint_brush

twToolMeshPaintColorBrush::twToolMeshPaintColorBrush(int objectKind, int brushKind, int paintMode)
    : twToolFaceInteractiveBrushBase(objectKind, brushKind), paintMode_(paintMode)
{
  backup_mode_ = 10;
}

bool twToolMeshPaintColorBrush::Enter(bool sameGroup)
{
  using namespace mesh_paint_brush;
  const bool answer = twToolFaceInteractiveBrushBase::Enter(sameGroup);
  // Tested after the base class has entered, here and in each mode below; without a record the
  // view is still set up, but PaintStep does nothing.
  if (paintData) {
    paintData->opCode = kPaintSelectedFaces;
    paintData->passes = 1;
  }
  switch (paintMode_) {
    case kVertexColours: {
      theCreateInitialzedPointAttributeFunc create(kStrokeMaxima, 0);
      ApplyToMeshes(create, false);
      if (paintData) {
        paintData->paintTarget = twTaskDataPaintMeshAttribute::kVertexColours;
        paintData->unusedByte = 1;
        paintData->leaveHolesUnlocked = true;
        paintData->weighted = true;
      }
      ShowVertexColours(kColourModeVertex);
      break;
    }
    case kFaceColours:
      // Both face modes override the brush modes after the base Enter, which would otherwise have
      // the last word; vertex mode leaves them alone.
      brushMode1 = brushMode2 = kPlainCollection;
      if (paintData) {
        paintData->paintTarget = twTaskDataPaintMeshAttribute::kFaceColours;
        paintData->unusedByte = 0;
        paintData->leaveHolesUnlocked = true;
        paintData->weighted = false;
      }
      app_->SetLongFlag(twViewFlag::kMeshColourMode, kColourModeFace, true);
      break;
    case kFaceLayerValues: {
      theCreateInitialzedPointAttributeFunc create(kLayerValues, 0);
      ApplyToMeshes(create, false);
      brushMode1 = brushMode2 = kPlainCollection;
      if (paintData) {
        paintData->paintTarget = twTaskDataPaintMeshAttribute::kFaceValues;
        paintData->unusedByte = 0;
        paintData->leaveHolesUnlocked = true;
        paintData->weighted = false;
      }
      app_->SetLongFlag(twViewFlag::kMeshColourMode, kColourModeLayer, true);
      break;
    }
    default:
      break;
  }
  ShowPaintStyles();
  return answer;
}

void twToolMeshPaintColorBrush::Exit(bool sameGroup)
{
  // A stroke still open ends while the stroke maxima are there.
  EndStrokeNow();
  if (paintMode_ == kVertexColours) {
    theRemovePointAttributeFunc remove(mesh_paint_brush::kStrokeMaxima);
    ApplyToMeshes(remove, true);
    RestoreLightFlags();
  }
  // The base class leaves last, because ending the stroke and removing the attribute still work on
  // the tool's meshes.
  twToolFaceInteractiveBrushBase::Exit(sameGroup);
}

void twToolMeshPaintColorBrush::ResetStrokeMaxima()
{
  // Zeroes the values but keeps the attribute, so the next stroke of the same session still finds
  // it.
  theResetPointAttributeFunc reset(mesh_paint_brush::kStrokeMaxima, 0);
  ApplyToMeshes(reset, true);
}

bool twToolMeshPaintColorBrush::Commit()
{
  if (paintMode_ == kVertexColours)
    ResetStrokeMaxima();
  return true;
}

bool twToolMeshPaintColorBrush::Undo()
{
  if (paintMode_ == kVertexColours)
    ResetStrokeMaxima();
  return true;
}

void twToolMeshPaintColorBrush::OnStrokeApplied(float x, float y) { Step(x, y); }

void twToolMeshPaintColorBrush::OnDragStrokeApplied(float x, float y) { Step(x, y); }

void twToolMeshPaintColorBrush::Step(float x, float y)
{
  // Shift is read anew at each step, so pressing or releasing it in mid-drag switches between
  // picking and painting.
  if (IsModifierHeld(twModifierKey::Shift))
    PickColour(x, y);
  else
    PaintStep();
}

void twToolMeshPaintColorBrush::PaintStep()
{
  using namespace mesh_paint_brush;
  if (!paintData)
    return;
  twTaskMgr* tasks = app_->GetTaskMgr();
  // Ctrl matters only for layer values; in the colour modes it paints as usual. With 7 chosen, the
  // flag goes 7, 0, 7 around the run.
  if (paintMode_ == kFaceLayerValues && IsModifierHeld(twModifierKey::Ctrl)) {
    // Ctrl paints layer 0 for this one request; the value the user chose
    // stays for the next plain stroke.
    const int32_t chosen = app_->GetLongFlag(kFlagLayerValue);
    app_->SetLongFlag(kFlagLayerValue, 0, true);
    tasks->RunTask(twTaskDataPaintMeshAttribute::kTaskId, paintData);
    app_->SetLongFlag(kFlagLayerValue, chosen, true);
  } else {
    tasks->RunTask(twTaskDataPaintMeshAttribute::kTaskId, paintData);
  }
  // Set by painting only; a pick leaves it as it was.
  update_on_exit_ = true;
}

void twToolMeshPaintColorBrush::PickColour(float x, float y)
{
  using namespace mesh_paint_brush;
  // The colour is asked for during this one pick only, so later picks through the same record do
  // not request it.
  pickData.wantColor = true;
  twTriMesh* mesh = PickAt(x, y);
  pickData.wantColor = false;
  if (!pickData.hit)
    return;
  auto takeColour = [this](uint8_t r, uint8_t g, uint8_t b) {
    // Bytes become fractions with full opacity: 255, 128, 0 gives 1.0, about 0.502, 0.0. The
    // notices below carry the raw bytes, one message per channel.
    app_->SetVec4fFlag(kFlagPaintColour, twVec4f(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f), true);
    for (const auto& [code, value] : {std::pair{kMsgRed, r}, std::pair{kMsgGreen, g}, std::pair{kMsgBlue, b}}) {
      twMsg msg(twMsg::kNotice, code);
      msg.SetInt(0, value);
      app_->SendMsg(&msg);
    }
  };
  switch (paintMode_) {
    case kVertexColours:
      // A hit without a valid colour keeps the current paint colour.
      if (pickData.colorValid)
        takeColour(pickData.colorRed, pickData.colorGreen, pickData.colorBlue);
      break;
    case kFaceColours: {
      twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
      // Without a mesh or the colour attribute there is nothing to read, and the paint colour
      // stays.
      if (!faces || !faces->HasAttribute(kFaceColourAttribute))
        return;
      const TData32* colour = faces->GetValueTData32(kFaceColourAttribute, pickData.face);
      if (colour)
        takeColour(colour->rgba.r, colour->rgba.g, colour->rgba.b);
      break;
    }
    case kFaceLayerValues: {
      twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
      if (!faces || !faces->HasAttribute(kLayerValues))
        return;
      // The value is read as an unsigned short, so the flag receives 0 to 65535; no notice is sent
      // for it.
      app_->SetLongFlag(kFlagLayerValue, faces->GetValueUShort(kLayerValues, pickData.face), true);
      break;
    }
    default:
      break;
  }
}

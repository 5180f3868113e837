/*
 * Swaps the display flags around the base tool's Enter and Exit, so vertex colours replace shading
 * while the tool is current. Exit writes the opposite fixed value of each flag, so a flag added to
 * one method needs its counterpart in the other.
 */
#include "twToolMeshSelectionColorOp.h"

#include "twApp.h"
#include "twDisplayMgr.h"

namespace {

// Shading shown, vertex colours shown, colour editing on.
constexpr int kFlagShading = 0x10200;
constexpr int kFlagVertexColours = 0x10201;
constexpr int kFlagColourEditing = 0x10210;

}  // namespace

twToolMeshSelectionColorOp::twToolMeshSelectionColorOp(int objectKind) : twToolMeshSelection(objectKind)
{
  backup_mode_ = 10;
}

bool twToolMeshSelectionColorOp::Enter(bool sameGroup)
{
  app_->SetBooleanFlag(kFlagShading, false, true);
  app_->SetBooleanFlag(kFlagVertexColours, true, true);
  app_->SetBooleanFlag(kFlagColourEditing, true, true);
  const bool result = twToolMeshSelection::Enter(sameGroup);
  // Queued after the base Enter and whatever it returned, so the views pick up the three flags.
  Redraw(twRedrawView::kAllQueued);
  return result;
}

void twToolMeshSelectionColorOp::Exit(bool sameGroup)
{
  // The flags go back before the base Exit, so a refresh made there already shows shading.
  app_->SetBooleanFlag(kFlagShading, true, true);
  app_->SetBooleanFlag(kFlagVertexColours, false, true);
  app_->SetBooleanFlag(kFlagColourEditing, false, true);
  twToolMeshSelection::Exit(sameGroup);
}

/*
 * Switches the display to textured meshes, then runs the common selection entry. Of the settings
 * changed here, only the flag read into keptFlag_ is put back, so Exit relies on an earlier Enter.
 */
#include "twToolMeshSelectionTextureOp.h"

#include "twApp.h"
#include "twDisplayMgr.h"

namespace {

constexpr int kFlagTextureShown = 0x10149;
constexpr int kFlagKept = 0x10144;
// Mesh colour display mode and its sub-mode; 2 shows the texture.
constexpr int kFlagColourDisplay = 0x20071;
constexpr int kFlagColourDisplaySub = 0x20072;
constexpr int kColourDisplayTexture = 2;
// The layer of the second texture-coordinate set; negative means none.
constexpr int kFlagSecondLayer = 0x27003;

}  // namespace

twToolMeshSelectionTextureOp::twToolMeshSelectionTextureOp(int objectKind) : twToolMeshSelection(objectKind)
{
  backup_mode_ = 14;
}

bool twToolMeshSelectionTextureOp::Enter(bool sameGroup)
{
  app_->SetBooleanFlag(kFlagTextureShown, true, true);
  app_->SetLongFlag(kFlagColourDisplay, kColourDisplayTexture, true);
  app_->SetLongFlag(kFlagColourDisplaySub, 0, true);
  // A layer of 0 or above is kept; only a negative one becomes 0.
  if (app_->GetLongFlag(kFlagSecondLayer) < 0)
    app_->SetLongFlag(kFlagSecondLayer, 0, true);
  // Must be read before the next line clears the flag, or Exit would write back false.
  keptFlag_ = app_->GetBooleanFlag(kFlagKept);
  app_->SetBooleanFlag(kFlagKept, false, true);
  const bool result = twToolMeshSelection::Enter(sameGroup);
  Redraw(twRedrawView::kAllQueued);
  return result;
}

void twToolMeshSelectionTextureOp::Exit(bool sameGroup)
{
  app_->SetBooleanFlag(kFlagKept, keptFlag_, true);
  twToolMeshSelection::Exit(sameGroup);
}

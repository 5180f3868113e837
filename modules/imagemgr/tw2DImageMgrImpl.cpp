#include "tw2DImageMgrImpl.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twShaderDataContext.h"

void tw2DImageMgrImpl::SetApp(twApp* app)
{
  if (!GetApp())
    twObjectMgrAdaptor::SetApp(app);
}

void tw2DImageMgrImpl::Clear()
{
  for (Slot& slot : slots_)
    slot.valid = false;
  ResetContainers();
}

int tw2DImageMgrImpl::ResolveView(int view)
{
  if (view == -1) {
    twDisplayMgr* display = GetApp() ? GetApp()->GetDisplayMgr() : nullptr;
    view = display ? display->GetActiveView() : -1;
  }
  return view >= 0 && view < kViews ? view : -1;
}

tw2DImageMgrImpl::Slot* tw2DImageMgrImpl::SlotOf(int view, int channel)
{
  if (view < 0 || view >= kViews || channel < 0 || channel >= kChannels)
    return nullptr;
  return &slots_[size_t(view) * kChannels + size_t(channel)];
}

bool tw2DImageMgrImpl::ViewSize(int view, int& width, int& height)
{
  twDisplayMgr* display = GetApp() ? GetApp()->GetDisplayMgr() : nullptr;
  twShaderDataContext* info = display ? display->GetViewInfo(view) : nullptr;
  if (!info || info->width <= 0 || info->height <= 0)
    return false;
  width = info->width;
  height = info->height;
  return true;
}

tw2DImageMgrImpl::Stamp tw2DImageMgrImpl::CurrentStamp(int view, int width, int height)
{
  Stamp stamp;
  twDisplayMgr* display = GetApp() ? GetApp()->GetDisplayMgr() : nullptr;
  if (twCamera* camera = display ? display->GetCamera(view) : nullptr) {
    stamp.camera = camera->GetState();
    stamp.modelView = camera->GetModelViewMatrix();
  }
  stamp.width = width;
  stamp.height = height;
  return stamp;
}

twImageImpl* tw2DImageMgrImpl::SizedPicture(int view, Slot& slot)
{
  int width = 0, height = 0;
  if (!ViewSize(view, width, height))
    return nullptr;
  if (!slot.image || slot.image->GetWidth() != width || slot.image->GetHeight() != height) {
    slot.image = std::make_unique<twImageImpl>(4, width, height);
    slot.image->Fill(-1);
    slot.valid = false;
  }
  return slot.image.get();
}

void tw2DImageMgrImpl::MarkValid(int view, Slot& slot)
{
  slot.valid = true;
  slot.stamp = CurrentStamp(view, slot.image->GetWidth(), slot.image->GetHeight());
}

void tw2DImageMgrImpl::Invalidate(int view, int channel)
{
  if (channel == kAllChannels) {
    for (int c = 0; c < kChannels; ++c)
      SlotOf(view, c)->valid = false;
  } else if (Slot* slot = SlotOf(view, channel)) {
    slot->valid = false;
  }
}

bool tw2DImageMgrImpl::HasMeshImage(int view, int channel)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  if (!slot || !slot->image || !slot->valid)
    return false;
  int width = 0, height = 0;
  if (!ViewSize(view, width, height))
    return false;
  return slot->stamp == CurrentStamp(view, width, height);
}

twImage* tw2DImageMgrImpl::GetMeshImage(int view, int channel)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  if (!slot)
    return nullptr;
  // An existing picture is handed out at its own size: its readers walk
  // the picture's size, and a resize drops it anyway.
  if (slot->image)
    return slot->image.get();
  return SizedPicture(view, *slot);
}

void tw2DImageMgrImpl::InvalidateMeshTextures(int channel)
{
  for (int view = 0; view < kViews; ++view)
    Invalidate(view, channel);
}

void tw2DImageMgrImpl::InvalidateViewTextures(int channel)
{
  const int view = ResolveView(-1);
  if (view != -1)
    Invalidate(view, channel);
}

void tw2DImageMgrImpl::InvalidateViewImage(int view, int channel)
{
  view = ResolveView(view);
  if (view != -1)
    Invalidate(view, channel);
}

void tw2DImageMgrImpl::SetViewImageValid(int view, int channel, bool valid)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  if (!slot)
    return;
  if (slot->image)
    slot->image->SetPickMask(-1);
  if (!valid) {
    slot->valid = false;
    return;
  }
  // A valid mark without a picture, or on a view without a size, would
  // promise pixels that do not exist.
  if (SizedPicture(view, *slot))
    MarkValid(view, *slot);
}

void tw2DImageMgrImpl::DropCachedTexture(int view, int channel)
{
  view = ResolveView(view);
  if (Slot* slot = SlotOf(view, channel)) {
    slot->image.reset();
    slot->valid = false;
  }
}

int tw2DImageMgrImpl::FillMeshImage(int view, int channel, int value)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  twImageImpl* picture = slot ? SizedPicture(view, *slot) : nullptr;
  if (!picture)
    return 0;
  picture->Fill(value);
  MarkValid(view, *slot);
  return 0;
}

int tw2DImageMgrImpl::CaptureMeshImage(int view, int channel, int mask)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  twImageImpl* picture = slot ? SizedPicture(view, *slot) : nullptr;
  if (!picture)
    return 0;
  picture->ReadColorBuffer(1);
  picture->SetPickMask(mask);
  MarkValid(view, *slot);
  return mask;
}

void tw2DImageMgrImpl::MergeMeshImageHigh(int view, int channel, int mask)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  twImageImpl* picture = slot ? SizedPicture(view, *slot) : nullptr;
  if (!picture)
    return;
  twImageImpl high(4, picture->GetWidth(), picture->GetHeight());
  high.ReadColorBuffer(-1);
  high.SetPickMask(mask);
  const size_t count = picture->PixelCount();
  for (size_t i = 0; i < count; ++i) {
    const int d = high.GetPixelMasked(i);
    const int e = picture->GetPixelMasked(i);
    // A pixel the low pass left empty stays empty: adding a top byte to -1
    // would forge a pick number.  One the high pass left empty still drops
    // its unmasked top byte (the alpha read back), which the merged mask
    // would otherwise take for part of the number.
    if (e == -1)
      continue;
    const uint32_t top = d == -1 ? 0u : static_cast<uint32_t>(d) << 24;
    picture->SetWord(i, static_cast<uint32_t>(e) + top);
  }
  picture->SetPickMask(static_cast<int>(static_cast<uint32_t>(picture->GetPickMask()) |
                                        (static_cast<uint32_t>(mask) << 24)));
  MarkValid(view, *slot);
}

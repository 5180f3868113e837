#pragma once
// The image manager of the image module (type code 0x1C000000, type name
// "Image").  What it keeps so far are the view pictures: per view (0-9)
// and pick channel (0-6) one picture with a valid mark and the stamp it was
// made under, the camera and the view's size.  A stale stamp reads as
// invalid, so a camera turned without an invalidation (the camera task) or
// a resized view never hands a picking pass an old picture.  The image objects, their editing and texture binding keep the
// interface's neutral answers.
//
// Pictures are owned here and freed with the manager; views and channels
// outside the tables are refused before any index is formed.

#include "tw2DImageMgr.h"
#include "twCameraState.h"
#include "twImageImpl.h"
#include "twMat4.h"
#include "twObjectMgrAdaptor.h"

#include <array>
#include <memory>

class tw2DImageMgrImpl : public twObjectMgrAdaptor, public virtual tw2DImageMgr {
public:
  static constexpr int kTypeCode = 0x1C000000;
  static constexpr int kViews = 10;
  static constexpr int kChannels = 7;
  // Channel code of the invalidating operations for all seven.
  static constexpr int kAllChannels = 8;

  tw2DImageMgrImpl() { SetTypeCode(kTypeCode); }
  tw2DImageMgrImpl(const tw2DImageMgrImpl&) = delete;
  tw2DImageMgrImpl& operator=(const tw2DImageMgrImpl&) = delete;

  // --- twObjectMgr -------------------------------------------------------------
  // The first application stays: a second SetApp cannot re-home pictures
  // made under the first one's views.
  void SetApp(twApp* app) override;
  const wchar_t* GetTypeName() override { return L"Image"; }
  // Every view picture made invalid; the pictures themselves are kept.
  void Clear() override;
  // No image objects are kept yet: nothing is read, written or deleted.
  bool Load(const wchar_t*, twChunkReader*, int, int*, uint32_t, bool, int, int) override { return false; }
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return false; }
  bool DeleteObject(int, bool) override { return false; }

  // --- tw2DImageMgr: view pictures ---------------------------------------------
  bool HasMeshImage(int view, int channel) override;
  twImage* GetMeshImage(int view, int channel) override;
  void InvalidateMeshTextures(int channel) override;
  void InvalidateViewTextures(int channel) override;
  void InvalidateViewImage(int view, int channel) override;
  void SetViewImageValid(int view, int channel, bool valid) override;
  void DropCachedTexture(int view, int channel) override;
  int FillMeshImage(int view, int channel, int value) override;
  int CaptureMeshImage(int view, int channel, int mask) override;
  void MergeMeshImageHigh(int view, int channel, int mask) override;

private:
  // What a picture was made under: the camera's viewing parameters, the
  // model-view its last frame set up (it carries the drag rotation the
  // parameters leave out) and the view's size.  Nothing here is read from
  // GL, so the answer does not depend on the matrices current when asked.
  struct Stamp {
    twCameraState camera;
    twMat4d modelView;
    int width = 0;
    int height = 0;
    bool operator==(const Stamp& o) const
    {
      return camera.viewType == o.camera.viewType && camera.fieldOfView == o.camera.fieldOfView &&
             camera.nearClip == o.camera.nearClip && camera.farClip == o.camera.farClip &&
             camera.eye == o.camera.eye && camera.center == o.camera.center && camera.up == o.camera.up &&
             modelView == o.modelView && width == o.width && height == o.height;
    }
  };
  struct Slot {
    std::unique_ptr<twImageImpl> image;
    bool valid = false;
    Stamp stamp;
  };

  // View -1 becomes the active view; -1 when the view is outside the table.
  int ResolveView(int view);
  // The slot of a view (already resolved) and channel 0-6; null outside.
  Slot* SlotOf(int view, int channel);
  // The view's size from the display manager; false for a view without
  // one (no record, closed, or not yet sized).
  bool ViewSize(int view, int& width, int& height);
  Stamp CurrentStamp(int view, int width, int height);
  // The slot's picture at the view's size: kept when it has that size,
  // else made anew with every word -1 (nothing drawn).  Null when the view
  // has no size.
  twImageImpl* SizedPicture(int view, Slot& slot);
  void MarkValid(int view, Slot& slot);
  // Clears the valid marks of channel 0-6 or all of them (8) of a view.
  void Invalidate(int view, int channel);

  std::array<Slot, kViews * kChannels> slots_;
};

#pragma once
// The image manager, an object manager under type code 0x1C000000 offered
// by the image module (Plugins/twImageMgr.so) and reached through
// twDataBaseMgr::Get2DImageMgr, which answers null when that module is
// absent (every caller then skips the call).  Operations in the manager's
// order; the neutral bodies are what a manager without images answers.
//
// View pictures: per view (0-9; -1 = the active view) and pick channel
// (0-6) one picture of the view's size holding one 32-bit value per pixel
// and the index mask that turns a value into a pick number.  A picture is
// valid once filled or captured, and only while the camera transform and the
// view size it was made under still hold: a turned camera or a resized view
// makes it stale without anybody invalidating it.  The camera transform is
// the view camera's state (twCamera::GetState) with the model-view of its
// last frame (twCamera::GetModelViewMatrix), not the GL matrices current
// when asked: validity may be asked anywhere, in or out of a frame.
// Channel 8 in the invalidating operations means all seven.  Views and
// channels outside the tables answer false / null and change nothing.
//
// Several operations carry the name other parts of the system call them by;
// the second name is an inline forwarder, never a second slot.

#include "twObjectMgr.h"

class twImage;

class tw2DImageMgr : public virtual twObjectMgr {
public:
  // The picture exists and is valid under the current camera and view size.
  virtual bool HasMeshImage(int /*view*/, int /*channel*/) { return false; }
  bool HasViewImage(int view, int channel) { return HasMeshImage(view, channel); }
  virtual bool HasImage(int /*imageId*/) { return false; }
  // First image, by index, loaded from exactly that path; -1 when none.
  virtual int FindImageByPath(const wchar_t* /*path*/) { return -1; }
  // The picture of a view and channel, made at the view's size when missing
  // (validity untouched).  The point-set and mesh managers read it with view
  // -1 to mark picked elements.
  virtual twImage* GetMeshImage(int /*view*/, int /*channel*/) { return nullptr; }
  twImage* GetViewImage(int view, int channel) { return GetMeshImage(view, channel); }
  // The image with that index; null when there is none.
  virtual twImage* GetImage(int /*imageId*/) { return nullptr; }
  twImage* GetConstImage(int imageId) { return GetImage(imageId); }
  // The index of a new image; -1 when none was made.
  virtual int CreateImage(int /*channels*/, int /*width*/, int /*height*/) { return -1; }
  virtual int CopyImage(int /*imageId*/, bool /*forceRgba*/) { return -1; }
  virtual int ReplaceImage(int /*targetId*/, int /*sourceId*/) { return -1; }
  virtual void AddImageUser(int /*imageId*/, int /*user*/) {}
  virtual void RemoveImageUser(int /*imageId*/, int /*user*/) {}
  virtual int GetNumImageUsers(int /*imageId*/) { return 0; }
  // Monitor image 1 or 2 (made 320 x 240, 4 channels, on first use).
  virtual twImage* GetMonitorImage(int /*key*/) { return nullptr; }
  twImage* GetScratchImage(int key) { return GetMonitorImage(key); }
  virtual twImage* GetScratchImage2(int /*key*/) { return nullptr; }
  virtual twImage* GetBuiltInTexture(int /*index*/) { return nullptr; }
  // Binds built-in texture image n as the view's 2-D texture.
  virtual bool BindBuiltInTexture(int /*view*/, int /*n*/) { return false; }
  // Binds the image with that id as the view's 2-D texture; false when
  // there is no such image.
  virtual bool BindImageTexture(int /*view*/, int /*imageId*/) { return false; }
  // Every image lets go of what it holds for a view that closed.
  virtual void ReleaseViewTextures(int /*view*/) {}

  // The channel's pictures of every view made stale: the scene changed.
  static constexpr int kAllChannels = 8;
  virtual void InvalidateMeshTextures(int channel) = 0;
  void InvalidateViewImages(int channel) { InvalidateMeshTextures(channel); }
  // The same for the active view only.
  virtual void InvalidateViewTextures(int /*channel*/) {}
  void InvalidateActiveViewImage(int channel) { InvalidateViewTextures(channel); }
  void InvalidateActiveMeshTextures(int channel) { InvalidateViewTextures(channel); }
  // The same for one view.
  virtual void InvalidateViewImage(int /*view*/, int /*channel*/) {}
  // Valid stamps the picture with the current camera and view size; an
  // existing picture's index mask goes back to -1 either way.
  virtual void SetViewImageValid(int /*view*/, int /*channel*/, bool /*valid*/) {}
  // The picture (and its depth picture) freed and marked invalid; the
  // display manager drops channels 0-6 of a view after a resize.
  virtual void DropCachedTexture(int /*view*/, int /*channel*/) {}
  void DeleteViewImage(int view, int channel) { DropCachedTexture(view, channel); }
  // Makes the picture the view's size and 4 channels (remade when the size
  // changed), sets every byte to the value and marks it valid.  The answer
  // carries no meaning.
  virtual int FillMeshImage(int /*view*/, int /*channel*/, int /*value*/) { return 0; }
  int ClearViewImage(int view, int channel, int value) { return FillMeshImage(view, channel, value); }
  // Makes the picture as FillMeshImage does, reads the view's whole colour
  // buffer from the bound read framebuffer (GL_BACK on the default one) as
  // RGBA bytes, one 32-bit value per pixel, stores the index mask and marks
  // it valid; answers the mask (0 when no picture could be made: a view
  // without a size or outside the tables).  The view's context must be
  // current.
  virtual int CaptureMeshImage(int /*view*/, int /*channel*/, int /*mask*/) { return 0; }
  int CaptureViewImage(int view, int channel, int mask) { return CaptureMeshImage(view, channel, mask); }
  // A second pick pass whose values form the top byte: the bound read
  // framebuffer is read as CaptureMeshImage does; where its masked value d
  // is not -1 the picture's value becomes its own masked value + d x 2^24.
  // The picture's mask becomes its mask OR (mask << 24); marked valid.
  virtual void MergeMeshImageHigh(int /*view*/, int /*channel*/, int /*mask*/) {}
  void CaptureViewImageHigh(int view, int channel, int mask) { MergeMeshImageHigh(view, channel, mask); }
  // Draws the view's picture into the view.
  virtual void RestoreViewImage(int /*view*/, int /*channel*/) {}
  void DrawViewImage(int view, int channel) { RestoreViewImage(view, channel); }
  virtual twImage* GetViewDepthImage(int /*view*/, int /*channel*/) { return nullptr; }

  // Software frame buffer and rasterizer.
  virtual void CreateFrameBuffer(int /*width*/, int /*height*/) {}
  virtual void AttachFrameBuffer(int /*width*/, int /*height*/, void* /*records*/) {}
  virtual void DeleteFrameBuffer() {}
  virtual int RasterizeMesh(int /*meshIndex*/, int /*mode*/, bool /*cullSign*/) { return -1; }
  virtual int RasterizePointSet(int /*pointSetIndex*/) { return -1; }

  // Image editing; -1 when nothing was done.
  virtual int ResizeImage(int /*imageId*/, int /*width*/, int /*height*/) { return -1; }
  virtual int FlipImage(int /*imageId*/, bool /*vertical*/) { return -1; }
  virtual int RotateImage(int /*imageId*/, double /*degrees*/) { return -1; }
  virtual int EqualizeImage(int /*imageId*/) { return -1; }
  virtual int StretchGreyRange(int /*imageId*/) { return -1; }
  virtual int ApplyGamma(int /*imageId*/, float /*gamma*/) { return -1; }
  virtual int LevelImage(int /*imageId*/, int /*black*/, int /*white*/) { return -1; }
  virtual int ConvolveImage(int /*imageId*/, int /*order*/, const double* /*kernel*/) { return -1; }
  virtual int UnsharpMaskImage(int /*imageId*/, float /*radius*/, float /*sigma*/, float /*amount*/,
                               float /*threshold*/)
  {
    return -1;
  }
  virtual int PasteImage(bool /*dryRun*/, int /*sourceId*/, int /*targetId*/, int /*x*/, int /*y*/) { return -1; }
};

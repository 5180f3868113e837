#pragma once
// The image manager, an object manager under type code 0x1C000000 offered
// by the image module (Plugins/twImageMgr.so) and reached through
// twDataBaseMgr::Get2DImageMgr, which answers null when that module is
// absent (every caller then skips the call).  Operations in the manager's
// order; the neutral bodies are what a manager without images answers.
//
// Images are named by their index in the manager (object id 0x1C000000 |
// index).  An unknown index answers null, -1 or false and changes nothing;
// GetImage prints "Image %d not found" for it.  Whenever an image's pixels
// change outside the read-back operations its GL textures are released so
// that every view rebuilds them.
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
// GL work (textures, read-back, drawing) happens only on the thread that
// draws the views, with the view's context current.
//
// Several operations carry the names other parts of the system call them
// by; the second name is an inline forwarder, never a second slot.

#include "twObjectMgr.h"

class twImage;

class tw2DImageMgr : public virtual twObjectMgr {
public:
  // 0 is twObjectMgr::Clear: every image deleted (ObjectDeleted posted),
  // the built-in textures dropped, every view picture invalid.

  // 1: the picture exists and is valid under the current camera and size.
  virtual bool HasViewImage(int /*view*/, int /*channel*/) { return false; }
  virtual bool HasImage(int /*imageId*/) { return false; }
  // 3: first image, by index, loaded from exactly that path (its
  // annotation); -1 when none.
  virtual int FindImageByPath(const wchar_t* /*path*/) { return -1; }
  // 4: the picture of a view and channel, made at the view's size when
  // missing (validity untouched).  The point-set and mesh managers read it
  // with view -1 to mark picked elements.
  virtual twImage* GetViewImage(int /*view*/, int /*channel*/) { return nullptr; }
  // 5, 6: the image with that index; null when there is none.
  virtual twImage* GetImage(int /*imageId*/) { return nullptr; }
  virtual twImage* GetConstImage(int imageId) { return GetImage(imageId); }
  // 7: a new image of 3 or 4 channels under a new index; -1 for other
  // channel counts, sizes below 1 or a failed allocation.
  virtual int CreateImage(int /*channels*/, int /*width*/, int /*height*/) { return -1; }
  // 8: a copy under a new index (4 channels when forced); -1 when unknown.
  virtual int CopyImage(int /*imageId*/, bool /*forceRgba*/) { return -1; }
  // 9: the source image also under the target's index, the former target
  // image destroyed; answers sourceId, -1 when either is unknown.
  virtual int ReplaceImage(int /*targetId*/, int /*sourceId*/) { return -1; }
  // 10-12: users of an image; the last user removed deletes the image.
  virtual void AddImageUser(int /*imageId*/, int /*user*/) {}
  virtual void RemoveImageUser(int /*imageId*/, int /*user*/) {}
  virtual int GetNumImageUsers(int /*imageId*/) { return 0; }
  // 13, 14: scratch images (the monitor pictures), made 320 x 240 with 4
  // channels on first use of a key; kept by the manager.
  virtual twImage* GetScratchImage(int /*key*/) { return nullptr; }
  virtual twImage* GetScratchImage2(int /*key*/) { return nullptr; }
  // 15: reserved; false.
  virtual bool Reserved15(int, int) { return false; }
  // 16: built-in textures 0-3 checkerboards of 128-1024 pixels, 4 and 5 the
  // test patterns of the plug-in root's Texture folder, 6 the false-colour
  // table; null for others.
  virtual twImage* GetBuiltInTexture(int /*index*/) { return nullptr; }
  // 17, 18: binds the texture as the view's GL_TEXTURE_2D (made in the
  // view's context on first use); false without binding when there is no
  // such image.
  virtual bool BindBuiltInTexture(int /*view*/, int /*index*/) { return false; }
  virtual bool BindImageTexture(int /*view*/, int /*imageId*/) { return false; }
  // 19: every image lets go of what it holds for a view that closed.
  virtual void ReleaseViewTextures(int /*view*/) {}

  // 20: the channel's pictures of every view made stale: the scene changed.
  static constexpr int kAllChannels = 8;
  virtual void InvalidateViewImages(int channel) = 0;
  // 21: the same for the active view only.
  virtual void InvalidateActiveViewImage(int /*channel*/) {}
  // 22: the same for one view.
  virtual void InvalidateViewImage(int /*view*/, int /*channel*/) {}
  // 23: valid stamps the picture with the current camera and view size; an
  // existing picture's index mask goes back to -1 either way.
  virtual void SetViewImageValid(int /*view*/, int /*channel*/, bool /*valid*/) {}
  // 24: the picture and its depth picture freed and marked invalid; the
  // display manager drops channels 0-6 of a view after a resize.
  virtual void DeleteViewImage(int /*view*/, int /*channel*/) {}
  // 25: makes the picture the view's size and 4 channels (remade when the
  // size changed), sets every byte to the value and marks it valid.  The
  // answer carries no meaning.
  virtual int ClearViewImage(int /*view*/, int /*channel*/, int /*value*/) { return 0; }
  // 26: makes the picture as ClearViewImage does, reads the view's whole
  // colour buffer from the bound read framebuffer (GL_BACK on the default
  // one) as RGBA bytes, one 32-bit value per pixel, stores the index mask
  // and marks it valid; answers the mask (0 when no picture could be made:
  // a view without a size or outside the tables).  The view's context must
  // be current.
  virtual int CaptureViewImage(int /*view*/, int /*channel*/, int /*mask*/) { return 0; }
  // 27: a second pick pass whose values form the top byte: the bound read
  // framebuffer is read as CaptureViewImage does; where its masked value d
  // is not -1 the picture's value becomes its own masked value + d x 2^24.
  // The picture's mask becomes its mask OR (mask << 24); marked valid.
  virtual void CaptureViewImageHigh(int /*view*/, int /*channel*/, int /*mask*/) {}
  // 28: draws the view's picture into the view (a textured quad with bool
  // flag 0x10004, else as pixels); a missing picture is marked invalid.
  virtual void DrawViewImage(int /*view*/, int /*channel*/) {}
  // 29: the depth picture, a float-mode 4-channel image of the view's size
  // (made anew when the size differs).
  virtual twImage* GetViewDepthImage(int /*view*/, int /*channel*/) { return nullptr; }

  // 30-34: the software frame buffer (one per manager) and its rasterizer.
  // Sizes 1..32767; -1 for other sizes, null records, no buffer, an
  // unknown mesh or point set, or one without vertex attribute 21.
  virtual int CreateFrameBuffer(int /*width*/, int /*height*/) { return -1; }
  virtual int AttachFrameBuffer(int /*width*/, int /*height*/, void* /*records*/) { return -1; }
  virtual void DeleteFrameBuffer() {}
  virtual int RasterizeMesh(int /*meshIndex*/, int /*mode*/, bool /*cullSign*/) { return -1; }
  virtual int RasterizePointSet(int /*pointSetIndex*/) { return -1; }

  // 35-45: image editing; the id answered, -1 when nothing was done.
  virtual int ResizeImage(int /*imageId*/, int /*width*/, int /*height*/) { return -1; }
  virtual int FlipImage(int /*imageId*/, bool /*vertical*/) { return -1; }
  // 180, -180, 90, -90 degrees; other angles leave the image as it is.
  virtual int RotateImage(int /*imageId*/, double /*degrees*/) { return -1; }
  virtual int EqualizeImage(int /*imageId*/) { return -1; }
  virtual int StretchGreyRange(int /*imageId*/) { return -1; }
  // 40: reserved; -1.
  virtual int Reserved40(int, int) { return -1; }
  virtual int ApplyGamma(int /*imageId*/, float /*gamma*/) { return -1; }
  virtual int LevelImage(int /*imageId*/, int /*black*/, int /*white*/) { return -1; }
  virtual int ConvolveImage(int /*imageId*/, int /*order*/, const double* /*kernel*/) { return -1; }
  virtual int UnsharpMaskImage(int /*imageId*/, float /*radius*/, float /*sigma*/, float /*amount*/,
                               float /*threshold*/)
  {
    return -1;
  }
  virtual int PasteImage(bool /*dryRun*/, int /*sourceId*/, int /*targetId*/, int /*x*/, int /*y*/) { return -1; }

  // --- Names other parts use ------------------------------------------------------
  bool HasMeshImage(int view, int channel) { return HasViewImage(view, channel); }
  int FindImageByName(const wchar_t* path) { return FindImageByPath(path); }
  twImage* GetMeshImage(int view, int channel) { return GetViewImage(view, channel); }
  twImage* GetMonitorImage(int key) { return GetScratchImage(key); }
  void InvalidateMeshTextures(int channel) { InvalidateViewImages(channel); }
  void InvalidateActiveMeshTextures(int channel) { InvalidateActiveViewImage(channel); }
  void InvalidateActiveViewTextures(int channel) { InvalidateActiveViewImage(channel); }
  // One argument: the active view; two: that view.
  void InvalidateViewTextures(int channel) { InvalidateActiveViewImage(channel); }
  void InvalidateViewTextures(int view, int channel) { InvalidateViewImage(view, channel); }
  void DropCachedTexture(int view, int channel) { DeleteViewImage(view, channel); }
  int FillMeshImage(int view, int channel, int value) { return ClearViewImage(view, channel, value); }
  int CaptureMeshImage(int view, int channel, int mask) { return CaptureViewImage(view, channel, mask); }
  void MergeMeshImageHigh(int view, int channel, int mask) { CaptureViewImageHigh(view, channel, mask); }
  void RestoreViewImage(int view, int channel) { DrawViewImage(view, channel); }
};

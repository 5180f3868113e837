#pragma once
// The image manager, an object manager under type code 0x1C000000 offered
// by the image module and reached through twDataBaseMgr::Get2DImageMgr,
// which answers null when that module is absent (every caller then skips
// the call).  Only the operations that the tool base and the kernel's object
// managers and the display manager call are declared so far, in the
// manager's order; the neutral bodies are what a manager without images
// would answer.

#include "twObjectMgr.h"

class twImage;

class tw2DImageMgr : public virtual twObjectMgr {
public:
  // Marks the textures of that layer stale on every mesh so that the next
  // redraw rebuilds them; 8 means all layers.
  virtual void InvalidateMeshTextures(int layer) = 0;
  // The image of mesh -1 (the current one) and a layer; for the point-set
  // manager the layer is a pick channel 0-6 and the image holds the pick
  // numbers the point renderers drew for the active view (at least width x
  // height 32-bit values), made on demand.  A manager that keeps no such
  // images answers null, the neutral answer given here.
  virtual twImage* GetMeshImage(int /*mesh*/, int /*layer*/) { return nullptr; }
  // The active mesh's textures of a layer (8: all) made stale.
  virtual void InvalidateActiveMeshTextures(int /*layer*/) {}
  // Every image lets go of what it holds for a view that closed.
  virtual void ReleaseViewTextures(int /*viewId*/) {}
  // The cached textures of a view and layer deleted, after a resize.
  virtual void DropCachedTexture(int /*viewId*/, int /*layer*/) {}

  // What the frame passes and the camera task ask of the image manager.
  // The image with that index; null when there is none.
  virtual twImage* GetImage(int /*imageId*/) { return nullptr; }
  // Monitor image 1 or 2 (made 320 x 240, 4 channels, on first use).
  virtual twImage* GetMonitorImage(int /*monitor*/) { return nullptr; }
  // View -1 is the active view: whether its image layer exists and is valid.
  virtual bool HasMeshImage(int /*viewId*/, int /*layer*/) { return false; }
  // Reads the view into its layer image and marks the layer valid.
  virtual void CaptureViewImage(int /*viewId*/, int /*layer*/, int /*argument*/) {}
  // Draws the view's layer image into the view.
  virtual void RestoreViewImage(int /*viewId*/, int /*layer*/) {}
  // Texture layer 0-6 of the active view out of date; 8 all of them.
  virtual void InvalidateViewTextures(int /*layer*/) {}
  // Binds built-in texture image n as the view's 2-D texture.
  virtual bool BindBuiltInTexture(int /*viewId*/, int /*n*/) { return false; }
  // Binds the image with that id as the view's 2-D texture; false when
  // there is no such image.
  virtual bool BindImageTexture(int /*viewId*/, int /*imageId*/) { return false; }
};

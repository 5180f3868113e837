#pragma once
// The image manager, an object manager under type code 0x1C000000 offered
// by the image module and reached through twDataBaseMgr::Get2DImageMgr,
// which answers null when that module is absent (every caller then skips
// the call).  Only the operations the tool base calls are declared so far,
// in the manager's order.

#include "twObjectMgr.h"

class tw2DImageMgr : public virtual twObjectMgr {
public:
  // Marks the textures of that layer stale on every mesh so that the next
  // redraw rebuilds them; 8 means all layers.
  virtual void InvalidateMeshTextures(int layer) = 0;
};

#pragma once
// A stand-in for the image module, which does not exist yet: an image
// manager that binds one texture for any image id of 0 and above (and for
// every built-in texture), so that the drawing functors' textured paths
// can be seen.  The texture shows its coordinates: a texel's red is the s
// and its green the t of its middle, in 64 steps, blue 0; it repeats and is
// sampled without filtering, so a pixel tells which coordinate reached it.

#include "tw2DImageMgr.h"
#include "twNeutralObjectMgr.h"

#include <cstdint>
#include <list>
#include <map>

class RenderProbeImageMgr : public twNeutralObjectMgr, public tw2DImageMgr {
public:
  static constexpr int kTypeCode = 0x1C000000;
  static constexpr int kTexels = 64;

  void SetApp(twApp* app) override { app_ = app; }
  twApp* GetApp() override { return app_; }
  int GetTypeCode() override { return kTypeCode; }
  std::list<int>* GetSelectionList() override { return &selection_; }

  void InvalidateViewImages(int) override {}
  void ReleaseViewTextures(int viewId) override { textures_.erase(viewId); }
  bool BindBuiltInTexture(int viewId, int) override { return Bind(viewId); }
  bool BindImageTexture(int viewId, int imageId) override { return imageId >= 0 && Bind(viewId); }

private:
  bool Bind(int viewId);

  struct Texture {
    uint32_t contextSerial = 0;
    unsigned name = 0;
  };
  twApp* app_ = nullptr;
  std::list<int> selection_;
  std::map<int, Texture> textures_;
};

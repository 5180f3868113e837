#pragma once
// What the picking tests share: the real kernel with the real image module
// and without the probe module (whose stand-in image manager would take
// the real one's place, and the real one keeps the pictures), one
// offscreen view, the kernel module's picking settings and drawing cache,
// and the image manager.

#include "IndexPicture.h"
#include "RenderHost.h"

#include <gtest/gtest.h>

class tw2DImageMgr;
class twRenderCache;

// The image channels the kernel's picking shaders draw their pictures in.
inline constexpr int kPointChannel = 0;
inline constexpr int kMeshChannel = 1;

class PickFixture : public ::testing::Test {
protected:
  PickFixture();
  void SetUp() override;
  // The kernel's cache back in its Cached mode, whatever a test set.
  void TearDown() override;

  // A fresh picture: every picture made stale, one frame with the record,
  // the view's channel read.
  IndexPicture FreshPicture(const twShaderData& record, int view, int channel);

  RenderHost host;
  PickSettings* settings = nullptr;
  tw2DImageMgr* images = nullptr;
  twRenderCache* cache = nullptr;
};

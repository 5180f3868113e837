/*
 * Opens view 0 on a started kernel, then makes index pictures by drawing a frame and reading back
 * the image manager.
 */
#include "PickFixture.h"

#include "tw2DImageMgr.h"
#include "twDataBaseMgr.h"
#include "twRenderCache.h"

PickFixture::PickFixture() : host({TW_IMAGE_PLUGIN}, false) {}

void PickFixture::SetUp()
{
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(host.OpenView(0));
  settings = host.pickSettings();
  images = host.app().GetDataBaseMgr()->Get2DImageMgr();
  cache = host.kernelCache();
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(images, nullptr);
  ASSERT_NE(cache, nullptr);
}

void PickFixture::TearDown()
{
  // Still null if an assertion in SetUp failed early, since gtest runs TearDown regardless.
  if (cache)
    cache->SetMode(twRenderCache::Mode::Cached);
}

IndexPicture PickFixture::FreshPicture(const twShaderData& record, int view, int channel)
{
  // Without this, an unchanged camera would keep the old picture and the frame would draw nothing.
  images->InvalidateMeshTextures(8);
  host.Frame(view, record);
  return IndexPicture::Read(images, view, channel);
}

// The drawing cache in real frames: the probe functor (one colour per face,
// or the vertex colours) walks the meshes inside a frame of the real
// kernel, kept by the probe module's cache.  What a user would notice is
// the picture: a kept drawing shows what a fresh direct one shows after
// every change, and the cache lets go of what nothing draws any more.

#include "RenderHost.h"
#include "twComplexObject.h"
#include "twPointSet.h"
#include "twRenderBatch.h"
#include "twRenderCache.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

const Pixel kOrange = {204, 102, 51};

void ExpectNear(const Pixel& actual, const Pixel& expected, const std::string& what)
{
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(actual[k], expected[k], 1) << what << ", channel " << k;
}

class RenderCacheTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.started());
    ASSERT_NE(host_.cache(), nullptr);
    ASSERT_NE(host_.kernelCache(), nullptr);
    ASSERT_NE(host_.cache(), host_.kernelCache());
    ASSERT_TRUE(host_.OpenView(0));
    cache_ = host_.cache();
    cache_->SetMode(twRenderCache::Mode::Cached);
    cache_->SetVerification(false);
    cache_->Clear();
    cache_->ResetCounters();
    // No budget: a drawing unused for two frames goes at once, unless a
    // test gives the cache room.
    cache_->SetBudget(0);
    host_.kernelCache()->SetBudget(0);
    record_.SetFunctor("probe");
    const float orange[4] = {0.8f, 0.4f, 0.2f, 1.0f};
    std::copy(orange, orange + 4, record_.floats);
  }

  void TearDown() override
  {
    if (cache_) {
      cache_->SetVerification(false);
      cache_->SetMode(twRenderCache::Mode::Cached);
    }
  }

  Picture Frame(int view = 0)
  {
    Picture picture = host_.Frame(view, record_);
    EXPECT_EQ(host_.ProbeError(), "");
    return picture;
  }
  Picture DirectFrame(int view = 0)
  {
    cache_->SetMode(twRenderCache::Mode::Direct);
    Picture picture = Frame(view);
    cache_->SetMode(twRenderCache::Mode::Cached);
    return picture;
  }

  RenderHost host_;
  twRenderCache* cache_ = nullptr;
  RenderProbeRecord record_;
};

TEST_F(RenderCacheTest, ALitFaceShowsItsColourAndAKeptDrawingIsDrawnAgain)
{
  host_.AddGrid(0, {-1, -1, 0}, 2.0f, 2);
  const Picture direct = DirectFrame();
  const auto centre = host_.PixelOf(0, {0.3, 0.2, 0});
  ExpectNear(direct.At(centre[0], centre[1]), kOrange, "the face, lit head-on");
  const auto outside = host_.PixelOf(0, {1.5, 1.5, 0});
  EXPECT_EQ(direct.At(outside[0], outside[1]), (Pixel{0, 0, 0}));
  EXPECT_EQ(cache_->GetCounters().builds, 0u);

  const Picture recorded = Frame();
  EXPECT_EQ(recorded.Differences(direct), 0);
  EXPECT_EQ(cache_->GetCounters().builds, 1u);
  EXPECT_EQ(cache_->GetCounters().hits, 0u);
  const Picture kept = Frame();
  EXPECT_EQ(kept.Differences(direct), 0);
  EXPECT_EQ(cache_->GetCounters().builds, 1u);
  EXPECT_EQ(cache_->GetCounters().hits, 1u);
  EXPECT_EQ(cache_->EntryCount(), 1u);
  EXPECT_GT(cache_->Bytes(), 0u);
}

TEST_F(RenderCacheTest, DirectModeKeepsNothing)
{
  host_.AddGrid(0, {-1, -1, 0}, 2.0f, 2);
  cache_->SetMode(twRenderCache::Mode::Direct);
  Frame();
  Frame();
  EXPECT_EQ(cache_->EntryCount(), 0u);
  EXPECT_EQ(cache_->GetCounters().builds, 0u);
  EXPECT_EQ(cache_->GetCounters().hits, 0u);
}

// After every change the next frame is built afresh (or, for the camera,
// drawn from what was kept) and shows what a direct frame shows.
TEST_F(RenderCacheTest, AChangeOfTheMeshIsDrawnAtTheNextFrame)
{
  const struct {
    const char* name;
    std::function<void(twTriMesh*, RenderProbeRecord&, RenderHost&)> change;
    bool rebuilds;
    // Whether the probe's picture changes (it shows neither selection nor
    // transforms).
    bool shows = true;
    // Whether the change leaves the functor as it was: the new drawing then
    // takes the old one's place at once.
    bool sameFunctor = true;
  } cases[] = {
      {"vertex moved", [](twTriMesh* m, auto&, auto&) { m->GetPointSetSlot(0)->SetPointXYZ(8, 1.4f, 1.3f, 0.0f); },
       true},
      {"raw position write with its mark",
       [](twTriMesh* m, auto&, auto&) {
         twPointSet* v = m->GetPointSetSlot(0);
         static_cast<float*>(v->GetAttributeData(27))[3 * 2 + 1] -= 0.6f;
         v->MarkChanged();
       },
       true},
      {"face selected", [](twTriMesh* m, auto&, auto&) { m->GetTriSet()->SelectElement(3, false); }, true, false},
      {"face hidden", [](twTriMesh* m, auto&, auto&) { m->GetTriSet()->SetElementHidden(5, true); }, true},
      {"face deleted", [](twTriMesh* m, auto&, auto&) { m->DeleteFaces({1, 6}, nullptr, nullptr, false); }, true},
      {"vertex colours added",
       [](twTriMesh* m, RenderProbeRecord& r, auto&) {
         RenderHost::PaintVertices(m, {20, 200, 90, 255});
         r.ints[0] = 1;
       },
       true, true, false},
      {"transform set",
       [](twTriMesh* m, auto&, auto&) {
         const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
         m->SetTransform(0, shift);
       },
       true, false},
      {"camera moved", [](twTriMesh*, auto&, RenderHost& h) { h.Aim(0, {0.7, -0.3, 0}); }, false},
      {"functor colour changed", [](twTriMesh*, RenderProbeRecord& r, auto&) { r.floats[1] = 0.9f; }, true, true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.meshes()->Clear();
    host_.Aim(0);
    twTriMesh* mesh = host_.AddGrid(0, {-1, -1, 0}, 2.0f, 2);
    record_.ints[0] = 0;
    record_.floats[1] = 0.4f;
    cache_->Clear();
    Frame();
    const Picture before = Frame();
    const auto counters = cache_->GetCounters();

    c.change(mesh, record_, host_);
    const Picture after = Frame();
    EXPECT_EQ(cache_->GetCounters().builds - counters.builds, c.rebuilds ? 1u : 0u);
    if (c.sameFunctor) {
      EXPECT_EQ(cache_->EntryCount(), 1u) << "the stale drawing gives way at once";
    }
    EXPECT_EQ(after.Differences(DirectFrame()), 0);
    if (c.shows) {
      EXPECT_GT(after.Differences(before), 0) << "the change shows";
    }
    EXPECT_EQ(Frame().Differences(after), 0);
  }
}

TEST_F(RenderCacheTest, ADrawingUnusedForTwoFramesIsFreed)
{
  host_.AddGrid(0, {-1, -1, 0}, 1.0f, 2);
  twTriMesh* second = host_.AddGrid(1, {0.2f, 0.2f, 0}, 1.0f, 2);
  Frame();
  EXPECT_EQ(cache_->EntryCount(), 2u);
  second->SetVisible(false, false);
  Frame();
  Frame();
  EXPECT_EQ(cache_->EntryCount(), 2u) << "kept while unused for two frames";
  Frame();
  EXPECT_EQ(cache_->EntryCount(), 1u);
  // Shown again, it is built again.
  second->SetVisible(true, false);
  const auto builds = cache_->GetCounters().builds;
  Frame();
  EXPECT_EQ(cache_->GetCounters().builds, builds + 1);
  EXPECT_EQ(cache_->EntryCount(), 2u);
}

// With room in its budget the cache keeps a drawing through frames that do
// not draw it (the thinned frames of a camera move), for a hundred frames.
TEST_F(RenderCacheTest, WithinItsBudgetAnUnusedDrawingOutlastsAFewFrames)
{
  host_.AddGrid(0, {-1, -1, 0}, 1.0f, 2);
  twTriMesh* second = host_.AddGrid(1, {0.2f, 0.2f, 0}, 1.0f, 2);
  cache_->SetBudget(size_t(1) << 30);
  Frame();
  second->SetVisible(false, false);
  for (int k = 0; k < 10; ++k)
    Frame();
  EXPECT_EQ(cache_->EntryCount(), 2u);
  second->SetVisible(true, false);
  const auto builds = cache_->GetCounters().builds;
  Frame();
  EXPECT_EQ(cache_->GetCounters().builds, builds) << "found again, not recorded";

  second->SetVisible(false, false);
  for (int k = 0; k < 101; ++k)
    Frame();
  EXPECT_EQ(cache_->EntryCount(), 1u) << "gone after a hundred frames unused";

  // Over the budget the two-frame rule holds again.
  second->SetVisible(true, false);
  Frame();
  cache_->SetBudget(1);
  second->SetVisible(false, false);
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(cache_->EntryCount(), 1u);
}

// Each view has its own context and its own drawings; those of a view that
// closes go at the next frame of another view.
TEST_F(RenderCacheTest, TheDrawingsOfAClosedViewAreFreed)
{
  host_.AddGrid(0, {-1, -1, 0}, 2.0f, 2);
  ASSERT_TRUE(host_.OpenView(1));
  const Picture first = Frame(0);
  const Picture second = Frame(1);
  EXPECT_EQ(first.Differences(second), 0);
  EXPECT_EQ(cache_->EntryCount(), 2u);
  EXPECT_EQ(Frame(1).Differences(second), 0);
  EXPECT_EQ(cache_->GetCounters().hits, 1u);
  ASSERT_TRUE(host_.CloseView(1));
  EXPECT_EQ(cache_->EntryCount(), 2u);
  Frame(0);
  EXPECT_EQ(cache_->EntryCount(), 1u);
  // A view opened again in its place gets a new context: nothing of the
  // old one is taken for it.
  ASSERT_TRUE(host_.OpenView(1));
  const auto builds = cache_->GetCounters().builds;
  EXPECT_EQ(Frame(1).Differences(second), 0);
  EXPECT_EQ(cache_->GetCounters().builds, builds + 1);
}

// The kernel's cache hears of every mesh the kernel destroys; the probe
// module's, compiled apart from the meshes' code, lets the drawing of a
// destroyed mesh go two frames later, and never takes it for a new mesh.
TEST_F(RenderCacheTest, TheDrawingsOfADestroyedMeshAreFreed)
{
  twTriMesh* mesh = host_.AddGrid(0, {-1, -1, 0}, 2.0f, 2);
  twRenderCache* kernel = host_.kernelCache();
  kernel->Clear();
  const twRenderCache::Context context{0, 1u << 30};
  kernel->Store("a drawing of the mesh", context, static_cast<const twTriMesh*>(mesh),
                std::make_unique<twRenderBatch>());
  kernel->Store("a drawing of another object", context, &context, std::make_unique<twRenderBatch>());
  EXPECT_EQ(kernel->EntryCount(), 2u);

  Frame();
  EXPECT_EQ(cache_->EntryCount(), 1u);
  ASSERT_TRUE(host_.meshes()->DeleteObject(0, false));
  EXPECT_EQ(host_.meshes()->GetMesh(0), nullptr);
  EXPECT_EQ(kernel->EntryCount(), 1u);
  kernel->Clear();

  // A new mesh, perhaps at the old address, is drawn afresh.
  host_.AddGrid(0, {-1, -1, 0}, 1.0f, 1);
  const auto builds = cache_->GetCounters().builds;
  const Picture picture = Frame();
  EXPECT_EQ(cache_->GetCounters().builds, builds + 1);
  EXPECT_EQ(picture.Differences(DirectFrame()), 0);
  Frame();
  Frame();
  EXPECT_EQ(cache_->EntryCount(), 1u);
}

// Verification records every kept drawing afresh: a write through a raw
// pointer that skips the mark shows as a difference, and the fresh
// recording replaces the stale one.
TEST_F(RenderCacheTest, VerificationCountsAWriteThatSkippedItsMark)
{
  cache_->SetVerification(true);
  EXPECT_TRUE(cache_->IsVerifying());
  twTriMesh* mesh = host_.AddGrid(0, {-1, -1, 0}, 2.0f, 2);
  Frame();
  Frame();
  EXPECT_EQ(cache_->GetCounters().mismatches, 0u);
  EXPECT_EQ(cache_->GetCounters().hits, 1u);

  twPointSet* vertices = mesh->GetPointSetSlot(0);
  static_cast<float*>(vertices->GetAttributeData(27))[3 * 4] += 0.5f;
  testing::internal::CaptureStdout();
  const Picture stale = Frame();
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(cache_->GetCounters().mismatches, 1u);
  EXPECT_NE(said.find("differs"), std::string::npos) << said;
  // The fresh recording was drawn.
  EXPECT_EQ(stale.Differences(DirectFrame()), 0);
  Frame();
  EXPECT_EQ(cache_->GetCounters().mismatches, 1u);

  // Colours written the same way, while the probe draws them.
  record_.ints[0] = 1;
  RenderHost::PaintVertices(mesh, {10, 20, 30, 255});
  Frame();
  static_cast<uint8_t*>(vertices->GetAttributeData(33))[0] = 250;
  Frame();
  EXPECT_EQ(cache_->GetCounters().mismatches, 2u);
  vertices->MarkChanged();
  Frame();
  EXPECT_EQ(cache_->GetCounters().mismatches, 2u);
}

}  // namespace

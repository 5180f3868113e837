// The point picking shader of the real twKernel in real frames, with the
// real image module keeping the index pictures and the real analytic-surface
// module giving the clip boxes.  Clouds are laid point by point on pixel
// centres of the head-on view, so that every point's number is read at its
// own pixel.  Each picture is made four ways, into the framebuffer object
// and into the window's back buffer, drawn directly and from the kept
// recording (built, then found again): the four must be the same bytes.

#include "IndexPicture.h"
#include "PickFixture.h"
#include "RenderHost.h"
#include "tw2DImageMgr.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twImage.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twShaderDataContext.h"
#include "twShaderDataPointCloud.h"
#include "twShaderDataPointCloudIndex.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kOwnBoxBase = 0x250000;
constexpr int kSharedBox = 0x200000;
constexpr int kValues = 86, kGrid = 39, kGridOfPoints = 40;

using PixelXY = std::array<int, 2>;
using Pixels = std::vector<PixelXY>;

// n pixels from (x, y), `across` to a row, rows upwards.
Pixels Block(int x, int y, int across, int n)
{
  Pixels pixels;
  for (int i = 0; i < n; ++i)
    pixels.push_back({x + i % across, y + i / across});
  return pixels;
}

Pixels Shifted(const Pixels& pixels, int dx)
{
  Pixels out = pixels;
  for (PixelXY& p : out)
    p[0] += dx;
  return out;
}

// The points whose pixel does not read first + their position in the list
// ("" when all do).  Points that must read -1 instead: all of them when
// `drawn` is false, those in `skipped` (deleted slots) otherwise.
std::string Misread(const IndexPicture& picture, const Pixels& pixels, uint32_t first, bool drawn = true,
                    const std::set<int>& skipped = {})
{
  std::ostringstream out;
  int wrong = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const bool shown = drawn && !skipped.count(int(i));
    const int64_t want = shown ? int64_t(first + uint32_t(i)) : -1;
    const int32_t got = picture.At(pixels[i]);
    const int64_t have = shown ? int64_t(uint32_t(got)) : got;
    if (have != want && wrong++ < 5)
      out << "point " << i << " at (" << pixels[i][0] << ", " << pixels[i][1] << ") reads " << got << ", not "
          << want << "; ";
  }
  if (wrong > 5)
    out << wrong << " in all";
  return out.str();
}

std::set<int32_t> Range(int32_t first, int32_t count, const std::set<int32_t>& without = {})
{
  std::set<int32_t> numbers;
  for (int32_t n = first; n < first + count; ++n)
    if (!without.count(n))
      numbers.insert(n);
  return numbers;
}

// World units per pixel of the head-on view.
constexpr float kPerPixel = float(2.0 * RenderHost::kHalfHeight / RenderHost::kHeight);

// A transform that only moves, column-major as GL takes it.
std::array<float, 16> Translation(float x, float y, float z = 0.0f)
{
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// The transform that puts scan-grid coordinate (x, y) on pixel (x, y).
std::array<float, 16> GridOnPixels()
{
  const twVec3f origin = RenderHost::PixelCentre(0, 0);
  return {kPerPixel, 0, 0, 0, 0, kPerPixel, 0, 0, 0, 0, 1, 0, origin.x, origin.y, 0, 1};
}

class PointPickShaderTest : public PickFixture {
protected:
  void SetUp() override
  {
    PickFixture::SetUp();
    if (HasFatalFailure())
      return;
    boxes = host.app().GetDataBaseMgr()->GetAnalyticSurfaceMgr();
    ASSERT_NE(boxes, nullptr);
  }

  twPointSet* Cloud(int index, const Pixels& pixels, float z = 0.0f)
  {
    std::vector<twVec3f> positions;
    for (const auto& [x, y] : pixels)
      positions.push_back(RenderHost::PixelCentre(x, y, z));
    return host.AddCloud(index, positions);
  }

  IndexPicture Read(int view) { return IndexPicture::Read(images, view, kPointChannel); }

  IndexPicture Pick(int view = 0) { return FreshPicture(record, view, kPointChannel); }

  // The picture into the framebuffer object and into the back buffer,
  // drawn directly and kept (built and found): the first, after checking
  // that the others are the same bytes.
  IndexPicture PickEveryWay(const std::string& what, int view = 0)
  {
    std::vector<IndexPicture> pictures;
    for (const bool backBuffer : {false, true})
      for (const auto mode : {twRenderCache::Mode::Direct, twRenderCache::Mode::Cached}) {
        settings->backBuffer = backBuffer;
        cache->SetMode(mode);
        pictures.push_back(Pick(view));
        if (mode == twRenderCache::Mode::Cached)
          pictures.push_back(Pick(view));
      }
    settings->backBuffer = false;
    cache->SetMode(twRenderCache::Mode::Cached);
    for (size_t k = 1; k < pictures.size(); ++k) {
      EXPECT_EQ(pictures[k].valid, pictures[0].valid) << what << ", way " << k;
      EXPECT_EQ(pictures[k].mask, pictures[0].mask) << what << ", way " << k;
      EXPECT_TRUE(pictures[k].values == pictures[0].values) << what << ", way " << k << " differs";
    }
    return pictures[0];
  }

  // A frame of the default point shader, drawn directly and from what it
  // kept: the same bytes.
  Picture DrawClouds(const std::string& what, int view = 0)
  {
    twShaderDataPointCloud clouds;
    cache->SetMode(twRenderCache::Mode::Direct);
    const Picture direct = host.Frame(view, clouds);
    cache->SetMode(twRenderCache::Mode::Cached);
    host.Frame(view, clouds);
    const Picture kept = host.Frame(view, clouds);
    EXPECT_EQ(kept.Differences(direct), 0) << what;
    return direct;
  }

  void SetBox(int id, const twBox3d& box, bool active)
  {
    boxes->SetBox(id, box);
    boxes->SetBoxEnabled(id, active);
  }

  twAnalyticSurfaceMgr* boxes = nullptr;
  twShaderDataPointCloudIndex record;
};

// --- Numbering ------------------------------------------------------------------------------------

TEST_F(PointPickShaderTest, TwoCloudsAreNumberedOneAfterTheOther)
{
  const Pixels first = Block(10, 10, 40, 1000), second = Block(110, 10, 25, 500);
  Cloud(0, first);
  Cloud(1, second);

  const IndexPicture picture = PickEveryWay("two clouds");
  ASSERT_TRUE(picture.valid);
  ASSERT_EQ(picture.width, RenderHost::kWidth);
  ASSERT_EQ(picture.height, RenderHost::kHeight);
  const twVec3f corner = RenderHost::PixelCentre(10, 10);
  EXPECT_EQ(host.PixelOf(0, twVec3d(corner.x, corner.y, corner.z)), (PixelXY{10, 10}));
  EXPECT_EQ(picture.mask, 0xFFFFFFu);
  EXPECT_EQ(Misread(picture, first, 0), "");
  EXPECT_EQ(Misread(picture, second, 1000), "");
  // Least significant byte first: 1,000 is E8 03 00.
  EXPECT_EQ(picture.BytesAt(second[0]), (std::array<int, 4>{0xE8, 0x03, 0x00, 0x00}));
  EXPECT_EQ(picture.Numbers(), Range(0, 1500));
}

TEST_F(PointPickShaderTest, DeletedSlotsKeepTheNumbersAfterThemAndCloudsOutOfReachGetNone)
{
  const Pixels a = Block(20, 40, 10, 10), b = Block(20, 60, 5, 5), c = Block(20, 80, 4, 4);
  twPointSet* first = Cloud(0, a);
  ASSERT_TRUE(first->DeleteElement(3));
  first->MarkChanged();
  twPointSet* middle = Cloud(1, b);
  Cloud(2, c);

  struct Row {
    const char* name;
    std::function<void()> change;
    bool middleNumbered;
  };
  const Row rows[] = {
      {"every cloud numbered", [] {}, true},
      {"middle cloud hidden", [&] { middle->SetVisible(false, false); }, false},
      {"middle cloud not selectable", [&] { middle->SetSelectable(false, false); }, false},
      {"middle cloud switched off", [&] { middle->SetFlag0(false, false); }, false},
  };
  for (const Row& row : rows) {
    middle->SetVisible(true, false);
    middle->SetSelectable(true, false);
    middle->SetFlag0(true, false);
    row.change();
    const IndexPicture picture = PickEveryWay(row.name);
    ASSERT_TRUE(picture.valid) << row.name;
    // The deleted slot's number is never found, and nothing after it moves.
    EXPECT_EQ(Misread(picture, a, 0, true, {3}), "") << row.name;
    EXPECT_EQ(Misread(picture, b, 10, row.middleNumbered), "") << row.name;
    const uint32_t thirdFirst = row.middleNumbered ? 15 : 10;
    EXPECT_EQ(Misread(picture, c, thirdFirst), "") << row.name;
    std::set<int32_t> expected = Range(0, 10, {3});
    for (const int32_t n : Range(10, row.middleNumbered ? 9 : 4))
      expected.insert(n);
    EXPECT_EQ(picture.Numbers(), expected) << row.name;
  }
}

// --- Tests of the 3-D walk ------------------------------------------------------------------------

TEST_F(PointPickShaderTest, ClipBoxThresholdAndCullingChooseThePoints)
{
  // Eight points a row, every other one behind the middle (z < 0: facing
  // along the view direction (0, 0, -1), kept by the culling).  Cloud 0 has
  // values and its own box over points 0 to 3, the box's right side exactly
  // on point 3; cloud 1 has neither.
  Pixels row0, row1;
  for (int i = 0; i < 8; ++i) {
    row0.push_back({20 + 10 * i, 80});
    row1.push_back({20 + 10 * i, 100});
  }
  auto positions = [](const Pixels& pixels) {
    std::vector<twVec3f> out;
    for (size_t i = 0; i < pixels.size(); ++i)
      out.push_back(RenderHost::PixelCentre(pixels[i][0], pixels[i][1], i % 2 == 0 ? -0.5f : 0.5f));
    return out;
  };
  twPointSet* valued = host.AddCloud(0, positions(row0));
  host.AddCloud(1, positions(row1));
  valued->CreateAttribute(kValues);
  const int16_t values[8] = {-5, 0, 50, 100, 101, 5000, 1, 200};
  std::memcpy(valued->GetAttributeArrayShort(kValues), values, sizeof values);
  valued->MarkChanged();
  const twVec3f p0 = RenderHost::PixelCentre(row0[0][0], row0[0][1]);
  const twVec3f p3 = RenderHost::PixelCentre(row0[3][0], row0[3][1]);
  SetBox(kOwnBoxBase, twBox3d({p0.x - 0.1, -10, -10}, {double(p3.x), 10, 10}), true);
  // A shared box that would leave out every point: picking never uses it.
  SetBox(kSharedBox, twBox3d({50, 50, 50}, {60, 60, 60}), true);

  const std::set<int> all = {0, 1, 2, 3, 4, 5, 6, 7}, facing = {0, 2, 4, 6}, none;
  struct Row {
    const char* name;
    int clipMode;
    int threshold;
    bool culling;
    bool ownBox;
    std::set<int> valued, plain;
    // Bool flag 0x19003, which the drawing's box look-up reads.
    bool lookUps = true;
  };
  const Row rows[] = {
      {"no clip, no culling", 0, 0, false, true, all, all},
      {"no clip, culling", 0, 0, true, true, facing, facing},
      {"box, no culling", 1, 0, false, true, {0, 1, 2, 3}, all},
      {"box, culling: the box alone", 1, 0, true, true, {0, 1, 2, 3}, facing},
      {"box switched off, culling", 1, 0, true, false, facing, facing},
      {"box switched off, shared box unused", 1, 0, false, false, all, all},
      {"threshold 0 hides 0 and below", 4, 0, false, true, {2, 3, 4, 5, 6, 7}, all},
      {"threshold 100", 4, 100, false, true, {4, 5, 7}, all},
      {"threshold 100, culling", 4, 100, true, true, {4}, facing},
      {"clip mode 3 draws nothing", 3, 0, false, true, none, none},
      {"box with the drawing's look-ups off", 1, 0, false, true, {0, 1, 2, 3}, all, false},
  };
  twAppImpl& app = host.app();
  for (const Row& row : rows) {
    app.SetLongFlag(twViewFlag::kPointClipMode, row.clipMode, false);
    app.SetLongFlag(twViewFlag::kPointThreshold, row.threshold, false);
    app.SetBooleanFlag(twViewFlag::kViewHalfCulling, row.culling, false);
    boxes->SetBoxEnabled(kOwnBoxBase, row.ownBox);
    app.SetBooleanFlag(twViewFlag::kClipBoxesLookedUp, row.lookUps, false);
    const IndexPicture picture = PickEveryWay(row.name);
    ASSERT_TRUE(picture.valid) << row.name;
    std::set<int32_t> expected;
    for (int i = 0; i < 8; ++i) {
      const bool shownA = row.valued.count(i) > 0, shownB = row.plain.count(i) > 0;
      EXPECT_EQ(picture.At(row0[i]), shownA ? i : -1) << row.name << ", valued point " << i;
      EXPECT_EQ(picture.At(row1[i]), shownB ? 8 + i : -1) << row.name << ", plain point " << i;
      if (shownA)
        expected.insert(i);
      if (shownB)
        expected.insert(8 + i);
    }
    EXPECT_EQ(picture.Numbers(), expected) << row.name;
  }
}

// --- Transform keys and the scan grid -------------------------------------------------------------

TEST_F(PointPickShaderTest, TransformKeysChooseTheSpaceAndTheScanGridIsPickedWithoutTests)
{
  // Under key 2 every cloud is scaled so that grid coordinate (x, y) lands
  // on pixel (x, y); under key 1 it moves 20 pixels right.
  const auto toPixels = GridOnPixels();
  const auto moved = Translation(20 * kPerPixel, 0);

  struct CloudLayout {
    Pixels positions;
    Pixels grid39, grid40;
    int deleted = -1;
  };
  const CloudLayout layouts[] = {
      // Both grids: attribute 40 wins.
      {Block(10, 10, 4, 4), Block(60, 50, 4, 4), Block(60, 70, 4, 4)},
      {Block(10, 20, 3, 3), Block(60, 90, 3, 3), {}},
      // No grid: its numbers stay taken, nothing of it is on the grid.
      {Block(10, 30, 2, 2), {}, {}},
      {Block(10, 40, 3, 3), {}, Block(60, 110, 3, 3), 1},
  };
  std::vector<uint32_t> firsts;
  uint32_t next = 0;
  for (int k = 0; k < 4; ++k) {
    const CloudLayout& layout = layouts[k];
    twPointSet* set = Cloud(k, layout.positions);
    firsts.push_back(next);
    next += uint32_t(layout.positions.size());
    for (const auto& [id, grid] : {std::pair{kGrid, &layout.grid39}, std::pair{kGridOfPoints, &layout.grid40}}) {
      if (grid->empty())
        continue;
      set->CreateAttribute(id);
      auto* xy = static_cast<int16_t*>(set->GetAttributeData(id));
      for (size_t i = 0; i < grid->size(); ++i)
        xy[2 * i] = int16_t((*grid)[i][0]), xy[2 * i + 1] = int16_t((*grid)[i][1]);
    }
    set->SetTransform(1, moved.data());
    set->SetTransform(2, toPixels.data());
    if (layout.deleted >= 0) {
      ASSERT_TRUE(set->DeleteElement(layout.deleted));
    }
    set->MarkChanged();
  }

  struct Row {
    const char* name;
    int key;
    int clipMode;
    bool culling;
    // Where each cloud is expected, empty for nowhere.
    std::function<Pixels(const CloudLayout&)> where;
    bool valid;
  };
  const Row rows[] = {
      {"key 0, positions", 0, 0, false, [](const CloudLayout& s) { return s.positions; }, true},
      {"key 1, positions through its transform", 1, 0, false,
       [](const CloudLayout& s) { return Shifted(s.positions, 20); }, true},
      // No clip, threshold or culling test on the grid.
      {"key 2, the grid whatever the clip mode and culling", 2, 3, true,
       [](const CloudLayout& s) { return s.grid40.empty() ? s.grid39 : s.grid40; }, true},
      // Nothing walked, nothing captured: the picture stays invalid.
      {"key 3, no walk", 3, 0, false, [](const CloudLayout&) { return Pixels{}; }, false},
  };
  twAppImpl& app = host.app();
  for (const Row& row : rows) {
    app.SetLongFlag(twViewFlag::kPointTransformKey, row.key, false);
    app.SetLongFlag(twViewFlag::kPointClipMode, row.clipMode, false);
    app.SetBooleanFlag(twViewFlag::kViewHalfCulling, row.culling, false);
    const IndexPicture picture = PickEveryWay(row.name);
    EXPECT_EQ(picture.valid, row.valid) << row.name;
    if (!row.valid)
      continue;
    std::set<int32_t> expected;
    for (int k = 0; k < 4; ++k) {
      const Pixels at = row.where(layouts[k]);
      const std::set<int> skipped = layouts[k].deleted >= 0 ? std::set<int>{layouts[k].deleted} : std::set<int>{};
      EXPECT_EQ(Misread(picture, at, firsts[k], true, skipped), "") << row.name << ", cloud " << k;
      for (size_t i = 0; i < at.size(); ++i)
        if (!skipped.count(int(i)))
          expected.insert(int32_t(firsts[k] + i));
    }
    EXPECT_EQ(picture.Numbers(), expected) << row.name;
    if (row.key == 2) {
      EXPECT_EQ(Misread(picture, layouts[0].grid39, 0, false), "") << "attribute 39 under 40 is not used";
      EXPECT_EQ(Misread(picture, layouts[0].positions, 0, false), "") << "no 3-D position on the grid";
    }
  }
}

// --- The alignment layout ---------------------------------------------------------------------------

TEST_F(PointPickShaderTest, AlignmentViewsPickTheMovingCloudInPlaceAndTheStationaryOneMoved)
{
  ASSERT_TRUE(host.OpenView(2));
  ASSERT_TRUE(host.OpenView(3));
  const auto moved = Translation(30 * kPerPixel, 0);
  // The moving cloud lies in front of the middle, where the culling would
  // drop it: the alignment walks test nothing.
  const Pixels untagged = Block(20, 20, 3, 3), moving = Block(20, 40, 4, 4), stationary = Block(20, 60, 3, 3);
  Cloud(0, untagged, -0.5f);
  twPointSet* m = Cloud(1, moving, 0.5f);
  twPointSet* s = Cloud(2, stationary, -0.5f);
  m->SetTag(1);
  s->SetTag(0);
  for (twPointSet* set : {m, s})
    set->SetTransform(0, moved.data());
  twAppImpl& app = host.app();
  app.SetLongFlag(twViewFlag::kDisplayMode, 1, false);
  app.SetBooleanFlag(twViewFlag::kViewHalfCulling, true, false);
  app.SetLongFlag(twViewFlag::kPointClipMode, 3, false);

  // View 2 (long flag 0x20077): tag 1 alone, untransformed.
  const IndexPicture movingView = PickEveryWay("moving view", 2);
  ASSERT_TRUE(movingView.valid);
  EXPECT_EQ(Misread(movingView, moving, 3), "");
  EXPECT_EQ(movingView.Numbers(), Range(3, 4));

  // View 3 (long flag 0x20078): tag 0 alone, through its transform.
  const IndexPicture stationaryView = PickEveryWay("stationary view", 3);
  ASSERT_TRUE(stationaryView.valid);
  EXPECT_EQ(Misread(stationaryView, Shifted(stationary, 30), 7), "");
  EXPECT_EQ(stationaryView.Numbers(), Range(7, 3));

  // Any other view walks as outside the layout: the clip mode and the
  // culling apply again.
  app.SetLongFlag(twViewFlag::kPointClipMode, 0, false);
  const IndexPicture other = PickEveryWay("view 0", 0);
  ASSERT_TRUE(other.valid);
  EXPECT_EQ(Misread(other, untagged, 0), "");
  EXPECT_EQ(Misread(other, Shifted(moving, 30), 3, false), "") << "culled";
  EXPECT_EQ(Misread(other, Shifted(stationary, 30), 7), "");
  EXPECT_EQ(other.Numbers(), (std::set<int32_t>{0, 1, 2, 7, 8, 9}));
}

// --- Numbers beyond 24 bits -----------------------------------------------------------------------

TEST_F(PointPickShaderTest, AboveTwentyFourBitsASecondDrawingCarriesTheHighByteIntoTheSamePicture)
{
  const Pixels first = Block(10, 10, 40, 1000), second = Block(110, 10, 25, 500);
  Cloud(0, first);
  Cloud(1, second);
  // The channel holds 1,500 points.  The kernel's test settings shift every
  // pick number by numberOffset, as 16.7 million points before these would:
  // with the offset, the last number is offset + 1,499, and once the total
  // plus the offset passes 0xFFFFFE the shader draws a second time for bits
  // 24-31 and the picture's mask widens to 31 bits.
  struct Row {
    const char* name;
    uint32_t offset;
    uint32_t mask;
  };
  const Row rows[] = {
      {"total plus offset at 0xFFFFFE: one drawing", 0xFFFFFE - 1500, 0xFFFFFF},
      {"total plus offset at 0xFFFFFF: two drawings", 0xFFFFFF - 1500, 0x7FFFFFFF},
      {"numbers across 0x1000000", 0x1000000 - 700, 0x7FFFFFFF},
      {"numbers from 0x3000000", 0x3000000, 0x7FFFFFFF},
  };
  for (const Row& row : rows) {
    settings->numberOffset = row.offset;
    const IndexPicture picture = PickEveryWay(row.name);
    ASSERT_TRUE(picture.valid) << row.name;
    EXPECT_EQ(picture.mask, row.mask) << row.name;
    EXPECT_EQ(Misread(picture, first, row.offset), "") << row.name;
    EXPECT_EQ(Misread(picture, second, row.offset + 1000), "") << row.name;
    EXPECT_EQ(picture.Numbers().size(), 1500u) << row.name;
  }
}

TEST_F(PointPickShaderTest, EveryWalkTakesTheTwoDrawingFormAcrossTwentyFourBits)
{
  ASSERT_TRUE(host.OpenView(2));
  ASSERT_TRUE(host.OpenView(3));
  const Pixels movingAt = Block(30, 30, 6, 6), movingGrid = Block(60, 100, 6, 6);
  const Pixels stationaryAt = Block(30, 50, 4, 4), stationaryGrid = Block(60, 120, 4, 4);
  const auto toPixels = GridOnPixels();
  auto withGrid = [&](twPointSet* set, const Pixels& grid, int tag) {
    set->CreateAttribute(kGridOfPoints);
    auto* xy = static_cast<int16_t*>(set->GetAttributeData(kGridOfPoints));
    for (size_t i = 0; i < grid.size(); ++i)
      xy[2 * i] = int16_t(grid[i][0]), xy[2 * i + 1] = int16_t(grid[i][1]);
    set->SetTransform(2, toPixels.data());
    set->SetTag(tag);
    set->MarkChanged();
  };
  withGrid(Cloud(0, movingAt), movingGrid, 1);
  withGrid(Cloud(1, stationaryAt), stationaryGrid, 0);
  // The ten numbers shifted to run from 0xFFFFFD across 0x1000000.
  const uint32_t offset = 0x1000000 - 3;
  settings->numberOffset = offset;

  struct Row {
    const char* name;
    int view, key, displayMode;
    // Where the two clouds are expected, empty for nowhere.
    Pixels moving, stationary;
  };
  const Row rows[] = {
      {"3-D points", 0, 0, 0, movingAt, stationaryAt},
      {"scan grid", 0, 2, 0, movingGrid, stationaryGrid},
      {"moving view", 2, 0, 1, movingAt, {}},
      {"stationary view", 3, 0, 1, {}, stationaryAt},
  };
  twAppImpl& app = host.app();
  for (const Row& row : rows) {
    app.SetLongFlag(twViewFlag::kPointTransformKey, row.key, false);
    app.SetLongFlag(twViewFlag::kDisplayMode, row.displayMode, false);
    const IndexPicture picture = PickEveryWay(row.name, row.view);
    ASSERT_TRUE(picture.valid) << row.name;
    EXPECT_EQ(picture.mask, 0x7FFFFFFFu) << row.name;
    EXPECT_EQ(Misread(picture, row.moving, offset), "") << row.name;
    EXPECT_EQ(Misread(picture, row.stationary, offset + 6), "") << row.name;
    EXPECT_EQ(picture.Numbers().size(), row.moving.size() + row.stationary.size()) << row.name;
  }
}

// --- Pictures refused, empty and kept ---------------------------------------------------------------

TEST_F(PointPickShaderTest, ASixteenBitViewIsRefusedWithTheMessageAndLeavesThePictureInvalid)
{
  Cloud(0, Block(20, 20, 10, 30));
  twShaderDataContext* info = host.display()->GetViewInfo(0);
  ASSERT_NE(info, nullptr);
  info->redBits = 5, info->greenBits = 6, info->blueBits = 5;

  for (const bool backBuffer : {false, true}) {
    settings->backBuffer = backBuffer;
    testing::internal::CaptureStdout();
    const IndexPicture picture = Pick();
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Unsupported color depth, need 24 bits per color\n");
    EXPECT_FALSE(picture.valid);
    EXPECT_FALSE(images->HasMeshImage(0, kPointChannel));
  }
}

TEST_F(PointPickShaderTest, NothingToPickGivesAValidPictureOfNoNumbers)
{
  struct Row {
    const char* name;
    std::function<void()> scene;
  };
  const Row rows[] = {
      {"no cloud", [] {}},
      {"a hidden cloud", [&] { Cloud(0, Block(20, 20, 5, 5))->SetVisible(false, false); }},
      {"an empty cloud", [&] { Cloud(1, {}); }},
  };
  for (const Row& row : rows) {
    row.scene();
    const IndexPicture picture = PickEveryWay(row.name);
    EXPECT_TRUE(picture.valid) << row.name;
    ASSERT_EQ(picture.values.size(), size_t(RenderHost::kWidth) * RenderHost::kHeight) << row.name;
    EXPECT_TRUE(picture.Numbers().empty()) << row.name;
  }
}

TEST_F(PointPickShaderTest, AValidPictureServesUntilItIsMadeStale)
{
  twPointSet* cloud = Cloud(0, {{40, 40}, {50, 40}});
  const IndexPicture before = Pick();
  ASSERT_TRUE(before.valid);
  ASSERT_EQ(before.At({50, 40}), 1);

  // The point moves; frames under the same camera draw no new picture.
  const twVec3f to = RenderHost::PixelCentre(90, 40);
  cloud->SetPointXYZ(1, to.x, to.y, to.z);
  cloud->MarkChanged();
  for (const bool backBuffer : {false, true}) {
    settings->backBuffer = backBuffer;
    host.Frame(0, record);
    const IndexPicture kept = Read(0);
    EXPECT_TRUE(kept.valid);
    EXPECT_TRUE(kept.values == before.values) << (backBuffer ? "back buffer" : "framebuffer object");
  }

  images->InvalidateViewImage(0, kPointChannel);
  host.Frame(0, record);
  const IndexPicture after = Read(0);
  ASSERT_TRUE(after.valid);
  EXPECT_EQ(after.At({50, 40}), -1);
  EXPECT_EQ(after.At({90, 40}), 1);
  EXPECT_EQ(after.At({40, 40}), 0);
}

TEST_F(PointPickShaderTest, ACloudThatComesOrGoesMakesThePictureStale)
{
  Cloud(0, {{40, 40}});
  ASSERT_EQ(Pick().At({40, 40}), 0);

  // A new cloud is pickable at the next frame, under the same camera.
  Cloud(1, {{60, 40}});
  EXPECT_FALSE(images->HasMeshImage(0, kPointChannel));
  host.Frame(0, record);
  IndexPicture picture = Read(0);
  ASSERT_TRUE(picture.valid);
  EXPECT_EQ(picture.At({60, 40}), 1);

  // A deleted one leaves the channel: the other is renumbered from 0.
  ASSERT_TRUE(host.app().GetDataBaseMgr()->GetPointMgr()->DeleteObject(0, false));
  EXPECT_FALSE(images->HasMeshImage(0, kPointChannel));
  host.Frame(0, record);
  picture = Read(0);
  ASSERT_TRUE(picture.valid);
  EXPECT_EQ(picture.At({40, 40}), -1);
  EXPECT_EQ(picture.At({60, 40}), 0);
}

TEST_F(PointPickShaderTest, TheShaderLeavesTheGLStateAndTheViewsDepthAsItFoundThem)
{
  Cloud(0, Block(20, 20, 10, 30));
  host.Frame(0, record);
  for (const bool backBuffer : {false, true}) {
    settings->backBuffer = backBuffer;
    const char* way = backBuffer ? "back buffer" : "framebuffer object";
    images->InvalidateMeshTextures(8);
    host.display()->ActivateContext(0, nullptr);
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glPointSize(3.0f);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glShadeModel(GL_SMOOTH);
    // The record alone onto the shown picture.
    host.Records(0, {&record}, false);
    ASSERT_TRUE(images->HasMeshImage(0, kPointChannel)) << way;
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << way;
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << way;
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << way;
    GLfloat size = 0, clear[4] = {};
    GLint shade = 0, drawBuffer = 0, framebuffer = -1;
    glGetFloatv(GL_POINT_SIZE, &size);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_FLOAT_EQ(size, 3.0f) << way;
    EXPECT_FLOAT_EQ(clear[2], 0.75f) << way;
    EXPECT_EQ(shade, GL_SMOOTH) << way;
    EXPECT_EQ(drawBuffer, GL_BACK) << way;
    EXPECT_EQ(framebuffer, 0) << way;
    float depth = -1.0f;
    glReadPixels(25, 21, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f) << way << ": the view's depth is left cleared";
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPointSize(1.0f);
    glShadeModel(GL_FLAT);
  }
}

// --- The marks and the default shader's pick mask ----------------------------------------------------

TEST_F(PointPickShaderTest, PointsHiddenAtThePickAreLeftOutOfThePlainColourModeUntilTheNextPick)
{
  // Point 0 of cloud 0 lies behind the one point of cloud 1; point 1 is in
  // sight.
  twPointSet* back = Cloud(0, {{50, 80}, {60, 80}});
  twPointSet* front = Cloud(1, {{50, 80}}, 0.5f);
  twAppImpl& app = host.app();
  app.SetLongFlag(twViewFlag::kMeshColourMode, 0, false);
  const Pixel white{255, 255, 255}, background{0, 0, 0};
  auto draw = [&](const char* what) { return DrawClouds(what); };

  // Before any pick nothing is marked hidden.
  front->SetVisible(false, false);
  EXPECT_EQ(draw("before any pick").At(50, 80), white);
  front->SetVisible(true, false);

  const IndexPicture picked = Pick();
  ASSERT_EQ(picked.At({50, 80}), 2);
  ASSERT_EQ(picked.At({60, 80}), 1);

  // With the front cloud gone, the point it covered stays out.
  front->SetVisible(false, false);
  Picture shown = draw("after the pick");
  EXPECT_EQ(shown.At(50, 80), background);
  EXPECT_EQ(shown.At(60, 80), white);

  // A point added since the pick has no mark yet: drawn.
  const int added = back->AddElement();
  ASSERT_EQ(added, 2);
  const twVec3f p = RenderHost::PixelCentre(70, 80);
  back->SetPointXYZ(added, p.x, p.y, p.z);
  back->MarkChanged();
  shown = draw("a point added since");
  EXPECT_EQ(shown.At(70, 80), white);
  EXPECT_EQ(shown.At(50, 80), background);

  // The next pick sees it.
  const IndexPicture again = Pick();
  ASSERT_EQ(again.At({50, 80}), 0);
  shown = draw("after the next pick");
  EXPECT_EQ(shown.At(50, 80), white);
  EXPECT_EQ(shown.At(70, 80), white);
}

TEST_F(PointPickShaderTest, EachViewKeepsItsOwnMarksThroughThePicksOfTheOthers)
{
  ASSERT_TRUE(host.OpenView(2));
  Cloud(0, {{50, 80}, {60, 80}});
  twPointSet* front = Cloud(1, {{50, 80}}, 0.5f);
  host.app().SetLongFlag(twViewFlag::kMeshColourMode, 0, false);
  const Pixel white{255, 255, 255}, background{0, 0, 0};

  // View 0 picks with the front cloud in place, view 2 without it.
  ASSERT_EQ(Pick(0).At({50, 80}), 2);
  front->SetVisible(false, false);
  ASSERT_EQ(Pick(2).At({50, 80}), 0);

  const Picture first = DrawClouds("view 0", 0);
  EXPECT_EQ(first.At(50, 80), background) << "hidden when view 0 picked";
  EXPECT_EQ(first.At(60, 80), white) << "view 2's pick kept view 0's mark";
  const Picture second = DrawClouds("view 2", 2);
  EXPECT_EQ(second.At(50, 80), white);
  EXPECT_EQ(second.At(60, 80), white);
}

// --- Kept drawings after changes --------------------------------------------------------------------

TEST_F(PointPickShaderTest, AfterEveryChangeTheKeptPictureEqualsADirectOne)
{
  twPointSet* cloud = Cloud(0, Block(20, 20, 10, 40));
  twPointSet* other = Cloud(1, Block(20, 60, 10, 20));
  twAppImpl& app = host.app();

  struct Row {
    const char* name;
    std::function<void()> change;
    // A pixel and what it reads after the change.
    PixelXY at;
    int32_t reads;
  };
  const std::vector<Row> rows = {
      {"positions",
       [&] {
         const twVec3f p = RenderHost::PixelCentre(150, 100);
         cloud->SetPointXYZ(5, p.x, p.y, p.z);
         cloud->MarkChanged();
       },
       {150, 100}, 5},
      {"a deletion", [&] { cloud->DeleteElement(7), cloud->MarkChanged(); }, {27, 20}, -1},
      {"a transform",
       [&] {
         const auto m = Translation(0, 40 * kPerPixel);
         other->SetTransform(0, m.data());
       },
       {20, 100}, 40},
      {"a cloud before the other hidden", [&] { cloud->SetVisible(false, false); }, {20, 100}, 0},
      {"a threshold without values", [&] { app.SetLongFlag(twViewFlag::kPointClipMode, 4, false); }, {20, 100}, 0},
      {"values", [&] {
         other->CreateAttribute(kValues);
         int16_t* v = other->GetAttributeArrayShort(kValues);
         for (int i = 0; i < 20; ++i)
           v[i] = int16_t(i % 2 == 0 ? 10 : -10);
         other->MarkChanged();
       },
       {21, 100}, -1},
      {"grid coordinates added under key 2",
       [&] {
         app.SetLongFlag(twViewFlag::kPointClipMode, 0, false);
         app.SetLongFlag(twViewFlag::kPointTransformKey, 2, false);
         other->CreateAttribute(kGrid);
         auto* xy = static_cast<int16_t*>(other->GetAttributeData(kGrid));
         for (int i = 0; i < 20; ++i)
           xy[2 * i] = int16_t(100 + i), xy[2 * i + 1] = 80;
         other->MarkChanged();
         other->SetTransform(2, GridOnPixels().data());
       },
       {103, 80}, 3},
  };
  PickEveryWay("the first scene");
  for (const Row& row : rows) {
    row.change();
    // Kept first, so that a stale drawing would be drawn; then direct.
    cache->SetMode(twRenderCache::Mode::Cached);
    const IndexPicture kept = Pick();
    cache->SetMode(twRenderCache::Mode::Direct);
    const IndexPicture direct = Pick();
    cache->SetMode(twRenderCache::Mode::Cached);
    ASSERT_TRUE(kept.valid) << row.name;
    EXPECT_TRUE(kept.values == direct.values) << row.name;
    EXPECT_EQ(direct.At(row.at), row.reads) << row.name;
  }
  EXPECT_EQ(cache->GetCounters().mismatches, 0u);
}

}  // namespace

// The point-cloud shaders of the real twKernel (default 0x20000, motion
// 0x20003, selection update 0x20005 and the volume shader the kernel keeps
// under no id) drawing real point sets inside real frames of twBasic's
// passes, with the real analytic-surface module giving the clip boxes and
// the slice plane.  Each cloud is a few dozen points on pixel centres of
// the head-on orthographic camera (40 pixels per unit, the world origin on
// the centre of pixel (100, 80)); a test reads back the pixel of every
// point and asserts its colour, or black where no point may be, and counts
// what else the frame shows.
//
// Every frame is drawn three times: with the kernel's drawing cache in
// Direct mode, then recorded and kept in Cached mode with verification on;
// the three must be the same bytes.

#include "RenderHost.h"
#include "twAlignmentField.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twComplexObjectAdaptor.h"
#include "twDataBaseMgr.h"
#include "twPlane3f.h"
#include "twPointCloudVolumeShader.h"
#include "twPointMgr.h"
#include "twPointMgrImpl.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twShaderDataPointCloud.h"
#include "twShaderDataPointCloudMotion.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace twViewFlag;

constexpr int kClouds = 0x11000000;
constexpr int kOwnClipBox = 0x250000;
constexpr int kSharedBox = 0x200000;
constexpr int kSelectionUpdateShader = 0x20005;

constexpr Pixel kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kWhite{255, 255, 255};
constexpr Pixel kGrey{102, 102, 102};

// The world point on the centre of pixel (100, 80).
const twVec3d kCentre{-0.0125, -0.0125, 0.0};

::testing::AssertionResult Near(const Pixel& got, const Pixel& want, int tolerance = 1)
{
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > tolerance)
      return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << "), want ("
                                           << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

Pixel Bytes(float r, float g, float b)
{
  return {int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255))};
}
Pixel Bytes(const float* rgb) { return Bytes(rgb[0], rgb[1], rgb[2]); }
Pixel Entry(const twVec3f* table, int k) { return Bytes(table[k].x, table[k].y, table[k].z); }

// A colour on a point whose normal faces the camera: the head light's full
// diffuse plus the light model's ambient of 0.2.
Pixel Lit(const Pixel& c)
{
  Pixel lit;
  for (int k = 0; k < 3; ++k)
    lit[k] = std::min(255, int(std::lround(c[k] * 1.2)));
  return lit;
}

int LitCount(const Picture& picture) { return picture.width * picture.height - picture.Count(kBlack); }

// The GL state a shader leaves to the next record.
struct GLState {
  bool lighting = false, colourMaterial = false;
  float pointSize = 0.0f;
  int drawBuffer = 0;

  static GLState Now()
  {
    GLState s;
    s.lighting = glIsEnabled(GL_LIGHTING);
    s.colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
    glGetFloatv(GL_POINT_SIZE, &s.pointSize);
    glGetIntegerv(GL_DRAW_BUFFER, &s.drawBuffer);
    return s;
  }
};

class PointShaderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.OpenView(0));
    host.Aim(0, kCentre);
    cache = host.kernelCache();
    ASSERT_NE(cache, nullptr);
    cache->SetMode(twRenderCache::Mode::Cached);
    cache->SetVerification(true);
    cache->ResetCounters();
    // Green points in the plain modes, apart from the white of the clip
    // box and the slice.
    app().SetVec3fFlag(kPointColour, twVec3f(0, 1, 0), false);
    ASSERT_NE(points(), nullptr);
    ASSERT_NE(analytics(), nullptr);
  }
  void TearDown() override
  {
    EXPECT_EQ(cache->GetCounters().mismatches, 0u);
    cache->SetVerification(false);
    cache->SetMode(twRenderCache::Mode::Cached);
  }

  twAppImpl& app() { return host.app(); }
  twPointMgr* points() { return app().GetDataBaseMgr()->GetPointMgr(); }
  twAnalyticSurfaceMgr* analytics() { return app().GetDataBaseMgr()->GetAnalyticSurfaceMgr(); }
  const float* DefaultColour(int index) { return app().GetDataBaseMgr()->GetDefaultColor(index); }

  // The host's cloud, switched on and visible; with normals, all of them
  // `normal`.
  twPointSet* AddCloud(int index, const std::vector<twVec3f>& positions, bool normals = false,
                       const twVec3f& normal = {0, 0, 1})
  {
    twPointSet* set = host.AddCloud(index, positions);
    if (normals) {
      set->CreateAttribute(58);
      for (size_t i = 0; i < positions.size(); ++i)
        set->SetNormal(static_cast<int>(i), &normal);
    }
    set->SetFlag0(true, false);
    set->SetVisible(true, false);
    set->SetSelectable(true, false);
    return set;
  }
  // `columns` x `rows` points 0.5 apart from (x0, y0), row by row from
  // the lower left.
  static std::vector<twVec3f> Lattice(int columns, int rows, float x0, float y0, float z = 0.0f)
  {
    std::vector<twVec3f> positions;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        positions.emplace_back(x0 + 0.5f * c, y0 + 0.5f * r, z);
    return positions;
  }
  static void Values(twPointSet* set, const std::vector<int16_t>& values)
  {
    if (!set->HasAttribute(86))
      set->CreateAttribute(86);
    int16_t* v = set->GetAttributeArrayShort(86);
    for (size_t i = 0; i < values.size(); ++i)
      v[i] = values[i];
    set->MarkChanged();
  }
  static void Colours(twPointSet* set, const std::vector<Pixel>& colours)
  {
    if (!set->HasAttribute(33))
      set->CreateAttribute(33);
    uint8_t* c = set->GetAttributeArrayUChar(33);
    for (size_t i = 0; i < colours.size(); ++i) {
      for (int k = 0; k < 3; ++k)
        c[4 * i + k] = static_cast<uint8_t>(colours[i][k]);
      c[4 * i + 3] = 255;
    }
    set->MarkChanged();
  }
  static void GridCoordinates(twPointSet* set, int id, const std::vector<std::array<int, 2>>& coordinates)
  {
    if (!set->HasAttribute(id))
      set->CreateAttribute(id);
    int16_t* g = set->GetAttributeArrayShort(id);
    for (size_t i = 0; i < coordinates.size(); ++i) {
      g[2 * i] = static_cast<int16_t>(coordinates[i][0]);
      g[2 * i + 1] = static_cast<int16_t>(coordinates[i][1]);
    }
    set->MarkChanged();
  }
  static void Shift(twPointSet* set, float dx, float dy, int key = 0)
  {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, dx, dy, 0, 1};
    set->SetTransform(key, m);
  }
  void SetBox(int id, const twVec3d& min, const twVec3d& max)
  {
    analytics()->SetBox(id, twBox3d(min, max));
    analytics()->SetBoxEnabled(id, true);
  }

  // The record in a frame of the view, drawn directly, recorded and kept:
  // the three pictures must be the same bytes.  The direct one.
  Picture Frame(twShaderData& record, int view = 0)
  {
    cache->SetMode(twRenderCache::Mode::Direct);
    const Picture direct = host.Records(view, {&record});
    cache->SetMode(twRenderCache::Mode::Cached);
    const Picture recorded = host.Records(view, {&record});
    const Picture kept = host.Records(view, {&record});
    EXPECT_EQ(recorded.Differences(direct), 0) << "recorded frame";
    EXPECT_EQ(kept.Differences(direct), 0) << "kept frame";
    host.Keep(direct);
    return direct;
  }
  Picture Clouds(int view = 0)
  {
    twShaderDataPointCloud record;
    return Frame(record, view);
  }
  // The record alone, onto the picture the view shows.
  Picture Onto(twShaderData& record, int view = 0)
  {
    Picture picture = host.Records(view, {&record}, false);
    host.Keep(picture);
    return picture;
  }

  // The pixels of the points, moved by (dx, dy) as a set's transform
  // places them.
  std::vector<Pixel> Seen(const Picture& picture, const std::vector<twVec3f>& positions, int view = 0,
                          float dx = 0.0f, float dy = 0.0f)
  {
    std::vector<Pixel> seen;
    for (const twVec3f& p : positions) {
      const auto at = host.PixelOf(view, {p.x + dx, p.y + dy, p.z});
      seen.push_back(picture.At(at[0], at[1]));
    }
    return seen;
  }
  // Which of the points show anything.
  std::set<int> Drawn(const Picture& picture, const std::vector<twVec3f>& positions, int view = 0)
  {
    std::set<int> drawn;
    const std::vector<Pixel> seen = Seen(picture, positions, view);
    for (size_t i = 0; i < seen.size(); ++i)
      if (seen[i] != kBlack)
        drawn.insert(static_cast<int>(i));
    return drawn;
  }
  // Compares a read-back table, point by point.
  static void ExpectPoints(const std::vector<Pixel>& seen, const std::vector<Pixel>& want, int tolerance = 1)
  {
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < seen.size(); ++i)
      EXPECT_TRUE(Near(seen[i], want[i], tolerance)) << "point " << i;
  }

  RenderHost host{{}, false};
  twRenderCache* cache = nullptr;
};

// --- Thinning while the view moves ---------------------------------------------------------------

TEST_F(PointShaderTest, MotionShaderThinsEveryCloudByItsShareAndIgnoresThePickMarks)
{
  // 21 points along the middle row, 8 pixels apart.
  std::vector<twVec3f> row;
  for (int i = 0; i < 21; ++i)
    row.emplace_back(-2.0f + 0.2f * i, 0.0f, 0.0f);
  twPointSet* cloud = AddCloud(1, row);
  std::set<int> all;
  for (int i = 0; i < 21; ++i)
    all.insert(i);
  struct Row {
    int share;
    std::set<int> drawn;
  };
  const std::vector<Row> rows = {
      {100, all},
      {50, {0, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
      {25, {0, 5, 9, 13, 17}},
      {10, {0, 10, 20}},
  };
  twShaderDataPointCloudMotion motion;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.share);
    app().SetLongFlag(kMotionPointShare, r.share, false);
    const Picture picture = Frame(motion);
    EXPECT_EQ(Drawn(picture, row), r.drawn);
    EXPECT_EQ(picture.Count(kGreen), static_cast<int>(r.drawn.size()));
    EXPECT_EQ(LitCount(picture), static_cast<int>(r.drawn.size()));
  }

  // The pick marks of the view: only points 2 and 4 were seen.  The frame
  // draws no other plain point; the moving view draws its share whatever
  // the marks say.
  auto* numbering = dynamic_cast<twPointMgrImpl*>(points());
  ASSERT_NE(numbering, nullptr);
  ASSERT_EQ(numbering->BuildPickIndex(0, 0), 21);
  unsigned char* marks = numbering->GetPickMarks(0, 1);
  ASSERT_NE(marks, nullptr);
  marks[2] = marks[4] = 1;
  EXPECT_EQ(Drawn(Clouds(), row), (std::set<int>{2, 4}));
  app().SetLongFlag(kMotionPointShare, 100, false);
  EXPECT_EQ(Drawn(Frame(motion), row), all);
  app().SetLongFlag(kMotionPointShare, 25, false);
  EXPECT_EQ(Drawn(Frame(motion), row), (std::set<int>{0, 5, 9, 13, 17}));

  // A deleted point is neither drawn nor counted: the walk goes on over
  // the live points.
  ASSERT_TRUE(cloud->DeleteElement(2));
  app().SetLongFlag(kMotionPointShare, 50, false);
  EXPECT_EQ(Drawn(Frame(motion), row), (std::set<int>{0, 4, 6, 8, 10, 12, 14, 16, 18, 20}));

  // A cloud switched off is left out of the frame but not while the view
  // moves; an invisible one in both.
  const std::vector<twVec3f> off = {{-1.0f, 1.0f, 0}}, invisible = {{1.0f, 1.0f, 0}};
  AddCloud(2, off)->SetFlag0(false, false);
  AddCloud(3, invisible)->SetVisible(false, false);
  app().SetLongFlag(kMotionPointShare, 100, false);
  const Picture frame = Clouds(), moving = Frame(motion);
  EXPECT_EQ(Seen(frame, off)[0], kBlack);
  EXPECT_EQ(Seen(moving, off)[0], kGreen);
  EXPECT_EQ(Seen(frame, invisible)[0], kBlack);
  EXPECT_EQ(Seen(moving, invisible)[0], kBlack);
}

// --- Colour modes --------------------------------------------------------------------------------

TEST_F(PointShaderTest, ColourModesTheirFallBacksAndClampedTableIndices)
{
  // Six points along a row, x from -1.25 to 1.25, all at y = 0 and z = 0;
  // point 1 selected.
  const std::vector<twVec3f> row = Lattice(6, 1, -1.25f, 0.0f);
  const std::vector<int16_t> values = {0, 100, -5, 5000, 2000, 4095};
  const std::vector<int> clamped = {0, 100, 0, 4095, 2000, 4095};
  const std::vector<Pixel> own = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}, {130, 140, 150},
                                  {160, 170, 180}};
  const twVec3f* grey = app().GetColorLUT(0x80007);
  const twVec3f* rgb = app().GetColorLUT(0x80008);
  ASSERT_NE(grey, nullptr);
  ASSERT_NE(rgb, nullptr);

  // A table of the six colours with the selected point's own.
  auto each = [](std::function<Pixel(int)> colour, Pixel selected = kRed) {
    std::vector<Pixel> want;
    for (int i = 0; i < 6; ++i)
      want.push_back(i == 1 ? selected : colour(i));
    return want;
  };
  const auto green = each([](int) { return kGreen; });
  Pixel ownSelected = own[1];
  ownSelected[0] = 255;
  const auto ownColours = each([&](int i) { return own[i]; }, ownSelected);
  struct Case {
    const char* name;
    int mode;
    bool values, colours;
    std::vector<Pixel> want;
  };
  const std::vector<Case> cases = {
      {"plain", 0, true, true, green},
      {"default colour", 38, true, true, each([&](int) { return Bytes(DefaultColour(1)); })},
      {"grey table, clamped", 12, true, true, each([&](int i) { return Entry(grey, clamped[i]); })},
      {"false colour, clamped", 13, true, true, each([&](int i) { return Entry(rgb, clamped[i]); })},
      {"grey table without values", 12, false, true, green},
      {"false colour without values", 13, false, false, green},
      {"own colours", 2, true, true, ownColours},
      {"own colours, mode 1", 1, false, true, ownColours},
      {"own colours, a mode above 46", 47, false, true, ownColours},
      {"own colours, a negative mode", -3, false, true, ownColours},
      {"own colours without colours", 2, true, false, green},
      {"normal colour without normals", 14, true, true, green},
      // x over the box: entry 819 i.
      {"x coordinate", 44, true, true, each([&](int i) { return Entry(rgb, 819 * i); })},
      // Every point at y = 0 and z = 0: a flat box axis gives entry 0.
      {"y coordinate, flat box", 45, true, true, each([&](int) { return Entry(rgb, 0); })},
      {"z coordinate, flat box", 46, false, false, each([&](int) { return Entry(rgb, 0); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    points()->Clear();
    twPointSet* cloud = AddCloud(1, row);
    if (c.values)
      Values(cloud, values);
    if (c.colours)
      Colours(cloud, own);
    cloud->SelectElement(1, false);
    app().SetLongFlag(kMeshColourMode, c.mode, false);
    const Picture picture = Clouds();
    ExpectPoints(Seen(picture, row), c.want);
    // Nothing else: the cloud is not selected, so no corners either.
    EXPECT_EQ(LitCount(picture), 6 - static_cast<int>(std::count(c.want.begin(), c.want.end(), kBlack)));
  }
}

TEST_F(PointShaderTest, LitCloudsAndTheNormalColourOverlayWithAndWithoutCulling)
{
  // Normals towards the camera.  Points 0-5 lie behind the middle plane
  // (z = -0.25), on the side the view looks to; point 6 in front of it,
  // point 7 on it: culling keeps only what is strictly on the far side.
  // Points 1 and 6 selected.
  std::vector<twVec3f> positions = Lattice(6, 1, -1.25f, 0.0f, -0.25f);
  positions.emplace_back(-1.25f, 0.5f, 0.25f);
  positions.emplace_back(-0.75f, 0.5f, 0.0f);
  std::vector<Pixel> own;
  for (int i = 0; i < 8; ++i)
    own.push_back({20 + 20 * i, 40, 200 - 20 * i});
  const twVec3f* rgb = app().GetColorLUT(0x80008);
  ASSERT_NE(rgb, nullptr);
  const Pixel normalColour = Lit(Bytes(0.5f, 0.5f, 1.0f)), normalOverlay = Lit(Bytes(1.0f, 0.5f, 1.0f));

  struct Case {
    const char* name;
    int mode;
    bool culling;
    std::function<Pixel(int)> want;
  };
  const bool culled[8] = {false, false, false, false, false, false, true, true};
  const std::vector<Case> cases = {
      {"normal colour", 14, false, [&](int i) { return i == 1 || i == 6 ? normalOverlay : normalColour; }},
      // The overlay is pure red when culled, lit as the main pass left it.
      {"normal colour, culled", 14, true,
       [&](int i) { return culled[i] ? kBlack : i == 1 ? kRed : normalColour; }},
      {"plain", 0, false, [&](int i) { return i == 1 || i == 6 ? kRed : kGreen; }},
      {"plain, culled", 0, true, [&](int i) { return culled[i] ? kBlack : i == 1 ? kRed : kGreen; }},
      {"own colours", 2, false,
       [&](int i) {
         Pixel c = Lit(own[i]);
         if (i == 1 || i == 6)
           c[0] = 255;
         return c;
       }},
      {"own colours, culled", 2, true,
       [&](int i) {
         Pixel c = Lit(own[i]);
         if (i == 1)
           c[0] = 255;
         return culled[i] ? kBlack : c;
       }},
      // The coordinate colours are never lit nor culled: point 6 at the
      // box's left side, point 7 a fifth of the way.
      {"x coordinate, culling asked", 44, true,
       [&](int i) { return i == 1 || i == 6 ? kRed : Entry(rgb, i == 7 ? 819 : 819 * i); }},
  };
  twPointSet* cloud = AddCloud(1, positions, true);
  Colours(cloud, own);
  cloud->SelectElementList({1, 6}, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().SetLongFlag(kMeshColourMode, c.mode, false);
    app().SetBooleanFlag(kViewHalfCulling, c.culling, false);
    const Picture picture = Clouds();
    std::vector<Pixel> want;
    for (int i = 0; i < 8; ++i)
      want.push_back(c.want(i));
    ExpectPoints(Seen(picture, positions), want);
    EXPECT_EQ(LitCount(picture), 8 - static_cast<int>(std::count(want.begin(), want.end(), kBlack)));
  }
}

// --- Clip box, threshold and the modes that draw nothing ----------------------------------------

TEST_F(PointShaderTest, ClipModesBoxesThresholdAndStrictCulling)
{
  // 8 x 3 points from (-1.75, -0.5), 0.5 apart, at z = 0; values by column
  // from -20 to 50.  The box around columns 2-5 of rows 0 and 1 has the
  // points on its lower z face (inclusive); its outline passes no point.
  const std::vector<twVec3f> lattice = Lattice(8, 3, -1.75f, -0.5f);
  const twVec3d boxMin{-0.8, -0.6, 0.0}, boxMax{0.8, 0.1, 0.5};
  auto inBox = [](int i) { return i % 8 >= 2 && i % 8 <= 5 && i / 8 <= 1; };
  auto aboveZero = [](int i) { return i % 8 >= 3; };
  auto every = [](int) { return true; };
  auto none = [](int) { return false; };

  struct Case {
    const char* name;
    int clipMode, colourMode;
    bool ownBox, sharedBox, lookedUp, normals, colours, values, culling;
    std::function<bool(int)> drawn;
    bool outline;
  };
  const std::vector<Case> cases = {
      {"no clipping", 0, 0, false, false, true, false, false, true, false, every, false},
      {"no clipping, box outlined", 0, 0, true, false, true, false, false, true, false, every, true},
      {"clip box without a box", 1, 0, false, false, true, false, false, true, false, every, false},
      {"own clip box", 1, 0, true, false, true, false, false, true, false, inBox, true},
      {"shared clip box", 1, 0, false, true, true, false, false, true, false, inBox, true},
      {"boxes not looked up", 1, 0, true, true, false, false, false, true, false, every, false},
      {"threshold 0 hides 0 and below", 4, 0, false, false, true, false, false, true, false, aboveZero, false},
      {"threshold without values", 4, 0, false, false, true, false, false, false, false, every, false},
      {"clip mode 3, plain", 3, 0, false, false, true, false, false, true, false, none, false},
      {"clip mode 3, table", 3, 13, false, false, true, false, false, true, false, none, false},
      {"clip mode 3, unlit own colours", 3, 2, false, false, true, false, true, false, false, none, false},
      {"clip mode 3, lit normal colours", 3, 14, false, false, true, true, false, true, false, every, false},
      {"clip mode 3, lit own colours without values", 3, 2, false, false, true, true, true, false, false, every, false},
      {"clip mode 3, lit own colours with values", 3, 2, false, false, true, true, true, true, false, none, false},
      // Every point lies on the plane through the eye's target: none is
      // strictly on the far side.
      {"culling on the middle plane", 0, 0, false, false, true, false, false, true, true, none, false},
      {"culling, lit normal colours", 0, 14, false, false, true, true, false, true, true, none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    points()->Clear();
    analytics()->RemoveBox(kOwnClipBox + 1);
    analytics()->RemoveBox(kSharedBox);
    twPointSet* cloud = AddCloud(1, lattice, c.normals);
    if (c.values) {
      std::vector<int16_t> values;
      for (int i = 0; i < 24; ++i)
        values.push_back(static_cast<int16_t>(10 * (i % 8) - 20));
      Values(cloud, values);
    }
    if (c.colours)
      Colours(cloud, std::vector<Pixel>(24, Pixel{60, 90, 120}));
    // Selected as a whole where a box is found, which leaves the corners
    // out (they would cover the corner points).
    const bool boxFound = c.lookedUp && (c.ownBox || c.sharedBox);
    cloud->SetSelected(boxFound, false);
    if (c.ownBox)
      SetBox(kOwnClipBox + 1, boxMin, boxMax);
    if (c.sharedBox)
      SetBox(kSharedBox, boxMin, boxMax);
    app().SetBooleanFlag(kClipBoxesLookedUp, c.lookedUp, false);
    app().SetBooleanFlag(kViewHalfCulling, c.culling, false);
    app().SetLongFlag(kPointClipMode, c.clipMode, false);
    app().SetLongFlag(kPointThreshold, 0, false);
    app().SetLongFlag(kMeshColourMode, c.colourMode, false);
    const Picture picture = Clouds();
    std::set<int> want;
    for (int i = 0; i < 24; ++i)
      if (c.drawn(i))
        want.insert(i);
    EXPECT_EQ(Drawn(picture, lattice), want);
    const int outline = picture.Count(kWhite);
    EXPECT_EQ(outline > 0, c.outline);
    EXPECT_EQ(picture.Count(kRed), 0);
    // The points and the outline are all there is.
    EXPECT_EQ(LitCount(picture), static_cast<int>(want.size()) + outline);
  }

  // The same selected cloud without a box gets its red corners.
  app().SetBooleanFlag(kClipBoxesLookedUp, true, false);
  app().SetLongFlag(kPointClipMode, 1, false);
  analytics()->RemoveBox(kOwnClipBox + 1);
  analytics()->RemoveBox(kSharedBox);
  points()->GetPointSet(1)->SetSelected(true, false);
  const Picture corners = Clouds();
  EXPECT_EQ(corners.Count(kWhite), 0);
  EXPECT_GT(corners.Count(kRed), 8);
  EXPECT_EQ(Seen(corners, {lattice[0], lattice[7], lattice[16], lattice[23]}), std::vector<Pixel>(4, kRed));
}

// --- The slice view ------------------------------------------------------------------------------

TEST_F(PointShaderTest, SliceViewDrawsOnlyThePointsNearThePlane)
{
  // The plane x = 0; the points at distances 0.25, -0.5, 1.0, -1.0, 0.75,
  // 1.5 and 0, each on a row of its own.
  const std::vector<twVec3f> positions = {{0.25f, 1.0f, 0}, {-0.5f, 0.5f, 0}, {1.0f, 0.0f, 0}, {-1.0f, -0.5f, 0},
                                          {0.75f, -1.0f, 0}, {1.5f, -1.5f, 0}, {0.0f, 1.5f, 0}};
  std::vector<twVec3f> projected;
  for (const twVec3f& p : positions)
    projected.emplace_back(0.0f, p.y, p.z);
  const std::vector<Pixel> own = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {200, 200, 10},
                                  {10, 200, 200}, {200, 10, 200}, {100, 100, 100}};
  twPointSet* cloud = AddCloud(1, positions);
  Colours(cloud, own);
  // Near the plane too, but not drawn: invisible, or switched off.
  AddCloud(2, {{0.25f, -1.75f, 0}})->SetVisible(false, false);
  AddCloud(3, {{-0.25f, -1.75f, 0}})->SetFlag0(false, false);
  const std::vector<twVec3f> others = {{0.25f, -1.75f, 0}, {-0.25f, -1.75f, 0}, {0.0f, -1.75f, 0}};
  // A cloud moved right by 0.5: its distance is that of the point as
  // stored, the point (projected or not) drawn under the transform.
  Shift(AddCloud(4, {{0.25f, -1.25f, 0}}), 0.5f, 0.0f);
  const twVec3f movedProjected(0.5f, -1.25f, 0), movedOwn(0.75f, -1.25f, 0);

  twAnalyticPlane* plane = analytics()->GetPlane(kSlicePlane);
  ASSERT_NE(plane, nullptr);
  plane->SetPlane3f(twPlane3f(twVec3f(0, 0, 0), twVec3f(1, 0, 0)));
  analytics()->SetPlaneActive(kSlicePlane, true);
  app().SetBooleanFlag(kSliceView, true, false);

  const Pixel defaultColour = Bytes(DefaultColour(1));
  auto near = [](int i) { return i == 0 || i == 1 || i == 4 || i == 6; };
  struct Case {
    const char* name;
    bool projectedOnPlane;
    int colourMode;
    float tolerance;
    std::function<bool(int)> drawn;
    Pixel colour;
  };
  const std::vector<Case> cases = {
      {"projected", true, 2, 1.0f, near, kWhite},
      {"at their own positions", false, 2, 1.0f, near, kWhite},
      {"in the default colour", true, 38, 1.0f, near, defaultColour},
      {"a wider tolerance", false, 0, 1.25f, [](int i) { return i != 5; }, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().SetBooleanFlag(kSliceProjected, c.projectedOnPlane, false);
    app().SetLongFlag(kMeshColourMode, c.colourMode, false);
    app().SetFloatFlag(kSliceTolerance, c.tolerance, false);
    const Picture picture = Clouds();
    std::vector<Pixel> want;
    int drawn = 0;
    for (int i = 0; i < 7; ++i) {
      want.push_back(c.drawn(i) ? c.colour : kBlack);
      drawn += c.drawn(i);
    }
    ExpectPoints(Seen(picture, c.projectedOnPlane ? projected : positions), want);
    EXPECT_EQ(Seen(picture, others), std::vector<Pixel>(3, kBlack));
    const Pixel movedColour = c.colourMode == 38 ? Bytes(DefaultColour(4)) : kWhite;
    EXPECT_TRUE(Near(Seen(picture, {c.projectedOnPlane ? movedProjected : movedOwn})[0], movedColour));
    EXPECT_EQ(LitCount(picture), drawn + 1);
  }

  // Without the plane's active mark, without the view's flag or without
  // the plane, the clouds are drawn as ever: all the points of the shown
  // cloud, in their own colours.
  app().SetBooleanFlag(kSliceProjected, true, false);
  app().SetLongFlag(kMeshColourMode, 2, false);
  app().SetFloatFlag(kSliceTolerance, 1.0f, false);
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"plane switched off", [&] { analytics()->SetPlaneActive(kSlicePlane, false); }},
      {"slice view off", [&] {
         analytics()->SetPlaneActive(kSlicePlane, true);
         app().SetBooleanFlag(kSliceView, false, false);
       }},
      {"no plane", [&] {
         app().SetBooleanFlag(kSliceView, true, false);
         ASSERT_TRUE(analytics()->DeleteObject(kSlicePlane, false));
         ASSERT_FALSE(analytics()->IsPlaneActive(kSlicePlane));
       }},
  };
  for (const auto& [name, apply] : ways) {
    SCOPED_TRACE(name);
    apply();
    const Picture picture = Clouds();
    ExpectPoints(Seen(picture, positions), own);
    EXPECT_EQ(Seen(picture, {movedOwn})[0], kGreen);
    EXPECT_EQ(LitCount(picture), 8);
  }
}

// --- The scan-grid view --------------------------------------------------------------------------

TEST_F(PointShaderTest, ScanGridViewDrawsTheGridFlatWithoutTheBox)
{
  // Grid coordinate (k, m) on the centre of a pixel, the grid's extent
  // (4 x 3) in view.
  host.Aim(0, {2.0 + kCentre.x, 1.5 + kCentre.y, 0.0});
  app().SetLongFlag(kPointTransformKey, 2, false);
  const std::vector<std::array<int, 2>> cells39 = {{1, 0}, {2, 0}, {3, 0}, {1, 3}, {2, 3}, {3, 3}};
  const std::vector<std::array<int, 2>> cells40 = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}};
  auto at = [](const std::vector<std::array<int, 2>>& cells) {
    std::vector<twVec3f> p;
    for (const auto& c : cells)
      p.emplace_back(float(c[0]), float(c[1]), 0.0f);
    return p;
  };
  const std::vector<twVec3f> at39 = at(cells39), at40 = at(cells40);
  // The 3-D positions lie elsewhere, and leaning normals.
  twPointSet* cloud = AddCloud(1, Lattice(3, 2, -1.5f, -1.5f), true, twVec3f(0.6f, 0.0f, 0.8f));
  cloud->SetGridRows(4);
  cloud->SetGridColumns(3);
  GridCoordinates(cloud, 39, cells39);

  Picture picture = Clouds();
  EXPECT_EQ(Seen(picture, at39), std::vector<Pixel>(6, kGreen));
  EXPECT_EQ(LitCount(picture), 6);

  // Attribute 40 wins over 39.
  GridCoordinates(cloud, 40, cells40);
  picture = Clouds();
  EXPECT_EQ(Seen(picture, at40), std::vector<Pixel>(6, kGreen));
  EXPECT_EQ(Seen(picture, at39), std::vector<Pixel>(6, kBlack));
  EXPECT_EQ(LitCount(picture), 6);

  // A clip box around none of the points: neither tested nor outlined.
  // The selected cloud gets its corners at the grid's extent, (0, 0) to
  // (4, 3), whatever the box; the selected point its overlay.
  SetBox(kOwnClipBox + 1, {5, 5, 5}, {6, 6, 6});
  app().SetLongFlag(kPointClipMode, 1, false);
  cloud->SetSelected(true, false);
  cloud->SelectElement(0, false);
  picture = Clouds();
  std::vector<Pixel> want(6, kGreen);
  want[0] = kRed;
  EXPECT_EQ(Seen(picture, at40), want);
  EXPECT_EQ(picture.Count(kWhite), 0);
  EXPECT_EQ(Seen(picture, {{0.4f, 0, 0}, {0, 0.4f, 0}, {3.6f, 3, 0}, {4, 2.6f, 0}}), std::vector<Pixel>(4, kRed));
  // Not along the middle of the sides.
  EXPECT_EQ(Seen(picture, {{2.0f, 0, 0}, {0, 1.5f, 0}, {2.5f, 3, 0}, {4, 1.5f, 0}}), std::vector<Pixel>(4, kBlack));

  // Normal colours unlit, without normals sent: the leaning normal's
  // colour as it is.
  app().SetLongFlag(kMeshColourMode, 14, false);
  picture = Clouds();
  want.assign(6, Bytes(0.8f, 0.5f, 0.9f));
  want[0] = Bytes(1.0f, 0.5f, 0.9f);
  ExpectPoints(Seen(picture, at40), want);

  // Table colours, the selected point with red 1.0.
  const twVec3f* rgb = app().GetColorLUT(0x80008);
  ASSERT_NE(rgb, nullptr);
  Values(cloud, {0, 500, 1000, 1500, 2000, 2500});
  app().SetLongFlag(kMeshColourMode, 13, false);
  picture = Clouds();
  want.clear();
  for (int i = 0; i < 6; ++i)
    want.push_back(Entry(rgb, 500 * i));
  want[0][0] = 255;
  ExpectPoints(Seen(picture, at40), want);

  // A cloud without grid coordinates is drawn in 3-D under its transform
  // of key 2.
  app().SetLongFlag(kMeshColourMode, 0, false);
  twPointSet* plain = AddCloud(2, {{0.5f, 2.5f, 0}});
  Shift(plain, 1.0f, 0.0f, 2);
  picture = Clouds();
  EXPECT_EQ(Seen(picture, {{1.5f, 2.5f, 0}, {0.5f, 2.5f, 0}}), (std::vector<Pixel>{kGreen, kBlack}));
}

// --- The alignment layout ------------------------------------------------------------------------

TEST_F(PointShaderTest, AlignmentViewsDrawTheirCloudsByTag)
{
  for (int view = 1; view < 4; ++view) {
    ASSERT_TRUE(host.OpenView(view));
    host.Aim(view, kCentre);
  }
  // One row each: the moving cloud (tag 1), the stationary one (tag 0), a
  // cloud of neither and one of neither that took part in an alignment
  // (ids).  All moved right by 0.5 by their transforms.
  const std::vector<twVec3f> rowA = Lattice(4, 1, -1.0f, 1.0f), rowB = Lattice(4, 1, -1.0f, 0.5f),
                             rowC = Lattice(4, 1, -1.0f, 0.0f), rowD = Lattice(4, 1, -1.0f, -0.5f);
  twPointSet* moving = AddCloud(1, rowA);
  twPointSet* stationary = AddCloud(2, rowB);
  twPointSet* neither = AddCloud(3, rowC);
  twPointSet* aligned = AddCloud(4, rowD);
  moving->SetTag(1);
  stationary->SetTag(0);
  neither->SetTag(-1);
  aligned->SetTag(-1);
  aligned->AddId(7);
  for (twPointSet* cloud : {moving, stationary, neither, aligned})
    Shift(cloud, 0.5f, 0.0f);
  app().SetLongFlag(kDisplayMode, 1, false);
  const Pixel movingTint{0, 128, 0}, stationaryTint{128, 0, 128};
  auto all = [](const Pixel& c) { return std::vector<Pixel>(4, c); };
  const std::vector<Pixel> nothing = all(kBlack);

  // The moving view: the moving cloud alone, tinted, where it lies.
  Picture picture = Clouds(2);
  ExpectPoints(Seen(picture, rowA, 2), all(movingTint));
  EXPECT_EQ(LitCount(picture), 4);
  // The stationary view: the stationary cloud alone, tinted, moved.
  picture = Clouds(3);
  ExpectPoints(Seen(picture, rowB, 3, 0.5f), all(stationaryTint));
  EXPECT_EQ(LitCount(picture), 4);
  // The result view: every cloud of the alignment in its default colour,
  // moved; the cloud of neither nowhere.
  picture = Clouds(1);
  ExpectPoints(Seen(picture, rowA, 1, 0.5f), all(Bytes(DefaultColour(1))));
  ExpectPoints(Seen(picture, rowB, 1, 0.5f), all(Bytes(DefaultColour(2))));
  ExpectPoints(Seen(picture, rowD, 1, 0.5f), all(Bytes(DefaultColour(4))));
  EXPECT_EQ(Seen(picture, rowC, 1, 0.5f), nothing);
  EXPECT_EQ(LitCount(picture), 12);
  // Any other view: the same clouds in the view's colour mode.
  picture = Clouds(0);
  for (const auto* row : {&rowA, &rowB, &rowD})
    EXPECT_EQ(Seen(picture, *row, 0, 0.5f), all(kGreen));
  EXPECT_EQ(LitCount(picture), 12);

  // One draw of the result view sets the colour mode to 38 and back, each
  // with its message; the others leave it alone.
  host.DrainMessages();
  twShaderDataPointCloud record;
  host.Records(1, {&record});
  EXPECT_EQ(host.LongFlagChanges(kMeshColourMode), (std::vector<int>{38, 2}));
  EXPECT_EQ(app().GetLongFlag(kMeshColourMode), 2);
  for (int view : {0, 2, 3}) {
    host.Records(view, {&record});
    EXPECT_TRUE(host.LongFlagChanges(kMeshColourMode).empty()) << "view " << view;
  }

  // Own colours override the tints; colour mode 1 keeps them, and the
  // point colour for a cloud without.
  const std::vector<Pixel> own = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {200, 200, 30}};
  Colours(moving, own);
  for (int mode : {2, 1}) {
    SCOPED_TRACE(mode);
    app().SetLongFlag(kMeshColourMode, mode, false);
    ExpectPoints(Seen(Clouds(2), rowA, 2), own);
    ExpectPoints(Seen(Clouds(3), rowB, 3, 0.5f), all(mode == 1 ? kGreen : stationaryTint));
  }

  // No selection corners in these views; a clip box's outline, yes.
  app().SetLongFlag(kMeshColourMode, 0, false);
  moving->SetSelected(true, false);
  picture = Clouds(2);
  EXPECT_EQ(picture.Count(kRed), 0);
  EXPECT_EQ(LitCount(picture), 4);
  SetBox(kOwnClipBox + 1, {-1.2, 0.8, -0.5}, {1.2, 1.2, 0.5});
  picture = Clouds(2);
  EXPECT_EQ(picture.Count(kRed), 0);
  EXPECT_GT(picture.Count(kWhite), 100);
  analytics()->RemoveBox(kOwnClipBox + 1);
  moving->SetSelected(false, false);

  // While the view moves: the moving view thins its cloud, the result
  // view is drawn as any view, every cloud (of any tag) thinned.
  app().SetLongFlag(kMotionPointShare, 50, false);
  twShaderDataPointCloudMotion motion;
  picture = Frame(motion, 2);
  EXPECT_EQ(Seen(picture, rowA, 2), (std::vector<Pixel>{movingTint, kBlack, kBlack, movingTint}));
  EXPECT_EQ(LitCount(picture), 2);
  picture = Frame(motion, 1);
  for (const auto* row : {&rowA, &rowB, &rowC, &rowD})
    EXPECT_EQ(Seen(picture, *row, 1, 0.5f), (std::vector<Pixel>{kGreen, kBlack, kBlack, kGreen}));
  EXPECT_EQ(LitCount(picture), 8);
}

// --- Selection updates onto the shown picture ----------------------------------------------------

bool NoChanges(twPointSet* set)
{
  auto* changes = dynamic_cast<twComplexObjectAdaptor*>(set);
  return changes && (!changes->RecentlySelected() || changes->RecentlySelected()->empty()) &&
         (!changes->RecentlyDeselected() || changes->RecentlyDeselected()->empty());
}

TEST_F(PointShaderTest, SelectionUpdateShaderPaintsTheChangesWhereTheFrameDrewThem)
{
  // A lit cloud on the upper row, an unlit one on the lower row moved
  // right by 0.25 (10 pixels) by its transform.
  const std::vector<twVec3f> upper = Lattice(8, 1, -1.75f, 0.5f), lower = Lattice(8, 1, -1.75f, -0.5f);
  twPointSet* lit = AddCloud(1, upper, true);
  twPointSet* moved = AddCloud(2, lower);
  Shift(moved, 0.25f, 0.0f);
  lit->SelectElementList({0, 1, 2}, false);
  moved->SelectElementList({0, 1}, false);
  lit->ClearSelectionChanges();
  moved->ClearSelectionChanges();
  twShader* update = host.display()->GetShader(kSelectionUpdateShader);
  ASSERT_NE(update, nullptr);
  // As a tool calls it: no record, onto what the view shows, with the
  // state the frame left changed to something to be given back.
  auto paint = [&] {
    glEnable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    update->Draw(nullptr, 0);
    const GLState state = GLState::Now();
    EXPECT_TRUE(state.lighting);
    EXPECT_FALSE(state.colourMaterial);
    EXPECT_EQ(state.drawBuffer, GL_BACK);
    const Picture picture = host.Shown();
    host.Keep(picture);
    return picture;
  };

  // A cloud the frame does not show is painted all the same.
  const twVec3f hiddenPoint(1.5f, -1.5f, 0.0f);
  twPointSet* hidden = AddCloud(3, {hiddenPoint});
  hidden->SetVisible(false, false);

  const Picture before = Clouds();
  EXPECT_EQ(Seen(before, {hiddenPoint})[0], kBlack);
  lit->SelectElement(5, false);
  lit->DeselectElement(1);
  moved->SelectElement(3, false);
  moved->DeselectElement(0);
  hidden->SelectElement(0, false);
  const Picture after = paint();
  std::vector<Pixel> wantUpper(8, kGreen), wantLower(8, kGreen);
  wantUpper[0] = wantUpper[2] = wantUpper[5] = kRed;
  wantUpper[1] = Lit(kGrey);
  wantLower[1] = wantLower[3] = kRed;
  wantLower[0] = kGrey;
  ExpectPoints(Seen(after, upper), wantUpper);
  ExpectPoints(Seen(after, lower, 0, 0.25f), wantLower);
  EXPECT_EQ(Seen(after, {hiddenPoint})[0], kRed);
  // Only the five changed points are painted, none where the moved cloud
  // lies before its transform.
  EXPECT_EQ(after.Differences(before), 5);
  EXPECT_EQ(Seen(after, lower), std::vector<Pixel>(8, kBlack));
  EXPECT_TRUE(NoChanges(lit));
  EXPECT_TRUE(NoChanges(moved));
  EXPECT_TRUE(NoChanges(hidden));

  // The changes were forgotten: the next call paints nothing onto a new
  // frame, which shows what the update showed.
  const Picture frame = Clouds();
  EXPECT_EQ(Seen(frame, upper)[1], kGreen);
  EXPECT_EQ(paint().Differences(frame), 0);

  // Deselections alone are painted and forgotten too.
  lit->DeselectElement(5);
  EXPECT_EQ(Seen(paint(), upper)[5], Lit(kGrey));
  EXPECT_TRUE(NoChanges(lit));
  const Picture released = Clouds();
  EXPECT_EQ(paint().Differences(released), 0);

  // In the scan-grid view the changes land on the grid coordinates.
  app().SetLongFlag(kPointTransformKey, 2, false);
  std::vector<std::array<int, 2>> cells;
  for (int i = 0; i < 8; ++i)
    cells.push_back({i - 4, -1});
  GridCoordinates(moved, 40, cells);
  const Picture grid = Clouds();
  EXPECT_EQ(Seen(grid, {{0, -1, 0}}), (std::vector<Pixel>{kGreen}));
  moved->SelectElement(4, false);
  const Picture painted = paint();
  EXPECT_EQ(Seen(painted, {{0, -1, 0}}), (std::vector<Pixel>{kRed}));
  EXPECT_EQ(painted.Differences(grid), 1);
}

TEST_F(PointShaderTest, UpdateOnlyRecordRepaintsTheChangesInTheColoursOfTheMode)
{
  // Four points, values 50, 50, 200 and 0; points 1 and 2 selected before
  // the frame, then point 0 selected and 1 and 2 released.
  const std::vector<twVec3f> row = Lattice(4, 1, -0.75f, 0.0f);
  const std::vector<Pixel> own = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
  const twVec3f* rgb = app().GetColorLUT(0x80008);
  ASSERT_NE(rgb, nullptr);
  auto highlighted = [&](int i) {
    Pixel c = own[i];
    c[0] = 255;
    return c;
  };
  struct Case {
    const char* name;
    int colourMode, clipMode, threshold;
    bool normals;
    std::vector<Pixel> want;
  };
  const std::vector<Case> cases = {
      {"plain", 0, 0, 0, false, {kRed, kGreen, kGreen, kGreen}},
      {"own colours", 2, 0, 0, false, {highlighted(0), own[1], own[2], own[3]}},
      // Value 50 at threshold 100: the released point 1 keeps the red the
      // frame gave it; the highlighted own colour hides only value 0.
      {"own colours, threshold 100", 2, 4, 100, false, {highlighted(0), highlighted(1), own[2], kBlack}},
      {"plain, threshold 100", 0, 4, 100, false, {kBlack, kBlack, kGreen, kBlack}},
      {"false colour", 13, 0, 0, false, {kRed, Entry(rgb, 50), Entry(rgb, 200), Entry(rgb, 0)}},
      {"normal colour", 14, 0, 0, true,
       {Lit(Bytes(1.0f, 0.5f, 1.0f)), Lit(Bytes(0.5f, 0.5f, 1.0f)), Lit(Bytes(0.5f, 0.5f, 1.0f)),
        Lit(Bytes(0.5f, 0.5f, 1.0f))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    points()->Clear();
    twPointSet* cloud = AddCloud(1, row, c.normals);
    Colours(cloud, own);
    Values(cloud, {50, 50, 200, 0});
    cloud->SelectElementList({1, 2}, false);
    cloud->ClearSelectionChanges();
    app().SetLongFlag(kMeshColourMode, c.colourMode, false);
    app().SetLongFlag(kPointClipMode, c.clipMode, false);
    app().SetLongFlag(kPointThreshold, c.threshold, false);
    const Picture before = Clouds();
    cloud->SelectElement(0, false);
    cloud->DeselectElementList({1, 2});
    twShaderDataPointCloud update;
    update.updateSelectionOnly = 1;
    cache->SetMode(twRenderCache::Mode::Direct);
    const Picture after = Onto(update);
    cache->SetMode(twRenderCache::Mode::Cached);
    ExpectPoints(Seen(after, row), c.want);
    EXPECT_LE(after.Differences(before), 3);
    // Painted again, recorded and then kept: the same points in the same
    // colours.
    EXPECT_EQ(Onto(update).Differences(after), 0);
    EXPECT_EQ(Onto(update).Differences(after), 0);
    EXPECT_EQ(GLState::Now().drawBuffer, GL_BACK);
    // This path leaves the changes for whoever paints them next.
    EXPECT_FALSE(NoChanges(cloud));
  }
}

TEST_F(PointShaderTest, RecordOfAnotherClassDrawsANormalFrame)
{
  twPointSet* cloud = AddCloud(1, Lattice(8, 3, -1.75f, -0.5f));
  cloud->SelectElement(3, false);
  cloud->ClearSelectionChanges();
  cloud->SelectElement(9, false);
  const Picture frame = Clouds();
  ASSERT_EQ(LitCount(frame), 24);
  // A record of the shader's id that is no point-cloud record: no field of
  // it is read, the frame is the normal one (not the changes alone).
  twShaderData other(twShaderDataPointCloud().shaderId);
  other.bufferMode = 1;
  EXPECT_EQ(Frame(other).Differences(frame), 0);
}

// --- The volume shader ---------------------------------------------------------------------------

class VolumeShaderTest : public PointShaderTest {
protected:
  void SetUp() override
  {
    PointShaderTest::SetUp();
    volume.SetApp(&app());
    // The volume shader made here draws with the functors and the cache
    // of this program.
    twRenderCache::Instance().SetMode(twRenderCache::Mode::Cached);
    twRenderCache::Instance().SetVerification(true);
    twRenderCache::Instance().ResetCounters();
  }
  void TearDown() override
  {
    EXPECT_EQ(twRenderCache::Instance().GetCounters().mismatches, 0u);
    twRenderCache::Instance().SetVerification(false);
    PointShaderTest::TearDown();
  }

  // The volume shader's drawing onto an empty frame, directly, recorded
  // and kept: the same bytes.
  Picture Volume(twShaderData& record, bool inFrame = true)
  {
    twRenderCache& own = twRenderCache::Instance();
    auto draw = [&] {
      if (inFrame)
        host.Records(0, {});
      volume.Draw(&record, 0);
      return host.Shown();
    };
    own.SetMode(twRenderCache::Mode::Direct);
    const Picture direct = draw();
    if (inFrame) {
      own.SetMode(twRenderCache::Mode::Cached);
      EXPECT_EQ(draw().Differences(direct), 0) << "recorded frame";
      EXPECT_EQ(draw().Differences(direct), 0) << "kept frame";
    }
    host.Keep(direct);
    return direct;
  }
  Picture Volume()
  {
    twShaderDataPointCloud record;
    return Volume(record);
  }

  twPointCloudVolumeShader volume;
};

TEST_F(VolumeShaderTest, DrawsAsTheDefaultShaderSaveForItsOwnRules)
{
  const std::vector<twVec3f> lattice = Lattice(8, 3, -1.75f, -0.5f);
  const twVec3d boxMin{-0.8, -0.6, 0.0}, boxMax{0.8, 0.1, 0.5};
  std::set<int> all, inBox;
  for (int i = 0; i < 24; ++i) {
    all.insert(i);
    if (i % 8 >= 2 && i % 8 <= 5 && i / 8 <= 1)
      inBox.insert(i);
  }
  const std::set<int> none;
  struct Case {
    const char* name;
    std::function<void(twPointSet*)> setup;
    std::set<int> byDefault, byVolume;
    bool defaultOutline, volumeOutline;
  };
  const std::vector<Case> cases = {
      {"the same", [](twPointSet*) {}, all, all, false, false},
      {"own clip box", [&](twPointSet*) { SetBox(kOwnClipBox + 1, boxMin, boxMax); }, inBox, inBox, true, true},
      {"shared box only",
       [&](twPointSet*) {
         SetBox(kSharedBox, boxMin, boxMax);
         app().SetLongFlag(kSharedClipBox, kSharedBox, false);
       },
       inBox, all, true, false},
      {"own box, boxes not looked up",
       [&](twPointSet*) {
         SetBox(kOwnClipBox + 1, boxMin, boxMax);
         app().SetBooleanFlag(kClipBoxesLookedUp, false, false);
       },
       all, inBox, false, true},
      {"a sub-kind", [](twPointSet* cloud) { cloud->SetKind(kClouds | 1); }, none, all, false, false},
      {"alignment layout", [&](twPointSet*) { app().SetLongFlag(kDisplayMode, 1, false); }, none, all, false, false},
      {"slice view",
       [&](twPointSet*) {
         analytics()->GetPlane(kSlicePlane)->SetPlane3f(twPlane3f(twVec3f(5, 0, 0), twVec3f(1, 0, 0)));
         analytics()->SetPlaneActive(kSlicePlane, true);
         app().SetBooleanFlag(kSliceView, true, false);
       },
       none, all, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    points()->Clear();
    analytics()->RemoveBox(kOwnClipBox + 1);
    analytics()->RemoveBox(kSharedBox);
    analytics()->SetPlaneActive(kSlicePlane, false);
    app().SetLongFlag(kSharedClipBox, kSharedBox, false);
    app().SetBooleanFlag(kClipBoxesLookedUp, true, false);
    app().SetBooleanFlag(kSliceView, false, false);
    app().SetLongFlag(kDisplayMode, 0, false);
    app().SetLongFlag(kPointTransformKey, 0, false);
    app().SetLongFlag(kMeshColourMode, 0, false);
    app().SetLongFlag(kPointClipMode, 1, false);
    twPointSet* cloud = AddCloud(1, lattice);
    c.setup(cloud);
    const Picture byDefault = Clouds(), byVolume = Volume();
    EXPECT_EQ(Drawn(byDefault, lattice), c.byDefault) << "default shader";
    EXPECT_EQ(Drawn(byVolume, lattice), c.byVolume) << "volume shader";
    EXPECT_EQ(byDefault.Count(kWhite) > 0, c.defaultOutline);
    EXPECT_EQ(byVolume.Count(kWhite) > 0, c.volumeOutline);
  }
  app().SetBooleanFlag(kClipBoxesLookedUp, true, false);
  app().SetLongFlag(kDisplayMode, 0, false);
  app().SetBooleanFlag(kSliceView, false, false);
  app().SetLongFlag(kPointClipMode, 0, false);

  // The coordinate colours end without the overlay of the selected point.
  const twVec3f* rgb = app().GetColorLUT(0x80008);
  ASSERT_NE(rgb, nullptr);
  points()->Clear();
  const std::vector<twVec3f> row = Lattice(4, 1, -0.75f, 0.0f);
  twPointSet* cloud = AddCloud(1, row);
  cloud->SelectElement(1, false);
  app().SetLongFlag(kMeshColourMode, 44, false);
  // x over the box: entry 1365 i.
  EXPECT_EQ(Seen(Clouds(), row)[1], kRed);
  EXPECT_TRUE(Near(Seen(Volume(), row)[1], Entry(rgb, 1365)));

  // The grid view knows only the plain and table modes.
  app().SetLongFlag(kPointTransformKey, 2, false);
  GridCoordinates(cloud, 39, {{-1, 1}, {0, 1}, {1, 1}, {2, 1}});
  Colours(cloud, std::vector<Pixel>(4, Pixel{60, 90, 120}));
  const std::vector<twVec3f> cells = {{-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
  struct GridCase {
    int mode;
    std::vector<Pixel> byDefault, byVolume;
  };
  const std::vector<GridCase> grid = {
      {0, {kGreen, kRed, kGreen, kGreen}, {kGreen, kRed, kGreen, kGreen}},
      {2, {{60, 90, 120}, {255, 90, 120}, {60, 90, 120}, {60, 90, 120}}, std::vector<Pixel>(4, kBlack)},
      {14, {{128, 128, 128}, {255, 128, 128}, {128, 128, 128}, {128, 128, 128}}, std::vector<Pixel>(4, kBlack)},
  };
  for (const GridCase& g : grid) {
    SCOPED_TRACE(g.mode);
    app().SetLongFlag(kMeshColourMode, g.mode, false);
    ExpectPoints(Seen(Clouds(), cells), g.byDefault);
    ExpectPoints(Seen(Volume(), cells), g.byVolume);
  }
  app().SetLongFlag(kPointTransformKey, 0, false);

  // The selection changes: the plain modes paint only the newly selected
  // points, unlit.
  app().SetLongFlag(kMeshColourMode, 0, false);
  cloud->ClearSelectionChanges();
  // The frame shows point 1 red, the others green.
  Clouds();
  cloud->SelectElement(0, false);
  cloud->DeselectElement(1);
  twShaderDataPointCloud update;
  update.updateSelectionOnly = 1;
  const Picture volumeUpdate = Volume(update, false);
  EXPECT_EQ(Seen(volumeUpdate, row), (std::vector<Pixel>{kRed, kRed, kGreen, kGreen}));
  EXPECT_EQ(GLState::Now().drawBuffer, GL_BACK);
  EXPECT_EQ(Seen(Onto(update), row), (std::vector<Pixel>{kRed, kGreen, kGreen, kGreen}));
}

// --- What each shader leaves to the next record --------------------------------------------------

TEST_F(PointShaderTest, EachShaderLeavesTheStateItsDrawingLeaves)
{
  const std::vector<twVec3f> upper = Lattice(4, 1, -0.75f, 0.5f), lower = Lattice(4, 1, -0.75f, -0.5f);
  twShaderDataPointCloud clouds, update;
  update.updateSelectionOnly = 1;
  twShaderDataPointCloudMotion motion;
  app().SetFloatFlag(kPointSize, 2.0f, false);
  struct Case {
    const char* name;
    std::function<void()> scene;
    twShaderData* record;
    bool lightingBefore, colourMaterialBefore;
    bool lightingAfter, colourMaterialAfter;
    float pointSize;
  };
  auto litLast = [&] {
    AddCloud(1, upper);
    AddCloud(2, lower, true);
  };
  auto unlitLast = [&] {
    AddCloud(1, upper, true);
    AddCloud(2, lower);
  };
  auto slice = [&] {
    unlitLast();
    analytics()->GetPlane(kSlicePlane)->SetPlane3f(twPlane3f(twVec3f(0, 0, 0), twVec3f(1, 0, 0)));
    analytics()->SetPlaneActive(kSlicePlane, true);
    app().SetBooleanFlag(kSliceView, true, false);
  };
  // The default shader leaves the lighting of the last cloud it drew and
  // colour material on; the motion shader gives back the lighting and the
  // colour material it found, the slice the lighting.
  const std::vector<Case> cases = {
      {"default, a lit cloud last", litLast, &clouds, false, false, true, true, 2.0f},
      {"default, an unlit cloud last", unlitLast, &clouds, true, false, false, true, 2.0f},
      {"motion, lighting on", litLast, &motion, true, false, true, false, 2.0f},
      {"motion, colour material on", unlitLast, &motion, false, true, false, true, 2.0f},
      // The motion shader gives the lighting back as it found it, also
      // when a lit cloud was drawn last.
      {"motion, lighting off, a lit cloud last", litLast, &motion, false, false, false, false, 2.0f},
      {"slice, lighting on", slice, &clouds, true, false, true, true, 2.0f},
      {"slice, lighting off", slice, &clouds, false, false, false, true, 2.0f},
      {"selection update, a lit cloud last", litLast, &update, false, false, true, true, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    points()->Clear();
    analytics()->SetPlaneActive(kSlicePlane, false);
    app().SetBooleanFlag(kSliceView, false, false);
    c.scene();
    for (const int i : {1, 2})
      points()->GetPointSet(i)->SelectElement(0, false);
    // A frame to paint the changes onto; then the record alone.
    Frame(*c.record);
    c.lightingBefore ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
    c.colourMaterialBefore ? glEnable(GL_COLOR_MATERIAL) : glDisable(GL_COLOR_MATERIAL);
    glPointSize(7.0f);
    Onto(*c.record);
    const GLState state = GLState::Now();
    EXPECT_EQ(state.lighting, c.lightingAfter);
    EXPECT_EQ(state.colourMaterial, c.colourMaterialAfter);
    EXPECT_EQ(state.pointSize, c.pointSize);
    EXPECT_EQ(state.drawBuffer, GL_BACK);
  }

  // Points two pixels wide: four pixels each.
  points()->Clear();
  analytics()->SetPlaneActive(kSlicePlane, false);
  AddCloud(1, upper);
  EXPECT_EQ(Clouds().Count(kGreen), 16);

  // Point clouds switched off: no drawing and no state touched.
  app().SetBooleanFlag(kPointSetsShown, false, false);
  for (twShaderData* record : std::vector<twShaderData*>{&clouds, &motion, &update}) {
    EXPECT_EQ(LitCount(Frame(*record)), 0);
    glEnable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glPointSize(7.0f);
    Onto(*record);
    const GLState state = GLState::Now();
    EXPECT_TRUE(state.lighting);
    EXPECT_FALSE(state.colourMaterial);
    EXPECT_EQ(state.pointSize, 7.0f);
  }
  app().SetBooleanFlag(kPointSetsShown, true, false);
}

// --- The kept drawings after every change --------------------------------------------------------

TEST_F(PointShaderTest, ANewSelectionRecordsOnlyTheSelectedPoints)
{
  // Verification records every hit afresh; here the builds are counted.
  cache->SetVerification(false);
  twPointSet* cloud = AddCloud(1, Lattice(8, 2, -1.75f, -0.25f));
  twShaderDataPointCloud record;
  host.Records(0, {&record});
  host.Records(0, {&record});

  cloud->SelectElement(3, false);
  cache->ResetCounters();
  const Picture selected = host.Records(0, {&record});
  // The drawing of every point is kept; the selected one is drawn anew.
  EXPECT_EQ(cache->GetCounters().builds, 1u);
  EXPECT_GE(cache->GetCounters().hits, 1u);
  EXPECT_EQ(selected.Count(kRed), 1);
  EXPECT_EQ(selected.Count(kGreen), 15);

  // A change of a position records the whole set again.
  cloud->SetPointXYZ(0, -1.75f, -0.75f, 0.0f);
  cache->ResetCounters();
  host.Records(0, {&record});
  EXPECT_EQ(cache->GetCounters().builds, 2u);
}

TEST_F(PointShaderTest, AfterEveryChangeTheKeptFrameIsTheDirectOne)
{
  // A lit cloud with colours, values and a selection, and an unlit one
  // moved by its transform; both half behind the middle plane.
  std::vector<twVec3f> upper = Lattice(8, 2, -1.75f, 0.25f, -0.25f), lower = Lattice(8, 2, -1.75f, -1.25f, 0.25f);
  twPointSet* lit = AddCloud(1, upper, true);
  twPointSet* moved = AddCloud(2, lower);
  std::vector<Pixel> own;
  std::vector<int16_t> values;
  for (int i = 0; i < 16; ++i) {
    own.push_back({15 * i, 200 - 10 * i, 90});
    values.push_back(static_cast<int16_t>(250 * i));
  }
  Colours(lit, own);
  Values(lit, values);
  lit->SelectElementList({1, 9}, false);
  Shift(moved, 0.25f, 0.0f);

  twShaderDataPointCloud record;
  auto kept = [&] {
    cache->SetMode(twRenderCache::Mode::Cached);
    return host.Records(0, {&record});
  };
  auto direct = [&] {
    cache->SetMode(twRenderCache::Mode::Direct);
    const Picture picture = host.Records(0, {&record});
    cache->SetMode(twRenderCache::Mode::Cached);
    return picture;
  };
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"point moved", [&] { lit->SetPointXYZ(3, 0.0f, 1.75f, -0.25f); }},
      {"colours written through the pointer",
       [&] {
         uint8_t* c = lit->GetAttributeArrayUChar(33);
         c[4 * 4] = 250, c[4 * 4 + 1] = 250;
         lit->MarkChanged();
       }},
      {"normal turned",
       [&] {
         const twVec3f n(0.6f, 0.0f, 0.8f);
         lit->SetNormal(6, &n);
       }},
      {"point selected", [&] { lit->SelectElement(12, false); }},
      {"point deselected", [&] { lit->DeselectElement(1); }},
      {"point deleted", [&] { ASSERT_TRUE(lit->DeleteElement(5)); }},
      {"transform set", [&] { Shift(moved, -0.25f, 0.0f); }},
      {"false colours", [&] { app().SetLongFlag(kMeshColourMode, 13, false); }},
      {"values written through the pointer",
       [&] {
         lit->GetAttributeArrayShort(86)[7] = 4000;
         lit->MarkChanged();
       }},
      {"threshold", [&] {
         app().SetLongFlag(kPointClipMode, 4, false);
         app().SetLongFlag(kPointThreshold, 1000, false);
       }},
      {"clip box", [&] {
         app().SetLongFlag(kPointClipMode, 1, false);
         SetBox(kOwnClipBox + 1, {-1.0, -2.0, -1.0}, {1.0, 2.0, 1.0});
       }},
      {"clip box moved", [&] { SetBox(kOwnClipBox + 1, {-0.5, -2.0, -1.0}, {1.5, 2.0, 1.0}); }},
      {"own colours", [&] {
         app().SetLongFlag(kPointClipMode, 0, false);
         app().SetLongFlag(kMeshColourMode, 2, false);
       }},
      {"culling", [&] { app().SetBooleanFlag(kViewHalfCulling, true, false); }},
      {"camera turned round", [&] {
         twCamera* camera = host.display()->GetCamera(0);
         camera->SetEye(kCentre.x, kCentre.y, -10.0);
       }},
      {"cloud hidden", [&] { moved->SetVisible(false, false); }},
  };
  kept();
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const Picture before = kept();
    change.apply();
    const Picture after = kept();
    EXPECT_EQ(after.Differences(direct()), 0);
    EXPECT_EQ(kept().Differences(after), 0);
    EXPECT_GT(after.Differences(before), 0) << "the change shows";
    host.Keep(after);
  }
  EXPECT_GT(cache->GetCounters().hits, 0u);
}
}  // namespace

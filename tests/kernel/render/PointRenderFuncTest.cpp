// The point-cloud functors on real point sets of the kernel's point
// manager, drawn into an offscreen context.  The projection is GL's
// identity: a point at x, y in -1..1 lands on one pixel of the 64 x 64
// picture; lighting is off unless a set has normals, so a point shows the
// colour it was given.
//
// Every picture is drawn twice, through the direct sink and through a
// recording whose batch is then drawn: the two must be the same bytes.
//
// The application around the sets is a stand-in with the real pieces the
// functors read: the point manager, the database manager's default
// colours, and colour tables whose entry k is a ramp, so that the entry a
// point took can be told from its pixel.

#include "FakeKernel.h"
#include "FakeToolKernel.h"
#include "OffscreenFuncView.h"
#include "twCameraImpl.h"
#include "twDataBaseMgrImpl.h"
#include "twGLRecordSink.h"
#include "twPointMgrImpl.h"
#include "twPointSet.h"
#include "twRenderBatch.h"
#include "twViewFlags.h"

#include "theRenderPointCloudAlignmentResultFunc.h"
#include "theRenderPointCloudAlignmentStationaryFunc.h"
#include "theRenderPointCloudAlignmentTransformFunc.h"
#include "theRenderPointCloudFunc.h"
#include "theRenderPointCloudVolumeFunc.h"
#include "theRenderPointSelectionUpdateFunc.h"
#include "theRenderPointVolumeSelectionUpdateFunc.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int kSize = 64;
constexpr int kClouds = 0x11000000;

using Pixel = OffscreenFuncView::Pixel;
const Pixel kBlack{0, 0, 0};
const Pixel kRed{255, 0, 0};
const Pixel kGreen{0, 255, 0};
const Pixel kWhite{255, 255, 255};

// Pixel column or row p as a coordinate: the centre of the pixel.
float At(int p) { return (static_cast<float>(p) + 0.5f) / (kSize / 2) - 1.0f; }

constexpr auto Bytes = &OffscreenFuncView::Bytes;
constexpr auto Near = &OffscreenFuncView::Near;

using Picture = OffscreenFuncView::Picture;

// Tables whose entries differ from each other: grey k / 4095, and a ramp
// from blue to red with a green of its own.
struct Tables {
  std::vector<twVec3f> grey, rgb;
  Tables()
  {
    for (int k = 0; k < 4096; ++k) {
      const float t = static_cast<float>(k) / 4095.0f;
      grey.emplace_back(t, t, t);
      rgb.emplace_back(t, 0.5f, 1.0f - t);
    }
  }
};

class PointApp : public tool_fakes::FakeToolApp {
public:
  Tables tables;
  std::map<int, twVec3f> vec3Flags;
  twVec3f GetVec3fFlag(int id) override { return vec3Flags.count(id) ? vec3Flags[id] : twVec3f(); }
  const twVec3f* GetColorLUT(int id) override
  {
    return id == 0x80007 ? tables.grey.data() : id == 0x80008 ? tables.rgb.data() : nullptr;
  }
};

// Boxes under chosen ids, all active.
class Boxes : public tool_fakes::FakeAnalyticMgr {
public:
  std::map<int, twBox3d> boxes;
  bool HasBox(int id) override { return boxes.count(id) > 0; }
  bool IsBoxEnabled(int id) override { return boxes.count(id) > 0; }
  twBox3d GetBox(int id) override { return boxes.count(id) ? boxes[id] : twBox3d(); }
};

class PointDataBase : public tool_fakes::FakeToolDataBaseMgr {
public:
  twDataBaseMgr* real = nullptr;
  const float* GetDefaultColor(int i) override { return real->GetDefaultColor(i); }
};

// A view with a real camera, looking along its default direction.
class CameraDisplay : public tool_fakes::FakeDisplayMgr {
public:
  twCameraImpl camera;
  bool withCamera = false;
  int view = 0;
  twCamera* GetActiveCamera() override { return withCamera ? &camera : nullptr; }
  int GetActiveView() override { return view; }
};

class PointRenderFuncTest : public ::testing::Test {
protected:
  PointRenderFuncTest() : realDatabase_(&app_, L"")
  {
    app_.dataBaseMgr = &database_;
    app_.displayMgr = &display_;
    database_.real = &realDatabase_;
    database_.analytics = &boxes_;
    database_.UseObjectMgr(kClouds, &points_);
    points_.SetApp(&app_);
    points_.SetTypeCode(kClouds);
    app_.vec3Flags[twViewFlag::kPointColour] = {0, 1, 0};
    app_.boolFlags[twViewFlag::kClipBoxesLookedUp] = true;
    app_.longFlags[twViewFlag::kSharedClipBox] = 0x200000;
  }
  ~PointRenderFuncTest() override { points_.Clear(); }

  void SetUp() override
  {
    offscreen_.emplace(kSize);
    ASSERT_TRUE(offscreen_->IsReady()) << "no offscreen context";
  }
  void TearDown() override { offscreen_.reset(); }

  // A cloud of points at the pixels given, at depth 0.
  twPointSet* Cloud(const std::vector<std::array<int, 2>>& pixels, int index = 1)
  {
    twPointSet* set = points_.CreatePointSet({index, kClouds, nullptr, nullptr});
    set->CreateAttribute(27);
    set->SetNumElements(static_cast<uint32_t>(pixels.size()));
    for (size_t i = 0; i < pixels.size(); ++i)
      set->SetPointXYZ(static_cast<int>(i), At(pixels[i][0]), At(pixels[i][1]), 0.0f);
    return set;
  }
  static void Values(twPointSet* set, const std::vector<int16_t>& values)
  {
    set->CreateAttribute(86);
    int16_t* v = set->GetAttributeArrayShort(86);
    for (size_t i = 0; i < values.size(); ++i)
      v[i] = values[i];
  }
  static void Colours(twPointSet* set, const std::vector<std::array<uint8_t, 4>>& colours)
  {
    set->CreateAttribute(33);
    uint8_t* c = set->GetAttributeArrayUChar(33);
    for (size_t i = 0; i < colours.size(); ++i)
      for (int k = 0; k < 4; ++k)
        c[4 * i + k] = colours[i][k];
  }

  Picture Read() { return offscreen_->Read(); }

  // One walk of the functor over the set, through the sink given (the
  // functor's direct one when null), recorded batches drawn after it.
  template <class Func>
  Picture DrawOnce(twPointSet* set, int index, bool recorded, int density, int key)
  {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3f(0.3f, 0.3f, 0.3f);
    Func func(key, nullptr, density, usePickMask_);
    func.app = &app_;
    func.manager = &points_;
    func.pointSet = set;
    twGLRecordSink record;
    if (recorded)
      func.SetSink(&record);
    func.Apply(index, 0, 0);
    if (recorded) {
      // The recording keeps the points as the set holds them; whoever draws
      // it again places them, as the functor did, under the set's transform
      // (the moving cloud stays where the view puts it).
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      if (!std::is_same_v<Func, theRenderPointCloudAlignmentTransformFunc>) {
        float m[16];
        set->GetTransform(m, key);
        glMultMatrixf(m);
      }
      record.Finish()->Draw(nullptr);
      glPopMatrix();
    }
    glDisable(GL_LIGHTING);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return Read();
  }
  // The picture of the direct sink, after checking that the recorded one
  // is the same.
  template <class Func = theRenderPointCloudFunc>
  Picture Draw(twPointSet* set, int index = 1, int density = 100, int key = 0)
  {
    const Picture direct = DrawOnce<Func>(set, index, false, density, key);
    const Picture recorded = DrawOnce<Func>(set, index, true, density, key);
    EXPECT_TRUE(direct == recorded) << "the recorded points differ from the direct ones";
    return direct;
  }

  void Mode(int colourMode) { app_.longFlags[twViewFlag::kMeshColourMode] = colourMode; }
  void ClipMode(int mode, int threshold = 0)
  {
    app_.longFlags[twViewFlag::kPointClipMode] = mode;
    app_.longFlags[twViewFlag::kPointThreshold] = threshold;
  }

  PointApp app_;
  PointDataBase database_;
  twDataBaseMgrImpl realDatabase_;
  Boxes boxes_;
  twPointMgrImpl points_;
  CameraDisplay display_;
  bool usePickMask_ = false;
  std::optional<OffscreenFuncView> offscreen_;
};

// 21 points along row 32, point i at column 2i + 1.
std::vector<std::array<int, 2>> Row(int n = 21)
{
  std::vector<std::array<int, 2>> pixels;
  for (int i = 0; i < n; ++i)
    pixels.push_back({2 * i + 1, 32});
  return pixels;
}

std::set<int> DrawnOfRow(const Picture& p, int n = 21)
{
  std::set<int> drawn;
  for (int i = 0; i < n; ++i)
    if (p.At(2 * i + 1, 32) != kBlack)
      drawn.insert(i);
  return drawn;
}

TEST_F(PointRenderFuncTest, DensityThinsTheWalkOverLivePoints)
{
  Mode(0);
  twPointSet* set = Cloud(Row());
  struct Row {
    int density;
    std::set<int> drawn;
  };
  std::set<int> all;
  for (int i = 0; i < 21; ++i)
    all.insert(i);
  const std::vector<Row> rows = {
      {100, all},
      {50, {0, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
      {25, {0, 5, 9, 13, 17}},
      {10, {0, 10, 20}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(DrawnOfRow(Draw(set, 1, row.density)), row.drawn) << "density " << row.density;

  // A deleted slot is neither drawn nor counted: the walk goes on over the
  // live points, so every later kept point moves one slot on.
  ASSERT_TRUE(set->DeleteElement(2));
  std::set<int> live = all;
  live.erase(2);
  EXPECT_EQ(DrawnOfRow(Draw(set, 1, 100)), live);
  EXPECT_EQ(DrawnOfRow(Draw(set, 1, 50)), (std::set<int>{0, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
}

// Four points; values 0, 100, -5 and 5000; point 1 selected.
class ColourModes : public PointRenderFuncTest {
protected:
  twPointSet* Fixture(bool values, bool colours)
  {
    twPointSet* set = Cloud({{10, 10}, {20, 10}, {30, 10}, {40, 10}});
    if (values)
      Values(set, {0, 100, -5, 5000});
    if (colours)
      Colours(set, {{{10, 20, 30, 255}}, {{40, 50, 60, 255}}, {{70, 80, 90, 255}}, {{100, 110, 120, 255}}});
    set->SelectElementList({1}, false);
    return set;
  }
  static std::vector<Pixel> Points(const Picture& p)
  {
    return {p.At(10, 10), p.At(20, 10), p.At(30, 10), p.At(40, 10)};
  }
  Pixel Entry(bool grey, int k) { return Bytes(&(grey ? app_.tables.grey : app_.tables.rgb)[k].x); }
};

TEST_F(ColourModes, EachModeAndItsFallBack)
{
  const Pixel own[4] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
  const Pixel defaultColour = Bytes(realDatabase_.GetDefaultColor(1));
  struct Case {
    const char* name;
    int mode;
    bool values, colours;
    std::vector<Pixel> want;
  };
  const std::vector<Case> cases = {
      {"plain", 0, true, true, {kGreen, kRed, kGreen, kGreen}},
      {"default colour", 38, true, true, {defaultColour, kRed, defaultColour, defaultColour}},
      // -5 and 5000 clamp to the first and last entries.
      {"grey table", 12, true, true, {Entry(true, 0), kRed, Entry(true, 0), Entry(true, 4095)}},
      {"false colour", 13, true, true, {Entry(false, 0), kRed, Entry(false, 0), Entry(false, 4095)}},
      {"grey table without values", 12, false, true, {kGreen, kRed, kGreen, kGreen}},
      {"false colour without values", 13, false, true, {kGreen, kRed, kGreen, kGreen}},
      {"own colours", 2, true, true, {own[0], {255, 50, 60}, own[2], own[3]}},
      {"own colours, any other mode", 47, false, true, {own[0], {255, 50, 60}, own[2], own[3]}},
      {"own colours without colours", 2, true, false, {kGreen, kRed, kGreen, kGreen}},
      {"normal colour without normals", 14, true, true, {kGreen, kRed, kGreen, kGreen}},
      // x from the first point to the last over the table.
      {"x coordinate", 44, false, false, {Entry(false, 0), kRed, Entry(false, 2730), Entry(false, 4095)}},
      // Every point at the same y: the box is flat on that axis.
      {"y coordinate, flat box", 45, false, false, {Entry(false, 0), kRed, Entry(false, 0), Entry(false, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    points_.Clear();
    twPointSet* set = Fixture(c.values, c.colours);
    Mode(c.mode);
    const std::vector<Pixel> got = Points(Draw(set));
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(Near(got[i], c.want[i])) << "point " << i;
  }
}

TEST_F(ColourModes, NormalColourIsDrawnLitAndTheSameWhenRecorded)
{
  twPointSet* set = Fixture(true, true);
  set->CreateAttribute(58);
  for (int i = 0; i < 4; ++i) {
    const twVec3f n(0, 0, 1);
    set->SetNormal(i, &n);
  }
  ASSERT_TRUE(set->HasNormals(0));
  for (int mode : {14, 2, 0, 13}) {
    Mode(mode);
    const std::vector<Pixel> got = Points(Draw(set));
    for (int i = 0; i < 4; ++i)
      EXPECT_NE(got[i], kBlack) << "mode " << mode << ", point " << i;
  }
}

TEST_F(ColourModes, ClipModesHideWhatTheyShould)
{
  const Pixel own[4] = {{10, 20, 30}, {255, 50, 60}, {70, 80, 90}, {100, 110, 120}};
  // Threshold 0: values 0 and -5 hidden, in the plain and own-colour modes.
  twPointSet* set = Fixture(true, true);
  ClipMode(4, 0);
  Mode(0);
  EXPECT_EQ(Points(Draw(set)), (std::vector<Pixel>{kBlack, kRed, kBlack, kGreen}));
  Mode(2);
  EXPECT_EQ(Points(Draw(set)), (std::vector<Pixel>{kBlack, own[1], kBlack, own[3]}));

  // Clip mode 1 without a box draws everything; with the set's own box
  // only what lies inside, its faces included (the points lie on its
  // z = 0 face), and its outline white.
  ClipMode(1);
  Mode(0);
  EXPECT_EQ(Points(Draw(set)), (std::vector<Pixel>{kGreen, kRed, kGreen, kGreen}));
  boxes_.boxes[1 + 0x250000] = twBox3d(twVec3d(At(5), At(5), 0.0), twVec3d(At(25), At(15), 0.5));
  const Picture boxed = Draw(set);
  EXPECT_EQ(Points(boxed), (std::vector<Pixel>{kGreen, kRed, kBlack, kBlack}));
  EXPECT_EQ(boxed.At(12, 5), kWhite);

  // The shared box stands in when the set has none; not in the volume view.
  boxes_.boxes.clear();
  boxes_.boxes[0x200000] = twBox3d(twVec3d(At(25), At(5), -0.5), twVec3d(At(45), At(15), 0.5));
  EXPECT_EQ(Points(Draw(set)), (std::vector<Pixel>{kBlack, kBlack, kGreen, kGreen}));
  EXPECT_EQ(Points(Draw<theRenderPointCloudVolumeFunc>(set)), (std::vector<Pixel>{kGreen, kRed, kGreen, kGreen}));

  // Clip mode 3: the plain loops draw nothing; so does the unlit
  // own-colour loop.
  boxes_.boxes.clear();
  ClipMode(3);
  Mode(0);
  EXPECT_EQ(Points(Draw(set)), (std::vector<Pixel>(4, kBlack)));
  Mode(2);
  EXPECT_EQ(Points(Draw(set)), (std::vector<Pixel>(4, kBlack)));
}

TEST_F(ColourModes, OnlyPlainCloudsInTheirViews)
{
  Mode(0);
  twPointSet* set = Fixture(false, false);
  // Transform key 1 draws nothing; key 2 draws a set without grid
  // coordinates as key 0.
  EXPECT_EQ(Points(Draw(set, 1, 100, 1)), (std::vector<Pixel>(4, kBlack)));
  EXPECT_EQ(Points(Draw(set, 1, 100, 2)), (std::vector<Pixel>{kGreen, kRed, kGreen, kGreen}));

  // A sub-kind is no cloud for the default functor; the volume one draws it.
  twPointSet* other = points_.CreatePointSet({2, kClouds | 1, nullptr, nullptr});
  other->CreateAttribute(27);
  other->SetNumElements(1);
  other->SetPointXYZ(0, At(10), At(10), 0);
  EXPECT_EQ(Draw(other, 2).At(10, 10), kBlack);
  EXPECT_EQ(Draw<theRenderPointCloudVolumeFunc>(other, 2).At(10, 10), kGreen);
}

TEST_F(ColourModes, PickMarksAndCulling)
{
  Mode(0);
  twPointSet* set = Fixture(false, false);
  set->SetFlag0(true, false);
  set->SetVisible(true, false);
  set->SetSelectable(true, false);
  ASSERT_EQ(points_.BuildPickIndex(0, 0), 4);
  unsigned char* marks = points_.GetPickMarks(0, 1);
  ASSERT_NE(marks, nullptr);
  marks[0] = 1;
  usePickMask_ = true;
  // Only the marked points in the plain pass; the selected one is drawn by
  // the overlay whatever its mark.
  EXPECT_EQ(Points(Draw(set)), (std::vector<Pixel>{kGreen, kRed, kBlack, kBlack}));
  // The marks apply to the full density only: thinned, point 3 is drawn
  // unmarked.
  EXPECT_EQ(Points(Draw(set, 1, 50)), (std::vector<Pixel>{kGreen, kRed, kBlack, kGreen}));
  // A point added since the numbering has no mark byte: it is drawn, and
  // nothing past the set's bytes is read.
  const int added = set->AddElement();
  set->SetPointXYZ(added, At(50), At(10), 0.0f);
  EXPECT_EQ(Draw(set).At(50, 10), kGreen);
  usePickMask_ = false;

  // Culling keeps what lies strictly on the viewing direction's side.
  display_.withCamera = true;
  const twVec3d d = display_.camera.GetViewDirection();
  ASSERT_NE(d.z, 0.0);
  const float ahead = d.z > 0 ? 0.25f : -0.25f;
  set->SetPointXYZ(0, At(10), At(10), ahead);
  set->SetPointXYZ(2, At(30), At(10), -ahead);
  set->SetPointXYZ(3, At(40), At(10), 0.0f);
  app_.boolFlags[twViewFlag::kViewHalfCulling] = true;
  EXPECT_EQ(Points(Draw(set)), (std::vector<Pixel>{kGreen, kBlack, kBlack, kBlack}));
  app_.boolFlags[twViewFlag::kViewHalfCulling] = false;
  EXPECT_EQ(Points(Draw(set)), (std::vector<Pixel>{kGreen, kRed, kGreen, kGreen}));
}

TEST_F(ColourModes, AlignmentViewsPickCloudsByTagAndTint)
{
  using Stationary = theRenderPointCloudAlignmentStationaryFunc;
  using Moving = theRenderPointCloudAlignmentTransformFunc;
  using Result = theRenderPointCloudAlignmentResultFunc;
  app_.longFlags[twViewFlag::kTransformView] = 2;
  app_.longFlags[twViewFlag::kStationaryView] = 3;
  Mode(0);
  twPointSet* set = Fixture(false, false);
  // Five pixels to the right under its own transform.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5.0f / 32.0f, 0, 0, 1};
  set->SetTransform(0, m);
  const Pixel moving{0, 128, 0};
  const Pixel stationary{128, 0, 128};

  struct Case {
    const char* name;
    int tag;
    int view;
    std::function<Picture()> draw;
    Pixel at40, at45;  // point 3 where it lies, and where its transform puts it
  };
  const std::vector<Case> cases = {
      {"moving cloud, moving view", 1, 2, [&] { return Draw<Moving>(set); }, moving, kBlack},
      {"moving cloud, stationary view", 1, 3, [&] { return Draw<Stationary>(set); }, kBlack, kBlack},
      {"moving functor in the stationary view", 1, 3, [&] { return Draw<Moving>(set); }, kBlack, kBlack},
      {"stationary cloud, stationary view", 0, 3, [&] { return Draw<Stationary>(set); }, kBlack, stationary},
      {"stationary cloud, moving view", 0, 2, [&] { return Draw<Moving>(set); }, kBlack, kBlack},
      {"no tag, result view", -1, 1, [&] { return Draw<Result>(set); }, kBlack, kBlack},
      {"tag 0, result view", 0, 1, [&] { return Draw<Result>(set); }, kBlack, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set->SetTag(c.tag);
    display_.view = c.view;
    const Picture p = c.draw();
    EXPECT_TRUE(Near(p.At(40, 10), c.at40));
    EXPECT_TRUE(Near(p.At(45, 10), c.at45));
  }

  // Ids make a cloud without a tag part of the result.
  set->SetTag(-1);
  set->AddId(5);
  EXPECT_EQ(Draw<Result>(set).At(45, 10), kGreen);

  // Colour mode 1 keeps the point colour; own colours override the tint.
  set->SetTag(1);
  display_.view = 2;
  Mode(1);
  EXPECT_EQ(Draw<Moving>(set).At(10, 10), kGreen);
  Colours(set, {{{10, 20, 30, 255}}, {{40, 50, 60, 255}}, {{70, 80, 90, 255}}, {{100, 110, 120, 255}}});
  Mode(2);
  EXPECT_EQ(Draw<Moving>(set).At(10, 10), (Pixel{10, 20, 30}));
}

TEST_F(ColourModes, SelectionChangesInTheColoursOfTheMode)
{
  twPointSet* set = Fixture(false, true);
  Values(set, {50, 50, 200, 0});
  // Point 0 newly selected, 1 and 2 released, 3 selected before and left.
  set->SelectElementList({1, 2, 3}, false);
  set->ClearSelectionChanges();
  set->SelectElement(0, false);
  set->DeselectElementList({1, 2});
  const Pixel own[4] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
  const Pixel highlighted{255, 20, 30};
  using Update = theRenderPointSelectionUpdateFunc;
  using VolumeUpdate = theRenderPointVolumeSelectionUpdateFunc;

  struct Case {
    const char* name;
    int mode, clip, threshold;
    bool volume;
    std::vector<Pixel> want;
  };
  const std::vector<Case> cases = {
      {"plain", 0, 0, 0, false, {kRed, kGreen, kGreen, kBlack}},
      {"own colours", 2, 0, 0, false, {highlighted, own[1], own[2], kBlack}},
      // Value 50 at threshold 100: released points stay, the highlighted
      // own colour hides only value 0.
      {"own colours, threshold", 2, 4, 100, false, {highlighted, kBlack, own[2], kBlack}},
      {"plain, threshold", 0, 4, 100, false, {kBlack, kBlack, kGreen, kBlack}},
      {"false colour", 13, 0, 0, false, {kRed, Entry(false, 50), Entry(false, 200), kBlack}},
      {"clip mode 3", 0, 3, 0, false, {kBlack, kBlack, kBlack, kBlack}},
      {"volume, plain", 0, 0, 0, true, {kRed, kBlack, kBlack, kBlack}},
      {"volume, own colours", 2, 0, 0, true, {highlighted, own[1], own[2], kBlack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mode(c.mode);
    ClipMode(c.clip, c.threshold);
    // Both sinks draw the same: the changes outlive the first drawing.
    const Picture p = c.volume ? Draw<VolumeUpdate>(set) : Draw<Update>(set);
    const std::vector<Pixel> got = Points(p);
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(Near(got[i], c.want[i])) << "point " << i;
  }
}

TEST_F(ColourModes, TheScanGridView)
{
  // Grid coordinate k on the centre of pixel k.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-0.5, kSize - 0.5, -0.5, kSize - 0.5, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  twPointSet* set = Fixture(true, false);
  auto grid = [set](int id, int row) {
    set->CreateAttribute(id);
    int16_t* g = set->GetAttributeArrayShort(id);
    for (int i = 0; i < 4; ++i) {
      g[2 * i] = static_cast<int16_t>(10 * (i + 1));
      g[2 * i + 1] = static_cast<int16_t>(row);
    }
  };
  grid(39, 40);
  auto row = [](const Picture& p, int y) {
    return std::vector<Pixel>{p.At(10, y), p.At(20, y), p.At(30, y), p.At(40, y)};
  };
  Mode(0);
  EXPECT_EQ(row(Draw(set, 1, 100, 2), 40), (std::vector<Pixel>{kGreen, kRed, kGreen, kGreen}));
  // Attribute 40 wins over 39.
  grid(40, 50);
  Picture p = Draw(set, 1, 100, 2);
  EXPECT_EQ(row(p, 50), (std::vector<Pixel>{kGreen, kRed, kGreen, kGreen}));
  EXPECT_EQ(row(p, 40), (std::vector<Pixel>(4, kBlack)));
  // No box test in the grid: a box around none of the points hides none.
  ClipMode(1);
  boxes_.boxes[1 + 0x250000] = twBox3d(twVec3d(5, 5, 5), twVec3d(6, 6, 6));
  EXPECT_EQ(row(Draw(set, 1, 100, 2), 50), (std::vector<Pixel>{kGreen, kRed, kGreen, kGreen}));
  ClipMode(0);
  // Table colours, the selected point with red 1.0; values 0, 100, -5, 5000.
  Mode(13);
  Pixel selected = Entry(false, 100);
  selected[0] = 255;
  EXPECT_EQ(row(Draw(set, 1, 100, 2), 50),
            (std::vector<Pixel>{Entry(false, 0), selected, Entry(false, 0), Entry(false, 4095)}));
  // Normal colours unlit, also without normals.
  Mode(14);
  p = Draw(set, 1, 100, 2);
  EXPECT_TRUE(Near(p.At(10, 50), {128, 128, 128}));
  EXPECT_TRUE(Near(p.At(20, 50), {255, 128, 128}));
  // The volume view's grid draws only the plain and table modes.
  EXPECT_EQ(row(Draw<theRenderPointCloudVolumeFunc>(set, 1, 100, 2), 50), (std::vector<Pixel>(4, kBlack)));
  Mode(0);
  EXPECT_EQ(row(Draw<theRenderPointCloudVolumeFunc>(set, 1, 100, 2), 50),
            (std::vector<Pixel>{kGreen, kRed, kGreen, kGreen}));
}

}  // namespace

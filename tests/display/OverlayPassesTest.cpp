// The overlay passes (screen axis, status bar, grid, crystal box and the
// XOR feedback shapes), run by the real kernel with the real twBasic and
// twKernel modules on an offscreen 640x480 view.  What a test looks at is
// what lands in the view's pixels: the pbuffer's single colour buffer is
// the view's front and back buffer at once, so the XOR shapes and the
// status bar, drawn into the front, are read back like a frame.

#include "DisplayHost.h"
#include "Picture.h"
#include "TestView.h"
#include "twCamera.h"
#include "twFrontBuffer.h"
#include "twMat4.h"
#include "twMsg.h"
#include "twOverlay2D.h"
#include "twScreenAxisShader.h"
#include "twShader.h"
#include "twShaderDataBasicGrid.h"
#include "twShaderDataBasicXOR.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataCrossXOR.h"
#include "twShaderDataCrystalBox.h"
#include "twShaderDataDefaultLight.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataFrameSwap.h"
#include "twShaderDataScreenAxis.h"
#include "twShaderDataSphereXOR.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using test_view::GLMatrix;
using test_view::kBackground;
using test_view::kBackgroundModeFlag;
using test_view::kBlack;
using test_view::kEmptyScenePass;
using test_view::kFlatColourFlag;
using test_view::kGreen;
using test_view::kHeight;
using test_view::kRed;
using test_view::kWhite;
using test_view::kWidth;

constexpr int kPrintPass = 0x10000011;
constexpr int kStatusShownFlag = 0x1014C;  // the kernel's text mode: the status bar is drawn

const Pixel kBlue = {0, 0, 255};
// 0.7 in an 8-bit channel: 0.7f lies a little below 178.5 / 255.
const Pixel kStatusGrey = {178, 178, 178};

Pixel Inverse(const Pixel& p) { return {255 - p[0], 255 - p[1], 255 - p[2]}; }

Picture Grab()
{
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  return Picture::ReadShown(viewport[2], viewport[3]);
}

// Where two pictures differ, every pixel must be the first one's inverted
// (the XOR of white); the changed pixels are counted and bounded.
struct Change {
  int count = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Change Inverted(const Picture& before, const Picture& after)
{
  Change change;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      if (before.At(x, y) == after.At(x, y))
        continue;
      EXPECT_EQ(after.At(x, y), Inverse(before.At(x, y))) << x << ", " << y;
      ++change.count;
      change.x0 = std::min(change.x0, x), change.y0 = std::min(change.y0, y);
      change.x1 = std::max(change.x1, x), change.y1 = std::max(change.y1, y);
    }
  return change;
}

// Window pixel of a world point through the frame's matrices.
twVec2d ToWindow(const twVec3d& p)
{
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const twVec3d d = TransformPointMat4d(GLMatrix(GL_PROJECTION_MATRIX) * GLMatrix(GL_MODELVIEW_MATRIX), p);
  return {viewport[0] + (d.x + 1.0) * viewport[2] / 2.0, viewport[1] + (d.y + 1.0) * viewport[3] / 2.0};
}

class OverlayPassesTest : public ::testing::Test {
protected:
  explicit OverlayPassesTest(int appType = 999) : host_(DisplayHost::kProduct, appType) {}

  void SetUp() override
  {
    ASSERT_TRUE(host_.started());
    ASSERT_TRUE(host_.Open(0, nullptr, 0, -2));
    display_ = host_.display();
    app_ = &host_.app();
    camera_ = display_->GetCamera(0);
    ASSERT_NE(camera_, nullptr);
    ASSERT_EQ(display_->GetActiveViewWidth(), kWidth);
    app_->SetLongFlag(kBackgroundModeFlag, 0, false);
    SetBackground({0.2f, 0.4f, 0.6f});
  }

  void SetBackground(const twVec3f& colour) { app_->SetVec3fFlag(kFlatColourFlag, colour, false); }

  // One frame of the pass on the active view, as the host redraws it.
  void Frame(int pass = kEmptyScenePass)
  {
    display_->SetRedrawMode(pass);
    ASSERT_TRUE(display_->Redraw(display_->GetActiveView()));
  }

  // A pass of its own: set-up, light and clear, the records given, swap.
  // The records stay the test's; the pass only points at them.
  int PassOf(std::initializer_list<twShaderData*> records)
  {
    const int pass = display_->NewPassId();
    twPassList* list = display_->GetPassList(pass);
    list->insert(list->end(), {&setup_, &light_, &clear_});
    list->insert(list->end(), records.begin(), records.end());
    list->push_back(&swap_);
    return pass;
  }

  void Aim(int viewType, const twVec3d& eye, const twVec3d& centre, const twVec3d& up = {0, 1, 0})
  {
    camera_->SetViewType(viewType);
    camera_->SetEye(eye.x, eye.y, eye.z);
    camera_->SetCenter(centre.x, centre.y, centre.z);
    camera_->SetUp(up.x, up.y, up.z);
    camera_->SetFitRequest(false);
    camera_->SetBoundingBox(twBox3d());
  }

  void Draw(int shaderId, twShaderData* record)
  {
    twShader* shader = display_->GetShader(shaderId);
    ASSERT_NE(shader, nullptr) << shaderId;
    shader->Draw(record, 0);
  }

  void Send(twMsg msg) { app_->SendMsg(&msg); }

  DisplayHost host_;
  twDisplayMgrImpl* display_ = nullptr;
  twAppImpl* app_ = nullptr;
  twCamera* camera_ = nullptr;
  twShaderDataFrameSetup setup_;
  twShaderDataDefaultLight light_;
  twShaderDataClearColor clear_;
  twShaderDataFrameSwap swap_;
};

// --- Screen axis ---------------------------------------------------------------------------

// The triad's origin, and where an axis of length 15 and its label at 20
// pixels end.
constexpr double kTriad = 20.0;
enum Direction { kRight, kUp, kLeft, kDown };
const double kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, 1, 0, -1};

TEST_F(OverlayPassesTest, TheTriadTurnsWithThePerspectiveCamera)
{
  Aim(0, {4, 3, 6}, {0, 0, 0});
  twShaderDataScreenAxis axis;
  axis.flagA = true;  // the axis line: through the origin along y by default
  Frame(PassOf({&axis}));
  const Picture picture = Grab();
  const twMat4d modelView = GLMatrix(GL_MODELVIEW_MATRIX);
  const Pixel colours[3] = {kRed, kGreen, kBlue};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    twVec3d e(0, 0, 0);
    e[k] = 15.0;
    const twVec3d end = modelView.RotateVector(e);
    ASSERT_GT(std::hypot(end.x, end.y), 8.0) << "the axis shows";
    EXPECT_TRUE(picture.Near(colours[k], kTriad + 0.6 * end.x, kTriad + 0.6 * end.y));
  }
  const twVec2d up = ToWindow({0, 0.5, 0}), down = ToWindow({0, -0.5, 0});
  EXPECT_TRUE(picture.Near(kWhite, up.x, up.y));
  EXPECT_TRUE(picture.Near(kWhite, down.x, down.y));
}

TEST_F(OverlayPassesTest, AxisViewsShowTheirTwoScreenAxes)
{
  struct Case {
    const char* name;
    int viewType;
    bool yUp;
    std::optional<Pixel> axes[4];  // right, up, left, down
  };
  const Case cases[] = {
      {"top, y up", 2, true, {kRed, {}, {}, kBlue}},
      {"top, z up", 2, false, {kRed, kGreen, {}, {}}},
      {"bottom, y up", 3, true, {kRed, kBlue, {}, {}}},
      {"back, y up", 5, true, {{}, kGreen, kRed, {}}},
      {"left, z up", 6, false, {{}, kBlue, kGreen, {}}},
      {"right, y up", 7, true, {{}, kGreen, kBlue, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app_->SetBooleanFlag(twViewFlag::kYUp, c.yUp, false);
    camera_->SetViewType(c.viewType);
    camera_->SetFitRequest(true);
    Frame();
    const Picture picture = Grab();
    for (int d = kRight; d <= kDown; ++d) {
      SCOPED_TRACE(d);
      const double x = kTriad + 10 * kDx[d], y = kTriad + 10 * kDy[d];
      if (!c.axes[d]) {
        EXPECT_EQ(picture.Count(kBackground, int(x) - 1, int(y) - 1, int(x) + 1, int(y) + 1), 9);
        continue;
      }
      EXPECT_TRUE(picture.Near(*c.axes[d], x, y));
      // A letter grows to the right and up from its place (a "y" hangs
      // down): past the end of a right axis there is a gap before it.
      if (d == kRight) {
        EXPECT_FALSE(picture.Near(*c.axes[d], kTriad + 16 * kDx[d], kTriad + 16 * kDy[d])) << "15 pixels long";
      }
      // The letter sits past the end, in the axis colour.
      const int lx = static_cast<int>(kTriad + 20 * kDx[d]), ly = static_cast<int>(kTriad + 20 * kDy[d]);
      EXPECT_GT(picture.Count(*c.axes[d], lx, ly, lx + 10, ly + 12), 3) << "label";
    }
  }
}

// The view's name: white on the view the display manager highlights, grey
// on the others.
TEST_F(OverlayPassesTest, TheLabelIsWhiteWhenHighlightedAndGreyOtherwise)
{
  camera_->SetViewType(2);
  camera_->SetFitRequest(true);
  const int x0 = kWidth / 2 - 3, y0 = 13, x1 = x0 + 40, y1 = 30;
  Frame();
  EXPECT_GT(Grab().Count(kWhite, x0, y0, x1, y1), 10) << "a redraw highlights its view";

  const int plain = PassOf({});
  for (const bool highlight : {true, false}) {
    SCOPED_TRACE(highlight);
    Frame(plain);
    twShaderDataScreenAxis axis;
    axis.drawMode = highlight;
    Draw(2, &axis);
    const Picture picture = Grab();
    EXPECT_EQ(picture.Count(kWhite, x0, y0, x1, y1) > 10, highlight);
    EXPECT_EQ(picture.Count(kStatusGrey, x0, y0, x1, y1) > 10, !highlight);
  }
}

TEST_F(OverlayPassesTest, DisplayModesNameTheirViews)
{
  struct Case {
    int displayMode, view, viewType;
    const char* label;  // null: none
  };
  // The alignment views are 0 and 1 by default, the transform and
  // stationary views of display mode 1 are 2 and 3.
  const Case cases[] = {
      {0, 2, 2, "top"},          {0, 1, 7, "right"},          {0, 0, 9, nullptr},
      {1, 2, 0, "transform"},    {1, 3, 0, "stationary"},     {1, 5, 0, "undefined!!!"},
      {1, 0, 4, "front"},        {8, 1, 3, "bottom"},         {8, 2, 0, "target"},
      {8, 3, 0, "source"},       {8, 5, 0, "undefined!!!"},   {2, 3, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.displayMode) + " view " + std::to_string(c.view));
    app_->SetLongFlag(twViewFlag::kDisplayMode, c.displayMode, false);
    const char* label = twScreenAxisShader::ViewLabel(app_, c.view, c.viewType);
    EXPECT_EQ(label ? std::string(label) : "none", c.label ? std::string(c.label) : "none");
  }
  // With the alignment views elsewhere, view 0 of display mode 8 is a
  // perspective view; in display mode 2 it has no name at all.
  app_->SetLongFlag(twViewFlag::kAlignViewA, 2, false);
  app_->SetLongFlag(twViewFlag::kAlignViewB, 3, false);
  app_->SetLongFlag(twViewFlag::kDisplayMode, 8, false);
  EXPECT_STREQ(twScreenAxisShader::ViewLabel(app_, 0, 0), "persp");
  EXPECT_STREQ(twScreenAxisShader::ViewLabel(app_, 1, 0), "persp");
  const int x0 = kWidth / 2 - 3, y0 = 13, x1 = x0 + 40, y1 = 30;
  Frame();
  EXPECT_GT(Grab().Count(kWhite, x0, y0, x1, y1), 10);
  app_->SetLongFlag(twViewFlag::kDisplayMode, 2, false);
  Frame();
  EXPECT_EQ(Grab().Count(kWhite, x0, y0, x1, y1), 0);
}

class CadHostOverlayTest : public OverlayPassesTest {
protected:
  CadHostOverlayTest() : OverlayPassesTest(100) {}
};

// Inside a CAD host the host's status lines take the label's place, on a
// white strip: both lines in a single view, none in view 0 of four.
TEST_F(CadHostOverlayTest, TheStatusLinesReplaceTheLabel)
{
  // A front view: its triad (x right, y up) stays clear of the strip.
  camera_->SetViewType(4);
  camera_->SetFitRequest(true);
  const auto triad = [](int x, int y) { return x < 50 && y < 50; };
  display_->OnlyViewVisible(0);
  ASSERT_EQ(display_->GetNumVisibleViews(), 1);
  const int plain = PassOf({});
  Frame(plain);
  const Picture before = Grab();
  EXPECT_EQ(before.Count(kBlack, 0, 0, kWidth - 1, 12), 0) << "no status text yet";

  twMsg position(0, 15);
  position.SetFloat(0, 1.5f), position.SetFloat(1, 2.5f), position.SetFloat(2, 3.5f);
  Send(position);
  Send(twMsg::Ints(0, 32, 17));
  ASSERT_STRNE(app_->GetStatusText(0), "");
  ASSERT_STREQ(app_->GetStatusText(1), "Select Face=17");
  twShaderDataScreenAxis axis;
  Draw(2, &axis);
  const Picture after = Grab();
  const int second = static_cast<int>(0.35 * kWidth + 5);
  EXPECT_GT(after.Count(kBlack, 6, 0, second - 10, 12), 20) << "line 0";
  EXPECT_GT(after.Count(kBlack, second, 0, kWidth - 1, 12), 20) << "line 1";
  EXPECT_EQ(after.Count(kWhite, 0, 0, 5, 12), 6 * 13) << "the strip";
  for (int y = 13; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (!triad(x, y)) {
        ASSERT_EQ(after.At(x, y), before.At(x, y)) << x << ", " << y << ": no label";
      }

  display_->AllViewsVisible();
  Frame(plain);
  const Picture fourViews = Grab();
  Draw(2, &axis);
  const Picture drawn = Grab();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (!triad(x, y)) {
        ASSERT_EQ(drawn.At(x, y), fourViews.At(x, y)) << x << ", " << y << ": view 0 of four shows no strip";
      }
}

// --- Grid ----------------------------------------------------------------------------------

TEST_F(OverlayPassesTest, TheFloorGridAndTheWorldAxes)
{
  struct Case {
    const char* name;
    bool yUp;
    twVec3d at;
    Pixel colour;
  };
  const Pixel grey549 = {140, 140, 140}, grey588 = {150, 150, 150};
  const Pixel xAxis = {150, 75, 75};
  const Case cases[] = {
      {"+x axis", true, {2.5, 0, 0}, xAxis},
      {"-x axis", true, {-2.5, 0, 0}, grey549},
      {"+z axis", true, {0, 0, 2.5}, {75, 75, 150}},
      {"-z axis", true, {0, 0, -2.5}, grey549},
      {"line x = 1", true, {1, 0, 2.5}, grey588},
      {"line x = 5", true, {5, 0, 2.5}, grey549},
      {"line z = -2", true, {1.5, 0, -2}, grey588},
      {"z up: +x axis", false, {2.5, 0, 0}, xAxis},
      {"z up: +y axis", false, {0, 2.5, 0}, {75, 150, 75}},
      {"z up: -y axis", false, {0, -2.5, 0}, grey549},
      {"z up: line x = 1", false, {1, 2.5, 0}, grey549},
      {"z up: line y = 5", false, {2.5, 5, 0}, grey588},
  };
  twShaderDataBasicGrid grid;
  const int pass = PassOf({&grid});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app_->SetBooleanFlag(twViewFlag::kYUp, c.yUp, false);
    if (c.yUp)
      Aim(0, {10, 20, 30}, {0, 0, 0});
    else
      Aim(0, {10, -30, 20}, {0, 0, 0}, {0, 0, 1});
    Frame(pass);
    const twVec2d p = ToWindow(c.at);
    EXPECT_TRUE(Grab().Near(c.colour, p.x, p.y)) << p.x << ", " << p.y;
  }
}

TEST_F(OverlayPassesTest, AnAxisViewShowsOnlyTheTwoAxesThroughTheOrigin)
{
  ASSERT_TRUE(display_->OnResize(0, 400, 300));
  camera_->SetViewType(2);
  camera_->SetFitRequest(true);
  twShaderDataBasicGrid grid;
  Frame(PassOf({&grid}));
  const Picture picture = Grab();
  ASSERT_EQ(picture.width, 400);
  ASSERT_EQ(picture.height, 300);
  EXPECT_EQ(picture.Count(kBackground) + picture.Count(kBlack), 400 * 300) << "nothing else";
  int column = -1, row = -1;
  for (int x = 0; x < 400; ++x)
    if (picture.Count(kBlack, x, 0, x, 299) == 300)
      column = x;
  for (int y = 0; y < 300; ++y)
    if (picture.Count(kBlack, 0, y, 399, y) == 400)
      row = y;
  ASSERT_GE(column, 0) << "a vertical line across the view";
  ASSERT_GE(row, 0) << "a horizontal line across the view";
  EXPECT_EQ(picture.Count(kBlack), 400 + 300 - 1) << "one line each";
  const twVec2d origin = ToWindow({0, 0, 0});
  EXPECT_NEAR(column, origin.x, 1.0);
  EXPECT_NEAR(row, origin.y, 1.0);
}

TEST_F(OverlayPassesTest, TheUnitSquareAndTheGridSwitch)
{
  Aim(0, {0.5, 0.5, 4}, {0.5, 0.5, 0});
  twShaderDataBasicGrid square;
  square.gridStyle = 1;
  const int pass = PassOf({&square});
  Frame(pass);
  const Picture picture = Grab();
  for (const twVec3d& p : {twVec3d(0.5, 0, 0), twVec3d(1, 0.5, 0), twVec3d(0.5, 1, 0), twVec3d(0, 0.5, 0)}) {
    const twVec2d w = ToWindow(p);
    EXPECT_TRUE(picture.Near(kRed, w.x, w.y)) << p.x << ", " << p.y;
  }
  EXPECT_EQ(picture.Count(kBackground) + picture.Count(kRed), kWidth * kHeight);

  app_->SetBooleanFlag(twViewFlag::kGridShown, false, false);
  twShaderDataBasicGrid floor;
  for (const int p : {pass, PassOf({&floor})}) {
    Frame(p);
    EXPECT_EQ(Grab().Count(kBackground), kWidth * kHeight) << "no grid of either kind";
  }
}

// --- Status bar ----------------------------------------------------------------------------

class StatusBarTest : public OverlayPassesTest {
protected:
  void SetUp() override
  {
    OverlayPassesTest::SetUp();
    app_->SetBooleanFlag(kStatusShownFlag, true, false);
    plain_ = PassOf({});
  }

  // The black pixels of a text drawn by the shared text helper on a strip
  // of the colour, where the status bar draws its text.
  std::vector<bool> TextMask(const char* text, const Pixel& strip, float x, int x1)
  {
    Frame(plain_);
    twOverlay2D::Begin2DOverlay(display_);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3ub(static_cast<GLubyte>(strip[0]), static_cast<GLubyte>(strip[1]), static_cast<GLubyte>(strip[2]));
    twOverlay2D::FillRect2D(0.0f, 0.0f, static_cast<float>(kWidth), 13.0f);
    glColor3f(0.0f, 0.0f, 0.0f);
    twOverlay2D::DrawText2D(text, x, 1.0f);
    twOverlay2D::End2DOverlay();
    return Grab().Mask(kBlack, 0, 0, x1, 12);
  }

  int plain_ = 0;
};

TEST_F(StatusBarTest, ProgressFillsItsShareOfTheBarWithItsPercentage)
{
  app_->SetProgressRange(80);
  app_->SetProgress(37);
  Frame(plain_);
  const Picture picture = Grab();
  // 37 / 80 of 640 pixels is 296: the grey ends there.
  EXPECT_EQ(picture.Count(kStatusGrey, 150, 0, 295, 12), 146 * 13);
  EXPECT_EQ(picture.Count(kWhite, 296, 0, kWidth - 1, 12), (kWidth - 296) * 13);
  for (int x = 0; x < kWidth; ++x)
    ASSERT_EQ(picture.At(x, 13), kBackground) << x << ": the bar is 13 pixels high";
  EXPECT_GT(picture.Count(kBlack, 5, 0, 140, 12), 30);
  EXPECT_EQ(picture.Mask(kBlack, 0, 0, 140, 12), TextMask("processing: 46%", kStatusGrey, 5.0f, 140));
}

// A range set before the first step has progress -1: the bar stands at 0.
TEST_F(StatusBarTest, ProgressBeforeTheFirstStepIsZero)
{
  app_->SetProgressRange(80);
  ASSERT_EQ(app_->GetProgress(), -1);
  Frame(plain_);
  const Picture picture = Grab();
  EXPECT_EQ(picture.Count(kStatusGrey), 0);
  EXPECT_EQ(picture.Mask(kBlack, 0, 0, 140, 12), TextMask("processing: 0%", kWhite, 5.0f, 140));
}

TEST_F(StatusBarTest, WithoutAProgressRangeStatusLineZeroShows)
{
  app_->SetProgressRange(0);
  twMsg position(0, 15);
  position.SetFloat(0, 1.5f);
  Send(position);
  const std::string line = app_->GetStatusText(0);
  ASSERT_FALSE(line.empty());
  Frame(plain_);
  const Picture picture = Grab();
  EXPECT_EQ(picture.Count(kStatusGrey), 0) << "no progress bar";
  EXPECT_GT(picture.Count(kBlack, 0, 0, kWidth - 1, 12), 30);
  EXPECT_EQ(picture.Mask(kBlack, 0, 0, kWidth - 1, 12), TextMask(line.c_str(), kWhite, 6.0f, kWidth - 1));
}

// An error line turns the strip red, with the error in white where status
// line 1 would be, and status line 1 gives way.
TEST_F(StatusBarTest, AnErrorLineTurnsTheStripRed)
{
  Send(twMsg::Ints(0, 32, 17));
  Frame(plain_);
  EXPECT_GT(Grab().Count(kBlack, 229, 0, kWidth - 1, 12), 20) << "status line 1 at 0.35 w + 5";
  Send(twMsg::Ints(2, 121));
  ASSERT_STREQ(app_->GetStatusText(2), "Ostrel Znv Scanner Not Found");
  Frame(plain_);
  const Picture picture = Grab();
  EXPECT_EQ(picture.Count(kBlack, 0, 0, kWidth - 1, 12), 0);
  EXPECT_EQ(picture.Count(kRed, 0, 0, 228, 12), 229 * 13) << "red up to the text";
  EXPECT_GT(picture.Count(kWhite, 229, 0, 420, 12), 30) << "the error in white";
  EXPECT_EQ(picture.At(kWidth - 2, 6), kRed);
  EXPECT_EQ(picture.At(kWidth - 1, 6), kWhite) << "the red strip stops a pixel short";
}

// Four views split the bar: view 2 shows the progress, view 3 the status
// lines, the others nothing; three views show no bar at all.
TEST_F(StatusBarTest, FourViewsSplitTheBarBetweenViewsTwoAndThree)
{
  for (const int view : {1, 2, 3})
    ASSERT_TRUE(host_.Open(view, nullptr, 0, -2));
  ASSERT_EQ(display_->GetNumVisibleViews(), 4);
  app_->SetProgressRange(80);
  app_->SetProgress(37);
  Send(twMsg::Ints(0, 32, 17));
  const auto frameOf = [&](int view) {
    display_->ActivateContext(view, nullptr);
    Frame(plain_);
    return Grab();
  };
  for (const int view : {0, 1}) {
    const Picture picture = frameOf(view);
    EXPECT_EQ(picture.Count(kBackground), kWidth * kHeight) << "view " << view;
  }
  const Picture progress = frameOf(2);
  EXPECT_EQ(progress.Count(kStatusGrey, 150, 0, 295, 12), 146 * 13);
  EXPECT_EQ(progress.Count(kBlack, 150, 0, kWidth - 1, 12), 0) << "no status line";
  const Picture status = frameOf(3);
  EXPECT_EQ(status.Count(kStatusGrey), 0) << "no progress";
  EXPECT_GT(status.Count(kBlack, 0, 0, 120, 12), 20) << "status line 1 at the left";

  display_->OnShow(3, false);
  ASSERT_EQ(display_->GetNumVisibleViews(), 3);
  EXPECT_EQ(frameOf(2).Count(kBackground), kWidth * kHeight) << "three views";
}

// --- Crystal box ---------------------------------------------------------------------------

// What the passes after the box find of the GL state it touches.
std::vector<double> LightingState()
{
  std::vector<double> state;
  const auto add = [&](GLenum name, int count) {
    GLfloat values[4] = {};
    glGetFloatv(name, values);
    state.insert(state.end(), values, values + count);
  };
  const auto light = [&](GLenum name) {
    GLfloat values[4] = {};
    glGetLightfv(GL_LIGHT0, name, values);
    state.insert(state.end(), values, values + 4);
  };
  const auto material = [&](GLenum face, GLenum name, int count) {
    GLfloat values[4] = {};
    glGetMaterialfv(face, name, values);
    state.insert(state.end(), values, values + count);
  };
  for (const GLenum capability : {GL_LIGHTING, GL_COLOR_MATERIAL, GL_BLEND, GL_LIGHT0})
    state.push_back(glIsEnabled(capability));
  add(GL_SHADE_MODEL, 1);
  add(GL_COLOR_MATERIAL_FACE, 1);
  add(GL_COLOR_MATERIAL_PARAMETER, 1);
  add(GL_BLEND_SRC, 1);
  add(GL_BLEND_DST, 1);
  add(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  add(GL_DEPTH_WRITEMASK, 1);
  add(GL_POLYGON_MODE, 2);
  add(GL_CURRENT_COLOR, 4);
  light(GL_AMBIENT), light(GL_DIFFUSE), light(GL_SPECULAR);
  for (const GLenum face : {GL_FRONT, GL_BACK}) {
    material(face, GL_AMBIENT, 4), material(face, GL_DIFFUSE, 4), material(face, GL_SPECULAR, 4);
    material(face, GL_SHININESS, 1);
  }
  return state;
}

TEST_F(OverlayPassesTest, TheCrystalBoxIsGlassOverTheSceneAndLeavesTheStateAsItWas)
{
  SetBackground({0, 0, 1});
  Aim(0, {6, 4, 10}, {0, 0, 0});
  app_->SetVec3fFlag(twViewFlag::kCrystalBoxMin, {-1, -1, -1}, false);
  app_->SetVec3fFlag(twViewFlag::kCrystalBoxMax, {1, 1, 1}, false);
  twShaderDataCrystalBox box;
  const int pass = PassOf({&box});
  Frame(pass);
  EXPECT_EQ(Grab().Count(kBlue), kWidth * kHeight) << "off by default";
  const std::vector<double> before = LightingState();

  app_->SetBooleanFlag(twViewFlag::kCrystalBoxShown, true, false);
  Frame(pass);
  const Picture picture = Grab();
  const twVec2d centre = ToWindow({0, 0, 0});
  const Pixel glass = picture.At(int(centre.x), int(centre.y));
  // Two faces of alpha 0.2 over the blue: the blue keeps at least 0.8^2.
  EXPECT_GT(glass[0], 10);
  EXPECT_EQ(glass[0], glass[1]) << "grey glass";
  EXPECT_LT(glass[0], 100);
  EXPECT_GE(glass[2], 163);
  EXPECT_LT(glass[2], 255);
  EXPECT_EQ(picture.At(5, kHeight - 5), kBlue) << "outside the box";
  EXPECT_EQ(LightingState(), before);
}

// --- XOR feedback --------------------------------------------------------------------------

// What the tools go by to know whether their XOR shape is still on the
// screen: every finished frame replaces the picture, a print whose pass
// ends with the swap too; a shape drawn onto the picture does not.
TEST_F(OverlayPassesTest, EveryFinishedFrameReplacesTheShownPicture)
{
  const twFrontBuffer::Shown start = twFrontBuffer::ShownFrame(display_);
  EXPECT_EQ(start.view, 0);
  Frame();
  const twFrontBuffer::Shown framed = twFrontBuffer::ShownFrame(display_);
  EXPECT_FALSE(framed == start);

  twShaderDataCrossXOR cross;
  cross.state = 1;
  Draw(13, &cross);
  EXPECT_TRUE(twFrontBuffer::ShownFrame(display_) == framed);

  twPassList* print = display_->GetPassList(kPrintPass);
  print->push_back(&swap_);
  ASSERT_TRUE(display_->PrintDisplay(0, 0, 0, 320, 240));
  print->pop_back();
  EXPECT_FALSE(twFrontBuffer::ShownFrame(display_) == framed);
}

TEST_F(OverlayPassesTest, ACrossShownMovedTwiceAndErasedLeavesTheFrame)
{
  Frame();
  const Picture frame = Grab();
  twShaderDataCrossXOR cross;
  cross.shape = 1;
  cross.halfSize = 10;
  const struct {
    int state;
    float x, y;
  } steps[] = {{1, 100, 100}, {2, 200, 150}, {2, 300, 200}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.x);
    cross.state = step.state;
    cross.newX = step.x, cross.newY = step.y;
    Draw(13, &cross);
    const Change change = Inverted(frame, Grab());
    EXPECT_GT(change.count, 60) << "cross and diamond";
    EXPECT_GE(change.x0, step.x - 11);
    EXPECT_LE(change.x1, step.x + 10);
    EXPECT_GE(change.y0, step.y - 11);
    EXPECT_LE(change.y1, step.y + 10);
    EXPECT_EQ(cross.state, 2);
    EXPECT_EQ(cross.oldX, step.x);
  }
  cross.state = 0;
  Draw(13, &cross);
  EXPECT_TRUE(Grab() == frame);
}

// Shapes that follow the pointer: state 1 shows the shape, 2 moves it (the
// old place restored, the new one drawn), 0 takes it away.
TEST_F(OverlayPassesTest, RubberBandsShowMoveAndGo)
{
  Aim(0, {0, 0, 8}, {0, 0, 0});
  struct Case {
    const char* name;
    int shader;
    std::function<std::unique_ptr<twShaderData>()> make;
    std::function<void(twShaderData&)> move;
  };
  const auto basic = [](int kind) {
    auto r = std::make_unique<twShaderDataBasicXOR>();
    r->kind = kind;
    r->lineWidth = 1.0;
    r->a = {100, 100};
    r->c = {200, 180};
    r->radius = 1.0;
    r->n = twVec3d(1, 1, 1).Normalized();
    return r;
  };
  const auto moveCorner = [](twShaderData& r) { static_cast<twShaderDataBasicXOR&>(r).c = {260, 220}; };
  const auto moveCentre = [](twShaderData& r) { static_cast<twShaderDataBasicXOR&>(r).newCenter = {0.7, 0.2, 0}; };
  const Case cases[] = {
      {"rectangle", 12, [&] { return basic(0); }, moveCorner},
      {"line", 12, [&] { return basic(3); }, moveCorner},
      {"wire sphere", 12, [&] { return basic(15); }, moveCentre},
      {"disc with arrow", 12, [&] { return basic(16); }, moveCentre},
      {"sphere shader", 14,
       [] {
         auto r = std::make_unique<twShaderDataSphereXOR>();
         r->direction[0] = 1, r->direction[1] = 1, r->direction[2] = 0;
         return r;
       },
       [](twShaderData& r) { static_cast<twShaderDataSphereXOR&>(r).newCenter[0] = 0.7f; }},
  };
  Frame();
  const Picture frame = Grab();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<twShaderData> record = c.make();
    auto& state = c.shader == 12 ? static_cast<twShaderDataBasicXOR&>(*record).state
                                 : static_cast<twShaderDataSphereXOR&>(*record).state;
    state = 1;
    Draw(c.shader, record.get());
    const Picture shown = Grab();
    EXPECT_GT(Inverted(frame, shown).count, 50);
    EXPECT_EQ(state, 2);
    c.move(*record);
    Draw(c.shader, record.get());
    const Picture moved = Grab();
    EXPECT_GT(Inverted(frame, moved).count, 50);
    EXPECT_FALSE(moved == shown);
    state = 0;
    Draw(c.shader, record.get());
    EXPECT_TRUE(Grab() == frame) << "gone without a trace";
  }
}

TEST_F(OverlayPassesTest, FiguresWithoutAnOldPlaceCancelInPairs)
{
  Aim(0, {0, 0, 8}, {0, 0, 0});
  Frame();
  const Picture frame = Grab();
  const std::vector<twVec2f> flat = {{50, 50}, {120, 90}, {200, 60}, {260, 140}};
  const std::vector<twVec3f> space = {{-1, -1, 0}, {0, 1, 0}, {1, -0.5f, 0}, {1.5f, 1, 0.5f}};
  struct Case {
    const char* name;
    int kind;
    int state;
    bool draws;
  };
  const Case cases[] = {
      {"circle, state 2: drawn twice", 1, 2, false},
      {"circle, state 1", 1, 1, true},
      {"points", 2, 2, true},
      {"segments, state 1", 4, 1, true},
      {"segments, state 2", 4, 2, false},
      {"line strip", 5, 2, true},
      {"polygon", 6, 2, true},
      {"strip with points, state 0", 7, 0, true},
      {"strip with points, state 2", 7, 2, false},
      {"3-D segment", 9, 2, true},
      {"3-D strip", 10, 2, true},
      {"3-D strip with its ends", 11, 2, true},
      {"3-D strip with its points", 12, 2, true},
      {"marked square", 17, 2, true},
      {"marked circle", 18, 2, true},
      {"strip with points (19), state 1", 19, 1, true},
      {"strip with points (19), state 2", 19, 2, false},
      {"no such kind", 8, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twShaderDataBasicXOR figure;
    figure.kind = c.kind;
    figure.state = c.state;
    figure.a = {320, 240};
    figure.radius = 40;
    figure.p = {-2, -1, 0};
    figure.q = {2, 1, 0};
    figure.points2d = flat;
    figure.points3d = space;
    Draw(12, &figure);
    const Picture once = Grab();
    EXPECT_EQ(Inverted(frame, once).count > 0, c.draws);
    EXPECT_EQ(figure.state, c.state) << "no old place to keep";
    Draw(12, &figure);
    EXPECT_TRUE(Grab() == frame);
  }
}

// The shaders that need their own record draw nothing with another one or
// none, and touch no buffer.
TEST_F(OverlayPassesTest, ForeignOrMissingRecordsDrawNothing)
{
  Aim(0, {10, 20, 30}, {0, 0, 0});
  const int plain = PassOf({});
  Frame(plain);
  const Picture frame = Grab();
  twShaderDataCrystalBox foreign;
  for (const int shader : {11, 12, 13, 14}) {
    for (twShaderData* record : {static_cast<twShaderData*>(&foreign), static_cast<twShaderData*>(nullptr)}) {
      SCOPED_TRACE(std::to_string(shader) + (record ? ", foreign" : ", none"));
      Draw(shader, record);
      EXPECT_TRUE(Grab() == frame);
    }
  }
}

// A sphere whose direction is the y axis is not turned: from above, its
// circle in the xz plane is a true circle through the 45-degree point.
// Its direction counts as a direction whatever its length.
TEST_F(OverlayPassesTest, ASphereFacingUpIsNotTurned)
{
  Aim(2, {0, 10, 0}, {0, 0, 0}, {0, 0, -1});
  camera_->SetFieldOfView(6.0f);
  Frame();
  const Picture frame = Grab();
  const double c45 = std::sqrt(0.5);
  const twVec2d onCircle = ToWindow({c45, 0, c45});
  const auto draw = [&](float nx, float ny, float nz) {
    twShaderDataSphereXOR sphere;
    sphere.direction[0] = nx, sphere.direction[1] = ny, sphere.direction[2] = nz;
    sphere.state = 1;
    Draw(14, &sphere);
    const Picture shown = Grab();
    twShaderDataSphereXOR erase = sphere;
    erase.state = 0;
    Draw(14, &erase);
    EXPECT_TRUE(Grab() == frame);
    return std::make_pair(sphere, shown);
  };

  const auto [upright, shown] = draw(0, 1, 0);
  EXPECT_FALSE(upright.rotated);
  EXPECT_TRUE(shown.Near(Inverse(frame.At(int(onCircle.x), int(onCircle.y))), onCircle.x, onCircle.y));
  const auto [longer, longerShown] = draw(0, 3, 0);
  EXPECT_FALSE(longer.rotated);
  EXPECT_TRUE(longerShown == shown);

  // Turned about z towards x, the xz and yz circles show as two ellipses
  // of different widths.
  const auto [tilted, tiltedShown] = draw(1, 2, 0);
  EXPECT_TRUE(tilted.rotated);
  EXPECT_NEAR(tilted.angle, std::acos(2 / std::sqrt(5.0)), 1e-6);
  EXPECT_NEAR(tilted.axis[2], 1.0, 1e-6) << "about n x y";
  EXPECT_GT(Inverted(frame, tiltedShown).count, 200);
  EXPECT_EQ(tiltedShown.Count(Inverse(frame.At(int(onCircle.x), int(onCircle.y))), int(onCircle.x) - 1,
                              int(onCircle.y) - 1, int(onCircle.x) + 1, int(onCircle.y) + 1),
            0);
}

}  // namespace

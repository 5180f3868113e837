// The navigation tools as a host drives them: the kernel started through
// the C interface on the program's own folder (build/bin, every real
// module), one offscreen 640 x 480 view, pointer and keys sent as the
// desktop program sends them (window pixels, y downwards; Windows virtual
// keys).  Each test runs in a process of its own (ctest), so each starts a
// fresh kernel with the home view of an empty scene.
//
// Most rows compare what a tool did with what a simpler tool does on the
// same gesture from the same home view, so that a scheme's modifier rows
// are checked against the single-purpose tool they stand for.

#include "ApiHost.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCameraOp.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec2.h"
#include "twVec3.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr double kPi = 3.14159265358979323846;

constexpr int kLeft = 0, kMiddle = 1, kRight = 2;
constexpr int kPress = 0, kRelease = 1;
// Windows virtual keys of the kernel's modifier table.
constexpr int kShift = 0x10, kCtrl = 0x11, kAlt = 0x12, kEscape = 0x1B;

// Tools.
constexpr int kMayaMode0 = 0x1001, kMayaMode1 = 0x100F, kRhino = 0x1003;
constexpr int kTumble = 0x1010, kTumbleX = 0x1011, kTumbleY = 0x1012;
constexpr int kScreenRotate = 0x1013, kScreenYaw = 0x1014, kScreenPitch = 0x1015;
constexpr int kPan = 0x1016, kPanX = 0x1017, kPanY = 0x1018;
constexpr int kDollyX = 0x1019, kDollyY = 0x101A, kZoom = 0x101B, kPanorama = 0x1020;

// The analytic sphere the panorama looks out of.
constexpr int kPanoramaSphere = 0x3F0000;

// Flags.
constexpr int kCursorKind = 0x22002;
constexpr int kRedrawAfterRotation = 0x10007;
constexpr int kRightButtonNavigation = 0x10003;
constexpr int kHorizontalDollyChosen = 0x10B00;
constexpr int kPivotPick = 0x10B02;
constexpr int kAnchorMode = 0x2A000;
constexpr int kMotionVertices = 0x1011F;
constexpr int kBackFaces = 0x10110;

constexpr int kRedrawMoving = 0x10000002;
constexpr int kRedrawReleased = 0x10000;

struct Pose {
  twVec3d eye, center, up;
  float fieldOfView;
};

double Angle(const twVec3d& a, const twVec3d& b)
{
  return std::acos(std::clamp(a.Normalized().Dot(b.Normalized()), -1.0, 1.0));
}

// The turn about `axis` that takes a to b, seen along the axis: the home
// view's up vector need not be square to the view direction.
double AngleAbout(const twVec3d& axis, const twVec3d& a, const twVec3d& b)
{
  const twVec3d n = axis.Normalized();
  return Angle(a - n * n.Dot(a), b - n * n.Dot(b));
}

::testing::AssertionResult Same(const twVec3d& a, const twVec3d& b, double tolerance = 1e-9)
{
  if ((a - b).Length() <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

::testing::AssertionResult SamePose(const Pose& a, const Pose& b, double tolerance = 1e-9)
{
  for (const auto& [name, p, q] : {std::tuple{"eye", a.eye, b.eye}, {"centre", a.center, b.center},
                                   {"up", a.up.Normalized(), b.up.Normalized()}}) {
    if ((p - q).Length() > tolerance)
      return ::testing::AssertionFailure() << name << " (" << p.x << ", " << p.y << ", " << p.z << ") is not ("
                                           << q.x << ", " << q.y << ", " << q.z << ")";
  }
  if (std::fabs(a.fieldOfView - b.fieldOfView) > 1e-6)
    return ::testing::AssertionFailure() << "field of view " << a.fieldOfView << " is not " << b.fieldOfView;
  return ::testing::AssertionSuccess();
}

bool IsFinite(const Pose& p)
{
  for (const twVec3d& v : {p.eye, p.center, p.up})
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return false;
  return std::isfinite(p.fieldOfView);
}

// A held modifier key for the length of a scope.
class Held {
public:
  explicit Held(std::vector<int> keys) : keys_(std::move(keys))
  {
    for (const int key : keys_)
      twApi_OnKey(key, 0, 0, 1);
  }
  ~Held()
  {
    for (auto it = keys_.rbegin(); it != keys_.rend(); ++it)
      twApi_OnKey(*it, 0, 0, 0);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

private:
  std::vector<int> keys_;
};

class NavigationToolsTest : public ::testing::Test {
protected:
  // The application type: 999 the desktop program, 100 a CAD host.
  virtual int AppType() const { return 999; }
  // Where the kernel finds its modules: the program's own folder.
  virtual fs::path PluginRoot() const { return TW_TEST_BIN_DIR; }

  void SetUp() override
  {
    twApi_SetUnicodePluginPath(PluginRoot().wstring().c_str());
    testing::internal::CaptureStdout();
    ASSERT_EQ(twApi_Initialize(AppType()), 1);
    ASSERT_EQ(twApi_OpenDisplay(0, nullptr, 0, -2), 1);
    ASSERT_EQ(twApi_OnResize(0, kWidth, kHeight), 1);
    testing::internal::GetCapturedStdout();
    app_ = twApi_GetApp(AppType());
    ASSERT_NE(app_, nullptr);
    twCamera* camera = app_->GetDisplayMgr()->GetCamera(0);
    ASSERT_NE(camera, nullptr);
    camera_ = camera;
    Home();
  }

  void TearDown() override { twApi_CloseDisplay(0); }

  // The home view, drawn: the first frame fits the empty scene.
  void Home()
  {
    auto* record = dynamic_cast<twTaskDataCameraOp*>(twApi_GetDefaultTaskData(0));
    ASSERT_NE(record, nullptr);
    record->opCode = twCameraOp::kResetActiveView;
    ASSERT_EQ(twApi_OnTaskRequest(0, record, 1), 1);
    ASSERT_EQ(twApi_ActivateContext(0, nullptr), 1);
    ASSERT_EQ(twApi_OnRedraw(0), 1);
  }

  void ViewType(int type)
  {
    auto* record = dynamic_cast<twTaskDataCameraOp*>(twApi_GetDefaultTaskData(0));
    ASSERT_NE(record, nullptr);
    record->opCode = twCameraOp::kSetViewType;
    record->viewType = type;
    ASSERT_EQ(twApi_OnTaskRequest(0, record, 1), 1);
    ASSERT_EQ(twApi_OnRedraw(0), 1);
  }

  Pose Read() const
  {
    const auto v = [](const double* p) { return twVec3d(p[0], p[1], p[2]); };
    return {v(camera_->GetEye()), v(camera_->GetCenter()), v(camera_->GetUp()), camera_->GetFieldOfView()};
  }

  // A drag rotation not yet folded shows as a view that no longer looks
  // from the eye to the centre (the camera's own data stays the module's).
  bool RotationPending() const
  {
    twVec3d right, up, direction;
    camera_->GetViewAxes(right, up, direction);
    const Pose pose = Read();
    return (direction - (pose.center - pose.eye).Normalized()).Length() > 1e-9 || (up - pose.up).Length() > 1e-9;
  }

  // A press, drags through the rest of the path, a release at its end.
  void Gesture(int button, const std::vector<twVec2f>& path)
  {
    twApi_OnMouseButton(button, kPress, path.front().x, path.front().y);
    for (size_t i = 1; i < path.size(); ++i)
      twApi_OnMouseDrag(path[i].x, path[i].y);
    twApi_OnMouseButton(button, kRelease, path.back().x, path.back().y);
  }

  // The pose a tool leaves after a gesture from the home view.
  Pose After(int tool, int button, const std::vector<twVec2f>& path)
  {
    Home();
    twApi_SetTool(tool);
    Gesture(button, path);
    return Read();
  }

  int Cursor() const { return twApi_GetLongFlag(kCursorKind); }
  bool HasAnalyticSurfaces() const { return app_->GetDataBaseMgr()->GetAnalyticSurfaceMgr() != nullptr; }
  int RedrawMode() const { return app_->GetDisplayMgr()->GetRedrawMode(); }
  // The frame set-up marks the camera each time it draws; clearing the
  // mark makes the next frame visible.
  void ForgetFrames() { camera_->SetChanged(false); }
  bool Drawn() const { return camera_->IsChanged(); }

  // The window pixel (y downwards) of a scene point in the last frame.
  static twVec2d Pixel(const twVec3d& p)
  {
    const twVec3d w = ApiHost::Project(p);
    return {w.x, kHeight - w.y};
  }

  // The scene point under a window pixel on the plane through the centre
  // that faces the eye: what a pan keeps under the pointer.
  twVec3d UnderPixel(twVec2f pixel) const
  {
    const Pose pose = Read();
    const twVec3d normal = (pose.center - pose.eye).Normalized();
    const twLine3d ray = camera_->Unproject(pixel.x, static_cast<float>(kHeight) - pixel.y);
    const double t = normal.Dot(pose.center - ray.origin) / normal.Dot(ray.direction);
    return ray.PointAt(t);
  }

  static std::vector<unsigned char> Picture()
  {
    std::vector<unsigned char> rgb(kWidth * kHeight * 3);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }

  twApp* app_ = nullptr;
  twCamera* camera_ = nullptr;
};

class CadHostNavigationTest : public NavigationToolsTest {
protected:
  int AppType() const override { return 100; }
};

// --- The single-purpose tools ------------------------------------------------------------------

TEST_F(NavigationToolsTest, TumbleLeftDragTurnsAboutUpRoundTheCentreAndFoldsOnRelease)
{
  const Pose home = Read();
  twApi_SetTool(kTumble);
  twApi_OnMouseButton(kLeft, kPress, 300, 240);
  twApi_OnMouseDrag(350, 240);
  EXPECT_EQ(Cursor(), 4);
  EXPECT_EQ(RedrawMode(), kRedrawMoving);
  twApi_OnMouseDrag(400, 240);
  // Measured from the press: the rotation waits in the camera until release.
  EXPECT_TRUE(RotationPending());
  EXPECT_TRUE(SamePose(Read(), home));
  ForgetFrames();
  twApi_OnMouseButton(kLeft, kRelease, 400, 240);
  EXPECT_FALSE(RotationPending());
  EXPECT_EQ(Cursor(), 0);
  EXPECT_FALSE(Drawn()) << "bool 0x10007 is off: the last drag step showed the turn";
  EXPECT_EQ(RedrawMode(), kRedrawMoving);

  const Pose turned = Read();
  EXPECT_TRUE(Same(turned.center, home.center));
  EXPECT_NEAR((turned.eye - turned.center).Length(), (home.eye - home.center).Length(), 1e-9);
  EXPECT_NEAR(AngleAbout(home.up, turned.eye - turned.center, home.eye - home.center), kPi * 100 / 480, 1e-9);
  // About the up vector: up stays, and the eye goes round to the left so
  // that the scene turns right with the pointer.
  EXPECT_TRUE(Same(turned.up.Normalized(), home.up.Normalized()));
  const twVec3d right = (home.center - home.eye).Cross(home.up);
  EXPECT_LT((turned.eye - home.eye).Dot(right), 0);

  // With bool 0x10007 the release draws the full pass.
  twApi_SetBooleanFlag(kRedrawAfterRotation, 1);
  Gesture(kLeft, {{300, 240}, {320, 240}});
  EXPECT_TRUE(Drawn());
  EXPECT_EQ(RedrawMode(), kRedrawReleased);
}

TEST_F(NavigationToolsTest, TumbleOtherButtonsPanRollAndLeftWinsOverRight)
{
  twApi_SetTool(kTumble);
  // Middle: the scene point under the press ends under the release.
  {
    const twVec3d grabbed = UnderPixel({200, 150});
    twApi_OnMouseButton(kMiddle, kPress, 200, 150);
    twApi_OnMouseDrag(250, 180);
    EXPECT_EQ(Cursor(), 9);
    twApi_OnMouseDrag(300, 200);
    twApi_OnMouseButton(kMiddle, kRelease, 300, 200);
    const twVec2d now = Pixel(grabbed);
    EXPECT_NEAR(now.x, 300, 0.01);
    EXPECT_NEAR(now.y, 200, 0.01);
  }
  // Right: a roll keeps eye and centre.
  {
    Home();
    const Pose home = Read();
    twApi_OnMouseButton(kRight, kPress, 500, 240);
    twApi_OnMouseDrag(500, 140);
    EXPECT_EQ(Cursor(), 8);
    twApi_OnMouseButton(kRight, kRelease, 500, 140);
    const Pose rolled = Read();
    EXPECT_TRUE(Same(rolled.eye, home.eye));
    EXPECT_TRUE(Same(rolled.center, home.center));
    EXPECT_GT(Angle(rolled.up, home.up), 0.1);
  }
  // Left and right together: the left button decides.
  const Pose leftAlone = After(kTumble, kLeft, {{300, 240}, {380, 200}});
  Home();
  twApi_OnMouseButton(kLeft, kPress, 300, 240);
  twApi_OnMouseButton(kRight, kPress, 300, 240);
  twApi_OnMouseDrag(380, 200);
  EXPECT_EQ(Cursor(), 4);
  twApi_OnMouseButton(kRight, kRelease, 380, 200);
  twApi_OnMouseButton(kLeft, kRelease, 380, 200);
  EXPECT_TRUE(SamePose(Read(), leftAlone));
}

TEST_F(NavigationToolsTest, TheDollyWheelsMoveTheEyeAlongTheViewLine)
{
  struct Row {
    const char* name;
    int tool;
    int delta;
    bool nearer;
  };
  const Row rows[] = {
      {"tumble, up", kTumble, 1, true},      {"tumble, zero", kTumble, 0, false},
      {"dolly Y, up", kDollyY, 1, true},     {"dolly Y, down", kDollyY, -1, false},
      {"dolly X, up", kDollyX, 1, false},    {"dolly X, zero", kDollyX, 0, false},
      {"dolly X, down", kDollyX, -1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Home();
    const Pose home = Read();
    twApi_SetTool(row.tool);
    twApi_OnMouseMove(320, 240);
    ForgetFrames();
    twApi_OnMouseWheel(row.delta);
    EXPECT_TRUE(Drawn());
    EXPECT_EQ(RedrawMode(), kRedrawMoving);
    const Pose moved = Read();
    EXPECT_TRUE(Same(moved.center, home.center));
    EXPECT_NEAR(Angle(moved.eye - moved.center, home.eye - home.center), 0.0, 1e-6) << "on the view line";
    const double before = (home.eye - home.center).Length(), after = (moved.eye - moved.center).Length();
    if (row.nearer)
      EXPECT_LT(after, before);
    else
      EXPECT_GT(after, before);
  }
}

TEST_F(NavigationToolsTest, EnteringADollyToolChoosesTheDollyOfTheSchemes)
{
  EXPECT_EQ(twApi_GetBooleanFlag(kHorizontalDollyChosen), 1) << "the default";
  twApi_SetTool(kDollyY);
  EXPECT_EQ(twApi_GetBooleanFlag(kHorizontalDollyChosen), 0);
  twApi_SetTool(kPan);
  EXPECT_EQ(twApi_GetBooleanFlag(kHorizontalDollyChosen), 0) << "kept when the tool is left";
  twApi_SetTool(kDollyX);
  EXPECT_EQ(twApi_GetBooleanFlag(kHorizontalDollyChosen), 1);
}

TEST_F(NavigationToolsTest, TheAxisTumblesAndPansCountOnlyTheirAxis)
{
  struct Row {
    const char* name;
    int tool;
    int cursor;
    std::vector<twVec2f> path;
    int referenceTool;
    int referenceButton;
    std::vector<twVec2f> reference;
  };
  // The pans follow the pointer step by step; the off-axis wobble of the
  // middle steps must not build up.
  const Row rows[] = {
      {"tumble X", kTumbleX, 6, {{300, 240}, {360, 300}, {400, 280}}, kTumble, kLeft, {{300, 240}, {400, 240}}},
      {"tumble Y", kTumbleY, 7, {{300, 240}, {360, 300}, {400, 280}}, kTumble, kLeft, {{300, 240}, {300, 280}}},
      {"pan X", kPanX, 11, {{300, 240}, {340, 260}, {380, 230}}, kPan, kLeft, {{300, 240}, {380, 240}}},
      {"pan Y", kPanY, 12, {{300, 240}, {340, 260}, {310, 300}}, kPan, kLeft, {{300, 240}, {300, 300}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Pose reference = After(row.referenceTool, row.referenceButton, row.reference);
    Home();
    const Pose home = Read();
    twApi_SetTool(row.tool);
    twApi_OnMouseButton(kLeft, kPress, row.path.front().x, row.path.front().y);
    for (size_t i = 1; i < row.path.size(); ++i)
      twApi_OnMouseDrag(row.path[i].x, row.path[i].y);
    EXPECT_EQ(Cursor(), row.cursor);
    twApi_OnMouseButton(kLeft, kRelease, row.path.back().x, row.path.back().y);
    EXPECT_FALSE(SamePose(Read(), home));
    EXPECT_TRUE(SamePose(Read(), reference, 1e-6));
  }
}

TEST_F(NavigationToolsTest, APanKeepsThePressedPointUnderThePointer)
{
  twApi_SetTool(kPan);
  const twVec3d grabbed = UnderPixel({100, 400});
  Gesture(kLeft, {{100, 400}, {150, 350}, {220, 300}, {260, 310}});
  const twVec2d now = Pixel(grabbed);
  EXPECT_NEAR(now.x, 260, 0.01);
  EXPECT_NEAR(now.y, 310, 0.01);
  EXPECT_EQ(Cursor(), 0);
}

TEST_F(NavigationToolsTest, AScreenRotationWheelNotchIsAFinishedTurnAboutTheViewsMiddle)
{
  // The notch's two fixed points seen from the middle of a 640 x 480 view.
  const double sweep = std::fabs(std::atan2(10.0 - 240, 10.0 - 320) - std::atan2(10.0 - 240, 20.0 - 320));
  for (const int tool : {kScreenRotate, kScreenYaw, kScreenPitch}) {
    SCOPED_TRACE(tool);
    Home();
    const Pose home = Read();
    twApi_SetTool(tool);
    twApi_OnMouseMove(320, 240);
    twApi_OnMouseWheel(1);
    EXPECT_FALSE(RotationPending());
    EXPECT_EQ(RedrawMode(), kRedrawMoving);
    const Pose turned = Read();
    const twVec3d before = home.center - home.eye, after = turned.center - turned.eye;
    if (tool == kScreenRotate) {
      EXPECT_TRUE(Same(turned.eye, home.eye));
      EXPECT_NEAR(AngleAbout(before, turned.up, home.up), sweep, 1e-9);
    } else if (tool == kScreenYaw) {
      EXPECT_NEAR(AngleAbout(home.up, after, before), sweep, 1e-9);
      EXPECT_NEAR(Angle(turned.up, home.up), 0.0, 1e-7);
    } else {
      // About the screen's horizontal, which is square to both.
      EXPECT_NEAR(Angle(after, before), sweep, 1e-9);
      EXPECT_NEAR(Angle(turned.up, home.up), sweep, 1e-7);
    }
    // The other sense turns back.
    twApi_OnMouseWheel(-1);
    EXPECT_TRUE(SamePose(Read(), home, 1e-9));
  }

  // Dragged, they show the pointer shape of the screen rotations.
  twApi_SetTool(kScreenPitch);
  twApi_OnMouseButton(kLeft, kPress, 500, 240);
  twApi_OnMouseDrag(500, 200);
  EXPECT_EQ(Cursor(), 8);
  EXPECT_TRUE(RotationPending());
  twApi_OnMouseButton(kLeft, kRelease, 500, 200);
  EXPECT_FALSE(RotationPending());
}

TEST_F(NavigationToolsTest, TheZoomToolZoomsToARectangleBeyondTenPixels)
{
  struct Row {
    const char* name;
    twVec2f from, to;
    int zoom;  // -1 out, 0 none, 1 in
  };
  const Row rows[] = {
      {"6 right, 8 down: a click", {300, 200}, {306, 208}, 0},
      {"leftwards: out", {400, 200}, {300, 300}, -1},
      {"rightwards: in", {300, 200}, {400, 300}, 1},
      {"straight down counts as rightwards", {300, 200}, {300, 300}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Home();
    const Pose home = Read();
    twApi_SetTool(kZoom);
    twApi_OnMouseButton(kLeft, kPress, row.from.x, row.from.y);
    EXPECT_EQ(Cursor(), 13);
    twApi_OnMouseDrag(row.to.x, row.to.y);
    ForgetFrames();
    twApi_OnMouseButton(kLeft, kRelease, row.to.x, row.to.y);
    const Pose after = Read();
    if (row.zoom == 0) {
      EXPECT_TRUE(SamePose(after, home));
      EXPECT_FALSE(Drawn());
    } else {
      EXPECT_TRUE(Drawn());
      EXPECT_EQ(RedrawMode(), kRedrawMoving);
      if (row.zoom < 0)
        EXPECT_GT(after.fieldOfView, home.fieldOfView);
      else
        EXPECT_LT(after.fieldOfView, home.fieldOfView);
    }
  }
}

TEST_F(NavigationToolsTest, TheZoomToolTakesItsBandOffTheScreenWhenAClickZoomsNothing)
{
  ASSERT_NE(app_->GetDisplayMgr()->GetShader(12), nullptr) << "the XOR overlay draws the band";
  twApi_SetTool(kZoom);
  const std::vector<unsigned char> frame = Picture();
  twApi_OnMouseButton(kLeft, kPress, 100, 100);
  twApi_OnMouseDrag(200, 180);
  EXPECT_NE(Picture(), frame) << "the band shows while dragged";
  twApi_OnMouseDrag(104, 106);
  twApi_OnMouseButton(kLeft, kRelease, 104, 106);
  EXPECT_EQ(Picture(), frame);

  // The next rectangle starts afresh: shown while dragged, gone after
  // another click.
  twApi_OnMouseButton(kLeft, kPress, 300, 300);
  twApi_OnMouseDrag(420, 380);
  EXPECT_NE(Picture(), frame);
  twApi_OnMouseDrag(303, 304);
  twApi_OnMouseButton(kLeft, kRelease, 303, 304);
  EXPECT_EQ(Picture(), frame);
}

TEST_F(NavigationToolsTest, AViewWithoutAreaTakesNoNavigation)
{
  ASSERT_EQ(twApi_OnResize(0, 0, kHeight), 1);
  const Pose home = Read();
  for (const int tool : {kTumble, kScreenRotate, kPan, kDollyX, kZoom, kMayaMode0, kMayaMode1, kRhino}) {
    SCOPED_TRACE(tool);
    twApi_SetTool(tool);
    for (const int button : {kLeft, kMiddle, kRight})
      Gesture(button, {{10, 10}, {60, 90}, {-40, 300}});
    twApi_OnMouseWheel(1);
    twApi_OnMouseWheel(-1);
    twApi_OnKey(kEscape, 0, 0, 1);
    twApi_OnKey(kEscape, 0, 0, 0);
    const Pose after = Read();
    EXPECT_TRUE(IsFinite(after));
    EXPECT_TRUE(SamePose(after, home));
    EXPECT_FALSE(RotationPending());
  }
}

// A view that loses its area in the middle of a drag still takes the
// release: the rotation is folded into the camera and the pointer shape
// goes back to idle.
TEST_F(NavigationToolsTest, AReleaseInAViewThatLostItsAreaFoldsAndResetsThePointer)
{
  struct Row {
    const char* name;
    int tool;
    int button;
  };
  const Row rows[] = {
      {"tumble", kTumble, kLeft},
      {"Maya, mode 0", kMayaMode0, kLeft},
      {"Maya, mode 1", kMayaMode1, kRight},
      {"Rhino", kRhino, kRight},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(twApi_OnResize(0, kWidth, kHeight), 1);
    Home();
    twApi_SetTool(row.tool);
    twApi_OnMouseButton(row.button, kPress, 300, 240);
    twApi_OnMouseDrag(380, 240);
    ASSERT_EQ(Cursor(), 4);
    ASSERT_EQ(twApi_OnResize(0, 0, kHeight), 1);
    twApi_OnMouseButton(row.button, kRelease, 380, 240);
    EXPECT_EQ(Cursor(), 0);
    EXPECT_FALSE(RotationPending());
    EXPECT_TRUE(IsFinite(Read()));
  }
}

// A frame drawn between two drags of a rubber band (the host's paint, a
// redraw asked for elsewhere, a queued one served by the timer) takes the
// band with it: the next drag shows the band afresh instead of XORing the
// old one back, so a click that ends the gesture leaves the frame alone.
TEST_F(NavigationToolsTest, AFrameBetweenTwoDragsLeavesNoBandBehind)
{
  ASSERT_NE(app_->GetDisplayMgr()->GetShader(12), nullptr) << "the XOR overlay draws the band";
  struct Row {
    const char* name;
    std::function<void()> frame;
  };
  const Row rows[] = {
      {"the host's paint", [] { twApi_OnRedraw(0); }},
      {"every view now", [this] { app_->GetDisplayMgr()->Redraw(-1); }},
      {"queued, served by the timer",
       [this] {
         app_->GetDisplayMgr()->Redraw(-2);
         twApi_OnTimer(0);
       }},
  };
  twApi_SetTool(kZoom);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twApi_OnMouseButton(kLeft, kPress, 100, 100);
    twApi_OnMouseDrag(200, 180);
    const std::vector<unsigned char> banded = Picture();
    ForgetFrames();
    row.frame();
    ASSERT_TRUE(Drawn()) << "a frame came in";
    const std::vector<unsigned char> frame = Picture();
    ASSERT_FALSE(frame == banded) << "and took the band away";
    twApi_OnMouseDrag(260, 220);
    EXPECT_FALSE(Picture() == frame) << "the band shows again";
    twApi_OnMouseDrag(104, 106);
    twApi_OnMouseButton(kLeft, kRelease, 104, 106);
    EXPECT_TRUE(Picture() == frame) << "no band, old or new, is left";
  }
}

// The panorama's sphere is a unit sphere about the origin in the analytic
// surfaces, made inside out and tessellated once: the mesh is what the view
// shows, seen from the middle.  The eye moves there and stays while the
// view turns about it; leaving ends the eye anchor and gives the two
// display switches back, and the sphere stays.
TEST_F(NavigationToolsTest, ThePanoramaLooksAroundFromTheMiddleOfItsSphereAndGivesTheSwitchesBack)
{
  ASSERT_TRUE(HasAnalyticSurfaces());
  twAnalyticSurfaceMgr* analytics = app_->GetDataBaseMgr()->GetAnalyticSurfaceMgr();
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  twApi_SetBooleanFlag(kBackFaces, 0);
  const Pose home = Read();
  twApi_SetTool(kPanorama);
  EXPECT_EQ(twApi_GetLongFlag(kAnchorMode), 1);
  EXPECT_EQ(twApi_GetBooleanFlag(kMotionVertices), 0);
  EXPECT_EQ(twApi_GetBooleanFlag(kBackFaces), 1);
  const Pose entered = Read();
  EXPECT_TRUE(Same(entered.eye, {0, 0, 0}));
  EXPECT_NEAR(Angle(entered.center - entered.eye, home.center - home.eye), 0.0, 1e-6) << "the view keeps its direction";

  ASSERT_TRUE(analytics->IsSphere(kPanoramaSphere));
  twAnalyticSphere* sphere = analytics->GetSphere(kPanoramaSphere);
  EXPECT_TRUE(sphere->IsReversed());
  // One mesh of the default 64 x 64 grid, on the unit sphere about the
  // origin, handed out again when asked.
  ASSERT_EQ(meshes->GetNumObjects(), 1);
  int mesh = -1;
  ASSERT_TRUE(meshes->GetFirstObjectIndex(&mesh));
  EXPECT_EQ(sphere->CreateMesh(), mesh);
  twTriMesh* ball = meshes->GetMesh(mesh);
  EXPECT_EQ(ball->GetTriSet()->GetNumLiveElements(), 2 * 64 * 63);
  twPointSet* vertices = ball->GetPointSetSlot(0);
  const twVec3f* positions = vertices->GetAttributeArrayVec3f(27);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    ASSERT_NEAR(positions[v].Length(), 1.0f, 1e-6f) << "vertex " << v;

  Gesture(kLeft, {{300, 240}, {380, 260}});
  const Pose turned = Read();
  EXPECT_TRUE(Same(turned.eye, {0, 0, 0}));
  EXPECT_GT(Angle(turned.center - turned.eye, entered.center - entered.eye), 0.1);

  twApi_SetTool(kTumble);
  EXPECT_EQ(twApi_GetLongFlag(kAnchorMode), 0);
  EXPECT_EQ(twApi_GetBooleanFlag(kMotionVertices), 1);
  EXPECT_EQ(twApi_GetBooleanFlag(kBackFaces), 0);
  EXPECT_TRUE(Same(Read().eye, {0, 0, 0}));
  EXPECT_TRUE(analytics->IsSphere(kPanoramaSphere));

  // Entering again takes the same sphere and its mesh.
  twApi_SetTool(kPanorama);
  EXPECT_EQ(meshes->GetNumObjects(), 1);
  EXPECT_EQ(sphere->CreateMesh(), mesh);
  twApi_SetTool(kTumble);
}

// Without an analytic-surface module there is no sphere to look out of:
// the panorama gives up quietly and is a plain tumble tool.
class PanoramaWithoutAnalyticsTest : public NavigationToolsTest {
protected:
  PanoramaWithoutAnalyticsTest()
  {
    char pattern[] = "/tmp/twNoAnalyticsXXXXXX";
    root_ = mkdtemp(pattern);
    // The kernel finds its plug-in root beside its own library.
    std::ofstream(root_ / "libtwAppCore.so") << "x";
    fs::create_directory(root_ / "Plugins");
    for (const char* module : {"twBasic.so", "twKernel.so"})
      fs::copy_file(fs::path(TW_TEST_BIN_DIR) / "Plugins" / module, root_ / "Plugins" / module);
  }
  ~PanoramaWithoutAnalyticsTest() override
  {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path PluginRoot() const override { return root_; }

  fs::path root_;
};

TEST_F(PanoramaWithoutAnalyticsTest, ThePanoramaIsAPlainTumble)
{
  ASSERT_FALSE(HasAnalyticSurfaces());
  twApi_SetBooleanFlag(kBackFaces, 0);
  const Pose tumbled = After(kTumble, kLeft, {{300, 240}, {380, 260}});
  Home();
  const Pose home = Read();
  twApi_SetTool(kPanorama);
  EXPECT_EQ(twApi_GetLongFlag(kAnchorMode), 0);
  EXPECT_EQ(twApi_GetBooleanFlag(kMotionVertices), 1);
  EXPECT_EQ(twApi_GetBooleanFlag(kBackFaces), 0);
  EXPECT_TRUE(SamePose(Read(), home)) << "the eye stays where it was";
  Gesture(kLeft, {{300, 240}, {380, 260}});
  EXPECT_TRUE(SamePose(Read(), tumbled));
  EXPECT_EQ(app_->GetDataBaseMgr()->GetSurfaceMgr()->GetNumObjects(), 0) << "no mesh was made";

  // Leaving restores only what entering changed: nothing.
  twApi_SetBooleanFlag(kBackFaces, 1);
  twApi_SetTool(kTumble);
  EXPECT_EQ(twApi_GetBooleanFlag(kBackFaces), 1);
  EXPECT_EQ(twApi_GetBooleanFlag(kMotionVertices), 1);
  EXPECT_EQ(twApi_GetLongFlag(kAnchorMode), 0);
}

// --- The Maya scheme ----------------------------------------------------------------------------

TEST_F(NavigationToolsTest, ShiftLeftLocksTheRotationToTheAxisThatLeadsBySevenPixels)
{
  const Pose reference = After(kTumble, kLeft, {{300, 240}, {340, 240}});
  Home();
  const Pose home = Read();
  twApi_SetTool(kMayaMode0);
  Held shift({kShift});
  twApi_OnMouseButton(kLeft, kPress, 300, 240);
  EXPECT_EQ(Cursor(), 4);
  ForgetFrames();
  twApi_OnMouseDrag(305, 240);
  EXPECT_EQ(Cursor(), 4) << "5 pixels: undecided";
  EXPECT_FALSE(RotationPending());
  EXPECT_TRUE(Drawn()) << "an undecided step redraws like every drag step";
  twApi_OnMouseDrag(307, 240);
  EXPECT_EQ(Cursor(), 6) << "7 pixels: horizontal";
  EXPECT_TRUE(RotationPending());
  twApi_OnMouseDrag(310, 320);
  EXPECT_EQ(Cursor(), 6) << "locked until the release";
  twApi_OnMouseDrag(340, 180);
  twApi_OnMouseButton(kLeft, kRelease, 340, 180);
  EXPECT_EQ(Cursor(), 0);
  EXPECT_FALSE(SamePose(Read(), home));
  EXPECT_TRUE(SamePose(Read(), reference, 1e-9));

  // Vertical: the lock the other way.
  Home();
  twApi_OnMouseButton(kLeft, kPress, 300, 240);
  twApi_OnMouseDrag(301, 250);
  EXPECT_EQ(Cursor(), 7);
  twApi_OnMouseButton(kLeft, kRelease, 301, 250);
}

TEST_F(NavigationToolsTest, ShiftMiddleLocksThePanAndFollowsThePointerAlongTheAxis)
{
  const Pose reference = After(kPan, kLeft, {{300, 240}, {330, 240}});
  Home();
  const Pose home = Read();
  twApi_SetTool(kMayaMode0);
  {
    Held shift({kShift});
    twApi_OnMouseButton(kMiddle, kPress, 300, 240);
    EXPECT_EQ(Cursor(), 9);
    ForgetFrames();
    twApi_OnMouseDrag(305, 244);
    EXPECT_EQ(Cursor(), 9);
    EXPECT_TRUE(SamePose(Read(), home)) << "undecided: nothing moves";
    EXPECT_TRUE(Drawn()) << "but the step redraws";
    twApi_OnMouseDrag(310, 241);
    EXPECT_EQ(Cursor(), 11);
    twApi_OnMouseDrag(330, 300);
    twApi_OnMouseButton(kMiddle, kRelease, 330, 300);
    EXPECT_EQ(Cursor(), 0);
  }
  EXPECT_TRUE(SamePose(Read(), reference, 1e-6));

  Home();
  Held shift({kShift});
  twApi_OnMouseButton(kMiddle, kPress, 300, 240);
  twApi_OnMouseDrag(299, 250);
  EXPECT_EQ(Cursor(), 12);
  twApi_OnMouseButton(kMiddle, kRelease, 299, 250);
}

TEST_F(NavigationToolsTest, CtrlLeftZoomsToItsRectangleAndAlwaysRedraws)
{
  twApi_SetTool(kMayaMode0);
  const Pose home = Read();
  Held ctrl({kCtrl});
  twApi_OnMouseButton(kLeft, kPress, 300, 200);
  EXPECT_EQ(Cursor(), 13);
  twApi_OnMouseDrag(310, 200);
  ForgetFrames();
  twApi_OnMouseButton(kLeft, kRelease, 310, 200);
  EXPECT_TRUE(SamePose(Read(), home)) << "squared distance 100 is a click";
  EXPECT_TRUE(Drawn());

  twApi_OnMouseButton(kLeft, kPress, 300, 200);
  twApi_OnMouseDrag(400, 300);
  twApi_OnMouseButton(kLeft, kRelease, 400, 300);
  EXPECT_LT(Read().fieldOfView, home.fieldOfView);
}

TEST_F(NavigationToolsTest, ABandWhoseCtrlWasLetGoFirstComesOffTheScreen)
{
  ASSERT_NE(app_->GetDisplayMgr()->GetShader(12), nullptr) << "the XOR overlay draws the band";
  twApi_SetTool(kMayaMode0);
  const Pose home = Read();
  const std::vector<unsigned char> frame = Picture();
  twApi_OnKey(kCtrl, 0, 0, 1);
  twApi_OnMouseButton(kLeft, kPress, 100, 100);
  twApi_OnMouseDrag(200, 180);
  EXPECT_NE(Picture(), frame);
  twApi_OnKey(kCtrl, 0, 0, 0);
  // A plain release: no zoom, and without bool 0x10007 no redraw either.
  ForgetFrames();
  twApi_OnMouseButton(kLeft, kRelease, 200, 180);
  EXPECT_FALSE(Drawn());
  EXPECT_EQ(Picture(), frame);
  EXPECT_TRUE(SamePose(Read(), home));
  EXPECT_EQ(Cursor(), 0);
}

TEST_F(NavigationToolsTest, TheRightButtonRowsOfBothModesStandForTheSingleTools)
{
  const std::vector<twVec2f> path = {{420, 240}, {430, 200}, {440, 160}};
  struct Row {
    const char* name;
    int tool;
    std::vector<int> keys;
    int referenceTool;
    int referenceButton;
  };
  const Row rows[] = {
      {"mode 0, none: roll", kMayaMode0, {}, kScreenRotate, kLeft},
      {"mode 0, Ctrl: yaw", kMayaMode0, {kCtrl}, kScreenYaw, kLeft},
      {"mode 0, Shift: pitch", kMayaMode0, {kShift}, kScreenPitch, kLeft},
      {"mode 0, Shift and Ctrl: pitch", kMayaMode0, {kShift, kCtrl}, kScreenPitch, kLeft},
      {"mode 1, none: rotate", kMayaMode1, {}, kTumble, kLeft},
      {"mode 1, Ctrl: dolly", kMayaMode1, {kCtrl}, kDollyY, kLeft},
      {"mode 1, Shift: pan", kMayaMode1, {kShift}, kPan, kLeft},
      {"mode 1, Shift and Ctrl: roll", kMayaMode1, {kShift, kCtrl}, kTumble, kRight},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Pose reference = After(row.referenceTool, row.referenceButton, path);
    Home();
    const Pose home = Read();
    twApi_SetTool(row.tool);
    {
      Held keys(row.keys);
      Gesture(kRight, path);
    }
    EXPECT_FALSE(SamePose(Read(), home));
    EXPECT_TRUE(SamePose(Read(), reference, 1e-6));
    EXPECT_FALSE(RotationPending());
  }
}

TEST_F(NavigationToolsTest, LeftAndMiddleTogetherDollyTheWayTheLastDollyToolChose)
{
  const std::vector<twVec2f> path = {{300, 240}, {360, 200}};
  const Pose horizontal = After(kDollyX, kLeft, path);
  const Pose vertical = After(kDollyY, kLeft, path);
  ASSERT_FALSE(SamePose(horizontal, vertical));
  for (const auto& [flag, expected] : {std::pair{1, horizontal}, {0, vertical}}) {
    SCOPED_TRACE(flag);
    Home();
    twApi_SetBooleanFlag(kHorizontalDollyChosen, flag);
    twApi_SetTool(kMayaMode0);
    twApi_OnMouseButton(kMiddle, kPress, 300, 240);
    twApi_OnMouseButton(kLeft, kPress, 300, 240);
    EXPECT_EQ(Cursor(), 14);
    twApi_OnMouseDrag(360, 200);
    twApi_OnMouseButton(kLeft, kRelease, 360, 200);
    EXPECT_EQ(Cursor(), 9) << "the middle button still pans";
    twApi_OnMouseButton(kMiddle, kRelease, 360, 200);
    EXPECT_EQ(Cursor(), 0);
    EXPECT_TRUE(SamePose(Read(), expected, 1e-6));
  }
}

TEST_F(NavigationToolsTest, EscapeRefitsTheViewAtTheNextRedraw)
{
  const Pose home = Read();
  for (const int tool : {kMayaMode0, kMayaMode1, kRhino}) {
    SCOPED_TRACE(tool);
    twApi_SetTool(tool);
    Gesture(kMiddle, {{300, 240}, {400, 300}});
    twApi_OnMouseWheel(1);
    ASSERT_FALSE(SamePose(Read(), home));
    twApi_OnKey(kEscape, 0, 0, 1);
    EXPECT_TRUE(SamePose(Read(), home, 1e-6));
    twApi_OnKey(kEscape, 0, 0, 0);
  }
}

TEST_F(NavigationToolsTest, EnteringASchemeRedrawsAndLeavesTheCentreWithoutAPickTask)
{
  twApi_SetBooleanFlag(kPivotPick, 1);
  const Pose home = Read();
  twApi_SetTool(kPan);
  twApi_SetLongFlag(kCursorKind, 9);
  ForgetFrames();
  twApi_SetTool(kMayaMode0);
  EXPECT_TRUE(Drawn());
  EXPECT_EQ(RedrawMode(), kRedrawMoving);
  EXPECT_EQ(Cursor(), 0);
  EXPECT_TRUE(SamePose(Read(), home));
}

TEST_F(NavigationToolsTest, ASchemeFoldsARotationInProgressWhenSuspended)
{
  twApi_SetTool(kMayaMode0);
  const Pose home = Read();
  twApi_OnMouseButton(kLeft, kPress, 300, 240);
  twApi_OnMouseDrag(380, 240);
  ASSERT_TRUE(RotationPending());
  // A resize suspends and resumes the current tool.
  ASSERT_EQ(twApi_OnResize(0, kWidth, kHeight - 1), 1);
  EXPECT_FALSE(RotationPending());
  EXPECT_FALSE(SamePose(Read(), home));
}

TEST_F(NavigationToolsTest, AltAndTheRightButtonHoldTheSchemesOverTheCurrentTool)
{
  twApi_SetTool(kPan);
  const Pose rotated = After(kTumble, kLeft, {{300, 240}, {380, 240}});
  Home();
  twApi_SetTool(kPan);
  twApi_OnKey(kAlt, 0, 0, 1);
  EXPECT_EQ(twApi_GetCurrentToolID(), kMayaMode0);
  Gesture(kLeft, {{300, 240}, {380, 240}});
  twApi_OnKey(kAlt, 0, 0, 0);
  EXPECT_EQ(twApi_GetCurrentToolID(), kPan);
  EXPECT_TRUE(SamePose(Read(), rotated, 1e-9));

  Home();
  twApi_SetBooleanFlag(kRightButtonNavigation, 1);
  twApi_OnMouseButton(kRight, kPress, 300, 240);
  EXPECT_EQ(twApi_GetCurrentToolID(), kMayaMode1);
  twApi_OnMouseDrag(380, 240);
  twApi_OnMouseButton(kRight, kRelease, 380, 240);
  EXPECT_EQ(twApi_GetCurrentToolID(), kPan);
  EXPECT_TRUE(SamePose(Read(), rotated, 1e-9));
  EXPECT_FALSE(RotationPending());
}

// --- The Rhino scheme in a CAD host -----------------------------------------------------------

TEST_F(CadHostNavigationTest, TheRightButtonHoldsTheRhinoSchemeAndTheLeftIsLeftAlone)
{
  twApi_SetTool(kPan);
  const Pose rotated = After(kTumble, kLeft, {{300, 240}, {380, 240}});
  Home();
  twApi_SetTool(kPan);
  twApi_OnMouseButton(kRight, kPress, 300, 240);
  EXPECT_EQ(twApi_GetCurrentToolID(), kRhino);
  twApi_OnMouseDrag(380, 240);
  twApi_OnMouseButton(kRight, kRelease, 380, 240);
  EXPECT_EQ(twApi_GetCurrentToolID(), kPan);
  EXPECT_TRUE(SamePose(Read(), rotated, 1e-9));

  Home();
  const Pose home = Read();
  twApi_SetTool(kRhino);
  twApi_SetLongFlag(kCursorKind, 3);
  ForgetFrames();
  Gesture(kLeft, {{300, 240}, {380, 300}});
  EXPECT_TRUE(SamePose(Read(), home));
  EXPECT_EQ(Cursor(), 3);
  EXPECT_FALSE(Drawn());
}

TEST_F(CadHostNavigationTest, TheRhinoRightDragFollowsTheViewTypeAndTheModifiers)
{
  const std::vector<twVec2f> path = {{420, 240}, {430, 200}, {460, 170}};
  struct Row {
    const char* name;
    int viewType;
    std::vector<int> keys;
    int referenceTool;
    int referenceButton;
  };
  const Row rows[] = {
      {"top view: pan", 2, {}, kPan, kLeft},
      {"perspective: rotate", 0, {}, kTumble, kLeft},
      {"Shift and Alt, top view: pan", 2, {kShift, kAlt}, kPan, kLeft},
      {"Shift: pan", 0, {kShift}, kPan, kLeft},
      {"Shift and Ctrl: rotate", 2, {kShift, kCtrl}, kTumble, kLeft},
      {"Ctrl: dolly", 0, {kCtrl}, kDollyY, kLeft},
      {"Alt: roll", 0, {kAlt}, kScreenRotate, kLeft},
      {"Ctrl and Alt: roll", 0, {kCtrl, kAlt}, kScreenRotate, kLeft},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ViewType(row.viewType);
    const Pose reference = After(row.referenceTool, row.referenceButton, path);
    Home();
    const Pose home = Read();
    twApi_SetTool(kRhino);
    {
      Held keys(row.keys);
      Gesture(kRight, path);
    }
    EXPECT_EQ(Cursor(), 0);
    EXPECT_FALSE(SamePose(Read(), home));
    EXPECT_TRUE(SamePose(Read(), reference, 1e-6));
  }
}

}  // namespace

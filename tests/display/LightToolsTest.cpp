// The light tools of twBasic (0x101D and its coloured variant 0x1022) in the
// real kernel with the real twBasic and twKernel modules on an offscreen
// 640x480 view.  Tools are chosen through the tool manager and every press
// and drag goes through it, as the host's input does.  What a test looks at
// is what the operator meets: the application's light flags, the GL light
// state the frame leaves behind, how a lit surface shades under it, the
// messages the host reads, and the pass the view is drawn with.

#include "DisplayHost.h"
#include "TestView.h"
#include "twCamera.h"
#include "twMsg.h"
#include "twShaderData.h"
#include "twToolMgr.h"
#include "twVec2.h"
#include "twVec3.h"
#include "twVec4.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using test_view::kHeadLightFlag;
using test_view::kHeight;
using test_view::kWidth;

constexpr int kLightTool = 0x101D, kColourLightTool = 0x1022, kIdleTool = 0;
constexpr int kFirstFreePass = 0x10000012;

constexpr int kCrystalBoxFlag = 0x1014A;
constexpr int kLightOneFlag = 0x10201, kShininessFlag = 0x10210;
constexpr int kColourModeFlag = 0x20071;
constexpr int kLightOnePosition = 0x70021;

constexpr int kLeftButton = 0, kPress = 0, kRelease = 1;

bool FiniteVector(const twVec4f& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

void ExpectDirection(const twVec3d& actual, const twVec3d& expected, const std::string& what)
{
  EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

twVec3d Xyz(const twVec4f& v) { return {v.x, v.y, v.z}; }

// Light 1's position as the frame left it: in eye space, where the view
// looks along -z with x to the right and y up.
twVec4f LightOneInEye()
{
  GLfloat p[4] = {0, 0, 0, 0};
  glGetLightfv(GL_LIGHT1, GL_POSITION, p);
  return {p[0], p[1], p[2], p[3]};
}

// Draws, after the frame, three small white diffuse squares lit by the GL
// lights the frame left on: one facing the screen's right, one its top and
// one the viewer; answers the red byte of each.  Only diffuse light counts
// (no ambient, no specular), so a square shows 255 times the cosine between
// its normal and the light, or black when it faces away.
std::array<int, 3> ShadeTestSquares()
{
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, kWidth, 0, kHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();  // normals are given in eye space
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  for (GLenum off : {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_BLEND, GL_FOG, GL_COLOR_MATERIAL, GL_CULL_FACE})
    glDisable(off);
  glEnable(GL_LIGHTING);
  const GLfloat none[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  const twVec3f normals[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  std::array<int, 3> red{};
  for (int i = 0; i < 3; ++i) {
    const float x0 = 100.0f + 150.0f * i, y0 = 200.0f;
    glNormal3f(normals[i].x, normals[i].y, normals[i].z);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x0 + 20, y0);
    glVertex2f(x0 + 20, y0 + 20);
    glVertex2f(x0, y0 + 20);
    glEnd();
    red[i] = DisplayHost::ReadPixel(static_cast<int>(x0) + 10, static_cast<int>(y0) + 10)[0];
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  return red;
}

int ExpectedShade(double cosine) { return static_cast<int>(std::lround(255.0 * std::max(0.0, cosine))); }

// Where the light comes from, in eye space, for a press at a window point of
// the 640x480 view: inside the ball's inner disc the light points from the
// ball's centre through the ball's point under the pointer ((x, y, z) / 1.2);
// beyond it the ball's hyperbolic sheet takes over and the light swings on
// towards the edge; far outside the view it swings right round behind the
// scene.
struct Aim {
  const char* name;
  twVec2f press;
  twVec3d light;
};
const Aim kAims[] = {
    {"inside the ball, right of the centre", {480, 240}, {0.41667, 0.0, 0.90906}},
    {"inside the ball, up and left", {240, 360}, {-0.20833, 0.41667, 0.88487}},
    {"right edge, on the sheet", {640, 240}, {0.81971, 0.0, 0.57278}},
    {"top edge, on the sheet", {320, 480}, {0.0, 0.81971, 0.57278}},
    {"top right corner", {640, 480}, {0.70016, 0.70016, 0.13982}},
    {"bottom left corner", {0, 0}, {-0.70016, -0.70016, 0.13982}},
    {"far outside the view: the chord is clamped", {1920, 1440}, {0.0, 0.0, -1.0}},
};

class LightToolsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.started());
    ASSERT_TRUE(host_.Open(0, nullptr, 0, -2));
    display_ = host_.display();
    app_ = &host_.app();
    tools_ = app_->GetToolMgr();
    camera_ = display_->GetCamera(0);
    ASSERT_NE(tools_, nullptr);
    ASSERT_NE(camera_, nullptr);
    ASSERT_EQ(display_->GetActiveViewWidth(), kWidth);
    ASSERT_EQ(display_->GetActiveViewHeight(), kHeight);
    Look({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    ServeQueuedRedraws();
    Messages();
  }

  // A perspective camera from eye to centre, no fit pending, no scene.
  void Look(const twVec3d& eye, const twVec3d& centre, const twVec3d& up)
  {
    camera_->SetViewType(0);
    camera_->SetEye(eye.x, eye.y, eye.z);
    camera_->SetCenter(centre.x, centre.y, centre.z);
    camera_->SetUp(up.x, up.y, up.z);
    camera_->SetFitRequest(false);
    camera_->SetBoundingBox(twBox3d());
  }

  bool Select(int toolId) { return tools_->SetTool(toolId, false, 0); }
  void Press(twVec2f at) { ASSERT_TRUE(tools_->OnMouseButton(kLeftButton, kPress, at)); }
  void Release(twVec2f at) { ASSERT_TRUE(tools_->OnMouseButton(kLeftButton, kRelease, at)); }
  void Drag(twVec2f to) { ASSERT_TRUE(tools_->OnMouseDrag(to)); }
  void Click(twVec2f at)
  {
    Press(at);
    Release(at);
  }

  // Draws what the view has queued, as the host's timer would; answers how
  // many frames that took.
  int ServeQueuedRedraws()
  {
    int frames = 0;
    while (display_->HasPendingRedraw(0) && frames < 10) {
      display_->OnTimer(0);
      ++frames;
    }
    return frames;
  }

  // Everything the kernel has queued for the host, oldest first.
  std::vector<twMsg> Messages()
  {
    std::vector<twMsg> taken;
    twMsg msg;
    while (app_->GetMsg(&msg))
      taken.push_back(msg);
    return taken;
  }

  twVec4f LightOne() { return app_->GetVec4fFlag(kLightOnePosition); }
  void SetLightOne(const twVec4f& v) { app_->SetVec4fFlag(kLightOnePosition, v, false); }

  DisplayHost host_{DisplayHost::kProduct};
  twDisplayMgrImpl* display_ = nullptr;
  twAppImpl* app_ = nullptr;
  twToolMgr* tools_ = nullptr;
  twCamera* camera_ = nullptr;
};

bool HasMessage(const std::vector<twMsg>& messages, int msgClass, int code, int a, int b)
{
  return std::any_of(messages.begin(), messages.end(), [&](const twMsg& m) {
    return m.msgClass == msgClass && m.code == code && m.GetInt(0) == a && m.GetInt(1) == b;
  });
}

int CountCode(const std::vector<twMsg>& messages, int msgClass, int code)
{
  return static_cast<int>(std::count_if(messages.begin(), messages.end(), [&](const twMsg& m) {
    return m.msgClass == msgClass && m.code == code;
  }));
}

// --- Entering and leaving ------------------------------------------------------------------

TEST_F(LightToolsTest, EnteringSwapsTheHeadLightForLightOneAndDrawsTheToolsOwnPass)
{
  app_->SetBooleanFlag(kCrystalBoxFlag, true, false);
  ASSERT_TRUE(app_->GetBooleanFlag(kHeadLightFlag));
  ASSERT_FALSE(app_->GetBooleanFlag(kLightOneFlag));
  ASSERT_FALSE(app_->GetBooleanFlag(kShininessFlag));
  ASSERT_FALSE(display_->HasPass(kFirstFreePass));

  ASSERT_TRUE(Select(kLightTool));
  EXPECT_EQ(tools_->GetCurrentToolID(), kLightTool);
  EXPECT_FALSE(app_->GetBooleanFlag(kCrystalBoxFlag));
  EXPECT_FALSE(app_->GetBooleanFlag(kHeadLightFlag));
  EXPECT_TRUE(app_->GetBooleanFlag(kLightOneFlag));
  EXPECT_TRUE(app_->GetBooleanFlag(kShininessFlag));
  const std::vector<twMsg> messages = Messages();
  EXPECT_TRUE(HasMessage(messages, 1, 2, kCrystalBoxFlag, 0));
  EXPECT_TRUE(HasMessage(messages, 1, 2, kHeadLightFlag, 0));
  EXPECT_TRUE(HasMessage(messages, 1, 2, kLightOneFlag, 1));
  EXPECT_TRUE(HasMessage(messages, 1, 2, kShininessFlag, 1));
  EXPECT_EQ(CountCode(messages, 1, 72), 0) << "only the coloured variant tells of vertex colours";

  // The tool's pass: the first free id, a whole frame of eighteen records.
  EXPECT_EQ(display_->GetRedrawMode(), kFirstFreePass);
  ASSERT_TRUE(display_->HasPass(kFirstFreePass));
  const twPassList pass = *display_->GetPassList(kFirstFreePass);
  const struct {
    int shaderId;
    bool enabled;
  } expected[] = {
      {1, true},        {0x30003, true}, {9, false},       {0x30003, true},  {9, false},      {0x30003, true},
      {10, true},       {9, false},      {9, true},        {11, true},       {0x30001, true}, {0x30001, true},
      {0x30001, true},  {0x40001, true}, {0x60000, false}, {2, true},        {0x10004, true}, {8, true},
  };
  ASSERT_EQ(pass.size(), std::size(expected));
  int i = 0;
  for (const twShaderData* record : pass) {
    EXPECT_EQ(record->shaderId, expected[i].shaderId) << "record " << i;
    EXPECT_EQ(record->enabled, expected[i].enabled) << "record " << i;
    ++i;
  }

  // The view is redrawn with it: the frame lights with light 1 alone.
  EXPECT_EQ(ServeQueuedRedraws(), 1);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));

  // Entering again, after another tool, builds nothing new.
  ASSERT_TRUE(Select(kIdleTool));
  ASSERT_TRUE(Select(kLightTool));
  EXPECT_EQ(display_->GetRedrawMode(), kFirstFreePass);
  EXPECT_EQ(*display_->GetPassList(kFirstFreePass), pass);
  EXPECT_EQ(display_->NewPassId(), kFirstFreePass + 1);
}

TEST_F(LightToolsTest, LeavingGivesTheHeadLightBackAndTheCrystalBoxOnlyIfItWasShown)
{
  const struct {
    const char* name;
    bool boxBefore;
  } cases[] = {{"box shown before", true}, {"box hidden before", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_->SetBooleanFlag(kCrystalBoxFlag, c.boxBefore, false);
    ASSERT_TRUE(Select(kLightTool));
    Click({480, 240});
    Messages();

    ASSERT_TRUE(Select(kIdleTool));
    EXPECT_EQ(app_->GetBooleanFlag(kCrystalBoxFlag), c.boxBefore);
    EXPECT_TRUE(app_->GetBooleanFlag(kHeadLightFlag));
    EXPECT_FALSE(app_->GetBooleanFlag(kLightOneFlag));
    EXPECT_FALSE(app_->GetBooleanFlag(kShininessFlag));
    const std::vector<twMsg> messages = Messages();
    EXPECT_TRUE(HasMessage(messages, 1, 2, kHeadLightFlag, 1));
    EXPECT_TRUE(HasMessage(messages, 1, 2, kLightOneFlag, 0));
    EXPECT_TRUE(HasMessage(messages, 1, 2, kShininessFlag, 0));

    // The next frame is the head light's again; light 1 keeps its aim for
    // the next time.
    ServeQueuedRedraws();
    ASSERT_TRUE(display_->Redraw(0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    ExpectDirection(Xyz(LightOne()), kAims[0].light, "light 1 after leaving");
  }
}

TEST_F(LightToolsTest, TheColouredVariantShowsVertexColoursAndTellsTheHost)
{
  ASSERT_EQ(app_->GetLongFlag(kColourModeFlag), 2);
  ASSERT_TRUE(Select(kColourLightTool));
  EXPECT_EQ(app_->GetLongFlag(kColourModeFlag), 1);
  EXPECT_FALSE(app_->GetBooleanFlag(kHeadLightFlag));
  EXPECT_TRUE(app_->GetBooleanFlag(kLightOneFlag));

  // The host learns of the colour mode first, then of the vertex colours
  // once the lights are switched.
  const std::vector<twMsg> messages = Messages();
  const auto position = [&](int code, int a) {
    return std::find_if(messages.begin(), messages.end(),
                        [&](const twMsg& m) { return m.msgClass == 1 && m.code == code && m.GetInt(0) == a; }) -
           messages.begin();
  };
  ASSERT_EQ(CountCode(messages, 1, 72), 1);
  const auto notice = position(72, 1);
  EXPECT_LT(position(3, kColourModeFlag), notice);
  EXPECT_LT(position(2, kLightOneFlag), notice);
  EXPECT_TRUE(HasMessage(messages, 1, 3, kColourModeFlag, 1));

  // It aims light 1 as the plain tool does.
  Click(kAims[2].press);
  ExpectDirection(Xyz(LightOne()), kAims[2].light, "light 1");
  ExpectDirection(Xyz(LightOneInEye()), kAims[2].light, "light 1 in the frame");

  // Leaving keeps the colour mode, and the head light comes back.
  ASSERT_TRUE(Select(kIdleTool));
  EXPECT_EQ(app_->GetLongFlag(kColourModeFlag), 1);
  EXPECT_TRUE(app_->GetBooleanFlag(kHeadLightFlag));
  EXPECT_FALSE(app_->GetBooleanFlag(kLightOneFlag));
}

TEST_F(LightToolsTest, EachToolKeepsOnePassOfItsOwn)
{
  ASSERT_TRUE(Select(kLightTool));
  const int plain = display_->GetRedrawMode();
  ASSERT_TRUE(Select(kColourLightTool));
  const int coloured = display_->GetRedrawMode();
  ASSERT_TRUE(Select(kLightTool));
  ASSERT_TRUE(Select(kColourLightTool));
  EXPECT_EQ(plain, kFirstFreePass);
  EXPECT_EQ(coloured, kFirstFreePass + 1);
  EXPECT_EQ(display_->GetRedrawMode(), coloured);
  EXPECT_EQ(display_->GetPassList(coloured)->size(), 18u);
  EXPECT_EQ(display_->NewPassId(), kFirstFreePass + 2);
}

// --- Aiming --------------------------------------------------------------------------------

TEST_F(LightToolsTest, APressAimsLightOneFromThatSideOfTheScreenWhateverTheCamera)
{
  // The same presses under a camera from the front and one from the side
  // with z up: the light keeps to the screen's side of the press.  The flag
  // holds it in the scene, the frame in eye space.
  const struct {
    const char* name;
    twVec3d eye, up;
    std::function<twVec3d(const twVec3d&)> toScene;  // eye-space direction in the scene
  } cameras[] = {
      {"from the front", {0, 0, 5}, {0, 1, 0}, [](const twVec3d& e) { return e; }},
      // Looking along -x with z up: screen right is +y, screen up +z, the
      // viewer +x.
      {"from the side, z up", {5, 0, 0}, {0, 0, 1}, [](const twVec3d& e) { return twVec3d(e.z, e.x, e.y); }},
  };
  ASSERT_TRUE(Select(kLightTool));
  for (const auto& camera : cameras) {
    Look(camera.eye, {0, 0, 0}, camera.up);
    for (const Aim& aim : kAims) {
      const std::string what = std::string(camera.name) + ", " + aim.name;
      SCOPED_TRACE(what);
      SetLightOne({0, 0, 1, 0});
      Click(aim.press);

      const twVec4f flag = LightOne();
      ASSERT_TRUE(FiniteVector(flag));
      ExpectDirection(Xyz(flag), camera.toScene(aim.light), "light 1 flag");
      EXPECT_EQ(flag.w, 0.0f);

      // The frame drawn at the press: light 1 alone, from that side.
      EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
      EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
      const twVec4f inEye = LightOneInEye();
      ExpectDirection(Xyz(inEye), aim.light, "light 1 in the frame");
      EXPECT_EQ(inEye.w, 0.0f);
      const std::array<int, 3> shade = ShadeTestSquares();
      EXPECT_NEAR(shade[0], ExpectedShade(aim.light.x), 2) << "square facing right";
      EXPECT_NEAR(shade[1], ExpectedShade(aim.light.y), 2) << "square facing up";
      EXPECT_NEAR(shade[2], ExpectedShade(aim.light.z), 2) << "square facing the viewer";
    }
  }
}

TEST_F(LightToolsTest, ADragAimsByWhereThePointerIsNotByTheWayItTook)
{
  ASSERT_TRUE(Select(kLightTool));
  // A tool on top may have given the head light back meanwhile; the press
  // takes it again, even at the centre, where the light itself stays.
  app_->SetBooleanFlag(kHeadLightFlag, true, false);
  app_->SetBooleanFlag(kLightOneFlag, false, false);
  const twVec4f before(0.25f, -0.5f, 0.75f, 0.0f);
  SetLightOne(before);
  Press({320, 240});
  EXPECT_EQ(LightOne(), before) << "a press at the very centre turns nothing";
  EXPECT_FALSE(app_->GetBooleanFlag(kHeadLightFlag));
  EXPECT_TRUE(app_->GetBooleanFlag(kLightOneFlag));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));

  Drag(kAims[0].press);
  ExpectDirection(Xyz(LightOne()), kAims[0].light, "first stop");
  ExpectDirection(Xyz(LightOneInEye()), kAims[0].light, "first stop, in the frame");
  Drag(kAims[4].press);
  ExpectDirection(Xyz(LightOne()), kAims[4].light, "second stop");
  ExpectDirection(Xyz(LightOneInEye()), kAims[4].light, "second stop, in the frame");
  Drag(kAims[0].press);
  ExpectDirection(Xyz(LightOne()), kAims[0].light, "back at the first stop");
  Release(kAims[0].press);
  ExpectDirection(Xyz(LightOne()), kAims[0].light, "the release leaves it");
}

TEST_F(LightToolsTest, APositionalLightStaysPositional)
{
  ASSERT_TRUE(Select(kLightTool));
  SetLightOne({4, 5, 6, 1});
  Click(kAims[1].press);
  const twVec4f flag = LightOne();
  ExpectDirection(Xyz(flag), kAims[1].light, "light 1");
  EXPECT_EQ(flag.w, 1.0f);
  EXPECT_EQ(LightOneInEye().w, 1.0f);
}

// A view squeezed to no width or height has no ball to map the pointer onto:
// presses and drags there leave light 1 as it was (and finite), while the
// tool still stands in for the head light.
TEST_F(LightToolsTest, AViewWithoutAreaLeavesTheLightAlone)
{
  const struct {
    const char* name;
    int width, height;
  } sizes[] = {{"no width", 0, kHeight}, {"no height", kWidth, 0}, {"nothing", 0, 0}};
  const twVec2f places[] = {{0, 0}, {100, 300}, {-20, 700}};
  ASSERT_TRUE(Select(kLightTool));
  const twVec4f before(0.0f, 0.6f, 0.8f, 0.0f);
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(display_->OnResize(0, size.width, size.height));
    SetLightOne(before);
    for (const twVec2f& at : places) {
      Press(at);
      Drag({at.x + 10, at.y + 10});
      Release({at.x + 10, at.y + 10});
      EXPECT_TRUE(FiniteVector(LightOne()));
      EXPECT_EQ(LightOne(), before) << at.x << ", " << at.y;
    }
    EXPECT_FALSE(app_->GetBooleanFlag(kHeadLightFlag));
    EXPECT_TRUE(app_->GetBooleanFlag(kLightOneFlag));
  }

  // The view back to its size: the trackball works again.
  ASSERT_TRUE(display_->OnResize(0, kWidth, kHeight));
  Click(kAims[0].press);
  ExpectDirection(Xyz(LightOne()), kAims[0].light, "after the resize");
}

}  // namespace

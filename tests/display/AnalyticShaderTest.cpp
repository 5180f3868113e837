// The analytic shader in the pass that draws while the view moves
// (0x10000002), run by the real kernel with the real twBasic, twKernel and
// twAnalyticSurfaceMgr modules on an offscreen 640 x 480 view.  The view
// looks down -z from above the origin, orthographic, 8 units wide: one
// unit is 80 pixels.  What a test looks at is the frame the pass leaves:
// which pixels the primitives cover and in which colour, and the GL state.

#include "DisplayHost.h"
#include "TestView.h"
#include "twAnalyticCylinder.h"
#include "twAnalyticDisk.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twAnalyticTrapezoid.h"
#include "twCamera.h"
#include "twCylinder3d.h"
#include "twDataBaseMgr.h"
#include "twMat4.h"
#include "twShader.h"
#include "twShaderDataAnalytics.h"
#include "twSphere3d.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using test_view::kBackground;
using test_view::kBlack;
using test_view::kGreen;
using test_view::kHeight;
using test_view::kPi;
using test_view::kRed;
using test_view::kWhite;
using test_view::kWidth;

constexpr int kMovingPass = 0x10000002;
constexpr int kAnalyticShader = 0x10009;

// The frame's RGB bytes, rows from the bottom.
class Frame {
public:
  Frame()
  {
    rgb_.resize(size_t(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb_.data());
    Save();
  }
  Pixel At(int x, int y) const
  {
    const unsigned char* p = &rgb_[(size_t(y) * kWidth + x) * 3];
    return {p[0], p[1], p[2]};
  }
  bool operator==(const Frame& o) const { return rgb_ == o.rgb_; }
  // Whether some pixel within `reach` of (x, y) passes the test.
  bool Near(int x, int y, int reach, const std::function<bool(const Pixel&)>& test) const
  {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (test(At(x + dx, y + dy)))
          return true;
    return false;
  }
  bool Near(int x, int y, int reach, const Pixel& colour) const
  {
    return Near(x, y, reach, [&](const Pixel& p) { return p == colour; });
  }
  // The first and last column of row y that differ from the background,
  // between x0 and x1; (-1, -1) when none does.
  std::array<int, 2> CoveredColumns(int y, int x0, int x1) const
  {
    std::array<int, 2> run = {-1, -1};
    for (int x = x0; x <= x1; ++x)
      if (At(x, y) != kBackground) {
        if (run[0] < 0)
          run[0] = x;
        run[1] = x;
      }
    return run;
  }
  std::array<int, 2> CoveredRows(int x, int y0, int y1) const
  {
    std::array<int, 2> run = {-1, -1};
    for (int y = y0; y <= y1; ++y)
      if (At(x, y) != kBackground) {
        if (run[0] < 0)
          run[0] = y;
        run[1] = y;
      }
    return run;
  }

private:
  // With TW_SCREENSHOT_DIR set, every frame read is also written there as a
  // PPM picture named after the test, for a person to look at.
  void Save() const
  {
    const char* folder = std::getenv("TW_SCREENSHOT_DIR");
    if (!folder)
      return;
    static int taken = 0;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ofstream out(std::string(folder) + "/" + name + "-" + std::to_string(++taken) + ".ppm", std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (int y = kHeight - 1; y >= 0; --y)
      out.write(reinterpret_cast<const char*>(&rgb_[size_t(y) * kWidth * 3]), kWidth * 3);
  }

  std::vector<unsigned char> rgb_;
};

// The view pixel of a scene point in z = 0.
int PixelX(double x) { return static_cast<int>(std::lround(kWidth / 2 + 80.0 * x)); }
int PixelY(double y) { return static_cast<int>(std::lround(kHeight / 2 + 80.0 * y)); }

twPlane3d PlaneFrame(const twVec3d& origin, const twVec3d& u, const twVec3d& v)
{
  return twPlane3d::FromOriginAndAxes(origin, u, v);
}

class AnalyticShaderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.started());
    ASSERT_TRUE(host_.Open(0, nullptr, 0, -2));
    display_ = host_.display();
    app_ = &host_.app();
    camera_ = display_->GetCamera(0);
    ASSERT_NE(camera_, nullptr);
    analytics_ = app_->GetDataBaseMgr()->GetAnalyticSurfaceMgr();
    ASSERT_NE(analytics_, nullptr);
    // A flat background and no floor grid, which would cross the view.
    app_->SetBooleanFlag(twViewFlag::kGridShown, false, false);
    app_->SetLongFlag(0x20073, 0, false);
    app_->SetVec3fFlag(0x60000, twVec3f(0.2f, 0.4f, 0.6f), false);
  }
  void TearDown() override { analytics_->Clear(); }

  // One frame of the moving pass, looking down -z at the origin.
  Frame Draw()
  {
    camera_->SetViewType(1);
    camera_->SetEye(0, 0, 10);
    camera_->SetCenter(0, 0, 0);
    camera_->SetUp(0, 1, 0);
    camera_->SetFieldOfView(8.0f);
    camera_->SetFitRequest(false);
    display_->SetRedrawMode(kMovingPass);
    EXPECT_TRUE(display_->Redraw(0));
    return Frame();
  }

  twAnalyticPlane* AddPlane(int index)
  {
    twAnalyticPlane* plane = analytics_->GetPlane(index);
    twPlane3d frame = PlaneFrame({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    frame.umin = -1.5, frame.umax = 1.0, frame.vmin = -0.5, frame.vmax = 1.0;
    frame.symmetricU = frame.symmetricV = false;
    plane->SetPlane3d(frame);
    return plane;
  }
  twAnalyticDisk* AddDisk(int index)
  {
    twAnalyticDisk* disk = analytics_->GetDisk(index);
    twPlane3d frame = PlaneFrame({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    frame.umin = frame.vmin = -2.0;
    frame.umax = frame.vmax = 2.0;
    disk->SetPlane3d(frame);
    return disk;
  }
  // Parallel sides along x at y = -1 (half-length 0.5) and y = 1 (1.5).
  twAnalyticTrapezoid* AddTrapezoid(int index)
  {
    twAnalyticTrapezoid* trapezoid = analytics_->GetTrapezoid(index);
    twPlane3d frame = PlaneFrame({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    frame.umin = -1.0, frame.umax = 1.0, frame.vmin = 0.5, frame.vmax = 1.5;
    frame.symmetricU = frame.symmetricV = false;
    trapezoid->SetPlane3d(frame);
    return trapezoid;
  }
  // Upright: its axis along y, radius 1, from y = -1.5 to 1.5.
  twAnalyticCylinder* AddCylinder(int index)
  {
    twAnalyticCylinder* cylinder = analytics_->GetCylinder(index);
    twCylinder3d shape(twPlane3d::FromOriginAndAxes({0, 0, 0}, {0, 0, 1}, {1, 0, 0}));
    shape.umin = shape.vmin = -1.0;
    shape.umax = shape.vmax = 1.0;
    shape.wmin = -1.5, shape.wmax = 1.5;
    cylinder->SetCylinder3d(shape);
    return cylinder;
  }
  // Semi-axes 1.2 along x, 0.6 along y and z.
  twAnalyticSphere* AddSphere(int index)
  {
    twAnalyticSphere* sphere = analytics_->GetSphere(index);
    twSphere3d shape(twPlane3d::FromOriginAndAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    shape.umax = 1.2, shape.vmax = 0.6, shape.wmax = 0.6;
    shape.umin = -1.2, shape.vmin = shape.wmin = -0.6;
    sphere->SetSphere3d(shape);
    return sphere;
  }

  twShaderDataAnalytics* PassRecord()
  {
    for (twShaderData* record : *display_->GetPassList(kMovingPass))
      if (auto* analytics = dynamic_cast<twShaderDataAnalytics*>(record))
        return analytics;
    return nullptr;
  }

  DisplayHost host_{DisplayHost::kProduct};
  twDisplayMgrImpl* display_ = nullptr;
  twAppImpl* app_ = nullptr;
  twCamera* camera_ = nullptr;
  twAnalyticSurfaceMgr* analytics_ = nullptr;
};

TEST_F(AnalyticShaderTest, APlaneFillsItsExtentRectangleAndNothingElse)
{
  AddPlane(1);
  const Frame frame = Draw();
  const int x0 = PixelX(-1.5), x1 = PixelX(1.0), y0 = PixelY(-0.5), y1 = PixelY(1.0);
  const Pixel inside = frame.At((x0 + x1) / 2, (y0 + y1) / 2);
  EXPECT_NE(inside, kBackground);
  int covered = 0, outside = 0;
  // The middle of the view, clear of the corner triad and the overlays.
  for (int y = 60; y < kHeight - 60; ++y)
    for (int x = 60; x < kWidth - 60; ++x) {
      const bool in = x > x0 + 2 && x < x1 - 2 && y > y0 + 2 && y < y1 - 2;
      const bool out = x < x0 - 2 || x > x1 + 2 || y < y0 - 2 || y > y1 + 2;
      covered += in && frame.At(x, y) == inside;
      outside += out && frame.At(x, y) != kBackground;
    }
  EXPECT_EQ(covered, (x1 - x0 - 5) * (y1 - y0 - 5)) << "one even face";
  EXPECT_EQ(outside, 0);
}

// Every case draws a frame equal to the empty scene's.
TEST_F(AnalyticShaderTest, NothingShowsWhereTheShaderIsOffOrTheObjectIsNotTheUsers)
{
  const Frame empty = Draw();
  struct Row {
    const char* name;
    std::function<void()> scene;
  };
  const auto everything = [this] {
    AddPlane(1);
    AddDisk(2);
    AddTrapezoid(3);
    AddCylinder(4);
    AddSphere(5);
  };
  const Row rows[] = {
      {"bool flag 0x10144 off",
       [&] {
         everything();
         app_->SetBooleanFlag(twViewFlag::kAnalyticsShown, false, false);
       }},
      {"the pass's record disabled",
       [&] {
         everything();
         PassRecord()->enabled = false;
       }},
      {"every object hidden",
       [&] {
         everything();
         for (int index = 1; index <= 5; ++index)
           analytics_->GetObject(index)->SetVisible(false, false);
       }},
      {"a tool's plane 0x150000", [&] { AddPlane(0x150000); }},
      {"a plane at 0x100000", [&] { AddPlane(0x100000); }},
      {"a sphere at 0x300000", [&] { AddSphere(0x300000); }},
      {"the panorama's sphere 0x3F0000", [&] { AddSphere(0x3F0000); }},
      {"a widget's cylinder 0x400000", [&] { AddCylinder(0x400000); }},
      {"cylinder and sphere, neither solid nor wire",
       [&] {
         AddCylinder(4);
         AddSphere(5);
         app_->SetBooleanFlag(twViewFlag::kAnalyticSolids, false, false);
         app_->SetBooleanFlag(twViewFlag::kAnalyticWires, false, false);
       }},
  };
  ASSERT_NE(PassRecord(), nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.scene();
    EXPECT_TRUE(Draw() == empty);
    analytics_->Clear();
    app_->SetBooleanFlag(twViewFlag::kAnalyticsShown, true, false);
    app_->SetBooleanFlag(twViewFlag::kAnalyticSolids, true, false);
    app_->SetBooleanFlag(twViewFlag::kAnalyticWires, true, false);
    PassRecord()->enabled = true;
  }
  // The last indices below the tools' ranges are the user's.
  AddCylinder(0x3FFFFF);
  EXPECT_FALSE(Draw() == empty);
  analytics_->Clear();
  AddSphere(0x2FFFFF);
  EXPECT_FALSE(Draw() == empty);
}

TEST_F(AnalyticShaderTest, ADiskIsOutlinedRedWhenSelectedElseWhiteWithItsAxes)
{
  AddDisk(2);
  Frame frame = Draw();
  // Points of the circle of radius 2 between the axes, clear of the disk's
  // information panel at the top right.
  std::vector<std::array<double, 2>> circle;
  for (const double degrees : {60.0, 135.0, 225.0, 315.0})
    circle.push_back({2.0 * std::cos(degrees * kPi / 180.0), 2.0 * std::sin(degrees * kPi / 180.0)});
  for (const auto& [x, y] : circle)
    EXPECT_TRUE(frame.Near(PixelX(x), PixelY(y), 2, kWhite)) << x << ", " << y;
  // Black towards umin and vmin, red towards umax, green towards vmax.
  EXPECT_EQ(frame.At(PixelX(-1.0), PixelY(0.0)), kBlack);
  EXPECT_EQ(frame.At(PixelX(0.0), PixelY(-1.0)), kBlack);
  EXPECT_EQ(frame.At(PixelX(1.0), PixelY(0.0)), kRed);
  EXPECT_EQ(frame.At(PixelX(0.0), PixelY(1.0)), kGreen);
  EXPECT_EQ(frame.At(PixelX(1.0), PixelY(1.0)), kBackground) << "an outline, not a face";

  analytics_->SelectObject(2, false);
  frame = Draw();
  for (const auto& [x, y] : circle) {
    EXPECT_TRUE(frame.Near(PixelX(x), PixelY(y), 2, kRed)) << x << ", " << y;
    EXPECT_FALSE(frame.Near(PixelX(x), PixelY(y), 2, kWhite)) << x << ", " << y;
  }
}

TEST_F(AnalyticShaderTest, ATrapezoidIsOutlinedInHalfGreyOrHalfRedWhenSelected)
{
  AddTrapezoid(3);
  const auto half = [](int c) { return c == 127 || c == 128; };
  const auto grey = [&](const Pixel& p) { return half(p[0]) && half(p[1]) && half(p[2]); };
  const auto darkRed = [&](const Pixel& p) { return half(p[0]) && p[1] == 0 && p[2] == 0; };
  Frame frame = Draw();
  // On the short side, the long side and both slanted sides.
  const std::array<double, 2> sides[] = {{0.0, -1.0}, {0.0, 1.0}, {-1.0, 0.0}, {1.0, 0.0}};
  for (const auto& [x, y] : sides)
    EXPECT_TRUE(frame.Near(PixelX(x), PixelY(y), 2, grey)) << x << ", " << y;
  EXPECT_FALSE(frame.Near(PixelX(0.6), PixelY(-1.0), 2, grey)) << "the short side ends at 0.5";
  EXPECT_EQ(frame.At(PixelX(0.0), PixelY(0.0)), kBackground);

  analytics_->SelectObject(3, false);
  frame = Draw();
  for (const auto& [x, y] : sides)
    EXPECT_TRUE(frame.Near(PixelX(x), PixelY(y), 2, darkRed)) << x << ", " << y;
}

TEST_F(AnalyticShaderTest, ACylinderIsItsFullWidthAtMidHeightAndAYellowWireWithoutItsSolid)
{
  AddCylinder(4);
  app_->SetBooleanFlag(twViewFlag::kAnalyticWires, false, false);
  Frame frame = Draw();
  for (const double y : {-1.2, 0.0, 1.2}) {
    SCOPED_TRACE("height " + std::to_string(y));
    const std::array<int, 2> run = frame.CoveredColumns(PixelY(y), 60, kWidth - 60);
    EXPECT_NEAR(run[0], PixelX(-1.0), 2);
    EXPECT_NEAR(run[1], PixelX(1.0), 2);
  }
  const std::array<int, 2> column = frame.CoveredRows(PixelX(0.3), 60, kHeight - 60);
  EXPECT_NEAR(column[0], PixelY(-1.5), 2);
  EXPECT_NEAR(column[1], PixelY(1.5), 2);

  app_->SetBooleanFlag(twViewFlag::kAnalyticSolids, false, false);
  app_->SetBooleanFlag(twViewFlag::kAnalyticWires, true, false);
  frame = Draw();
  // Drawn lit, as the solid: a full yellow where the light falls square.
  const auto yellow = [](const Pixel& p) { return p[0] > 230 && p[1] == p[0] && p[2] < 40; };
  // Rings at mid-height and at the top, two of the lines along the axis,
  // and open space between the lines.
  EXPECT_TRUE(frame.Near(PixelX(0.25), PixelY(0.0), 2, yellow));
  EXPECT_TRUE(frame.Near(PixelX(0.25), PixelY(1.5), 2, yellow));
  EXPECT_TRUE(frame.Near(PixelX(std::sin(172.8 * kPi / 180)), PixelY(0.7), 2, yellow));
  EXPECT_TRUE(frame.Near(PixelX(std::sin(208.8 * kPi / 180)), PixelY(-0.7), 2, yellow));
  int background = 0;
  for (int x = PixelX(-0.9); x <= PixelX(0.9); ++x)
    background += frame.At(x, PixelY(0.08)) == kBackground;
  EXPECT_GT(background, 100) << "no solid behind the wire";
}

TEST_F(AnalyticShaderTest, ASphereShowsItsSilhouetteAtUmax)
{
  AddSphere(5);
  app_->SetBooleanFlag(twViewFlag::kAnalyticWires, false, false);
  const Frame frame = Draw();
  const std::array<int, 2> row = frame.CoveredColumns(kHeight / 2, 60, kWidth - 60);
  EXPECT_NEAR(row[0], PixelX(-1.2), 2);
  EXPECT_NEAR(row[1], PixelX(1.2), 2);
  const std::array<int, 2> column = frame.CoveredRows(kWidth / 2, 60, kHeight - 60);
  EXPECT_NEAR(column[0], PixelY(-1.2), 2) << "a round sphere of radius umax, whatever vmax";
  EXPECT_NEAR(column[1], PixelY(1.2), 2);

  // As a wire: the equator through umax and vmax, and the meridian through
  // u, seen edge on, in red over everything.
  app_->SetBooleanFlag(twViewFlag::kAnalyticSolids, false, false);
  app_->SetBooleanFlag(twViewFlag::kAnalyticWires, true, false);
  const Frame wire = Draw();
  const auto yellow = [](const Pixel& p) { return p[0] > 230 && p[1] == p[0] && p[2] < 40; };
  const auto red = [](const Pixel& p) { return p[0] > 230 && p[1] < 40 && p[2] < 40; };
  const double c = std::cos(kPi / 4);
  EXPECT_TRUE(wire.Near(PixelX(1.2 * c), PixelY(0.6 * c), 2, yellow));
  EXPECT_TRUE(wire.Near(PixelX(-1.2 * c), PixelY(-0.6 * c), 2, yellow));
  EXPECT_TRUE(wire.Near(PixelX(0.6), PixelY(0.0), 1, red));
  EXPECT_TRUE(wire.Near(PixelX(-1.0), PixelY(0.0), 1, red));
}

// The GL state a pass may change, read back.
std::vector<double> GLState()
{
  std::vector<double> state;
  for (const GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_COLOR_MATERIAL, GL_BLEND, GL_CULL_FACE, GL_LIGHT0})
    state.push_back(glIsEnabled(cap));
  const auto ints = [&](GLenum name, int count) {
    GLint v[16] = {};
    glGetIntegerv(name, v);
    state.insert(state.end(), v, v + count);
  };
  const auto floats = [&](GLenum name, int count) {
    GLfloat v[16] = {};
    glGetFloatv(name, v);
    state.insert(state.end(), v, v + count);
  };
  ints(GL_DEPTH_WRITEMASK, 1);
  ints(GL_POLYGON_MODE, 2);
  ints(GL_SHADE_MODEL, 1);
  ints(GL_MATRIX_MODE, 1);
  ints(GL_LIGHT_MODEL_TWO_SIDE, 1);
  ints(GL_COLOR_MATERIAL_FACE, 1);
  ints(GL_COLOR_MATERIAL_PARAMETER, 1);
  ints(GL_MODELVIEW_STACK_DEPTH, 1);
  ints(GL_ATTRIB_STACK_DEPTH, 1);
  floats(GL_LINE_WIDTH, 1);
  floats(GL_CURRENT_COLOR, 4);
  floats(GL_CURRENT_NORMAL, 3);
  floats(GL_MODELVIEW_MATRIX, 16);
  floats(GL_PROJECTION_MATRIX, 16);
  for (const GLenum face : {GL_FRONT, GL_BACK}) {
    GLfloat v[4] = {};
    for (const GLenum parameter : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_SHININESS}) {
      glGetMaterialfv(face, parameter, v);
      state.insert(state.end(), v, v + (parameter == GL_SHININESS ? 1 : 4));
    }
  }
  return state;
}

TEST_F(AnalyticShaderTest, DrawingLeavesTheGLStateAsItFoundIt)
{
  AddPlane(1);
  AddDisk(2);
  AddTrapezoid(3);
  AddCylinder(4);
  AddSphere(5);
  analytics_->SelectObject(2, false);
  Draw();
  twShader* shader = display_->GetShader(kAnalyticShader);
  ASSERT_NE(shader, nullptr);

  // A state unlike anything the shader sets.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glDepthMask(GL_FALSE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glShadeModel(GL_FLAT);
  glMatrixMode(GL_PROJECTION);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glColorMaterial(GL_FRONT, GL_EMISSION);
  glLineWidth(3.0f);
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
  glNormal3f(0.0f, 1.0f, 0.0f);
  const GLfloat specular[4] = {0.2f, 0.3f, 0.4f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 3.0f);
  const std::vector<double> before = GLState();

  twShaderDataAnalytics record;
  shader->Draw(&record, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(GLState(), before);
  glMatrixMode(GL_MODELVIEW);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

}  // namespace

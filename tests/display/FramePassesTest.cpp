// The passes that frame every redraw (frame set-up, clear, default light and
// frame swap with its 2-D overlays), run by the real kernel with the real
// twBasic and twKernel modules on an offscreen 640x480 view.  Scenes are
// point sets and meshes of the kernel's managers; what a test looks at is
// what the frame leaves behind: the GL matrices, viewport and light state
// read back, the camera, and the pixels.

#include "DisplayHost.h"
#include "TestView.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twMat4.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twShader.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataFrameSetup.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCameraOp.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec4.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using test_view::GLMatrix;
using test_view::kBackgroundModeFlag;
using test_view::kBlack;
using test_view::kEmptyScenePass;
using test_view::kFlatColourFlag;
using test_view::kHeadLightFlag;
using test_view::kHeight;
using test_view::kPi;
using test_view::kWhite;
using test_view::kWidth;

// These ids go to the typed setters of the application: the anchor and gradient ids to
// SetVec3fFlag, the shown, panel and legend switches to SetBooleanFlag, and the field of view and
// legend values to SetFloatFlag.
constexpr int kEyeAnchorFlag = 0x60013, kCenterAnchorFlag = 0x60014;
constexpr int kMeshesShownFlag = 0x10105, kPointsShownFlag = 0x10100;
constexpr int kFitFieldOfViewSwitch = 0x10B04, kFitFieldOfViewFlag = 0x40029;
constexpr int kGradientBottomFlag = 0x60001, kGradientTopFlag = 0x60002;
constexpr int kLeftPanelFlag = 0x10158, kRightPanelFlag = 0x10159;
// First ids of two runs of string flags: line j of a panel is the base plus j, for j from 0 to 9.
// The id after the ten, 0x5100A on the right, is no panel line.
constexpr int kLeftLines = 0x50000, kRightLines = 0x51000;
constexpr int kLegendFlag = 0x19009;
constexpr int kLegendMin = 0x4B00A, kLegendMax = 0x4B00B, kLegendMean = 0x4B00C, kLegendStd = 0x4B00D;

// The depth row of a projection with these planes.  The GL keeps its
// matrices in single precision: compared to a millionth of their size.
void ExpectDepthRow(const twMat4d& p, bool perspective, double nearPlane, double farPlane)
{
  // The expected entries follow the standard GL projection formulas. Near 3 and far 300 in
  // perspective give a = -303 / 297 = -1.0202 and b = -1800 / 297 = -6.0606. The orthographic slab
  // from -5000 to 5000 gives a = -0.0002 and b = 0. The planes must differ, since both entries
  // divide by their distance.
  const double depth = farPlane - nearPlane;
  const double a = perspective ? -(farPlane + nearPlane) / depth : -2.0 / depth;
  const double b = perspective ? -2.0 * farPlane * nearPlane / depth : -(farPlane + nearPlane) / depth;
  // The bound is absolute below a magnitude of one and relative above it, so an entry of -6.06 may
  // be off by 6e-6 while one of -0.0002 still gets 1e-6 rather than a bound finer than single
  // precision noise near one.
  EXPECT_NEAR(p(2, 2), a, 1e-6 * std::max(1.0, std::fabs(a))) << "near " << nearPlane << ", far " << farPlane;
  EXPECT_NEAR(p(2, 3), b, 1e-6 * std::max(1.0, std::fabs(b))) << "near " << nearPlane << ", far " << farPlane;
}

bool FiniteMatrix(const twMat4d& m)
{
  // Both infinities and NaN fail here. Tests check this before they compare entries, so that a
  // degenerate view is reported as such and not as a long list of unequal numbers.
  return std::all_of(std::begin(m.m), std::end(m.m), [](double v) { return std::isfinite(v); });
}

// Normalised device coordinates of a world point through the frame's GL
// matrices; w is the clip-space w (positive in front of the eye).
struct Device {
  // The first three are already divided by w. That division can also bring a point behind the eye
  // into the range -1 to 1, so w is kept for tests that must tell the two apart.
  double x, y, z, w;
};
Device ToDevice(const twVec3d& p)
{
  // Points are column vectors, indexed as m(row, column), so the model-view acts first and must
  // stand on the right of the product.
  const twMat4d m = GLMatrix(GL_PROJECTION_MATRIX) * GLMatrix(GL_MODELVIEW_MATRIX);
  const double c[4] = {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
                       m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
                       m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3),
                       m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3)};
  return {c[0] / c[3], c[1] / c[3], c[2] / c[3], c[3]};
}

// The eye looks down -z in this space, so points ahead of it have a negative z. With the eye at
// (0, 0, 5) looking at the origin, the origin maps to (0, 0, -5).
twVec3d EyeSpace(const twVec3d& p) { return TransformPointMat4d(GLMatrix(GL_MODELVIEW_MATRIX), p); }

// Where the frame looks from and along, in world space.
twVec3d FrameEye() { return TransformPointMat4d(GLMatrix(GL_MODELVIEW_MATRIX).Inverse(), {0, 0, 0}); }
// The third row of the model-view rotation is the world direction pointing back at the viewer, and
// its negation is the viewing direction. For an eye at (0, 0, 5) looking at the origin the row is
// (0, 0, 1) and the result (0, 0, -1). The result has unit length because the rotation is
// orthonormal, which ExpectRigid checks.
twVec3d FrameForward()
{
  const twMat4d m = GLMatrix(GL_MODELVIEW_MATRIX);
  return {-m(2, 0), -m(2, 1), -m(2, 2)};
}

// The rotation part of the model-view is orthonormal (single precision).
void ExpectRigid(const twMat4d& m)
{
  // A fatal failure returns from this helper and not from the test that called it, so the caller
  // goes on with its own checks.
  ASSERT_TRUE(FiniteMatrix(m));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Rows are paired with each other: a row with itself must give 1, two different rows 0. A
      // look-at built from an up vector parallel to the view would collapse a row and fail here.
      const double dot = m(r, 0) * m(c, 0) + m(r, 1) * m(c, 1) + m(r, 2) * m(c, 2);
      EXPECT_NEAR(dot, r == c ? 1.0 : 0.0, 1e-6) << r << "," << c;
    }
}

// The tolerance holds per component, not for the distance. A tolerance of 0 demands exact
// equality, which tests use for camera values the frame must not touch.
void ExpectNear(const twVec3d& a, const twVec3d& b, double tolerance, const char* what)
{
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

std::vector<twVec3d> Corners(const twBox3d& box)
{
  // The bits of i choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is therefore
  // (max.x, min.y, max.z).
  std::vector<twVec3d> corners;
  for (int i = 0; i < 8; ++i)
    corners.push_back({(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                       (i & 4) ? box.max.z : box.min.z});
  return corners;
}

Pixel ReadPixel(int x, int y) { return DisplayHost::ReadPixel(x, y); }

float ReadDepth(int x, int y)
{
  // A depth lies between 0 and 1, so if the read fails and leaves the variable alone, the -1
  // matches no expected value.
  float depth = -1.0f;
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth;
}

// The RGB bytes of the whole view, for comparing two frames.
std::vector<unsigned char> ReadFrame()
{
  std::vector<unsigned char> rgb(size_t(kWidth) * kHeight * 3);
  // GL pads rows to four bytes by default. A row of 640 pixels takes 1920 bytes and needs no
  // padding, but with alignment 1 the offset (y * kWidth + x) * 3 holds for other widths too. Row
  // 0 is the bottom of the view.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

// Pixels of exactly this colour in the rectangle [x0, x1] x [y0, y1].
int CountPixels(const Pixel& colour, int x0, int y0, int x1, int y1)
{
  // The whole view is read back on each call and the rectangle includes both its end columns and
  // rows. The bounds are not clipped, so the rectangle must lie inside the view. Pixel (10, 2)
  // sits at byte (2 * 640 + 10) * 3 = 3870.
  const std::vector<unsigned char> rgb = ReadFrame();
  int count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const unsigned char* p = &rgb[(size_t(y) * kWidth + x) * 3];
      count += p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2];
    }
  return count;
}

void ExpectPixelNear(const Pixel& actual, const Pixel& expected, int tolerance, const std::string& what)
{
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " channel " << i;
}

// GoogleTest builds a new fixture for each test, so host, flags, scene and camera do not carry
// over from one test to the next. Inside a test they do: a table-driven loop must set again, or
// switch off, whatever an earlier row changed. The usual order is to fill the scene, place the
// camera, set flags, draw with Frame() and then read back.
class FramePassesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so tests use the pointers below
    // without checking them again. The view must be open before its camera is fetched.
    ASSERT_TRUE(host_.started());
    ASSERT_TRUE(host_.Open(0, nullptr, 0, -2));
    display_ = host_.display();
    app_ = &host_.app();
    camera_ = display_->GetCamera(0);
    ASSERT_NE(camera_, nullptr);
    // Tests name pixels such as (320, 240) outright and derive aspects from 640 / 480, so a view
    // of another size would make their numbers meaningless.
    ASSERT_EQ(display_->GetActiveViewWidth(), kWidth);
    ASSERT_EQ(display_->GetActiveViewHeight(), kHeight);
  }

  // One frame of the empty-scene pass: set-up, light, clear, overlays.
  void Frame()
  {
    // The failure of the assertion below ends Frame() alone. The calling test continues and then
    // reads whatever the previous frame left.
    display_->SetRedrawMode(kEmptyScenePass);
    ASSERT_TRUE(display_->Redraw(0));
  }

  // A camera looking from eye to centre with no fit pending and no scene box.
  void Aim(int viewType, const twVec3d& eye, const twVec3d& centre, const twVec3d& up = {0, 1, 0})
  {
    // This does not call Update(), with which other tests bring the camera to the home position of
    // its view type; here the given eye, centre and up are to stand as they are.
    camera_->SetViewType(viewType);
    camera_->SetEye(eye.x, eye.y, eye.z);
    camera_->SetCenter(centre.x, centre.y, centre.z);
    camera_->SetUp(up.x, up.y, up.z);
    // A pending fit would move the eye during the frame, and a scene box would decide the near and
    // far planes. Since both are wiped here, a test that wants its own box or a fit must set it
    // after Aim().
    camera_->SetFitRequest(false);
    camera_->SetBoundingBox(twBox3d());
  }

  twVec3d Eye() { return {camera_->GetEye()[0], camera_->GetEye()[1], camera_->GetEye()[2]}; }
  twVec3d Centre() { return {camera_->GetCenter()[0], camera_->GetCenter()[1], camera_->GetCenter()[2]}; }
  twVec3d Up() { return {camera_->GetUp()[0], camera_->GetUp()[1], camera_->GetUp()[2]}; }

  twPointSet* AddPoints(int index, std::initializer_list<twVec3f> points)
  {
    // The set comes from the point manager of the data base, so it counts towards the scene box as
    // soon as it holds points. Coordinates are stored in single precision, which is why box
    // comparisons allow about 1e-6.
    twPointSet* set = app_->GetDataBaseMgr()->GetPointMgr()->CreatePointSet({index, 0x11000000, nullptr, nullptr});
    set->CreateAttribute(27);
    for (const twVec3f& p : points)
      set->SetPointXYZ(set->AddElement(), p.x, p.y, p.z);
    return set;
  }

  // A closed cube mesh with corners at offset and offset + size.
  void AddCube(int index, float size, float offset)
  {
    // Vertex i takes its coordinates from the bits of i, x from bit 0, y from bit 1 and z from bit
    // 2. Vertex 6 is (offset, offset + size, offset + size). The face table below relies on this
    // numbering.
    twTriMesh* mesh = app_->GetDataBaseMgr()->GetSurfaceMgr()->CreateMesh(index, 0x12000000, nullptr, nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(27);
    for (int i = 0; i < 8; ++i)
      vertices->SetPointXYZ(vertices->AddElement(), offset + size * float(i & 1),
                            offset + size * float((i >> 1) & 1), offset + size * float((i >> 2) & 1));
    // Two triangles per side, wound counter-clockwise as seen from outside. For {0, 2, 1} the
    // edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0, -1), which points out of the
    // side at the lowest z. Changing the vertex numbering above would break this.
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    twTriSet* set = mesh->GetTriSet();
    set->CreateAttribute(27);
    for (const auto& f : faces)
      set->SetFaceVertices(set->AddElement(), f);
    // Topology and bounding box are derived from the vertices and faces, so both calls come after
    // the last of these has been added.
    mesh->BuildTopology(1, 0, 100);
    mesh->ResetBoundingBox();
  }

  void ClearScene()
  {
    // Loops call this before they add the points of the next case under the same index 1, so that
    // the fitted box comes from that case alone.
    app_->GetDataBaseMgr()->GetSurfaceMgr()->Clear();
    app_->GetDataBaseMgr()->GetPointMgr()->Clear();
  }

  void ExpectBox(const twBox3d& expected, double tolerance)
  {
    // Without a box the comparison would run on whatever an empty box holds, so its presence is
    // settled first.
    ASSERT_TRUE(camera_->HasBoundingBox());
    const twBox3d box = camera_->GetBoundingBox();
    ExpectNear(box.min, expected.min, tolerance, "box min");
    ExpectNear(box.max, expected.max, tolerance, "box max");
  }

  // The host is built with the fixture, while the three pointers stay null until SetUp has opened
  // the view. They are borrowed from the host's objects and the fixture never deletes them.
  DisplayHost host_{DisplayHost::kProduct};
  twDisplayMgrImpl* display_ = nullptr;
  twAppImpl* app_ = nullptr;
  twCamera* camera_ = nullptr;
};

// --- Frame set-up: projection --------------------------------------------------------------

TEST_F(FramePassesTest, AViewWithoutAreaTakesAspectTwo)
{
  // A view squeezed to nothing is not drawn by the display manager; the pass
  // still runs for it (here without a record) and must stay finite.
  twShader* frameSetup = display_->GetShader(1);
  ASSERT_NE(frameSetup, nullptr);
  const struct {
    const char* name;
    int width, height;
  } sizes[] = {{"no height", kWidth, 0}, {"no width", 0, kHeight}, {"nothing", 0, 0}};
  const struct {
    const char* name;
    int viewType;
    bool withBox;
  } views[] = {{"perspective", 0, true}, {"orthographic", 1, true}, {"orthographic, no scene", 1, false}};
  for (const auto& size : sizes) {
    for (const auto& view : views) {
      SCOPED_TRACE(std::string(size.name) + ", " + view.name);
      // The display manager is told the size first, and the pass is then called directly on line
      // with its own Draw, because a regular redraw would skip a view without area.
      ASSERT_TRUE(display_->OnResize(0, size.width, size.height));
      Aim(view.viewType, {0, 0, 5}, {0, 0, 0});
      // The same number is read in two ways: as an angle of 8 degrees in perspective and as a
      // visible width of 8 units in an orthographic view.
      camera_->SetFieldOfView(8.0f);
      if (view.withBox)
        camera_->SetBoundingBox(twBox3d({-1, -1, -1}, {1, 1, 1}));

      frameSetup->Draw(nullptr, 0);
      const twMat4d projection = GLMatrix(GL_PROJECTION_MATRIX);
      ASSERT_TRUE(FiniteMatrix(projection));
      EXPECT_TRUE(FiniteMatrix(GLMatrix(GL_MODELVIEW_MATRIX)));
      if (view.viewType == 0) {
        // The two focal entries of a perspective projection differ by the aspect alone, so their
        // quotient is the aspect, whatever the opening angle.
        EXPECT_NEAR(projection(1, 1) / projection(0, 0), 2.0, 1e-6);
      } else {
        // A width of 8 gives 2 / 8 = 0.25. At aspect 2 the height is 4, which gives 2 / 4 = 0.5,
        // written here as 4 / 8.
        EXPECT_NEAR(projection(0, 0), 2.0 / 8.0, 1e-7);
        EXPECT_NEAR(projection(1, 1), 4.0 / 8.0, 1e-7);
      }
    }
  }
}

TEST_F(FramePassesTest, AnEmptySceneResetsTheCameraAndClearsTheFit)
{
  const struct {
    const char* name;
    int displayMode;
    int viewType;
  } cases[] = {
      {"scene view, perspective", 0, 0},
      {"scene view, orthographic", 0, 1},
      {"whole scene, perspective", 8, 0},
      {"whole scene, orthographic", 8, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_->SetLongFlag(twViewFlag::kDisplayMode, c.displayMode, false);
    camera_->SetViewType(c.viewType);
    // Update() brings the camera to the home position of the current view type and display mode,
    // so both are set before it. The state saved next is what the frame has to restore.
    camera_->Update();
    const twCameraState home = camera_->GetState();
    // Each property compared below is first moved away from its home value, so that one left out
    // of the reset shows up.
    camera_->SetEye(7, 8, 9);
    camera_->SetCenter(1, 1, 1);
    camera_->SetUp(1, 0, 0);
    camera_->SetFieldOfView(55.0f);
    camera_->SetNear(0.5f);
    camera_->SetFitRequest(true);

    Frame();
    EXPECT_FALSE(camera_->IsFitRequested());
    EXPECT_FALSE(camera_->HasBoundingBox());
    ExpectNear(Eye(), home.eye, 1e-12, "eye");
    ExpectNear(Centre(), home.center, 1e-12, "centre");
    ExpectNear(Up(), home.up, 1e-12, "up");
    EXPECT_FLOAT_EQ(camera_->GetFieldOfView(), home.fieldOfView);
    const twMat4d projection = GLMatrix(GL_PROJECTION_MATRIX);
    if (c.viewType == 1) {
      // Without a scene an orthographic view keeps a fixed deep slab.
      ExpectDepthRow(projection, false, -5000.0, 5000.0);
      EXPECT_NEAR(projection(0, 0), 2.0 / home.fieldOfView, 1e-7);
    } else {
      // The near plane was set to 0.5 above, so 0.1 proves that it was reset too. The float
      // literal matches the single precision value the camera holds.
      ExpectDepthRow(projection, true, 0.1f, 1000.0);
    }
  }
}

TEST_F(FramePassesTest, NearAndFarFollowTheSceneDepth)
{
  // The eye at the origin looking down -z: eye space is world space, so a
  // box's z range is its depth range.
  const struct {
    const char* name;
    int viewType;
    bool withBox;
    double zmin, zmax;
    float cameraNear, cameraFar;  // before the frame
    // In front of the eye the rows fit one pattern. The near plane is 0.3 of the nearest depth in
    // perspective and 0.1 in an orthographic view: 10 gives 3 or 1. The far plane is 1.1 times the
    // farthest depth, but at least 100 times near: 1000 gives 1100, while 20 would give 22 and is
    // raised to 300 or 100. A box that reaches behind the eye gets the smallest near plane, 0.001
    // or 1e-8, and one wholly behind it a far plane of 10000.
    double expectedNear, expectedFar;
  } cases[] = {
      {"perspective, box reaching behind the eye", 0, true, -10, 1, 0.1f, 1000, 0.001, 11},
      {"perspective, box behind the eye", 0, true, 5, 10, 0.1f, 1000, 0.001, 10000},
      {"perspective, shallow box: far is 100 near", 0, true, -20, -10, 0.1f, 1000, 3, 300},
      {"perspective, deep box", 0, true, -1000, -10, 0.1f, 1000, 3, 1100},
      {"perspective, no box: near raised", 0, false, 0, 0, 1e-5f, 1000, 0.001, 1000},
      {"perspective, no box: far is 100 near", 0, false, 0, 0, 0.5f, 20, 0.5, 50},
      {"orthographic, box reaching behind the eye", 1, true, -10, 1, 0.1f, 1000, 1e-8, 11},
      {"orthographic, box behind the eye", 1, true, 5, 10, 0.1f, 1000, 1e-8, 10000},
      {"orthographic, shallow box: far is 100 near", 1, true, -20, -10, 0.1f, 1000, 1, 100},
      {"orthographic, deep box", 1, true, -1000, -10, 0.1f, 1000, 1, 1100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Aim(c.viewType, {0, 0, 0}, {0, 0, -1});
    camera_->SetFieldOfView(c.viewType == 0 ? 40.0f : 10.0f);
    // The planes set here decide the result in the rows without a box: a near plane of 1e-5 is
    // raised to 0.001, one of 0.5 is kept, and the far plane of 20 moves out to 50. With a box the
    // values are replaced.
    camera_->SetNear(c.cameraNear);
    camera_->SetFar(c.cameraFar);
    if (c.withBox)
      camera_->SetBoundingBox(twBox3d({-1, -1, c.zmin}, {1, 1, c.zmax}));

    Frame();
    // The camera keeps its planes in single precision, so the bound is relative; a fixed one could
    // not suit both 1e-8 and 10000.
    EXPECT_NEAR(camera_->GetNear(), c.expectedNear, c.expectedNear * 1e-5);
    EXPECT_NEAR(camera_->GetFar(), c.expectedFar, c.expectedFar * 1e-5);
    const twMat4d projection = GLMatrix(GL_PROJECTION_MATRIX);
    ASSERT_TRUE(FiniteMatrix(projection));
    // Compared with the camera's planes and not with the table, which shows that the GL received
    // the very planes the camera now reports.
    ExpectDepthRow(projection, c.viewType == 0, camera_->GetNear(), camera_->GetFar());
    if (c.viewType == 0) {
      // The opening angle is the camera's, the aspect the view's.
      EXPECT_NEAR(projection(1, 1), 1.0 / std::tan(20.0 * kPi / 180.0), 1e-5);
      EXPECT_NEAR(projection(1, 1) / projection(0, 0), double(kWidth) / kHeight, 1e-6);
    } else {
      // A width of 10 gives 2 / 10 = 0.2. The height at 640 x 480 is 7.5, so the second entry is 2
      // / 7.5 = 0.2667.
      EXPECT_NEAR(projection(0, 0), 2.0 / 10.0, 1e-7);
      EXPECT_NEAR(projection(1, 1), 2.0 * kWidth / kHeight / 10.0, 1e-7);
    }
  }
}

TEST_F(FramePassesTest, DisplayModeThreeLeavesThePreviousFrame)
{
  AddPoints(1, {{0, 0, 0}, {2, 2, 2}});
  Frame();
  const twMat4d projection = GLMatrix(GL_PROJECTION_MATRIX), modelView = GLMatrix(GL_MODELVIEW_MATRIX);
  const float nearPlane = camera_->GetNear(), farPlane = camera_->GetFar();

  app_->SetLongFlag(twViewFlag::kDisplayMode, 3, false);
  // In another display mode the new eye and the pending fit would both alter the matrices. Here
  // they must have no effect on them, and the request must remain for a later frame.
  camera_->SetEye(30, 0, 0);
  camera_->SetFitRequest(true);
  Frame();
  // Exact equality is right here, because the matrices are not computed again but left as they
  // were.
  EXPECT_EQ(GLMatrix(GL_PROJECTION_MATRIX), projection);
  EXPECT_EQ(GLMatrix(GL_MODELVIEW_MATRIX), modelView);
  EXPECT_TRUE(camera_->IsFitRequested());
  ExpectNear(Eye(), {30, 0, 0}, 0, "eye");
  EXPECT_EQ(camera_->GetNear(), nearPlane);
  EXPECT_EQ(camera_->GetFar(), farPlane);
}

// --- Frame set-up: fitting -----------------------------------------------------------------

TEST_F(FramePassesTest, FitsWidenOnlyTheFlatAxesOfTheScene)
{
  const double flat = std::sqrt(5.0) / 2.0;  // half the diagonal of a 2 x 1 scan
  const struct {
    const char* name;
    // The list merely refers to an array whose life is tied to the table it is written in. The
    // rows are therefore used by reference and in place; a list kept beyond the table would
    // dangle.
    std::initializer_list<twVec3f> points;
    // A flat axis opens by half the diagonal of the scene to either side. The line from (0, 5, 5)
    // to (4, 5, 5) has diagonal 4, so y and z become 5 - 2 = 3 to 5 + 2 = 7. A single point has no
    // diagonal and opens by 0.01 each way. Axes that have an extent keep it, as the solid box
    // shows.
    twBox3d expected;
  } cases[] = {
      {"a single point", {{1, 2, 3}}, {{0.99, 1.99, 2.99}, {1.01, 2.01, 3.01}}},
      {"a flat scan", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}}, {{0, 0, -flat}, {2, 1, flat}}},
      {"a line", {{0, 5, 5}, {4, 5, 5}}, {{0, 3, 3}, {4, 7, 7}}},
      {"a solid box", {{-1, -2, -3}, {1, 2, 3}}, {{-1, -2, -3}, {1, 2, 3}}},
  };
  for (const int displayMode : {0, 8}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (displayMode == 0 ? ", scene view" : ", whole scene"));
      ClearScene();
      AddPoints(1, c.points);
      app_->SetLongFlag(twViewFlag::kDisplayMode, displayMode, false);
      camera_->SetViewType(0);
      camera_->Update();
      // Taken before the frame, since the fit moves the eye. The fitted view is later held against
      // this direction.
      const twVec3d direction = (Centre() - Eye()).Normalized();
      camera_->SetFitRequest(true);

      Frame();
      EXPECT_FALSE(camera_->IsFitRequested());
      ExpectBox(c.expected, 1e-6);
      ASSERT_TRUE(FiniteMatrix(GLMatrix(GL_MODELVIEW_MATRIX)));
      ASSERT_TRUE(FiniteMatrix(GLMatrix(GL_PROJECTION_MATRIX)));
      // The view keeps its direction and frames the box about its middle,
      // with every corner between the near and the far plane.
      ExpectNear(FrameForward(), direction, 1e-6, "direction");
      const twVec3d middle = c.expected.GetCenter();
      // 1e-5 is the distance the fit falls back to when a box is too small to stand back from, as
      // ATinyBoxKeepsTheViewDirection shows. These boxes must get a real framing distance.
      EXPECT_GT((middle - Eye()).Length(), 1e-5);
      const Device centre = ToDevice(middle);
      EXPECT_NEAR(centre.x, 0.0, 1e-4);
      EXPECT_NEAR(centre.y, 0.0, 1e-4);
      for (const twVec3d& corner : Corners(c.expected)) {
        const Device d = ToDevice(corner);
        // Checked along with the depth, because a corner behind the eye could be divided into the
        // valid range as well.
        EXPECT_GT(d.w, 0.0);
        EXPECT_GE(d.z, -1.0);
        EXPECT_LE(d.z, 1.0);
      }
    }
  }
}

TEST_F(FramePassesTest, AnOrthographicWidthIsNoFramingAngle)
{
  // A width of 180-360 read as an angle has a negative tangent and would put
  // the eye beyond the box: the framing distance comes from the home field
  // of view instead, whatever the width.
  AddPoints(1, {{0, 0, 0}, {2, 2, 2}});
  app_->SetFloatFlag(kFitFieldOfViewFlag, 30.0f, false);
  // The framing distance is 0.4 times the diagonal of the box's outline over the tangent of half
  // the home angle. The outline of a cube of edge 2 seen along z has the diagonal 2.828, so 1.1314
  // / tan 15 = 4.222 and the eye ends at z = 5.222.
  const double distance = 0.4 * 2.0 * std::sqrt(2.0) / std::tan(15.0 * kPi / 180.0);
  for (const int displayMode : {0, 8}) {
    for (const float width : {300.0f, 200.0f, 5.0f}) {
      SCOPED_TRACE("display mode " + std::to_string(displayMode) + ", width " + std::to_string(width));
      app_->SetLongFlag(twViewFlag::kDisplayMode, displayMode, false);
      // The view already passes through the middle of the box in x and y, so the fit has to change
      // the distance alone and the expected eye stays at x = y = 1.
      Aim(1, {1, 1, 40}, {1, 1, 0});
      camera_->SetFieldOfView(width);
      camera_->SetFitRequest(true);

      Frame();
      ExpectNear(Eye(), {1, 1, 1 + distance}, 1e-5, "eye");
      ExpectNear(Centre(), {1, 1, 1}, 1e-6, "centre");
      ExpectNear(FrameForward(), {0, 0, -1}, 1e-6, "direction");
      EXPECT_LT(EyeSpace({1, 1, 1}).z, 0.0) << "the box lies in front of the eye";
      for (const twVec3d& corner : Corners({{0, 0, 0}, {2, 2, 2}})) {
        const Device d = ToDevice(corner);
        EXPECT_LE(std::fabs(d.x), 1.0);
        EXPECT_LE(std::fabs(d.y), 1.0);
        EXPECT_GE(d.z, -1.0);
        EXPECT_LE(d.z, 1.0);
      }
      // The scene view then takes the box's width with a tenth to spare.
      if (displayMode == 0) {
        // The box is 2 high and the height is what limits it: 2 * 640 / 480 = 2.667 of width shows
        // it exactly, and a tenth more gives 2.933.
        EXPECT_NEAR(camera_->GetFieldOfView(), 1.1 * 2.0 * kWidth / kHeight, 1e-5);
      } else {
        // The whole scene view keeps the given width. Even the narrowest, 5, shows a height of
        // 3.75, so the corner checks above hold for a box of 2.
        EXPECT_FLOAT_EQ(camera_->GetFieldOfView(), width);
      }
    }
  }
}

TEST_F(FramePassesTest, APerspectiveAngleThatCannotFrameFallsBackToTheHomeAngle)
{
  // An angle of 0 (a view-set record applied as it stands), a straight
  // angle or more, or no number would put the eye at infinity or behind the
  // box: the fit frames with the home field of view instead.
  AddPoints(1, {{0, 0, 0}, {2, 2, 2}});
  app_->SetFloatFlag(kFitFieldOfViewFlag, 30.0f, false);
  const double distance = 0.4 * 2.0 * std::sqrt(2.0) / std::tan(15.0 * kPi / 180.0);
  for (const int displayMode : {0, 8}) {
    // An angle of 200 has the half angle 100 with the tangent -5.67, so 1.1314 / -5.67 = -0.2
    // would place the eye past the centre. NaN has its own entry because comparisons with it are
    // false, so a plain range check can let it through.
    for (const float angle : {0.0f, 200.0f, -20.0f, std::numeric_limits<float>::quiet_NaN()}) {
      SCOPED_TRACE("display mode " + std::to_string(displayMode) + ", angle " + std::to_string(angle));
      app_->SetLongFlag(twViewFlag::kDisplayMode, displayMode, false);
      Aim(0, {1, 1, 40}, {1, 1, 0});
      camera_->SetFieldOfView(angle);
      camera_->SetFitRequest(true);

      Frame();
      // A NaN eye fails this comparison as well, because a NaN difference is not within the
      // tolerance.
      ExpectNear(Eye(), {1, 1, 1 + distance}, 1e-5, "eye");
      EXPECT_LT(EyeSpace({1, 1, 1}).z, 0.0) << "the box lies in front of the eye";
      EXPECT_TRUE(FiniteMatrix(GLMatrix(GL_PROJECTION_MATRIX)));
      EXPECT_TRUE(FiniteMatrix(GLMatrix(GL_MODELVIEW_MATRIX)));
    }
  }
}

TEST_F(FramePassesTest, TheFrameLeavesTheModelViewSelectedForTheObjectPasses)
{
  // The set-up alone: the object passes after it push their own matrices.
  twShader* setup = display_->GetShader(1);
  ASSERT_NE(setup, nullptr);
  twShaderDataFrameSetup record;
  // Another matrix mode is selected first, so that the model-view mode found afterwards must have
  // been set by the pass and not left over from start-up.
  glMatrixMode(GL_TEXTURE);
  setup->Draw(&record, 0);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(FramePassesTest, ATinyBoxKeepsTheViewDirection)
{
  // The diagonal of this box is about 1.7e-6, well under the 1e-5 that the test expects between
  // eye and centre.
  AddPoints(1, {{0, 0, 0}, {1e-6f, 1e-6f, 1e-6f}});
  for (const int displayMode : {0, 8}) {
    SCOPED_TRACE("display mode " + std::to_string(displayMode));
    app_->SetLongFlag(twViewFlag::kDisplayMode, displayMode, false);
    camera_->SetViewType(0);
    camera_->Update();
    const twVec3d direction = (Centre() - Eye()).Normalized();
    camera_->SetFitRequest(true);

    Frame();
    // Too close to stand back from: the centre goes just in front of the eye.
    const twVec3d view = Centre() - Eye();
    // The length is pinned before the direction is used, since normalising a vector that had
    // shrunk to nothing would say nothing about the view.
    EXPECT_NEAR(view.Length(), 1e-5, 1e-9);
    ExpectNear(view.Normalized(), direction, 1e-6, "camera direction");
    ASSERT_TRUE(FiniteMatrix(GLMatrix(GL_MODELVIEW_MATRIX)));
    ASSERT_TRUE(FiniteMatrix(GLMatrix(GL_PROJECTION_MATRIX)));
    ExpectNear(FrameForward(), direction, 1e-6, "frame direction");
  }
}

TEST_F(FramePassesTest, AnchorModesKeepTheFittedViewingVector)
{
  // A cube of edge 2 seen along -z: its outline's diagonal is 2 sqrt 2.
  AddPoints(1, {{0, 0, 0}, {2, 2, 2}});
  app_->SetFloatFlag(kFitFieldOfViewFlag, 30.0f, false);
  const twVec3d eyeAnchor{5, 6, 7}, centreAnchor{-3, -2, -1};
  app_->SetVec3fFlag(kEyeAnchorFlag, twVec3f(5, 6, 7), false);
  app_->SetVec3fFlag(kCenterAnchorFlag, twVec3f(-3, -2, -1), false);
  // Takes the full opening angle in degrees; dividing by 360 instead of 180 halves it. An angle of
  // 20 gives 1.1314 / tan 10 = 6.416 and one of 30 gives 4.222.
  const auto framing = [](double degrees) { return 0.4 * 2.0 * std::sqrt(2.0) / std::tan(degrees * kPi / 360.0); };
  const struct {
    const char* name;
    int viewType;
    // With the switch on, the flag's 30 degrees replace the camera's 20 for the framing. The
    // orthographic rows use 30 either way, since their 300 is a width.
    bool fieldOfViewFromFlag;
    float fieldOfView;
    double distance;
    float fieldOfViewAfter;  // perspective only
  } cases[] = {
      {"perspective", 0, false, 20.0f, framing(20), 20.0f},
      {"perspective, home field of view", 0, true, 20.0f, framing(30), 30.0f},
      {"orthographic", 1, false, 300.0f, framing(30), 0},
      {"orthographic, home field of view", 1, true, 300.0f, framing(30), 0},
  };
  for (const auto& c : cases) {
    for (const int anchor : {0, 1, 2, 3}) {
      SCOPED_TRACE(std::string(c.name) + ", anchor mode " + std::to_string(anchor));
      app_->SetBooleanFlag(kFitFieldOfViewSwitch, c.fieldOfViewFromFlag, false);
      app_->SetLongFlag(twViewFlag::kAnchorMode, anchor, false);
      Aim(c.viewType, {0, 0, 10}, {0, 0, 0});
      camera_->SetFieldOfView(c.fieldOfView);
      camera_->SetFitRequest(true);

      Frame();
      // The vector runs from eye to centre. The fit determines it once, and the anchor mode
      // decides which end is fixed. At 20 degrees it is (0, 0, -6.416): mode 0 puts the eye at z =
      // 1 + 6.416 = 7.416, mode 1 puts the centre at 7 - 6.416 = 0.584, and mode 2 puts the eye at
      // -1 + 6.416 = 5.416. Mode 3 moves neither end.
      const twVec3d vector{0, 0, -c.distance};
      switch (anchor) {
        case 0:
          ExpectNear(Eye(), twVec3d(1, 1, 1) - vector, 1e-5, "eye");
          ExpectNear(Centre(), {1, 1, 1}, 1e-6, "centre");
          break;
        case 1:
          ExpectNear(Eye(), eyeAnchor, 1e-6, "eye");
          ExpectNear(Centre(), eyeAnchor + vector, 1e-5, "centre");
          ExpectNear(FrameEye(), eyeAnchor, 1e-6, "frame eye");
          break;
        case 2:
          ExpectNear(Centre(), centreAnchor, 1e-6, "centre");
          ExpectNear(Eye(), centreAnchor - vector, 1e-5, "eye");
          break;
        default:
          ExpectNear(Eye(), {0, 0, 10}, 0, "eye");
          ExpectNear(Centre(), {0, 0, 0}, 0, "centre");
          break;
      }
      ExpectNear(FrameForward(), {0, 0, -1}, 1e-6, "direction");
      if (c.viewType == 0) {
        // This holds in the four anchor modes, so the field of view is taken over from the flag
        // even where mode 3 leaves eye and centre alone.
        EXPECT_FLOAT_EQ(camera_->GetFieldOfView(), c.fieldOfViewAfter);
      }
      if (anchor == 1) {
        // The eye anchored: the depth range reaches a box diagonal from it.
        EXPECT_FLOAT_EQ(camera_->GetNear(), 1e-8f);
        // The cube of edge 2 has the diagonal 2 * 1.732 = 3.464. The range is measured from the
        // eye regardless of where the box lies.
        EXPECT_NEAR(camera_->GetFar(), 2.0 * std::sqrt(3.0), 1e-5);
      }
    }
  }
}

TEST_F(FramePassesTest, AxisViewsFrameTheBoxAlongTheirViewingAxis)
{
  // A box of different extents on every axis, so that a depth taken along
  // the wrong axis shows as a cut corner or a wrong depth range.
  const twBox3d box{{0, 0, 0}, {40, 20, 10}};
  AddPoints(1, {{0, 0, 0}, {40, 20, 10}});
  // The diagonal is the root of 2100, 45.826, and the eye stands back one and a half times that,
  // 68.739.
  const double diagonal = std::sqrt(40.0 * 40 + 20 * 20 + 10 * 10);
  const struct {
    int viewType;
    twVec3d yUpDirection, zUpDirection;
  } cases[] = {
      {2, {0, -1, 0}, {0, 0, -1}}, {3, {0, 1, 0}, {0, 0, 1}},  {4, {0, 0, -1}, {0, 1, 0}},
      {5, {0, 0, 1}, {0, -1, 0}},  {6, {1, 0, 0}, {1, 0, 0}},  {7, {-1, 0, 0}, {-1, 0, 0}},
  };
  for (const bool yUp : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("view type " + std::to_string(c.viewType) + (yUp ? ", y up" : ", z up"));
      app_->SetBooleanFlag(twViewFlag::kYUp, yUp, false);
      camera_->SetViewType(c.viewType);
      camera_->Update();
      camera_->SetFitRequest(true);

      Frame();
      const twVec3d direction = yUp ? c.yUpDirection : c.zUpDirection;
      ExpectNear(FrameForward(), direction, 1e-6, "direction");
      ExpectNear(Centre(), box.GetCenter(), 1e-9, "centre");
      // The centre was just shown to be the middle of the box, so this length is the stand-back
      // distance itself.
      const double standBack = (Eye() - Centre()).Length();
      EXPECT_NEAR(standBack, 1.5 * diagonal, 1e-6);

      // Depth and span measured along the view: the near plane just before
      // the box, the far plane the span beyond it.
      double zmin = 1e300, zmax = -1e300;
      for (const twVec3d& corner : Corners(box)) {
        zmin = std::min(zmin, EyeSpace(corner).z);
        // Eye space z is negative ahead of the eye, so the largest z belongs to the nearest corner
        // and the smallest to the farthest.
        zmax = std::max(zmax, EyeSpace(corner).z);
      }
      // The near plane below is derived from -zmax, which is a depth only if the nearest corner
      // lies in front of the eye.
      ASSERT_LT(zmax, 0.0);
      // Worked for view type 2 with y up, where the box is 20 deep: the nearest corner lies at
      // 68.739 - 10 = 58.739 and the span is 68.739 + 20 = 88.739. The near plane is the smaller
      // of 0.587 and 0.00887, and the far plane is 88.748.
      const double span = standBack + (zmax - zmin);
      const double expectedNear = std::min(-zmax * 0.01, span * 0.0001);
      EXPECT_NEAR(camera_->GetNear(), expectedNear, expectedNear * 1e-5);
      EXPECT_NEAR(camera_->GetFar(), expectedNear + span, span * 1e-6);

      // Every corner is drawn, and the box fills the view but a tenth.
      double fill = 0.0;
      for (const twVec3d& corner : Corners(box)) {
        const Device d = ToDevice(corner);
        EXPECT_GE(d.z, -1.0);
        EXPECT_LE(d.z, 1.0);
        fill = std::max({fill, std::fabs(d.x), std::fabs(d.y)});
      }
      // The larger of the two screen directions limits the view, so the outermost corner sits at 1
      // / 1.1 = 0.909 of the way to the edge.
      EXPECT_NEAR(fill, 1.0 / 1.1, 1e-5);
    }
  }
}

TEST_F(FramePassesTest, AxisViewsStandBackTheFittedDiagonalAndHalfTheSceneDiagonal)
{
  // Top view, y up: the eye rises above the box centre by the widened box's
  // diagonal plus half the diagonal of the scene as it was.
  const double scan = std::sqrt(5.0);  // a 2 x 1 scan lying in y = 0
  const struct {
    const char* name;
    std::initializer_list<twVec3f> points;
    // The cube gives 1.5 * 3.464 = 5.196. The flat scan is widened in y to 2.236, so its new
    // diagonal is the root of 4 + 1 + 5, 3.162, and half of the old one adds 1.118, together
    // 4.280. For the point the widened box has the diagonal 0.0346, and the half extent of 0.01
    // stands in for the missing half diagonal.
    double standBack;
  } cases[] = {
      {"a solid box", {{0, 0, 0}, {2, 2, 2}}, 1.5 * 2 * std::sqrt(3.0)},
      {"a flat scan", {{0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 1}}, std::sqrt(4 + 1 + scan * scan) + scan / 2},
      {"a single point", {{1, 2, 3}}, 0.02 * std::sqrt(3.0) + 0.01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScene();
    AddPoints(1, c.points);
    camera_->SetViewType(2);
    camera_->Update();
    camera_->SetFitRequest(true);

    Frame();
    const twVec3d centre = camera_->GetBoundingBox().GetCenter();
    ExpectNear(Centre(), centre, 1e-6, "centre");
    // The whole distance lies along +y, which rests on the default up axis, since this test does
    // not set it.
    ExpectNear(Eye(), centre + twVec3d(0, c.standBack, 0), 1e-6, "eye");
  }
}

TEST_F(FramePassesTest, TheSceneBoxTakesTheShownKinds)
{
  // Cube and points lie apart, so the resulting box tells which kinds were counted: (0, 0, 0) as
  // the minimum needs the cube and (12, 12, 12) as the maximum needs the points.
  AddCube(1, 1.0f, 0.0f);
  AddPoints(50, {{10, 10, 10}, {12, 12, 12}});
  const twBox3d all{{0, 0, 0}, {12, 12, 12}};
  const twBox3d cube{{0, 0, 0}, {1, 1, 1}};
  const twBox3d points{{10, 10, 10}, {12, 12, 12}};
  const struct {
    const char* name;
    int displayMode;
    bool meshes, pointSets;
    int alignView;  // the view id of flag 0x20079
    // Points to one of the three boxes above, which outlive the table. Null stands for a frame
    // that ends without a scene box.
    const twBox3d* expected;  // null: nothing to fit
  } cases[] = {
      {"both shown", 0, true, true, 0, &all},
      {"meshes hidden", 0, false, true, 0, &points},
      {"point sets hidden", 0, true, false, 0, &cube},
      {"both hidden", 0, false, false, 0, nullptr},
      {"whole scene ignores the shown flags", 8, false, false, 0, &all},
      {"alignment view fits the scene", 1, true, true, 0, &all},
      {"other view fits its alignment objects only", 1, true, true, 7, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_->SetLongFlag(twViewFlag::kDisplayMode, c.displayMode, false);
    app_->SetBooleanFlag(kMeshesShownFlag, c.meshes, false);
    app_->SetBooleanFlag(kPointsShownFlag, c.pointSets, false);
    app_->SetLongFlag(twViewFlag::kAlignViewA, c.alignView, false);
    app_->SetLongFlag(twViewFlag::kAlignViewB, c.alignView, false);
    camera_->SetViewType(0);
    camera_->Update();
    camera_->SetFitRequest(true);

    Frame();
    // The request is cleared even in the rows where nothing was found to fit, so an empty scene
    // does not keep the fit pending.
    EXPECT_FALSE(camera_->IsFitRequested());
    if (c.expected) {
      ExpectBox(*c.expected, 1e-6);
    } else {
      EXPECT_FALSE(camera_->HasBoundingBox());
    }
  }
}

// --- Frame set-up: look-at -----------------------------------------------------------------

TEST_F(FramePassesTest, TheLookAtAlwaysHasATargetAndAnUpAcrossTheView)
{
  const struct {
    const char* name;
    twVec3d eye, centre, up;
    bool withBox;
    twBox3d box;
    // In the first row the box has its centre at (4, 1, 1), which from the eye at (1, 1, 1) lies
    // straight along +x. In the second the origin lies straight below (0, 3, 0). In the third no
    // target is left, and +z is the fixed choice.
    twVec3d direction;  // of the frame, world space
  } cases[] = {
      {"eye on the centre: towards the box centre", {1, 1, 1}, {1, 1, 1}, {0, 1, 0}, true,
       {{3, 0, 0}, {5, 2, 2}}, {1, 0, 0}},
      {"eye on the centre, no box: towards the origin", {0, 3, 0}, {0, 3, 0}, {0, 0, 1}, false, {}, {0, -1, 0}},
      {"eye on the centre and the box centre: along +z", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, false, {}, {0, 0, 1}},
      {"up along the view", {0, 0, 5}, {0, 0, 0}, {0, 0, 1}, false, {}, {0, 0, -1}},
      {"up against the view", {0, 7, 0}, {0, 0, 0}, {0, 1, 0}, false, {}, {0, -1, 0}},
      {"centre closer than a unit", {2, 2, 2}, {2, 2, 1.999}, {0, 1, 0}, false, {}, {0, 0, -1}},
  };
  for (const int displayMode : {0, 8}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (displayMode == 0 ? ", scene view" : ", whole scene"));
      app_->SetLongFlag(twViewFlag::kDisplayMode, displayMode, false);
      Aim(0, c.eye, c.centre, c.up);
      // Set after Aim(), which empties the box.
      if (c.withBox)
        camera_->SetBoundingBox(c.box);

      Frame();
      const twMat4d modelView = GLMatrix(GL_MODELVIEW_MATRIX);
      // An up vector along the view has a zero cross product with it and would leave no sideways
      // axis. Two rows of the table try that, once with each sign.
      ExpectRigid(modelView);
      ExpectNear(FrameForward(), c.direction, 1e-6, "direction");
      ExpectNear(FrameEye(), c.eye, 1e-6, "eye");
      ASSERT_TRUE(FiniteMatrix(GLMatrix(GL_PROJECTION_MATRIX)));
      // A parallel up is replaced for the look-at only.
      ExpectNear(Up(), c.up, 0, "camera up");
    }
  }
}

TEST_F(FramePassesTest, TheDragRotationTurnsAboutTheCentreOrTheAnchoredEye)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  ASSERT_NE(tasks, nullptr);
  for (const int anchor : {0, 1}) {
    SCOPED_TRACE("anchor mode " + std::to_string(anchor));
    app_->SetLongFlag(twViewFlag::kAnchorMode, anchor, false);
    Aim(0, {0, 0, 5}, {0, 0, 0});
    // A drag across half the view's height: a quarter turn about the up.
    twTaskDataCameraOp rotate;
    rotate.opCode = 5;
    rotate.rotationStyle = 0;
    rotate.startX = 320;
    rotate.startY = 240;
    // The drag is horizontal and 240 pixels long, half of the 480 the view is high, which makes a
    // quarter turn.
    rotate.endX = 320 + 240;
    rotate.endY = 240;
    ASSERT_TRUE(tasks->RunTaskDirect(0, &rotate));
    // Cleared after the task has run and before the frame, because a fit would move the eye and
    // hide the effect of the rotation.
    camera_->SetFitRequest(false);

    Frame();
    ExpectRigid(GLMatrix(GL_MODELVIEW_MATRIX));
    // The old forward was (0, 0, -1), so a quarter turn makes the dot product 0. The check does
    // not depend on which way the view turned.
    EXPECT_NEAR(FrameForward().Dot({0, 0, -1}), 0.0, 1e-6) << "a quarter turn";
    if (anchor == 0) {
      // The centre stays where it was, ahead of the turned eye.
      const twVec3d centre = EyeSpace({0, 0, 0});
      ExpectNear(centre, {0, 0, -5}, 1e-6, "centre in eye space");
    } else {
      // With the eye anchored the rotation leaves it at its place, and it is the centre that
      // swings out of the view.
      ExpectNear(FrameEye(), {0, 0, 5}, 1e-6, "eye");
    }
  }
}

// --- Frame set-up: viewport ----------------------------------------------------------------

TEST_F(FramePassesTest, AnOwnViewportHoldsForOneFrame)
{
  Aim(0, {0, 0, 5}, {0, 0, 0});
  twShaderDataFrameSetup record;
  record.ownViewport = true;
  record.viewportX = 10;
  record.viewportY = 20;
  record.viewportWidth = 100;
  record.viewportHeight = 50;
  // The pass is called directly because the record with its own rectangle has to reach it; Frame()
  // takes no record.
  display_->GetShader(1)->Draw(&record, 0);

  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{10, 20, 100, 50}));
  EXPECT_TRUE(camera_->IsViewportReset()) << "the next plain frame restores the view";
  // The stored transforms agree with it: the middle of the rectangle looks
  // down the middle of the view.
  twLine3d ray = camera_->Unproject(60, 45);
  // The rectangle starts at (10, 20) and measures 100 x 50, so (60, 45) is its middle. Had the
  // camera kept the transforms of the full view, that pixel would lie near the lower left corner
  // and its ray would miss the origin.
  EXPECT_NEAR(ray.direction.Dot({0, 0, -1}), 1.0, 1e-6);
  EXPECT_NEAR(PointLineDistance3d(ray, {0, 0, 0}), 0.0, 1e-6);

  Frame();
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, kWidth, kHeight}));
  EXPECT_FALSE(camera_->IsViewportReset());
  // In the restored view the middle is (320, 240) again, so the same ray is now found there.
  ray = camera_->Unproject(320, 240);
  EXPECT_NEAR(ray.direction.Dot({0, 0, -1}), 1.0, 1e-6);
  EXPECT_NEAR(PointLineDistance3d(ray, {0, 0, 0}), 0.0, 1e-6);
}

TEST_F(FramePassesTest, APrintedFrameIsItsOwnViewportOfThePrintSize)
{
  Aim(0, {0, 0, 5}, {0, 0, 0});
  Frame();
  // Cleared by hand so that the state checked after printing comes from the print itself.
  camera_->SetViewportReset(false);
  ASSERT_TRUE(display_->PrintDisplay(0, 1, 2, 300, 200));

  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 300, 200}));
  const twMat4d projection = GLMatrix(GL_PROJECTION_MATRIX);
  // 300 / 200 = 1.5 instead of the 1.333 of the view on screen.
  EXPECT_NEAR(projection(1, 1) / projection(0, 0), 1.5, 1e-6) << "the paper's aspect";
  // Off the middle row, where the eye sees the floor grid edge-on.
  EXPECT_EQ(ReadPixel(150, 150), kWhite) << "printed on white";
  EXPECT_TRUE(camera_->IsViewportReset());

  Frame();
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, kWidth, kHeight}));
  EXPECT_FALSE(camera_->IsViewportReset());
}

// --- Clear colour --------------------------------------------------------------------------

TEST_F(FramePassesTest, ClearKindsIntoTheBackAndTheFrontBuffer)
{
  twShader* clear = display_->GetShader(9);
  ASSERT_NE(clear, nullptr);
  // Each colour source gets a colour of its own: red for what was there before, magenta for the
  // record, green for the flat background, blue to yellow for the gradient. One pixel then tells
  // which source was used.
  app_->SetVec3fFlag(kFlatColourFlag, twVec3f(0, 1, 0), false);
  app_->SetVec3fFlag(kGradientBottomFlag, twVec3f(0, 0, 1), false);
  app_->SetVec3fFlag(kGradientTopFlag, twVec3f(1, 1, 0), false);
  const Pixel before = {255, 0, 0}, recordColour = {255, 0, 255}, flat = {0, 255, 0};
  const Pixel bottom = {0, 0, 255}, top = {255, 255, 0};

  enum Colour { kKept, kRecord, kFlat, kWhiteColour, kGradient };
  const struct {
    const char* name;
    // As the rows show, 1 asks for colour, 2 for depth, 3 for both, and 4 and 5 for white. With
    // the background flags in mode 1 the gradient is drawn even for kind 6, while kind 2 stays
    // depth only. Kind 5 clears the depth in the row without flags but keeps it in the rows with
    // backgrounds 1 and 2.
    int kind;
    bool fromFlags;
    int background;
    Colour colour;
    bool depthCleared;
  } cases[] = {
      {"nothing", 0, true, 0, kKept, false},
      {"record colour", 1, false, 1, kRecord, false},
      {"depth only", 2, true, 1, kKept, true},
      {"record colour and depth", 3, false, 1, kRecord, true},
      {"white", 4, true, 1, kWhiteColour, false},
      {"white and depth", 5, false, 0, kWhiteColour, true},
      {"flat background", 1, true, 0, kFlat, false},
      {"flat background and depth", 3, true, 0, kFlat, true},
      {"gradient", 1, true, 1, kGradient, false},
      {"gradient, then depth only", 3, true, 1, kGradient, true},
      {"gradient under white", 5, true, 1, kWhiteColour, false},
      {"unknown background: depth only", 3, true, 2, kKept, true},
      {"unknown background: white", 5, true, 2, kWhiteColour, false},
      {"unknown background: nothing", 1, true, 2, kKept, false},
      {"kind above five", 6, false, 1, kKept, false},
      {"negative kind", -1, true, 0, kKept, false},
      {"kind above five still draws the gradient", 6, true, 1, kGradient, false},
  };
  for (const int drawBuffer : {0, 1, 2}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", draw buffer " + std::to_string(drawBuffer));
      app_->SetLongFlag(kBackgroundModeFlag, c.background, false);
      // Red colour and depth 0.25 everywhere; the buffer to draw into is
      // the other one than the record asks for.
      const GLenum other = drawBuffer == 1 ? GL_BACK : GL_FRONT;
      // Starting from the wrong buffer proves that the pass selects its own. For a draw buffer of
      // 2, and for depth only, the selection must remain as it is here.
      glDrawBuffer(other);
      glClearColor(1, 0, 0, 1);
      glClearDepth(0.25);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      // The clear depth is GL state that outlives the clear. Left at 0.25, a later clear could
      // write the same value and be mistaken for none.
      glClearDepth(1.0);

      twShaderDataClearColor record;
      record.clearMode = c.kind;
      record.drawBuffer = drawBuffer;
      record.useBackgroundFlags = c.fromFlags;
      const float colour[4] = {1, 0, 1, 1};
      std::copy(colour, colour + 4, record.color);
      clear->Draw(&record, 0);

      GLint buffer = 0;
      glGetIntegerv(GL_DRAW_BUFFER, &buffer);
      const GLenum expectedBuffer =
          c.kind == 2 || drawBuffer == 2 ? other : drawBuffer == 0 ? GL_BACK : GL_FRONT;
      EXPECT_EQ(buffer, static_cast<GLint>(expectedBuffer));
      switch (c.colour) {
        case kKept: EXPECT_EQ(ReadPixel(320, 240), before); break;
        case kRecord: EXPECT_EQ(ReadPixel(320, 240), recordColour); break;
        case kFlat: EXPECT_EQ(ReadPixel(320, 240), flat); break;
        case kWhiteColour: EXPECT_EQ(ReadPixel(320, 240), kWhite); break;
        case kGradient:
          // Opposite columns are used for the bottom and top rows, so a gradient running sideways
          // would fail. The halfway colour between blue and yellow is 127.5 in each channel, and
          // one row changes a channel by about 255 / 480 = 0.53, hence the tolerance of 2.
          ExpectPixelNear(ReadPixel(5, 0), bottom, 2, "bottom row");
          ExpectPixelNear(ReadPixel(635, kHeight - 1), top, 2, "top row");
          ExpectPixelNear(ReadPixel(320, 240), {128, 128, 128}, 2, "middle");
          break;
      }
      EXPECT_FLOAT_EQ(ReadDepth(320, 240), c.depthCleared ? 1.0f : 0.25f);
    }
  }
  // The loop ends with the front buffer selected, so the usual back buffer is put back.
  glDrawBuffer(GL_BACK);
}

TEST_F(FramePassesTest, AMissingClearRecordClearsNothing)
{
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // A record of another pass and no record at all must both be turned away, and the red must
  // survive.
  twShaderDataFrameSetup wrongRecord;
  display_->GetShader(9)->Draw(&wrongRecord, 0);
  display_->GetShader(9)->Draw(nullptr, 0);
  EXPECT_EQ(ReadPixel(320, 240), (Pixel{255, 0, 0}));
}

TEST_F(FramePassesTest, TheFrameBackgroundIsTheGradientOrTheFlatColour)
{
  // The application's defaults: a vertical gradient, light at the bottom.
  Frame();
  // The samples are taken half a pixel inside the ends of the gradient, so they may differ from
  // the end colours by one step.
  ExpectPixelNear(ReadPixel(0, 0), {23, 118, 200}, 1, "bottom");
  ExpectPixelNear(ReadPixel(kWidth - 1, kHeight - 1), {0, 54, 88}, 1, "top");

  app_->SetLongFlag(kBackgroundModeFlag, 0, false);
  app_->SetVec3fFlag(kFlatColourFlag, twVec3f(0.2f, 0.4f, 0.6f), false);
  Frame();
  // The flag values are whole byte steps, 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153, so
  // the comparison can be exact.
  EXPECT_EQ(ReadPixel(0, 0), (Pixel{51, 102, 153}));
  EXPECT_EQ(ReadPixel(kWidth - 1, kHeight - 1), (Pixel{51, 102, 153}));
}

// --- Default light -------------------------------------------------------------------------

TEST_F(FramePassesTest, TheHeadLightAloneOrTheSceneLightsByTheirFlags)
{
  // The eye at z = 5 looking at the origin: points of the scene move by
  // (0, 0, -5) into eye space, directions stay.
  Aim(0, {0, 0, 5}, {0, 0, 0});
  for (int n = 1; n <= 7; ++n)
    app_->SetBooleanFlag(kHeadLightFlag + n, true, false);
  // Light n has its ambient colour at 0x70000 + n, its diffuse at 0x70008 + n and its specular at
  // 0x70010 + n. Light 3 therefore uses 0x70003, 0x7000B and 0x70013. The positions follow the
  // same scheme: 0x70018 + n for the first set and 0x70020 + n for the second.
  app_->SetVec4fFlag(0x70000, twVec4f(0.11f, 0.12f, 0.13f, 1), false);
  app_->SetVec4fFlag(0x70008, twVec4f(0.61f, 0.62f, 0.63f, 1), false);
  app_->SetVec4fFlag(0x70010, twVec4f(0.07f, 0.08f, 0.09f, 1), false);
  app_->SetVec4fFlag(0x70003, twVec4f(0.3f, 0.2f, 0.1f, 1), false);
  app_->SetVec4fFlag(0x7000B, twVec4f(0.9f, 0.8f, 0.7f, 1), false);
  app_->SetVec4fFlag(0x70013, twVec4f(0.4f, 0.5f, 0.6f, 1), false);
  app_->SetVec4fFlag(0x70021, twVec4f(1, 2, 3, 0), false);   // light 1, second set
  app_->SetVec4fFlag(0x7001B, twVec4f(4, 5, 6, 1), false);   // light 3, first set
  app_->SetBooleanFlag(0x1020B, false, false);                // light 3 takes the first set

  const auto light = [](GLenum which, GLenum what) {
    std::array<float, 4> v{};
    glGetLightfv(which, what, v.data());
    return v;
  };
  const auto expectLight = [](const std::array<float, 4>& actual, const std::array<float, 4>& expected,
                              const char* what) {
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(actual[i], expected[i], 1e-5) << what << " " << i;
  };

  // The scene lights first, all on.
  app_->SetBooleanFlag(kHeadLightFlag, false, false);
  Frame();
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  for (int n = 1; n <= 7; ++n)
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + n)) << n;
  GLint local = 0, control = 0;
  glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
  glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
  EXPECT_EQ(local, 1);
  EXPECT_EQ(control, GL_SEPARATE_SPECULAR_COLOR);
  // GL transforms a light position by the model-view in force when it is set and returns it in eye
  // space. With w = 0 the translation drops out and (1, 2, 3) stays.
  expectLight(light(GL_LIGHT1, GL_POSITION), {1, 2, 3, 0}, "light 1 position, a direction");
  // With w = 1 the point moves with the view: z = 6 - 5 = 1, while x and y are unchanged.
  expectLight(light(GL_LIGHT3, GL_POSITION), {4, 5, 1, 1}, "light 3 position, a point");
  expectLight(light(GL_LIGHT7, GL_POSITION), {0, 0, 1, 0}, "light 7 position, default");
  expectLight(light(GL_LIGHT3, GL_AMBIENT), {0.3f, 0.2f, 0.1f, 1}, "light 3 ambient");
  expectLight(light(GL_LIGHT3, GL_DIFFUSE), {0.9f, 0.8f, 0.7f, 1}, "light 3 diffuse");
  expectLight(light(GL_LIGHT3, GL_SPECULAR), {0.4f, 0.5f, 0.6f, 1}, "light 3 specular");

  // The head light puts every scene light out, whatever its flag.
  app_->SetBooleanFlag(kHeadLightFlag, true, false);
  Frame();
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  for (int n = 1; n <= 7; ++n)
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + n)) << n;
  expectLight(light(GL_LIGHT0, GL_AMBIENT), {0.11f, 0.12f, 0.13f, 1}, "head ambient");
  expectLight(light(GL_LIGHT0, GL_DIFFUSE), {0.61f, 0.62f, 0.63f, 1}, "head diffuse");
  expectLight(light(GL_LIGHT0, GL_SPECULAR), {0.07f, 0.08f, 0.09f, 1}, "head specular");
  // Its position is the context's, fixed to the eye.
  expectLight(light(GL_LIGHT0, GL_POSITION), {0, 0, 1, 0}, "head position");

  // Without it, each light follows its own flag.
  app_->SetBooleanFlag(kHeadLightFlag, false, false);
  // Lights 2, 4 and 6 go off and the odd ones stay on, so a light that followed a neighbour's flag
  // would be noticed. The odd ones must also come back after the head light had put them out.
  for (int n = 2; n <= 7; n += 2)
    app_->SetBooleanFlag(kHeadLightFlag + n, false, false);
  Frame();
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  for (int n = 1; n <= 7; ++n)
    EXPECT_EQ(glIsEnabled(GL_LIGHT0 + n) == GL_TRUE, n % 2 == 1) << n;
}

// --- Frame swap overlays -------------------------------------------------------------------

// The rows of a text panel: line j has its baseline at h - 25 - 15 j and its
// capitals reach about nine pixels above it.
int Baseline(int line) { return kHeight - 25 - 15 * line; }
int TextPixels(int textX, int line)
{
  // The band is 81 pixels wide and 8 high, from the baseline upwards. Rows are 15 apart, so the
  // text of the row below, which reaches about nine pixels up, does not enter it.
  return CountPixels(kWhite, textX, Baseline(line), textX + 80, Baseline(line) + 7);
}

TEST_F(FramePassesTest, TextPanelsPlaceLinesByTheirIndexAndSizeTheBoxByTheirCount)
{
  const struct {
    const char* name;
    int panelFlag, firstLine;
    // For the right panel these are text at 440, a box from 438 to 627 and an outline at 435. The
    // two panels differ in these columns alone; their rows are the same.
    int textX, boxLeft, boxRight, outlineLeft;
  } cases[] = {
      {"right", kRightPanelFlag, kRightLines, kWidth - 200, kWidth - 202, kWidth - 13, kWidth - 205},
      {"left", kLeftPanelFlag, kLeftLines, 15, 13, 192, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both panels go off before one goes on, because flags persist from case to case.
    app_->SetBooleanFlag(kLeftPanelFlag, false, false);
    app_->SetBooleanFlag(kRightPanelFlag, false, false);
    app_->SetBooleanFlag(c.panelFlag, true, false);
    app_->SetStringFlag(c.firstLine, L"AHEM", false);
    app_->SetStringFlag(c.firstLine + 2, L"BOXY", false);

    Frame();
    EXPECT_GT(TextPixels(c.textX, 0), 20);
    EXPECT_EQ(TextPixels(c.textX, 1), 0) << "the unset line leaves its row empty";
    EXPECT_GT(TextPixels(c.textX, 2), 20);
    EXPECT_EQ(TextPixels(c.textX, 3), 0);

    // The black box holds two rows: from 2 below the second baseline to 13
    // below the top.
    const int inside = c.boxRight - 30;
    const int boxBottom = Baseline(1) - 2;
    EXPECT_EQ(ReadPixel(inside, boxBottom), kBlack);
    EXPECT_NE(ReadPixel(inside, boxBottom - 1), kBlack);
    EXPECT_EQ(ReadPixel(inside, kHeight - 14), kBlack);
    EXPECT_NE(ReadPixel(inside, kHeight - 13), kBlack);
    EXPECT_EQ(ReadPixel(c.boxLeft, 450), kBlack);
    EXPECT_NE(ReadPixel(c.boxLeft - 1, 450), kBlack);
    // A white outline 3 pixels around it.
    EXPECT_GT(CountPixels(kWhite, c.outlineLeft - 1, 445, c.outlineLeft, 445), 0) << "left edge";
    EXPECT_GT(CountPixels(kWhite, inside, boxBottom - 4, inside, boxBottom - 3), 0) << "bottom edge";
    EXPECT_GT(CountPixels(kWhite, inside, kHeight - 11, inside, kHeight - 10), 0) << "top edge";
    // A null string unsets the line again.
    app_->SetStringFlag(c.firstLine, nullptr, false);
    app_->SetStringFlag(c.firstLine + 2, nullptr, false);
  }
}

TEST_F(FramePassesTest, PanelLinesStayWithinTheirTenFlags)
{
  app_->SetBooleanFlag(kRightPanelFlag, true, false);
  // Only the flag after the ten: no line is set, nothing is drawn.
  Frame();
  // Taken with the panel switched on but without a line, so the comparison below isolates the
  // effect of the one extra flag.
  const std::vector<unsigned char> plain = ReadFrame();
  app_->SetStringFlag(kRightLines + 10, L"NOT A LINE", false);
  Frame();
  EXPECT_EQ(ReadFrame(), plain);

  for (int j = 0; j < 10; ++j)
    app_->SetStringFlag(kRightLines + j, (L"LINE " + std::to_wstring(j)).c_str(), false);
  Frame();
  for (int j = 0; j < 10; ++j)
    EXPECT_GT(TextPixels(kWidth - 200, j), 10) << j;
  // That flag still holds its text from above, so this row would fill if the panel read one id too
  // many.
  EXPECT_EQ(TextPixels(kWidth - 200, 10), 0) << "the id after the ten belongs to something else";
}

TEST_F(FramePassesTest, PanelTextIsLatin1WithAQuestionMarkBeyond)
{
  app_->SetBooleanFlag(kRightPanelFlag, true, false);
  // Returns the RGB bytes of a band 100 pixels wide and 14 rows high around the first line.
  // Everything outside the text is the same from call to call, so two bands are equal exactly when
  // the same glyphs were drawn.
  const auto row = [&](const wchar_t* text) {
    app_->SetStringFlag(kRightLines, text, false);
    Frame();
    const std::vector<unsigned char> frame = ReadFrame();
    std::vector<unsigned char> band;
    for (int y = Baseline(0) - 3; y <= Baseline(0) + 10; ++y)
      band.insert(band.end(), frame.begin() + (size_t(y) * kWidth + kWidth - 200) * 3,
                  frame.begin() + (size_t(y) * kWidth + kWidth - 100) * 3);
    return band;
  };
  // The two expected question marks rest on a wchar_t wide enough to hold U+1F600 as one
  // character; as a surrogate pair it would count as two.
  const std::vector<unsigned char> beyond = row(L"x\u20AC\U0001F600y");
  EXPECT_EQ(beyond, row(L"x??y")) << "characters above 255 are question marks";
  const std::vector<unsigned char> latin = row(L"x\u00E9\u00FCy");
  EXPECT_NE(latin, row(L"x??y")) << "Latin-1 characters are their own glyphs";
  EXPECT_NE(latin, row(L"xy"));
}

TEST_F(FramePassesTest, OverlaysWithNothingToShowLeaveTheFrame)
{
  Frame();
  const std::vector<unsigned char> plain = ReadFrame();
  const struct {
    const char* name;
    // 0 means that the row switches no flag on; the last row uses the thumbnail flag instead.
    int boolFlag;
    float low, high;
    int thumbnail;
  } cases[] = {
      {"legend of an empty range", kLegendFlag, 1.0f, 1.0f, -1},
      {"legend of a reversed range", kLegendFlag, 2.0f, 1.0f, -1},
      {"legend of no range", kLegendFlag, NAN, 1.0f, -1},
      {"right panel without lines", kRightPanelFlag, 0, 0, -1},
      {"left panel without lines", kLeftPanelFlag, 0, 0, -1},
      {"monitor without an image", 0x1015D, 0, 0, -1},
      {"thumbnail without an image manager", 0, 0, 0, 3},
  };
  app_->SetLongFlag(0x20001, 0, false);  // monitor 1 on this view
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.boolFlag)
      app_->SetBooleanFlag(c.boolFlag, true, false);
    app_->SetFloatFlag(kLegendMin, c.low, false);
    app_->SetFloatFlag(kLegendMax, c.high, false);
    app_->SetLongFlag(0x20074, c.thumbnail, false);
    Frame();
    EXPECT_EQ(ReadFrame(), plain);
    // Switched off again so that the next overlay is compared on its own.
    if (c.boolFlag)
      app_->SetBooleanFlag(c.boolFlag, false, false);
  }
  app_->SetLongFlag(0x20074, -1, false);
}

TEST_F(FramePassesTest, TheLegendShowsItsBarLinesAndLabels)
{
  app_->SetBooleanFlag(kLegendFlag, true, false);
  app_->SetFloatFlag(kLegendMin, 0.0f, false);
  app_->SetFloatFlag(kLegendMax, 1.0f, false);
  app_->SetFloatFlag(kLegendMean, 0.5f, false);
  app_->SetFloatFlag(kLegendStd, 0.25f, false);
  Frame();
  // Mean and standard deviation as black lines across the bar, which is
  // not black between them.
  const double scale = (kHeight - 60) / 1.0;
  for (const double value : {0.25, 0.5, 0.75}) {
    const int y = static_cast<int>(value * scale + 30);
    // Eleven columns across the bar and three rows around the expected one, which allows for
    // rounding by a row. Twenty rows higher the bar must show its colour again.
    EXPECT_GT(CountPixels(kBlack, kWidth - 135, y - 1, kWidth - 125, y + 1), 5) << value;
    EXPECT_NE(ReadPixel(kWidth - 130, y + 20), kBlack) << value;
  }
  // The five labels right of the bar.
  for (const int y : {28, static_cast<int>(0.25 * scale + 28), static_cast<int>(0.5 * scale + 28),
                      static_cast<int>(0.75 * scale + 28), kHeight - 32})
    EXPECT_GT(CountPixels(kWhite, kWidth - 115, y, kWidth - 20, y + 8), 10) << y;
}

// The white pixels of a text drawn with its baseline at (x, y).
std::vector<bool> TextMask(const std::vector<unsigned char>& frame, int x, int y)
{
  // Records white or not white for 110 x 14 pixels. The backgrounds of panel and legend thus do
  // not matter, and two masks are equal when the same text stands at the same offset from its
  // baseline.
  std::vector<bool> mask;
  for (int row = y - 3; row <= y + 10; ++row)
    for (int column = x; column < x + 110; ++column) {
      const unsigned char* p = &frame[(size_t(row) * kWidth + column) * 3];
      mask.push_back(p[0] == 255 && p[1] == 255 && p[2] == 255);
    }
  return mask;
}

TEST_F(FramePassesTest, LegendLabelsAreScientificWithFourDecimals)
{
  app_->SetBooleanFlag(kLegendFlag, true, false);
  // The values are exact in binary, so their four decimals need no rounding. The range is 1.125,
  // which puts the mean label at 0.625 * 420 / 1.125 + 28 = 261 after truncation.
  app_->SetFloatFlag(kLegendMin, -0.125f, false);
  app_->SetFloatFlag(kLegendMax, 1.0f, false);
  app_->SetFloatFlag(kLegendMean, 0.5f, false);
  app_->SetFloatFlag(kLegendStd, 0.25f, false);
  // The same texts in the left panel, drawn by the same fonts.
  app_->SetBooleanFlag(kLeftPanelFlag, true, false);
  const struct {
    const wchar_t* text;
    int y;  // of the label's baseline
  } labels[] = {
      {L"mean:5.0000e-01", static_cast<int>((0.5 + 0.125) * (kHeight - 60) / 1.125 + 30 - 2)},
      {L"min:-1.2500e-01", 28},
  };
  for (const auto& label : labels) {
    app_->SetStringFlag(kLeftLines, label.text, false);
    Frame();
    const std::vector<unsigned char> frame = ReadFrame();
    const std::vector<bool> panel = TextMask(frame, 15, Baseline(0));
    // Two empty masks would also be equal, so the panel is first shown to contain text.
    EXPECT_GT(std::count(panel.begin(), panel.end(), true), 50);
    EXPECT_EQ(TextMask(frame, kWidth - 115, label.y), panel);
  }
}

}  // namespace

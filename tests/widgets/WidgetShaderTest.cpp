// The plane-like widget shaders (plane, cylinder, sphere, box) and the
// multi-plane widget shader, drawn on the real kernel's offscreen view.
// Each picture is drawn on a cleared view (known background, depth 1) in
// the front view of the box (0,0,0)-(10,10,10), with test widgets that own
// the right data record.  A widget reaches a shader the way a multi-plane
// widget's members do: a multi-plane render record with one member record
// and the widget, drawn by the display manager's shader 0xA000C.

#include "WidgetHost.h"
#include "WidgetScene.h"
#include "WidgetTestTool.h"
#include "tw2DImageMgr.h"
#include "twAnalyticCylinder.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twBoxWidgetData.h"
#include "twCylinder3d.h"
#include "twDataBaseMgr.h"
#include "twCylinderWidgetData.h"
#include "twDisplayMgr.h"
#include "twImage.h"
#include "twPlaneWidgetData.h"
#include "twShader.h"
#include "twShaderDataBoxWidget.h"
#include "twShaderDataCylinderWidget.h"
#include "twShaderDataMultiPlaneWidget.h"
#include "twShaderDataPlaneWidget.h"
#include "twShaderDataSphereWidget.h"
#include "twSphere3d.h"
#include "twSphereWidgetData.h"
#include "twWidgetAdaptor.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kPlaneShader = 0xA0005, kCylinderShader = 0xA0006, kSphereShader = 0xA0007, kBoxShader = 0xA0008,
              kMultiShader = 0xA000C;
constexpr int kPlaneGate = 0x10147, kBoxGate = 0x19003;

using widget_scene::kCyan;
using widget_scene::kGreen;
using widget_scene::kRed;
using widget_scene::Rgb;

constexpr Rgb kBackground{26, 51, 153};  // the clear colour below
constexpr Rgb kGuideRed{178, 0, 0}, kBlack{0, 0, 0}, kYellow{255, 255, 0}, kWhite{255, 255, 255},
    kBright{229, 229, 229}, kGrey{127, 127, 127};

// A widget with the data record a shader recognises; shown, highlighted.
template <class Data>
class TestWidget : public twWidgetAdaptor {
public:
  TestWidget()
  {
    SetData(new Data);
    GetWidgetData()->shown = true;
  }
  bool Pick(float, float, int*) override { return false; }
  bool BeginDrag(float, float) override { return false; }
  bool Drag(float, float) override { return false; }
  Data* Record() { return static_cast<Data*>(GetWidgetData()); }
  // The state a pick leaves: the part and sub-part, both dragging flags.
  void Grab(int part, int subPart, int mode)
  {
    SetActivePart(part);
    SetSubPart(subPart);
    SetMode(mode);
  }
};

// A 6 x 6 square plane patch on the frame through (5, 5, 5), facing the
// viewer: corners (2, 2), (8, 2), (8, 8), (2, 8); axes from (5, 5) to the
// edge middles.
twPlane3d SquarePatch()
{
  twPlane3d plane;
  plane.origin = {5, 5, 5};
  plane.umin = plane.vmin = -3;
  plane.umax = plane.vmax = 3;
  return plane;
}

class WidgetShaderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.Ready());
    ASSERT_TRUE(host_.FrontView({{0, 0, 0}, {10, 10, 10}}));
    app_ = host_.App();
    ASSERT_NE(app_, nullptr);
    host_.SetPlane(app_->GetLongFlag(0x27000), SquarePatch());
    ASSERT_TRUE(host_.Redraw());
  }

  twShader* Shader(int id) { return app_->GetDisplayMgr()->GetShader(id); }

  // Clears the view, draws the record with the widget through the
  // multi-plane shader (widget null: the record straight to its own shader,
  // which then takes the tool manager's widget) and reads the view back.
  std::vector<unsigned char> Picture(twShaderData* record, twWidget* widget)
  {
    glClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Draw(record, widget);
    return host_.Pixels();
  }

  void Draw(twShaderData* record, twWidget* widget)
  {
    if (!widget) {
      twShader* own = Shader(record->shaderId);
      EXPECT_NE(own, nullptr);
      if (own)
        own->Draw(record, record->drawFlags);
      return;
    }
    twShaderDataMultiPlaneWidget multi;
    multi.count = 1;
    multi.members.push_back({record, widget});
    twShader* shader = Shader(kMultiShader);
    ASSERT_NE(shader, nullptr);
    shader->Draw(&multi, 0);
  }

  std::vector<unsigned char> Background()
  {
    twShaderDataPlaneWidget off;
    off.enabled = false;
    return Picture(&off, nullptr);
  }

  // Pixel position (column, row from the bottom) of a scene point.
  void Position(const twVec3d& p, int& col, int& row)
  {
    const twVec2d w = host_.Window(p);
    col = int(std::floor(w.x));
    row = int(std::floor(MeshToolHost::kHeight - w.y));
  }

  static bool Is(const std::vector<unsigned char>& px, int col, int row, Rgb c, int tolerance = 10)
  {
    if (col < 0 || row < 0 || col >= MeshToolHost::kWidth || row >= MeshToolHost::kHeight)
      return false;
    const unsigned char* p = &px[(size_t(row) * MeshToolHost::kWidth + col) * 3];
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
  }

  // Pixels of colour c within `radius` pixels of the scene point.
  int Near(const std::vector<unsigned char>& px, const twVec3d& p, Rgb c, int radius = 2)
  {
    int col = 0, row = 0, n = 0;
    Position(p, col, row);
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        n += Is(px, col + dx, row + dy, c) ? 1 : 0;
    return n;
  }

  // Pixels of colour c in the column (vertical: the row) through the scene
  // point, within 8 pixels: the width of a line crossing there.
  int Across(const std::vector<unsigned char>& px, const twVec3d& p, Rgb c, bool vertical)
  {
    int col = 0, row = 0, n = 0;
    Position(p, col, row);
    for (int d = -8; d <= 8; ++d)
      n += (vertical ? Is(px, col + d, row, c) : Is(px, col, row + d, c)) ? 1 : 0;
    return n;
  }

  static int Count(const std::vector<unsigned char>& px, Rgb c, int tolerance = 3)
  {
    int n = 0;
    for (int row = 0; row < MeshToolHost::kHeight; ++row)
      for (int col = 0; col < MeshToolHost::kWidth; ++col)
        n += Is(px, col, row, c, tolerance) ? 1 : 0;
    return n;
  }

  WidgetHost host_;
  twApp* app_ = nullptr;
};

// ---------------------------------------------------------------------------
// Registration and the plane shader's body.

TEST_F(WidgetShaderTest, ShadersAreRegisteredUnderTheirIds)
{
  for (int id : {kPlaneShader, kCylinderShader, kSphereShader, kBoxShader, kMultiShader}) {
    ASSERT_NE(Shader(id), nullptr) << std::hex << id;
    EXPECT_EQ(Shader(id)->GetShaderId(), id);
  }
}

TEST_F(WidgetShaderTest, PlaneOutlineIsEmphasisedWhileHighlighted)
{
  TestWidget<twPlaneWidgetData> widget;
  twShaderDataPlaneWidget record;
  const twVec3d bottomEdge{3.5, 2, 5}, leftEdge{2, 3.5, 5};

  widget.SetHighlight(true);
  std::vector<unsigned char> px = Picture(&record, &widget);
  EXPECT_EQ(Across(px, bottomEdge, kBright, false), 2);
  EXPECT_EQ(Across(px, leftEdge, kBright, true), 2);
  EXPECT_EQ(Across(px, bottomEdge, kGrey, false), 0);
  EXPECT_GT(Near(px, {8, 8, 5}, kBright), 2) << "corner point";

  widget.SetHighlight(false);
  px = Picture(&record, &widget);
  EXPECT_EQ(Across(px, bottomEdge, kGrey, false), 1);
  EXPECT_EQ(Across(px, leftEdge, kGrey, true), 1);
  EXPECT_EQ(Across(px, bottomEdge, kBright, false), 0);
}

TEST_F(WidgetShaderTest, PlaneAxesAndNoTextureWithoutSelectedImage)
{
  TestWidget<twPlaneWidgetData> widget;
  twShaderDataPlaneWidget record;
  // The image flag on, the built-in texture off, no image selected.
  app_->SetBooleanFlag(0x19008, true, false);
  app_->SetBooleanFlag(0x10149, false, false);
  const std::vector<unsigned char> px = Picture(&record, &widget);
  EXPECT_GT(Near(px, {6.5, 5, 5}, kRed), 0) << "to (umax, 0)";
  EXPECT_GT(Near(px, {5, 6.5, 5}, kGreen), 0) << "to (0, vmax)";
  EXPECT_GT(Near(px, {3.5, 5, 5}, kBlack), 0) << "to (umin, 0)";
  EXPECT_GT(Near(px, {5, 3.5, 5}, kBlack), 0) << "to (0, vmin)";
  // Inside the patch, away from its lines: the background, no quad.
  for (const twVec3d& p : {twVec3d{3.5, 3.5, 5}, twVec3d{6.5, 6.5, 5}, twVec3d{3.5, 6.5, 5}})
    EXPECT_EQ(Near(px, p, kBackground), 25);
  EXPECT_EQ(Count(px, kWhite), 0) << "no ellipse";
}

TEST_F(WidgetShaderTest, PlaneShowsTheSelectedImageOrTheBuiltInTexture)
{
  TestWidget<twPlaneWidgetData> widget;
  twShaderDataPlaneWidget record;
  tw2DImageMgr* images = app_->GetDataBaseMgr()->Get2DImageMgr();
  ASSERT_NE(images, nullptr);
  // Red, green below; blue, white above.
  const int id = images->CreateImage(4, 2, 2);
  twImage* image = images->GetImage(id);
  ASSERT_NE(image, nullptr);
  image->SetPixelRGBA(0, 0, 255, 0, 0, 255);
  image->SetPixelRGBA(1, 0, 0, 255, 0, 255);
  image->SetPixelRGBA(0, 1, 0, 0, 255, 255);
  image->SetPixelRGBA(1, 1, 255, 255, 255, 255);
  images->SelectObject(id, true);
  app_->SetBooleanFlag(0x19008, true, false);
  app_->SetBooleanFlag(0x10149, false, false);
  std::vector<unsigned char> px = Picture(&record, &widget);
  EXPECT_EQ(Near(px, {3.5, 3.5, 5}, kRed), 25);
  EXPECT_EQ(Near(px, {6.5, 3.5, 5}, kGreen), 25);
  EXPECT_EQ(Near(px, {3.5, 6.5, 5}, Rgb{0, 0, 255}), 25);
  EXPECT_EQ(Near(px, {6.5, 6.5, 5}, kWhite), 25);
  // The built-in checkerboard instead: black and white squares.
  app_->SetBooleanFlag(0x10149, true, false);
  app_->SetLongFlag(0x20075, 0, false);
  px = Picture(&record, &widget);
  EXPECT_GT(Count(px, kBlack), 0);
  EXPECT_EQ(Near(px, {3.5, 3.5, 5}, kRed), 0);
  app_->SetBooleanFlag(0x10149, false, false);
  app_->SetBooleanFlag(0x19008, false, false);
  images->ClearSelection();
  images->DeleteObject(id, false);
}

TEST_F(WidgetShaderTest, PlaneEllipseFollowsItsFlag)
{
  TestWidget<twPlaneWidgetData> widget;
  twShaderDataPlaneWidget record;
  const double d = 3 * std::sqrt(0.5);
  app_->SetBooleanFlag(0x19006, true, false);
  std::vector<unsigned char> px = Picture(&record, &widget);
  EXPECT_GT(Near(px, {5 + d, 5 + d, 5}, kWhite), 0);
  EXPECT_GT(Near(px, {5 - d, 5 - d, 5}, kWhite), 0);
  app_->SetBooleanFlag(0x19006, false, false);
  px = Picture(&record, &widget);
  EXPECT_EQ(Near(px, {5 + d, 5 + d, 5}, kWhite), 0);
}

// ---------------------------------------------------------------------------
// Handles and the rotation guide of the plane shader.

struct HandleCase {
  const char* name;
  int part, subPart, mode;
  twVec3d red;                 // red there
  std::vector<twVec3d> clear;  // and not there
  int width;                   // of the red line across `red` (0: a point)
  bool vertical;               // the line runs vertically on screen
};

TEST_F(WidgetShaderTest, PlaneDrawsTheGrabbedHandleInRed)
{
  const twVec3d c0{2, 2, 5}, c2{8, 2, 5}, c3{8, 8, 5}, c1{2, 8, 5};
  const twVec3d uMin{2, 3.5, 5}, uMax{8, 3.5, 5}, vMin{3.5, 2, 5}, vMax{3.5, 8, 5};
  const twVec3d uAxis{3.5, 5, 5}, vAxis{5, 3.5, 5};
  const std::vector<HandleCase> cases = {
      {"corner 0", 8, 1, 1, c0, {c1, c2, c3}, 0, false},
      {"corner 2", 8, 2, 1, c2, {c0, c1, c3}, 0, false},
      {"corner 3", 8, 3, 1, c3, {c0, c1, c2}, 0, false},
      {"corner 1", 8, 4, 1, c1, {c0, c2, c3}, 0, false},
      {"umax edge", 10, 0, 1, uMax, {uMin, vMin, vMax}, 4, true},
      {"umin edge", 10, 1, 1, uMin, {uMax, vMin, vMax}, 4, true},
      {"vmax edge", 11, 2, 0, vMax, {uMin, uMax, vMin}, 4, false},
      {"vmin edge", 11, 3, 2, vMin, {uMin, uMax, vMax}, 4, false},
      {"u axis", 0, 4, 1, uAxis, {vAxis, uMin, vMin}, 4, false},
      {"v axis", 0, 5, 2, vAxis, {uAxis, uMin, vMin}, 4, true},
  };
  twShaderDataPlaneWidget record;
  for (const HandleCase& c : cases) {
    TestWidget<twPlaneWidgetData> widget;
    widget.Record()->reference = SquarePatch();
    widget.Grab(c.part, c.subPart, c.mode);
    const std::vector<unsigned char> px = Picture(&record, &widget);
    if (c.width) {
      EXPECT_EQ(Across(px, c.red, kRed, c.vertical), c.width) << c.name;
    } else {
      EXPECT_GT(Near(px, c.red, kRed), 0) << c.name;
    }
    for (const twVec3d& p : c.clear)
      EXPECT_EQ(Near(px, p, kRed), 0) << c.name << " at " << p.x << "," << p.y;
  }
}

TEST_F(WidgetShaderTest, PlaneDrawsNoHandleOutsideADragOrForTheBodyInModeZero)
{
  twShaderDataPlaneWidget record;
  // The body grabbed in mode 0 moves along the normal: no axis to show.
  TestWidget<twPlaneWidgetData> body;
  body.Grab(0, 4, 0);
  std::vector<unsigned char> px = Picture(&record, &body);
  EXPECT_EQ(Near(px, {3.5, 5, 5}, kRed), 0);
  EXPECT_GT(Near(px, {3.5, 5, 5}, kBlack), 0);
  // A drag that ended keeps its part but shows no handle.
  TestWidget<twPlaneWidgetData> ended;
  ended.Grab(10, 0, 1);
  ended.EndDrag();
  px = Picture(&record, &ended);
  EXPECT_EQ(Near(px, {8, 3.5, 5}, kRed), 0);
  EXPECT_EQ(Count(px, kGuideRed), 0);
}

TEST_F(WidgetShaderTest, RotationGuideCirclesTheHandleInTheReferencePlane)
{
  twShaderDataPlaneWidget record;
  // The reference plane through (5, 4.5): the guide is centred there, not
  // on the patch.
  twPlane3d reference = SquarePatch();
  reference.origin = {5, 4.5, 5};
  struct Case {
    const char* name;
    int part, subPart, mode;
    double radius;  // 0: no guide
  };
  const Case cases[] = {
      {"corner in mode 0", 8, 1, 0, 3 * std::sqrt(2.0)},
      {"corner 3 in mode 0", 8, 3, 0, 3 * std::sqrt(2.0)},
      {"umax edge in mode 0", 10, 0, 0, 3},
      {"vmin edge in mode 0", 11, 3, 0, 3},
      {"corner in mode 1", 8, 1, 1, 0},
      {"edge in mode 2", 10, 0, 2, 0},
      {"body in mode 0", 0, 6, 0, 0},
  };
  for (const Case& c : cases) {
    TestWidget<twPlaneWidgetData> widget;
    widget.Record()->reference = reference;
    widget.Grab(c.part, c.subPart, c.mode);
    const std::vector<unsigned char> px = Picture(&record, &widget);
    if (c.radius == 0) {
      EXPECT_EQ(Count(px, kGuideRed), 0) << c.name;
      continue;
    }
    EXPECT_GT(Count(px, kGuideRed), 50) << c.name;
    // Top, left and bottom of the circle (its right side runs along the
    // patch's red axis end).
    for (const twVec3d& p : {twVec3d{5, 4.5 + c.radius, 5}, twVec3d{5 - c.radius, 4.5, 5}})
      EXPECT_GT(Near(px, p, kGuideRed), 0) << c.name << " at " << p.x << "," << p.y;
    // Not a circle about the patch's own origin.
    EXPECT_EQ(Near(px, {5, 5 + c.radius, 5}, kGuideRed, 1), 0) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Cylinder, sphere and box bodies.

TEST_F(WidgetShaderTest, CylinderIsAYellowWireWithARedLineAndItsOutline)
{
  twAnalyticSurfaceMgr* analytics = host_.Analytics();
  ASSERT_NE(analytics, nullptr);
  twAnalyticCylinder* object = analytics->GetCylinder(app_->GetLongFlag(0x27004));
  ASSERT_NE(object, nullptr);
  // Axis along -y (u x v with u = x, v = z): seen from the side, radius 3,
  // half height 4.
  object->SetCylinder3d(twCylinder3d({5, 5, 5}, {1, 0, 0}, {0, 0, 1}, 3, 3, 4));

  TestWidget<twCylinderWidgetData> widget;
  twShaderDataCylinderWidget record;
  std::vector<unsigned char> px = Picture(&record, &widget);
  EXPECT_GT(Near(px, {5, 6.5, 5}, kYellow), 0) << "axis";
  EXPECT_GT(Near(px, {5, 3.5, 5}, kYellow), 0) << "axis";
  EXPECT_GT(Count(px, kYellow), 500) << "wire";
  EXPECT_GT(Near(px, {8, 6.5, 5}, kRed), 0) << "surface line at the u radius";
  EXPECT_EQ(Near(px, {2, 6.5, 5}, kRed), 0);
  // The frame's outline is seen edge-on along y = 5; highlighted it is
  // white, two pixels wide, with the thickness cubes at both axis ends.
  EXPECT_EQ(Across(px, {3.5, 5, 5}, kWhite, false), 2);
  EXPECT_GT(Near(px, {5, 9, 5}, kWhite, 7), 0) << "cube";
  EXPECT_GT(Near(px, {5, 1, 5}, kWhite, 7), 0) << "cube";

  widget.SetHighlight(false);
  px = Picture(&record, &widget);
  EXPECT_EQ(Count(px, kWhite), 0);
  EXPECT_EQ(Across(px, {3.5, 5, 5}, kGrey, false), 1);
  EXPECT_GT(Near(px, {5, 9, 5}, kGrey, 7), 0) << "cube";
}

TEST_F(WidgetShaderTest, SphereIsAYellowWireWithItsOutline)
{
  twAnalyticSurfaceMgr* analytics = host_.Analytics();
  ASSERT_NE(analytics, nullptr);
  twAnalyticSphere* object = analytics->GetSphere(app_->GetLongFlag(0x27006));
  ASSERT_NE(object, nullptr);
  object->SetSphere3d(twSphere3d({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, 3));

  TestWidget<twSphereWidgetData> widget;
  twShaderDataSphereWidget record;
  std::vector<unsigned char> px = Picture(&record, &widget);
  const double d = 3 * std::sqrt(0.5);
  EXPECT_GT(Near(px, {5 - d, 5 - d, 5}, kYellow), 0) << "equator";
  EXPECT_GT(Near(px, {5 + 0.8 * 1.5, 5 + 0.8 * 3 * std::sin(std::numbers::pi / 3), 5}, kYellow), 0) << "meridian at 60 degrees";
  EXPECT_GT(Count(px, kYellow), 500);
  EXPECT_EQ(Across(px, {3.5, 2, 5}, kBright, false), 2) << "outline";

  widget.SetHighlight(false);
  px = Picture(&record, &widget);
  EXPECT_EQ(Across(px, {3.5, 2, 5}, kGrey, false), 1);
  EXPECT_EQ(Across(px, {3.5, 2, 5}, kBright, false), 0);

  // Handles come from the sphere's frame; the body shows none.
  TestWidget<twSphereWidgetData> corner;
  corner.Grab(8, 2, 1);
  px = Picture(&record, &corner);
  EXPECT_GT(Near(px, {8, 2, 5}, kRed), 0);
  TestWidget<twSphereWidgetData> body;
  body.Grab(0, 4, 1);
  px = Picture(&record, &body);
  EXPECT_EQ(Near(px, {3.5, 5, 5}, kRed), 0);
}

TEST_F(WidgetShaderTest, BoxWireInItsFlagColourWithRedFaceMarks)
{
  host_.SetBox(app_->GetLongFlag(0x27008), {{2, 2, 2}, {8, 8, 8}});
  app_->SetVec4fFlag(0x73000, {0, 1, 1, 1}, false);
  TestWidget<twBoxWidgetData> widget;
  twShaderDataBoxWidget record;
  std::vector<unsigned char> px = Picture(&record, &widget);
  EXPECT_GT(Near(px, {3.5, 2, 5}, kCyan), 0);
  EXPECT_GT(Near(px, {8, 6.5, 5}, kCyan), 0);
  // The mark of the z faces at the middle: a cross of half length
  // 0.2 x 3 and a circle of radius 0.7 x that.
  EXPECT_GT(Near(px, {5.3, 5, 5}, kRed), 0);
  EXPECT_GT(Near(px, {5, 4.7, 5}, kRed), 0);
  EXPECT_EQ(Near(px, {5.9, 5.9, 5}, kRed), 0);
  // The x faces' crosses lie on the left and right edges.
  EXPECT_GT(Near(px, {2, 5, 5}, kRed), 0);
  EXPECT_GT(Near(px, {8, 5, 5}, kRed), 0);

  // The flag's colour is read at every draw.
  app_->SetVec4fFlag(0x73000, {1, 1, 1, 1}, false);
  px = Picture(&record, &widget);
  EXPECT_GT(Near(px, {3.5, 2, 5}, kWhite), 0);
  EXPECT_EQ(Count(px, kCyan), 0);
}

TEST_F(WidgetShaderTest, BoxDrawsTheGrabbedFaceCornerOrEdgeInRed)
{
  host_.SetBox(app_->GetLongFlag(0x27008), {{2, 2, 2}, {8, 8, 8}});
  // The current face as the pick leaves it, smaller than the box so that
  // its lines stand apart from the wire: (3, 3) to (7, 7) at z = 8.
  twPlane3d face = SquarePatch();
  face.origin = {5, 5, 8};
  face.umin = face.vmin = -2;
  face.umax = face.vmax = 2;
  twShaderDataBoxWidget record;
  struct Case {
    const char* name;
    int part, subPart, currentFace;
    bool dragging;
    std::vector<twVec3d> red, clear;
  };
  const std::vector<Case> cases = {
      {"face", 0, 6, 0, true, {{4, 3, 8}, {7, 6, 8}, {3, 6, 8}}, {}},
      {"corner 0", 8, 1, 0, true, {{3, 3, 8}}, {{7, 7, 8}, {4, 3, 8}}},
      {"umax edge", 10, 0, 0, true, {{7, 4, 8}}, {{3, 4, 8}, {4, 3, 8}}},
      {"vmax edge", 11, 2, 0, true, {{4, 7, 8}}, {{4, 3, 8}, {7, 4, 8}}},
      {"not dragging", 0, 6, 0, false, {}, {{4, 3, 8}, {7, 6, 8}}},
      {"no face", 0, 6, -1, true, {}, {{4, 3, 8}, {7, 6, 8}}},
  };
  for (const Case& c : cases) {
    TestWidget<twBoxWidgetData> widget;
    widget.Record()->currentFace = c.currentFace;
    widget.Record()->faces[0] = face;
    widget.Grab(c.part, c.subPart, 0);
    if (!c.dragging)
      widget.EndDrag();
    const std::vector<unsigned char> px = Picture(&record, &widget);
    for (const twVec3d& p : c.red)
      EXPECT_GT(Near(px, p, kRed), 0) << c.name << " at " << p.x << "," << p.y;
    for (const twVec3d& p : c.clear)
      EXPECT_EQ(Near(px, p, kRed), 0) << c.name << " at " << p.x << "," << p.y;
    if (c.part == 10 && c.dragging) {
      EXPECT_EQ(Across(px, {7, 4, 8}, kRed, true), 4) << c.name;
    }
    EXPECT_EQ(Count(px, kGuideRed), 0) << c.name << ": a box has no guide";
  }
}

// ---------------------------------------------------------------------------
// What draws nothing, and the GL state.

TEST_F(WidgetShaderTest, GateFlagsDisabledRecordsAndUnshownWidgetsDrawNothing)
{
  twAnalyticSurfaceMgr* analytics = host_.Analytics();
  ASSERT_NE(analytics, nullptr);
  analytics->GetCylinder(app_->GetLongFlag(0x27004))->SetCylinder3d(
      twCylinder3d({5, 5, 5}, {1, 0, 0}, {0, 0, 1}, 3, 3, 4));
  analytics->GetSphere(app_->GetLongFlag(0x27006))->SetSphere3d(twSphere3d({5, 5, 5}, 3));
  host_.SetBox(app_->GetLongFlag(0x27008), {{2, 2, 2}, {8, 8, 8}});

  TestWidget<twPlaneWidgetData> plane;
  TestWidget<twCylinderWidgetData> cylinder;
  TestWidget<twSphereWidgetData> sphere;
  TestWidget<twBoxWidgetData> box;
  twShaderDataPlaneWidget planeRecord;
  twShaderDataCylinderWidget cylinderRecord;
  twShaderDataSphereWidget sphereRecord;
  twShaderDataBoxWidget boxRecord;
  struct Subject {
    const char* name;
    twShaderData* record;
    twWidget* widget;
    int gate;  // 0: none
  };
  const Subject subjects[] = {{"plane", &planeRecord, &plane, kPlaneGate},
                              {"cylinder", &cylinderRecord, &cylinder, 0},
                              {"sphere", &sphereRecord, &sphere, 0},
                              {"box", &boxRecord, &box, kBoxGate}};
  const std::vector<unsigned char> background = Background();
  for (const Subject& s : subjects) {
    ASSERT_GT(MeshToolHost::Differences(Picture(s.record, s.widget), background), 100) << s.name << " draws";

    s.record->enabled = false;
    EXPECT_EQ(MeshToolHost::Differences(Picture(s.record, s.widget), background), 0) << s.name << " disabled";
    s.record->enabled = true;

    s.widget->GetWidgetData()->shown = false;
    EXPECT_EQ(MeshToolHost::Differences(Picture(s.record, s.widget), background), 0) << s.name << " unshown";
    s.widget->GetWidgetData()->shown = true;

    if (s.gate) {
      app_->SetBooleanFlag(s.gate, false, false);
      EXPECT_EQ(MeshToolHost::Differences(Picture(s.record, s.widget), background), 0) << s.name << " gate";
      app_->SetBooleanFlag(s.gate, true, false);
    }
  }
  // A widget whose record is of another shape is not the shader's.
  EXPECT_EQ(MeshToolHost::Differences(Picture(&planeRecord, &box), background), 0);
  EXPECT_EQ(MeshToolHost::Differences(Picture(&boxRecord, &plane), background), 0);
  EXPECT_EQ(MeshToolHost::Differences(Picture(&cylinderRecord, &sphere), background), 0);
  // A record of another shader's class handed to the plane shader.
  twShaderDataSphereWidget foreign;
  foreign.shaderId = kPlaneShader;
  EXPECT_EQ(MeshToolHost::Differences(Picture(&foreign, &plane), background), 0);
}

TEST_F(WidgetShaderTest, NothingWithoutTheEditedObject)
{
  // Ids that name no object: nothing is drawn and nothing is created.
  TestWidget<twPlaneWidgetData> plane;
  TestWidget<twCylinderWidgetData> cylinder;
  TestWidget<twBoxWidgetData> box;
  twShaderDataPlaneWidget planeRecord;
  twShaderDataCylinderWidget cylinderRecord;
  twShaderDataBoxWidget boxRecord;
  app_->SetLongFlag(0x27000, 0x170000, false);
  app_->SetLongFlag(0x27004, 0x170001, false);
  app_->SetLongFlag(0x27008, 0x170002, false);
  const std::vector<unsigned char> background = Background();
  EXPECT_EQ(MeshToolHost::Differences(Picture(&planeRecord, &plane), background), 0);
  EXPECT_EQ(MeshToolHost::Differences(Picture(&cylinderRecord, &cylinder), background), 0);
  EXPECT_EQ(MeshToolHost::Differences(Picture(&boxRecord, &box), background), 0);
  EXPECT_FALSE(host_.Analytics()->IsPlane(0x170000));
  EXPECT_FALSE(host_.Analytics()->IsCylinder(0x170001));
}

TEST_F(WidgetShaderTest, GlStateIsAsFoundAfterEveryDraw)
{
  twAnalyticSurfaceMgr* analytics = host_.Analytics();
  ASSERT_NE(analytics, nullptr);
  analytics->GetCylinder(app_->GetLongFlag(0x27004))->SetCylinder3d(
      twCylinder3d({5, 5, 5}, {1, 0, 0}, {0, 0, 1}, 3, 3, 4));
  analytics->GetSphere(app_->GetLongFlag(0x27006))->SetSphere3d(twSphere3d({5, 5, 5}, 3));
  host_.SetBox(app_->GetLongFlag(0x27008), {{2, 2, 2}, {8, 8, 8}});
  app_->SetBooleanFlag(0x19006, true, false);

  TestWidget<twPlaneWidgetData> plane;
  TestWidget<twCylinderWidgetData> cylinder;
  TestWidget<twSphereWidgetData> sphere;
  TestWidget<twBoxWidgetData> box;
  plane.Grab(8, 1, 0);
  cylinder.Grab(10, 0, 1);
  sphere.Grab(11, 2, 0);
  box.Record()->currentFace = 0;
  box.Grab(10, 0, 0);
  twShaderDataPlaneWidget planeOn, planeOff;
  planeOff.drawMode = false;
  twShaderDataCylinderWidget cylinderRecord;
  twShaderDataSphereWidget sphereRecord;
  twShaderDataBoxWidget boxRecord;
  struct Subject {
    const char* name;
    twShaderData* record;
    twWidget* widget;
  };
  const Subject subjects[] = {{"plane, depth option on", &planeOn, &plane},
                              {"plane, depth option off", &planeOff, &plane},
                              {"cylinder", &cylinderRecord, &cylinder},
                              {"sphere", &sphereRecord, &sphere},
                              {"box", &boxRecord, &box}};
  for (const Subject& s : subjects)
    for (bool depth : {true, false})
      for (bool lighting : {true, false}) {
        const std::string what = std::string(s.name) + (depth ? ", depth test on" : ", depth test off") +
                                 (lighting ? ", lighting on" : ", lighting off");
        depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        glDepthMask(lighting ? GL_TRUE : GL_FALSE);
        glDisable(GL_TEXTURE_2D);
        glLineWidth(1.0f);
        glPointSize(1.0f);
        glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
        Draw(s.record, s.widget);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), depth ? GL_TRUE : GL_FALSE) << what;
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), lighting ? GL_TRUE : GL_FALSE) << what;
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE) << what;
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask, lighting ? GL_TRUE : GL_FALSE) << what;
        GLfloat width = 0, size = 0, colour[4] = {};
        glGetFloatv(GL_LINE_WIDTH, &width);
        glGetFloatv(GL_POINT_SIZE, &size);
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(width, 1.0f) << what;
        EXPECT_EQ(size, 1.0f) << what;
        EXPECT_FLOAT_EQ(colour[0], 0.25f) << what;
        EXPECT_FLOAT_EQ(colour[2], 0.75f) << what;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << what;
      }
}

// ---------------------------------------------------------------------------
// The multi-plane shader and the tool manager's widget.

TEST_F(WidgetShaderTest, MultiPlaneDrawsEveryMemberWithTheCurrentOneEmphasised)
{
  // Three members on the same plane: the first plain, the second plain and
  // dragging the umax edge, the last current (highlighted) and dragging the
  // vmax edge.  Later members draw over earlier ones.
  TestWidget<twPlaneWidgetData> first, second, current;
  first.SetHighlight(false);
  second.SetHighlight(false);
  second.Grab(10, 0, 1);
  current.Grab(11, 2, 1);
  twShaderDataPlaneWidget records[3];
  twShaderDataMultiPlaneWidget multi;
  multi.count = 3;
  multi.members = {{&records[0], &first}, {&records[1], &second}, {&records[2], &current}};
  twShader* shader = Shader(kMultiShader);
  ASSERT_NE(shader, nullptr);

  auto draw = [&] {
    glClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    shader->Draw(&multi, 0);
    return host_.Pixels();
  };
  std::vector<unsigned char> px = draw();
  EXPECT_GT(Near(px, {8, 3.5, 5}, kRed), 0) << "second member's edge";
  EXPECT_EQ(Across(px, {3.5, 8, 5}, kRed, false), 4) << "current member's edge";
  EXPECT_EQ(Across(px, {3.5, 2, 5}, kBright, false), 2) << "emphasised outline";

  // Without the current member only the plain outline is left.
  records[2].enabled = false;
  px = draw();
  EXPECT_EQ(Across(px, {3.5, 2, 5}, kBright, false), 0);
  EXPECT_EQ(Across(px, {3.5, 2, 5}, kGrey, false), 1);
  EXPECT_EQ(Across(px, {8, 3.5, 5}, kRed, true), 4);
  EXPECT_EQ(Near(px, {3.5, 8, 5}, kRed), 0);

  // The count bounds the members drawn; a disabled multi record draws none.
  records[2].enabled = true;
  multi.count = 1;
  px = draw();
  EXPECT_EQ(Near(px, {8, 3.5, 5}, kRed), 0);
  EXPECT_EQ(Across(px, {3.5, 2, 5}, kGrey, false), 1);
  multi.count = 3;
  multi.enabled = false;
  const std::vector<unsigned char> background = Background();
  EXPECT_EQ(MeshToolHost::Differences(draw(), background), 0);
}

TEST_F(WidgetShaderTest, WithoutAWidgetThePlaneShaderDrawsTheToolManagersWidget)
{
  twWidget* registered = host_.Widget(5);
  ASSERT_NE(registered, nullptr) << "widget 5 is registered";
  ASSERT_NE(registered->GetWidgetData(), nullptr);
  twShaderDataPlaneWidget record;
  const std::vector<unsigned char> background = Background();
  // A fresh widget is not shown yet.
  registered->GetWidgetData()->shown = false;
  EXPECT_EQ(MeshToolHost::Differences(Picture(&record, nullptr), background), 0);
  registered->GetWidgetData()->shown = true;
  registered->SetHighlight(true);
  const std::vector<unsigned char> px = Picture(&record, nullptr);
  EXPECT_EQ(Across(px, {3.5, 2, 5}, kBright, false), 2);
  registered->GetWidgetData()->shown = false;
}

// ---------------------------------------------------------------------------
// Through the render loop: a tool on the widget tool base shows its widget
// and puts its render record in the pass list it makes current.

TEST_F(WidgetShaderTest, TheToolsPassListDrawsThePlaneAndTheBox)
{
  host_.SetBox(app_->GetLongFlag(0x27008), {{2, 2, 2}, {8, 8, 8}});
  app_->SetVec4fFlag(0x73000, {0, 1, 1, 1}, false);

  ASSERT_TRUE(host_.SetTool(WidgetHost::ToolFor(11)));
  ASSERT_TRUE(host_.Redraw());
  std::vector<unsigned char> px = host_.Pixels();
  EXPECT_GT(Near(px, {3.5, 2, 5}, kCyan), 0);
  EXPECT_GT(Near(px, {5.3, 5, 5}, kRed), 0);

  // The plane's record asks for no depth test, so that the patch inside
  // the framed box shows through the box's front face.
  WidgetTestTool* tool = host_.Tool(5);
  ASSERT_NE(tool, nullptr);
  auto* record = dynamic_cast<twShaderDataPlaneWidget*>(tool->Record());
  ASSERT_NE(record, nullptr);
  record->drawMode = false;
  ASSERT_TRUE(host_.SetTool(WidgetHost::ToolFor(5)));
  ASSERT_TRUE(host_.Redraw());
  px = host_.Pixels();
  EXPECT_EQ(Count(px, kCyan), 0) << "the box tool's pass list is gone";
  EXPECT_EQ(Across(px, {3.5, 2, 5}, kBright, false), 2) << "highlighted outline";
  EXPECT_GT(Near(px, {6.5, 5, 5}, kRed), 0) << "u axis";
  EXPECT_GT(Near(px, {5, 6.5, 5}, kGreen), 0) << "v axis";
}

}  // namespace

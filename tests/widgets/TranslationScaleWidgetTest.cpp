// The translation (widget 0) and scale (widget 2) gizmos on the real
// kernel: a front view of a known box with the widget on its front face;
// picks, drags and commits in window pixels (y up, as the widgets take
// them), the input path through the widget tool base, and the shaders'
// pixels and GL state.

#include "WidgetHost.h"
#include "WidgetScene.h"
#include "WidgetTestTool.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twScaleWidgetData.h"
#include "twShader.h"
#include "twShaderData.h"
#include "twTranslationWidgetData.h"
#include "twWidget.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using widget_scene::kCentre;
using widget_scene::kCube;

constexpr int kTranslation = 0, kScale = 2;

class GizmoTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    ASSERT_TRUE(host.FrontView(kCube));
    for (int id : {kTranslation, kScale}) {
      ASSERT_NE(host.Widget(id), nullptr);
      host.Widget(id)->SetPosition(kCentre.x, kCentre.y, kCentre.z);
    }
    centre = Mouse(kCentre);
    perUnit = host.Camera()->GetPixelsPerUnit(kCentre);
    ASSERT_GT(perUnit, 5.0);
  }
  twVec2d Mouse(const twVec3d& p)
  {
    const twVec2d w = host.Window(p);
    return {w.x, MeshToolHost::kHeight - w.y};
  }
  int PickAt(int id, double dx, double dy)
  {
    int part = -1;
    return host.Widget(id)->Pick(float(centre.x + dx), float(centre.y + dy), &part) ? part : -1;
  }
  bool Begin(int id, double dx, double dy)
  {
    return host.Widget(id)->BeginDrag(float(centre.x + dx), float(centre.y + dy));
  }
  bool DragTo(int id, double dx, double dy) { return host.Widget(id)->Drag(float(centre.x + dx), float(centre.y + dy)); }
  twTranslationWidgetData* Offset() { return static_cast<twTranslationWidgetData*>(host.Widget(0)->GetWidgetData()); }
  twScaleWidgetData* Factors() { return static_cast<twScaleWidgetData*>(host.Widget(2)->GetWidgetData()); }
  // A matrix whose X and Y handles fall on one screen line (Y leans into
  // the screen), Z towards the viewer.
  static void LeanY(twWidget* w)
  {
    const float m[16] = {1, 0, 0, 0, 0.6f, 0, 0.8f, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    w->SetMatrix(m);
  }

  WidgetHost host;
  twVec2d centre;
  double perUnit = 1.0;
};

TEST_F(GizmoTest, PickTable)
{
  // Handles are 75 pixels long on screen; Z points at the viewer.
  struct Case {
    double dx, dy;
    int translation, scale;  // expected part, -1 none
  } cases[] = {
      {0.0, 0.0, 0, 0},      // centre square
      {4.9, -4.9, 0, 0},     // near its corner
      {50.0, 4.0, 2, 2},     // along X
      {50.0, 5.5, -1, -1},   // too far from every line
      {120.0, 3.0, 2, 2},    // beyond the end of X, still on its line
      {-60.0, 2.0, 2, 2},    // behind the centre on X's line
      {3.0, 40.0, 3, 3},     // along Y
      {-4.0, -90.0, 3, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickAt(kTranslation, c.dx, c.dy), c.translation) << c.dx << ", " << c.dy;
    EXPECT_EQ(PickAt(kScale, c.dx, c.dy), c.scale) << c.dx << ", " << c.dy;
  }
}

TEST_F(GizmoTest, TiesAndTheHandleFacingTheViewer)
{
  // X and Y on one screen line: equally close.  The translation widget
  // wants a strictly nearest handle; the scale widget falls to Y (Z is
  // hidden, so it is out of the running).
  for (int id : {kTranslation, kScale})
    LeanY(host.Widget(id));
  EXPECT_EQ(PickAt(kTranslation, 30.0, 2.0), -1);
  EXPECT_EQ(PickAt(kScale, 30.0, 2.0), 3);
  EXPECT_FALSE(Begin(kTranslation, 30.0, 2.0));
  EXPECT_FALSE(host.Widget(kTranslation)->IsDragging());

  // With identity matrices Z faces the viewer: neither widget picks it,
  // even with every other part disabled and the mouse on the centre.
  for (int id : {kTranslation, kScale}) {
    host.Widget(id)->ResetMatrix();
    for (int part : {0, 2, 3})
      host.Widget(id)->DisablePart(part);
    EXPECT_EQ(PickAt(id, 0.0, 0.0), -1) << id;
    EXPECT_EQ(PickAt(id, 2.0, 1.0), -1) << id;
  }
  // A failed scale pick leaves the scale widget idle.
  EXPECT_FALSE(Begin(kScale, 2.0, 1.0));
  EXPECT_EQ(host.Widget(kScale)->GetActivePart(), 12);
  EXPECT_FALSE(Factors()->dragging);
}

TEST_F(GizmoTest, TranslationDragOffsetAndCommit)
{
  twWidget* w = host.Widget(kTranslation);
  ASSERT_TRUE(Begin(kTranslation, 50.0, 0.0));
  EXPECT_EQ(w->GetActivePart(), 2);
  // Along X: the vertical part of the mouse travel is ignored.
  ASSERT_TRUE(DragTo(kTranslation, 50.0 + 2.0 * perUnit, 17.0));
  EXPECT_NEAR(Offset()->dragOffset[0], 2.0, 1e-3);
  EXPECT_NEAR(Offset()->dragOffset[1], 0.0, 1e-9);
  EXPECT_NEAR(Offset()->dragOffset[2], 0.0, 1e-9);
  twVec3d p;
  w->GetDragPosition(&p);
  EXPECT_NEAR(p.x, 7.0, 1e-3);
  w->GetPosition(&p);
  EXPECT_EQ(p.x, 5.0);
  twVec3f direction;
  w->GetDragOffset(&direction, 2.0f);
  EXPECT_FLOAT_EQ(direction.x, 2.0f);
  EXPECT_FLOAT_EQ(direction.y, 0.0f);

  w->EndDrag();
  w->GetPosition(&p);
  EXPECT_NEAR(p.x, 7.0, 1e-3);
  EXPECT_NEAR(p.y, 5.0, 1e-9);
  for (double value : Offset()->dragOffset)
    EXPECT_EQ(value, 0.0);
  EXPECT_FALSE(w->IsDragging());

  // The centre moves in the view plane.
  centre = Mouse({7.0, 5.0, 10.0});
  ASSERT_TRUE(Begin(kTranslation, 0.0, 0.0));
  EXPECT_EQ(w->GetActivePart(), 0);
  w->GetDragOffset(&direction, 1.0f);
  EXPECT_EQ(direction.x, 0.0f);
  ASSERT_TRUE(DragTo(kTranslation, -perUnit, 3.0 * perUnit));
  EXPECT_NEAR(Offset()->dragOffset[0], -1.0, 1e-3);
  EXPECT_NEAR(Offset()->dragOffset[1], 3.0, 1e-3);
  EXPECT_NEAR(Offset()->dragOffset[2], 0.0, 1e-9);
  w->EndDrag();
  w->GetPosition(&p);
  EXPECT_NEAR(p.x, 6.0, 1e-3);
  EXPECT_NEAR(p.y, 8.0, 1e-3);
}

TEST_F(GizmoTest, TranslationAlongTheViewRayMovesNothing)
{
  twWidget* w = host.Widget(kTranslation);
  ASSERT_TRUE(Begin(kTranslation, 50.0, 0.0));
  ASSERT_TRUE(DragTo(kTranslation, 60.0, 0.0));
  const double before = Offset()->dragOffset[0];
  twVec3d dragged;
  w->GetDragPosition(&dragged);
  // The Z axis runs along every view ray of the front view.
  w->SetActivePart(4);
  EXPECT_FALSE(DragTo(kTranslation, 80.0, 0.0));
  EXPECT_EQ(Offset()->dragOffset[0], before);
  twVec3d p;
  w->GetDragPosition(&p);
  EXPECT_EQ(p.x, 5.0);  // SetActivePart restarted the drag at the position
  w->EndDrag();
  // No drag in progress: the offset goes to zero, false.
  Offset()->dragOffset[0] = 1.0;
  EXPECT_FALSE(DragTo(kTranslation, 80.0, 0.0));
  EXPECT_EQ(Offset()->dragOffset[0], 0.0);
}

TEST_F(GizmoTest, ScaleCentreDragOverTheViewWidth)
{
  twWidget* w = host.Widget(kScale);
  const double width = MeshToolHost::kWidth;
  struct Case {
    double dx, factor;
  } cases[] = {{width, 5.0}, {-width, 0.2}, {width / 2, std::sqrt(5.0)}, {0.0, 1.0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Begin(kScale, 0.0, 0.0));
    EXPECT_EQ(w->GetActivePart(), 0);
    ASSERT_TRUE(DragTo(kScale, c.dx, 30.0));
    for (float f : Factors()->factors)
      EXPECT_NEAR(f, c.factor, 1e-4) << c.dx;
    w->EndDrag();
    for (float f : Factors()->factors)
      EXPECT_EQ(f, 1.0f);
  }
}

TEST_F(GizmoTest, ScaleAxisDrags)
{
  twWidget* w = host.Widget(kScale);
  // X handle: twice as far from the centre along X.
  ASSERT_TRUE(Begin(kScale, 40.0, 2.0));
  EXPECT_EQ(w->GetActivePart(), 2);
  ASSERT_TRUE(DragTo(kScale, 80.0, -9.0));
  EXPECT_NEAR(Factors()->factors[0], 2.0, 1e-3);
  EXPECT_EQ(Factors()->factors[1], 1.0f);
  EXPECT_EQ(Factors()->factors[2], 1.0f);
  // Across the centre the factor stays a ratio of distances.
  ASSERT_TRUE(DragTo(kScale, -20.0, 0.0));
  EXPECT_NEAR(Factors()->factors[0], 0.5, 1e-3);
  w->EndDrag();

  // Y handle under the uniform lock: all three alike.
  Factors()->uniformLock = true;
  ASSERT_TRUE(Begin(kScale, 1.0, 50.0));
  EXPECT_EQ(w->GetActivePart(), 3);
  ASSERT_TRUE(DragTo(kScale, 1.0, 25.0));
  for (float f : Factors()->factors)
    EXPECT_NEAR(f, 0.5, 1e-3);
  w->EndDrag();
  for (float f : Factors()->factors)
    EXPECT_EQ(f, 1.0f);
}

TEST_F(GizmoTest, ScaleAxisDragFromTheCentreKeepsOne)
{
  twWidget* w = host.Widget(kScale);
  w->DisablePart(0);
  // On the centre both visible handle lines pass through the mouse.
  ASSERT_TRUE(Begin(kScale, 0.0, 0.0));
  const int part = w->GetActivePart();
  ASSERT_TRUE(part == 2 || part == 3) << part;
  EXPECT_TRUE(DragTo(kScale, 60.0, 60.0));
  for (float f : Factors()->factors) {
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_EQ(f, 1.0f);
  }
  w->EndDrag();
}

TEST_F(GizmoTest, InputPathThroughTheToolBase)
{
  // Press on the X handle of the translation widget and drag two units to
  // the right (window y down for the pointer calls).
  ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(kTranslation)));
  const twVec2d grab = host.Window({5.0 + 50.0 / perUnit, 5.0, 10.0});
  host.Gesture(MeshToolHost::kLeft,
               {{float(grab.x), float(grab.y)}, {float(grab.x + perUnit), float(grab.y + 5)},
                {float(grab.x + 2 * perUnit), float(grab.y + 9)}});
  twVec3d p;
  host.Widget(kTranslation)->GetPosition(&p);
  EXPECT_NEAR(p.x, 7.0, 1e-2);
  EXPECT_NEAR(p.y, 5.0, 1e-6);
  EXPECT_FALSE(host.Widget(kTranslation)->IsDragging());

  // Scale: the centre square dragged over half the view width.
  ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(kScale)));
  const twVec2d c = host.Window(kCentre);
  host.Press(MeshToolHost::kLeft, float(c.x), float(c.y));
  host.Drag(float(c.x + MeshToolHost::kWidth / 2.0), float(c.y));
  EXPECT_EQ(host.Widget(kScale)->GetActivePart(), 0);
  EXPECT_NEAR(Factors()->factors[1], std::sqrt(5.0), 1e-3);
  host.Release(MeshToolHost::kLeft, float(c.x + MeshToolHost::kWidth / 2.0), float(c.y));
  EXPECT_EQ(Factors()->factors[1], 1.0f);
}

// --- Shaders -------------------------------------------------------------------------------

bool Near(const std::vector<unsigned char>& pixels, double px, double py, const std::function<bool(int, int, int)>& test)
{
  return WidgetHost::NearPixel(pixels, px, py, test);
}
bool Red(int r, int g, int b) { return r > 200 && g < 60 && b < 60; }
bool Green(int r, int g, int b) { return g > 200 && r < 60 && b < 60; }
bool Cyan(int r, int g, int b) { return g > 200 && b > 200 && r < 60; }
bool Black(int r, int g, int b) { return r < 30 && g < 30 && b < 30; }

TEST_F(GizmoTest, ShadersDrawArrowsCubesAndTheCentreSquare)
{
  for (int id : {kTranslation, kScale}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(id)));
    ASSERT_TRUE(host.Redraw());
    const auto pixels = host.Pixels();
    EXPECT_TRUE(Near(pixels, centre.x + 30, centre.y, Red));    // X shaft
    EXPECT_TRUE(Near(pixels, centre.x, centre.y + 30, Green));  // Y shaft
    EXPECT_TRUE(Near(pixels, centre.x + 5, centre.y + 2, Cyan)); // square edge
    EXPECT_FALSE(Near(pixels, centre.x + 100, centre.y, Red));
    if (id == kScale) {
      // A cube of half-size 4 pixels at the end of X, black edged.
      EXPECT_TRUE(Near(pixels, centre.x + 75, centre.y, Red));
      EXPECT_TRUE(Near(pixels, centre.x + 79, centre.y, Black));
    }

    // Dragging the Y handle shows only Y, without the centre square.
    ASSERT_TRUE(Begin(id, 1.0, 40.0));
    ASSERT_TRUE(host.Redraw());
    const auto dragging = host.Pixels();
    EXPECT_TRUE(Near(dragging, centre.x, centre.y + 30, Green));
    EXPECT_FALSE(Near(dragging, centre.x + 30, centre.y, Red));
    EXPECT_FALSE(Near(dragging, centre.x + 5, centre.y + 2, Cyan));
    if (id == kScale) {
      // The handle follows its factor: twice as long.
      ASSERT_TRUE(DragTo(id, 1.0, 80.0));
      ASSERT_TRUE(host.Redraw());
      EXPECT_TRUE(Near(host.Pixels(), centre.x, centre.y + 140, Green));
    }
    host.Widget(id)->EndDrag();
  }
}

TEST_F(GizmoTest, ShadersDrawNothingDisabledOrNotShownAndKeepTheGLState)
{
  for (int id : {kTranslation, kScale}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(id)));
    auto* record = host.Tool(id)->Record();
    ASSERT_TRUE(host.Redraw());
    const auto drawn = host.Pixels();
    record->enabled = false;
    ASSERT_TRUE(host.Redraw());
    const auto disabled = host.Pixels();
    EXPECT_GT(WidgetHost::Differences(drawn, disabled), 100);
    record->enabled = true;
    host.Widget(id)->GetWidgetData()->shown = false;
    ASSERT_TRUE(host.Redraw());
    EXPECT_EQ(WidgetHost::Differences(disabled, host.Pixels()), 0);
    host.Widget(id)->GetWidgetData()->shown = true;

    twShader* shader = host.App()->GetDisplayMgr()->GetShader(id == kTranslation ? 0xA0000 : 0xA0002);
    ASSERT_NE(shader, nullptr);
    for (bool on : {true, false}) {
      WidgetHost::SetGlSwitches(on);
      const std::string before = WidgetHost::GlSwitches();
      shader->Draw(record, 0);
      EXPECT_EQ(WidgetHost::GlSwitches(), before);
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
  }
}

}  // namespace

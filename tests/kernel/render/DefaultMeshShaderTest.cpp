// The default mesh shader (0x30001) as the kernel registers it, drawing its
// render records inside real frames of the real twBasic passes: which
// meshes each record draws, how the flags and display modes choose the
// pass, the plane passes, the selection updates onto the shown picture and
// the GL state a record leaves to the next one.  Pictures are read back
// and judged by their pixels; the scene is the render tests' grid facing
// the camera (4 x 4 squares over [-1.6, 1.6]^2, 40 pixels per unit).

#include "RenderHost.h"
#include "RenderScenes.h"
#include "ConstrainedPointEx.h"
#include "twAlignmentField.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twComplexObjectAdaptor.h"
#include "twDataBaseMgr.h"
#include "twObjectMgrAdaptor.h"
#include "twPlane3f.h"
#include "twPointSet.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec4.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace twViewFlag;

constexpr Pixel kBlack = {0, 0, 0};

class DefaultMeshShaderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.OpenView(0));
    RenderScenes::Grid(host);
  }

  twAppImpl& app() { return host.app(); }

  Picture Frame(std::vector<twShaderData*> records, int view = 0)
  {
    Picture picture = host.Records(view, records);
    host.Keep(picture);
    return picture;
  }
  Picture Frame(twShaderDataTriMeshVisible& record, int view = 0) { return Frame({&record}, view); }
  // The record alone onto the picture the view shows.
  Picture Onto(twShaderDataTriMeshVisible& record, int view = 0)
  {
    Picture picture = host.Records(view, {&record}, false);
    host.Keep(picture);
    return picture;
  }

  // The pixel at a world point of the grid's plane in the last frame.
  Pixel At(const Picture& picture, double x, double y, int view = 0)
  {
    const auto p = host.PixelOf(view, {x, y, 0});
    return picture.At(p[0], p[1]);
  }
  static int Lit(const Picture& picture) { return picture.width * picture.height - picture.Count(kBlack); }

  // The analytic plane under the id, made when absent.
  void SetPlane(int id, const twVec3f& origin, const twVec3f& normal)
  {
    twAnalyticSurfaceMgr* analytics = app().GetDataBaseMgr()->GetAnalyticSurfaceMgr();
    ASSERT_NE(analytics, nullptr);
    twAnalyticPlane* plane = analytics->GetPlane(id);
    ASSERT_NE(plane, nullptr);
    plane->SetPlane3f(twPlane3f(origin, normal));
  }

  RenderHost host;
};

// --- Which meshes a record draws ---------------------------------------------------------------

TEST_F(DefaultMeshShaderTest, OnlyKindsZeroOneAndThreeDraw)
{
  struct Row {
    const char* name;
    int kind;
    bool draws;
  };
  for (const Row& row : {Row{"meshes", 0, true}, Row{"nothing by definition", 2, false}, Row{"unknown kind", 7, false},
                         Row{"negative kind", -1, false}}) {
    SCOPED_TRACE(row.name);
    twShaderDataTriMeshVisible record;
    record.targetKind = row.kind;
    const Picture picture = Frame(record);
    EXPECT_EQ(Lit(picture) > 0, row.draws);
  }
  // Every render style of an undrawn kind draws nothing either.
  for (int style = 0; style <= 8; ++style) {
    twShaderDataTriMeshVisible record;
    record.targetKind = 2;
    record.renderStyle = style;
    EXPECT_EQ(Lit(Frame(record)), 0) << "style " << style;
  }
}

TEST_F(DefaultMeshShaderTest, KindThreeNeedsBothOfItsFlags)
{
  host.meshes()->DeleteObject(0, false);
  host.AddGrid(0, {-1.6f, -1.6f, 0}, 3.2f, 2);
  host.AddMesh(1, {{1.8f, 1.2f, 0}, {2.4f, 1.2f, 0}, {2.4f, 1.8f, 0}}, {{0, 1, 2}}, true, 0x18000000);
  struct Row {
    const char* name;
    bool shown, surface, drawn;
  };
  for (const Row& row : {Row{"both", true, true, true}, Row{"not shown", false, true, false},
                         Row{"no surface", true, false, false}}) {
    SCOPED_TRACE(row.name);
    app().SetBooleanFlag(kKind3Shown, row.shown, false);
    app().SetBooleanFlag(kKind3Surface, row.surface, false);
    twShaderDataTriMeshVisible record;
    record.targetKind = 3;
    const Picture picture = Frame(record);
    EXPECT_EQ(At(picture, 2.2, 1.4) != kBlack, row.drawn);
    // The plain meshes belong to kind 0.
    EXPECT_EQ(At(picture, 0.4, 0.4), kBlack);
  }
}

TEST_F(DefaultMeshShaderTest, WalkBytesChooseSelectedOrUnselectedMeshes)
{
  // Mesh 0 on the left half, mesh 1 (selected) on the right.
  host.meshes()->DeleteObject(0, false);
  host.AddGrid(0, {-2.0f, -1.0f, 0}, 1.6f, 2);
  host.AddGrid(1, {0.4f, -1.0f, 0}, 1.6f, 2);
  host.meshes()->SelectObject(1, false);
  struct Row {
    const char* name;
    bool a, b, left, right;
  };
  for (const Row& row : {Row{"both", true, true, true, true}, Row{"only A: not selected", true, false, true, false},
                         Row{"only B: selected", false, true, false, true}, Row{"neither", false, false, false, false}}) {
    SCOPED_TRACE(row.name);
    twShaderDataTriMeshVisible record;
    record.flagA = row.a;
    record.flagB = row.b;
    const Picture picture = Frame(record);
    EXPECT_EQ(At(picture, -1.2, -0.2) != kBlack, row.left);
    EXPECT_EQ(At(picture, 1.2, -0.2) != kBlack, row.right);
  }
}

TEST_F(DefaultMeshShaderTest, WithoutWalkBytesOffsetIsOffAndDepthMaskUntouched)
{
  twShaderDataTriMeshVisible shade;
  Frame(shade);
  for (const GLboolean mask : {GL_FALSE, GL_TRUE}) {
    twShaderDataTriMeshVisible record;
    record.flagA = record.flagB = false;
    // State as a record before it might leave it.
    glDepthMask(mask);
    glEnable(GL_POLYGON_OFFSET_FILL);
    const Picture before = host.Records(0, {}, false);
    const Picture after = Onto(record);
    GLboolean depthMask = !mask;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, mask);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_EQ(after.Differences(before), 0);
  }
}

TEST_F(DefaultMeshShaderTest, RenderStyleSixDrawsNothingAndRestoresTheState)
{
  twShaderDataTriMeshVisible shade;
  const Picture shaded = Frame(shade);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  twShaderDataTriMeshVisible record;
  record.renderStyle = 6;
  const Picture after = Onto(record);
  EXPECT_EQ(after.Differences(shaded), 0);
  GLboolean depthMask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_EQ(depthMask, GL_FALSE);
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  // In a frame: nothing but the background.
  EXPECT_EQ(Lit(Frame(record)), 0);
}

TEST_F(DefaultMeshShaderTest, MeshesLeftOutHideTheirHolesToo)
{
  app().SetBooleanFlag(kMeshHolesShown, true, false);
  app().SetBooleanFlag(kMeshSurface, false, false);
  twShaderDataTriMeshVisible record;
  const Picture holes = Frame(record);
  // The grid's border is its one hole: its outline is all that shows.
  EXPECT_GT(Lit(holes), 0);
  app().SetBooleanFlag(kMeshesHidden, true, false);
  EXPECT_EQ(Lit(Frame(record)), 0);
  app().SetBooleanFlag(kMeshesHidden, false, false);
  app().SetBooleanFlag(kMeshesShown, false, false);
  EXPECT_EQ(Lit(Frame(record)), 0);
}

TEST_F(DefaultMeshShaderTest, TagAfterDrawMarksTheFacesOfTheWalk)
{
  host.AddGrid(1, {2.0f, 2.0f, 0}, 0.4f, 1);
  host.meshes()->SelectObject(1, false);
  twShaderDataTriMeshVisible record;
  record.flagB = false;
  record.flagC = true;
  Frame(record);
  twTriSet* unselected = host.meshes()->GetMesh(0)->GetTriSet();
  twTriSet* selected = host.meshes()->GetMesh(1)->GetTriSet();
  EXPECT_TRUE(unselected->TestUserFlagBit(0, 7));
  EXPECT_TRUE(unselected->TestUserFlagBit(31, 7));
  EXPECT_FALSE(selected->TestUserFlagBit(0, 7));
}

TEST_F(DefaultMeshShaderTest, UVLayoutsAreUnlitAndWithoutLockMarks)
{
  app().SetBooleanFlag(kMeshLockMarks, true, false);
  RenderScenes::SelectAndLock(host);
  struct Row {
    const char* name;
    int source;
    bool spatial;
  };
  for (const Row& row : {Row{"positions", 0, true}, Row{"UV layout A", 5, false}, Row{"UV layout B", 6, false}}) {
    SCOPED_TRACE(row.name);
    app().SetLongFlag(kMeshGeometrySource, row.source, false);
    twShaderDataTriMeshVisible record;
    const Picture picture = Frame(record);
    // Yellow dots on the free vertices, red on the locked ones.
    EXPECT_EQ(picture.Count({255, 255, 0}) > 0, row.spatial);
    // What the next record meets: the light as the pass left it.
    Onto(record);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, row.spatial);
  }
}

TEST_F(DefaultMeshShaderTest, WireFrameOutlinesSelectedFacesInTheSelectionColour)
{
  RenderScenes::Mesh(host)->GetTriSet()->SelectElement(5, false);
  app().SetBooleanFlag(kMeshWire, true, false);
  const twVec3d selected = RenderScenes::FaceCentre(5), other = RenderScenes::FaceCentre(9);
  struct Row {
    const char* name;
    bool surface;
  };
  for (const Row& row : {Row{"over the surface", true}, Row{"alone", false}}) {
    SCOPED_TRACE(row.name);
    app().SetBooleanFlag(kMeshSurface, row.surface, false);
    twShaderDataTriMeshVisible record;
    const Picture picture = Frame(record);
    EXPECT_GT(picture.Count({0, 255, 0}), 200);
    EXPECT_GT(picture.Count({255, 0, 0}), 20);
    // Inside the faces: the surface or nothing.
    constexpr Pixel kWhite = {255, 255, 255}, kRed = {255, 0, 0};
    EXPECT_EQ(At(picture, other.x, other.y), row.surface ? kWhite : kBlack);
    EXPECT_EQ(At(picture, selected.x, selected.y), row.surface ? kRed : kBlack);
  }
}

TEST_F(DefaultMeshShaderTest, WireSelectionUpdateRedrawsTheWireOntoThePicture)
{
  twShaderDataTriMeshVisible shade;
  const Picture before = Frame(shade);
  twShaderDataTriMeshVisible update;
  update.renderStyle = 5;
  update.param = 1;
  // Without the wire-frame there is nothing to redraw, but the update
  // still counts.
  EXPECT_EQ(Onto(update).Differences(before), 0);
  EXPECT_EQ(update.param, 0);
  app().SetBooleanFlag(kMeshWire, true, false);
  EXPECT_GT(Onto(update).Count({0, 255, 0}), 200);
}

TEST_F(DefaultMeshShaderTest, ObjectSelectionDrawsTheNewlySelectedMeshOrOnlyItsBox)
{
  twShaderDataTriMeshVisible shade;
  const Picture before = Frame(shade);
  twShaderDataTriMeshVisible boxes;
  boxes.renderStyle = 2;
  // Nothing newly selected: the boxes of the selection onto the picture.
  host.meshes()->SelectObject(0, false);
  auto* adaptor = dynamic_cast<twObjectMgrAdaptor*>(host.meshes());
  ASSERT_NE(adaptor, nullptr);
  adaptor->SelectedList().clear();
  const Picture marked = Onto(boxes);
  EXPECT_GT(marked.Count({255, 0, 0}), 20);
  EXPECT_EQ(At(marked, 0.4, 0.4), At(before, 0.4, 0.4));
  // A newly selected mesh is drawn in a frame, with its box.
  adaptor->SelectedList().push_back(0);
  const Picture drawn = Frame(boxes);
  EXPECT_NE(At(drawn, 0.4, 0.4), kBlack);
  EXPECT_GT(drawn.Count({255, 0, 0}), 20);
}

// --- Constrained meshes -----------------------------------------------------------------------

TEST_F(DefaultMeshShaderTest, ConstrainedMeshesShowAsWireThroughWhatHidesThem)
{
  // A constrained mesh behind the grid (z = -1), face 0 selected.
  const float c = 0.6f;
  twTriMesh* constrained = host.AddMesh(1, {{-c, -c, -1}, {c, -c, -1}, {c, c, -1}, {-c, c, -1}}, {{0, 1, 2}, {0, 2, 3}},
                                        true, 0x1A000000);
  constrained->GetTriSet()->SelectElement(0, false);
  // Its border is all hole: the hole outline would cover the wire there.
  app().SetBooleanFlag(kConstrainedHoles, false, false);
  twShaderDataTriMeshVisible meshes, wire;
  wire.targetKind = 1;
  const Picture picture = Frame({&meshes, &wire});
  int green = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const Pixel p = picture.At(x, y);
      green += p[0] == 0 && p[2] == 0 && (p[1] == 127 || p[1] == 128);
    }
  EXPECT_GT(green, 20);
  EXPECT_GT(picture.Count({255, 0, 0}), 20);
  // The grid itself keeps its lit surface away from the lines.
  EXPECT_NE(At(picture, -1.2, 1.2), kBlack);
  // Without the grid's surface over it, nothing of the constrained mesh
  // is filled.
  EXPECT_EQ(At(Frame(wire), -0.3, 0.3), kBlack);
}

// --- Render style 0: the shaded pass's attach lines ---------------------------------------------

TEST_F(DefaultMeshShaderTest, AttachLinesShowInTheirColourModeWhenAsked)
{
  // The bottom row of the grid's vertices (y = -1.6) hangs lines down to
  // y = -1.95, below the grid, one value per vertex; every other vertex is
  // attached to itself.
  twPointSet* vertices = RenderScenes::Mesh(host)->GetPointSetSlot(0);
  vertices->CreateAttribute(47);
  vertices->CreateAttribute(50);
  constexpr int kRow = RenderScenes::kSquares + 1;
  const float values[kRow] = {-20.0f, -10.0f, 0.0f, 10.0f, 20.0f};
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    auto* attached = static_cast<ConstrainedPointEx*>(vertices->GetAttributeElement(47, v));
    attached->position[0] = p.x;
    attached->position[1] = v < kRow ? -1.95f : p.y;
    attached->position[2] = p.z;
    vertices->GetAttributeArrayFloat(50)[v] = v < kRow ? values[v] : 0.0f;
  }
  vertices->MarkChanged();
  const twVec3f* table = app().GetColorLUT(0x80008);
  ASSERT_NE(table, nullptr);

  // The brightest pixel near the attached end of vertex v's line.
  auto lineEnd = [&](const Picture& picture, int v) {
    const auto p = host.PixelOf(0, {RenderScenes::kCorner + 0.8 * v, -1.9, 0});
    Pixel best = kBlack;
    for (int x = p[0] - 1; x <= p[0] + 1; ++x) {
      const Pixel c = picture.At(x, p[1]);
      if (c[0] + c[1] + c[2] > best[0] + best[1] + best[2])
        best = c;
    }
    return best;
  };

  struct Row {
    const char* name;
    int colourMode;
    bool asked, lines;
  };
  for (const Row& row : {Row{"mode 33, asked", 33, true, true}, Row{"mode 33, not asked", 33, false, false},
                         Row{"another range mode, asked", 32, true, false}}) {
    SCOPED_TRACE(row.name);
    app().SetLongFlag(kMeshColourMode, row.colourMode, false);
    app().SetBooleanFlag(kAttachLines, row.asked, false);
    twShaderDataTriMeshVisible record;
    const Picture picture = Frame(record);
    for (int v = 0; v < kRow; ++v) {
      SCOPED_TRACE(v);
      const Pixel seen = lineEnd(picture, v);
      if (!row.lines) {
        EXPECT_EQ(seen, kBlack);
        continue;
      }
      // The line fades from the table's colour of its value to black at
      // the vertex: near its end, a shade of that colour, unlit.
      const int index = static_cast<int>((values[v] + 20.0f) * (4095.0f / 40.0f));
      const twVec3f& colour = table[std::min(index, 4095)];
      const float brightest = std::max({colour.x, colour.y, colour.z});
      const int seenBrightest = std::max({seen[0], seen[1], seen[2]});
      ASSERT_GT(brightest, 0.0f);
      const float shade = seenBrightest / (255.0f * brightest);
      EXPECT_GT(shade, 0.7f);
      EXPECT_NEAR(seen[0], shade * 255.0f * colour.x, 4);
      EXPECT_NEAR(seen[1], shade * 255.0f * colour.y, 4);
      EXPECT_NEAR(seen[2], shade * 255.0f * colour.z, 4);
    }
  }
}

// --- Render style 0: planes and display modes --------------------------------------------------

TEST_F(DefaultMeshShaderTest, MissingPlaneFallsThroughToTheDisplayMode)
{
  twShaderDataTriMeshVisible record;
  const Picture shaded = Frame(record);
  app().SetBooleanFlag(kClippingPlane, true, false);
  app().SetBooleanFlag(kColourPlane, true, false);
  EXPECT_EQ(Frame(record).Differences(shaded), 0);
  // Nor did the shader make the plane.
  EXPECT_FALSE(app().GetDataBaseMgr()->GetAnalyticSurfaceMgr()->HasPlane(0x130000));
}

TEST_F(DefaultMeshShaderTest, ClippingWinsOverTheColourPlane)
{
  // Cut at x = 0.8: the kept part x < 0.8 and its mirror image, which
  // reaches past the grid's right border to x = 3.2.
  SetPlane(0x130000, {0.8f, 0, 0}, {1, 0, 0});
  app().SetBooleanFlag(kColourPlane, true, false);
  app().SetLongFlag(kColourPlaneMode, 1, false);
  twShaderDataTriMeshVisible record;
  const Picture coloured = Frame(record);
  // The colour plane alone: blue below the plane, red beyond.
  const Pixel below = At(coloured, 0.4, 0.4), beyond = At(coloured, 1.2, 0.4);
  EXPECT_TRUE(below[2] > 0 && below[0] == 0 && below[1] == 0) << below[0] << " " << below[1] << " " << below[2];
  EXPECT_TRUE(beyond[0] > 0 && beyond[1] == 0 && beyond[2] == 0);
  EXPECT_EQ(At(coloured, 2.0, 0.4), kBlack);

  app().SetBooleanFlag(kClippingPlane, true, false);
  const Picture clipped = Frame(record);
  EXPECT_NE(At(clipped, 2.0, 0.4), kBlack);
  EXPECT_EQ(At(clipped, 2.0, 0.4), At(clipped, -0.4, 0.4));
  EXPECT_NE(At(clipped, 1.2, 0.4), beyond);
}

TEST_F(DefaultMeshShaderTest, ColourPlaneSubModesChooseTheirPasses)
{
  // Face 5 selected; the plane at x = 0.8.  The mesh is not selected, so
  // the modes that draw the unselected faces after the colours show them
  // plain.
  RenderScenes::Mesh(host)->GetTriSet()->SelectElement(5, false);
  app().SetBooleanFlag(kColourPlane, true, false);
  const twVec3d selected = RenderScenes::FaceCentre(5);
  auto red = [](Pixel p) { return p[0] > 0 && p[1] == 0 && p[2] == 0; };
  auto blue = [](Pixel p) { return p[2] > 0 && p[0] == 0 && p[1] == 0; };
  auto white = [](Pixel p) { return p == Pixel{255, 255, 255}; };
  struct Row {
    int mode;
    const char* name;
    std::function<void(const Picture&)> check;
  };
  const std::vector<Row> rows = {
      {0, "cut without mirror", [&](const Picture& p) {
         EXPECT_TRUE(white(At(p, 0.4, 0.4)));
         EXPECT_EQ(At(p, 1.2, 0.4), kBlack);
       }},
      {1, "sides", [&](const Picture& p) {
         EXPECT_TRUE(blue(At(p, 0.4, 0.4)));
         EXPECT_TRUE(red(At(p, 1.2, 0.4)));
       }},
      {2, "sides under the unselected faces", [&](const Picture& p) { EXPECT_GT(Lit(p), 8000); }},
      {3, "filled, selection not shown", [&](const Picture& p) {
         EXPECT_TRUE(white(At(p, selected.x, selected.y)));
         EXPECT_TRUE(white(At(p, 1.2, 0.4)));
       }},
      {4, "points on the plane", [&](const Picture& p) {
         EXPECT_EQ(At(p, 0.4, 0.4), kBlack);
         EXPECT_GT(Lit(p), 0);
       }},
      {5, "parting: faces across the plane's normal", [&](const Picture& p) {
         const Pixel c = At(p, 0.4, 0.4);
         EXPECT_TRUE(c[0] == 0 && c[1] > 0 && c[2] > 0);
       }},
      {6, "points near the plane", [&](const Picture& p) {
         EXPECT_EQ(At(p, 0.4, 0.4), kBlack);
         EXPECT_GT(Lit(p), 0);
       }},
      {7, "two planes under the unselected faces", [&](const Picture& p) { EXPECT_TRUE(white(At(p, 1.2, 0.4))); }},
      {8, "oval", [&](const Picture& p) { EXPECT_GT(Lit(p), 8000); }},
      {9, "no such mode", [&](const Picture& p) { EXPECT_EQ(Lit(p), 0); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetPlane(0x130000, {0.8f, 0, 0}, {1, 0, 0});
    SetPlane(0x130001, {1.7f, 0, 0}, {1, 0, 0});
    app().SetLongFlag(kColourPlaneMode, row.mode, false);
    twShaderDataTriMeshVisible record;
    row.check(Frame(record));
  }
  // Render style 1 is the two-plane colouring whatever the flags say: the
  // planes at x = 0.1 and 1.7, the faces crossing the first left out.
  app().SetBooleanFlag(kColourPlane, false, false);
  SetPlane(0x130000, {0.1f, 0, 0}, {1, 0, 0});
  twShaderDataTriMeshVisible twoPlanes;
  twoPlanes.renderStyle = 1;
  const Picture picture = Frame(twoPlanes);
  EXPECT_TRUE(blue(At(picture, -0.4, 0.4)));
  EXPECT_EQ(At(picture, 0.4, 0.4), kBlack);
  EXPECT_TRUE(red(At(picture, 1.2, 0.4)));
}

TEST_F(DefaultMeshShaderTest, OnlyAnExactAxisNormalTakesTheAxisFunctor)
{
  app().SetBooleanFlag(kColourPlane, true, false);
  app().SetLongFlag(kColourPlaneMode, 1, false);
  struct Row {
    const char* name;
    twVec3f normal;
    bool blue;  // x = 0.07 on the negative side
  };
  // Through (0, 0, 1): the axis functor cuts at x = 0; the tilted plane
  // meets the grid at x = 0.14 / 0.99.
  for (const Row& row : {Row{"axis", {1, 0, 0}, false}, Row{"tilted", {0.99f, 0, 0.14f}, true}}) {
    SCOPED_TRACE(row.name);
    SetPlane(0x130000, {0, 0, 1}, row.normal);
    twShaderDataTriMeshVisible record;
    const Pixel p = At(Frame(record), 0.07, 0.4);
    EXPECT_EQ(p[2] > 0 && p[0] == 0, row.blue) << p[0] << " " << p[1] << " " << p[2];
    EXPECT_EQ(p[0] > 0 && p[2] == 0, !row.blue);
  }
}

TEST_F(DefaultMeshShaderTest, DisplayModeEightShadesOutsideItsView)
{
  RenderScenes::SecondPositions(host);
  ASSERT_TRUE(host.OpenView(2));
  twShaderDataTriMeshVisible record;
  const Picture normal0 = Frame(record, 0), normal2 = Frame(record, 2);
  app().SetLongFlag(kDisplayMode, 8, false);
  EXPECT_EQ(Frame(record, 0).Differences(normal0), 0);
  // Its own view: the second positions, filled and outlined in the wire
  // colour.
  const Picture second = Frame(record, 2);
  EXPECT_GT(second.Differences(normal2), 0);
  EXPECT_GT(second.Count({0, 255, 0}), 20);
  // Any other display mode draws nothing.
  app().SetLongFlag(kDisplayMode, 3, false);
  EXPECT_EQ(Lit(Frame(record, 0)), 0);
}

TEST_F(DefaultMeshShaderTest, AlignmentViewsAndTheResultViewsColourMode)
{
  // Mesh 0 is the moving mesh (tag 1), mesh 1 the stationary one (tag 0).
  RenderScenes::Tag1(host);
  twTriMesh* stationary = host.AddGrid(1, {-0.4f, -0.4f, 0.5f}, 0.8f, 1);
  dynamic_cast<twAlignmentField*>(stationary)->SetTag(0);
  for (int view = 0; view < 4; ++view)
    ASSERT_TRUE(view == 0 || host.OpenView(view));
  twShaderDataTriMeshVisible record;
  const Picture both = Frame(record, 0);
  app().SetLongFlag(kDisplayMode, 1, false);
  host.DrainMessages();

  const Picture moving = Frame(record, 2), fixed = Frame(record, 3);
  EXPECT_NE(At(moving, -1.2, -1.2, 2), kBlack);
  EXPECT_NE(At(fixed, 0, 0, 3), kBlack);
  EXPECT_EQ(At(fixed, -1.2, -1.2, 3), kBlack);
  EXPECT_TRUE(host.LongFlagChanges(kMeshColourMode).empty());

  // The result view in the per-object colours, the operator's mode back
  // afterwards: two change messages.
  const Picture result = Frame(record, 1);
  EXPECT_EQ(host.LongFlagChanges(kMeshColourMode), (std::vector<int>{38, 2}));
  EXPECT_EQ(app().GetLongFlag(kMeshColourMode), 2);
  EXPECT_NE(At(result, 0, 0, 1), kBlack);
  // The fourth view shades as display mode 0 does.
  EXPECT_EQ(Frame(record, 0).Differences(both), 0);
}

// --- Selection updates onto the shown picture ---------------------------------------------------

TEST_F(DefaultMeshShaderTest, CountdownForgetsTheSelectionChangesOnItsLastPass)
{
  twShaderDataTriMeshVisible shade;
  Frame(shade);
  twTriSet* faces = RenderScenes::Mesh(host)->GetTriSet();
  faces->SelectElement(5, false);
  auto* changes = dynamic_cast<twComplexObjectAdaptor*>(faces);
  ASSERT_NE(changes, nullptr);
  twShaderDataTriMeshVisible update;
  update.renderStyle = 3;
  update.param = 3;
  for (int pass = 1; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_NE(changes->RecentlySelected(), nullptr);
    Onto(update);
    EXPECT_EQ(update.param, 3 - pass);
  }
  EXPECT_TRUE(changes->RecentlySelected() == nullptr || changes->RecentlySelected()->empty());

  // Without the reset byte the countdown stands still.
  faces->SelectElement(6, false);
  update.flagD = false;
  update.param = 1;
  Onto(update);
  EXPECT_EQ(update.param, 1);
  EXPECT_FALSE(changes->RecentlySelected() == nullptr || changes->RecentlySelected()->empty());
}

TEST_F(DefaultMeshShaderTest, FaceSelectionUpdateDrawsTheNewlySelectedFaceOntoThePicture)
{
  twShaderDataTriMeshVisible shade;
  const Picture before = Frame(shade);
  RenderScenes::Mesh(host)->GetTriSet()->SelectElement(5, false);
  twShaderDataTriMeshVisible update;
  update.renderStyle = 3;
  const Picture after = Onto(update);
  const twVec3d centre = RenderScenes::FaceCentre(5), other = RenderScenes::FaceCentre(9);
  EXPECT_NE(At(after, centre.x, centre.y), At(before, centre.x, centre.y));
  EXPECT_EQ(At(after, other.x, other.y), At(before, other.x, other.y));
  // The next frame shows the same face as the update did.
  EXPECT_EQ(At(Frame(shade), centre.x, centre.y), At(after, centre.x, centre.y));
}

TEST_F(DefaultMeshShaderTest, SelectionChangeShowsTheSelectionColourOnlyWhereTheModeHasNoColours)
{
  struct Row {
    const char* name;
    int colourMode;
    bool changes;
  };
  for (const Row& row : {Row{"material colours", 2, false}, Row{"unlisted mode", 5, true}}) {
    SCOPED_TRACE(row.name);
    app().SetLongFlag(kMeshColourMode, row.colourMode, false);
    RenderScenes::Mesh(host)->GetTriSet()->ClearElementSelection();
    RenderScenes::Mesh(host)->GetTriSet()->ClearSelectionChanges();
    twShaderDataTriMeshVisible shade;
    const Picture before = Frame(shade);
    RenderScenes::Mesh(host)->GetTriSet()->SelectElement(5, false);
    twShaderDataTriMeshVisible change;
    change.renderStyle = 7;
    const Picture after = Onto(change);
    const twVec3d centre = RenderScenes::FaceCentre(5);
    const Pixel was = At(before, centre.x, centre.y), now = At(after, centre.x, centre.y);
    EXPECT_EQ(now != was, row.changes) << now[0] << " " << now[1] << " " << now[2];
    if (row.changes) {
      EXPECT_TRUE(now[0] > now[1] && now[0] > now[2]);
    }
  }
}

TEST_F(DefaultMeshShaderTest, HoleStyleDrawsOnlyTheOutlinesOntoThePicture)
{
  twShaderDataTriMeshVisible shade;
  const Picture before = Frame(shade);
  app().SetBooleanFlag(kMeshHolesShown, true, false);
  twShaderDataTriMeshVisible holes;
  holes.renderStyle = 4;
  const Picture after = Onto(holes);
  // The outline of the grid's border, in the hole colour, over the
  // picture as it was; the inside untouched.
  EXPECT_GT(after.Count({0, 76, 0}), 100);
  EXPECT_EQ(before.Count({0, 76, 0}), 0);
  EXPECT_EQ(At(after, 0.4, 0.4), At(before, 0.4, 0.4));
  GLint drawBuffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  EXPECT_EQ(drawBuffer, GL_BACK);
}

// --- The standard passes ----------------------------------------------------------------------

// The pass a view draws by default: frame set-up, the picking record, light,
// a colour-only clear, grid, axis, this shader's record, swap; with the
// real image module keeping the picture the picking record makes.
TEST(DefaultMeshShaderPassTest, TheDefaultFramePassShowsTheLitMesh)
{
  RenderHost host{{TW_IMAGE_PLUGIN}, false};
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(host.OpenView(0));
  RenderScenes::Grid(host);
  const twPassList* standard = host.display()->GetPassList(0x10000004);
  ASSERT_NE(standard, nullptr);
  const std::vector<twShaderData*> pass(standard->begin(), standard->end());
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const Picture picture = host.Records(0, pass, false);
    const auto centre = host.PixelOf(0, {0.4, 0.4, 0});
    const Pixel inside = picture.At(centre[0], centre[1]), corner = picture.At(2, 2);
    EXPECT_NE(inside, corner);
    EXPECT_GT(inside[0] + inside[1] + inside[2], 600);
  }
}

}  // namespace

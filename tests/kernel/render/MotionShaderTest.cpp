// The mesh shaders of twKernel that the moving view and other plug-ins use,
// drawn by the real kernel inside real frames: the motion shader (meshes as
// thinned vertices or plain faces, selection boxes, hole outlines, the
// alignment views) and the user-pluggable shader (the caller's functors
// over the plain meshes only).

#include "RenderHost.h"
#include "RenderScenes.h"
#include "twAlignmentField.h"
#include "twPointSet.h"
#include "twShaderDataTriMeshMotion.h"
#include "twShaderDataTriMeshUserPlugable.h"
#include "twTriMeshMotionShader.h"
#include "twFaceFunc.h"
#include "twPointFunc.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec4.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr Pixel kBlack = {0, 0, 0};
constexpr int kMeshes = 0x12000000, kConstrained = 0x1A000000;

bool Lit(const Pixel& p) { return p != kBlack && p[0] >= 0; }

// Non-background pixels of a picture.
int LitCount(const Picture& picture) { return picture.width * picture.height - picture.Count(kBlack); }

class MotionShaderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.started());
    ASSERT_TRUE(host_.OpenView(0));
  }

  twAppImpl& App() { return host_.app(); }
  Picture Motion(int view = 0) { return host_.Frame(view, motion_); }

  // 10 x 10 vertices, 10 pixels apart, each on a pixel centre of the
  // head-on camera (vertex k = 10 row + column from the lower left), with
  // normals facing the viewer.
  twTriMesh* VertexGrid()
  {
    return host_.AddGrid(0, {-1.2375f, -0.9875f, 0.0f}, 2.25f, 9);
  }
  // Which of the grid's 100 vertices the last frame shows.
  std::set<int> DrawnVertices(const Picture& picture)
  {
    std::set<int> drawn;
    twPointSet* vertices = host_.meshes()->GetMesh(0)->GetPointSetSlot(0);
    for (int k = 0; k < 100; ++k) {
      const twVec3f p = *vertices->GetPoint(k);
      const auto at = host_.PixelOf(0, {p.x, p.y, p.z});
      if (Lit(picture.At(at[0], at[1])))
        drawn.insert(k);
    }
    return drawn;
  }
  // A constrained square of two faces (free vertices).
  twTriMesh* AddConstrained(int index, float x0, float y0, float size)
  {
    return host_.AddMesh(index, {{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}},
                         {{0, 1, 2}, {0, 2, 3}}, true, kConstrained);
  }

  RenderHost host_;
  twShaderDataTriMeshMotion motion_;
};

// --- Thinning ------------------------------------------------------------------------------------

TEST_F(MotionShaderTest, TheVertexShareThinsTheVerticesInRuns)
{
  struct Row {
    const char* name;
    int share;
    std::function<bool(int)> drawn;
  };
  const std::vector<Row> rows = {
      {"100 draws every vertex", 100, [](int) { return true; }},
      {"50 draws every other vertex", 50, [](int k) { return k % 2 == 0; }},
      {"0 draws one in a hundred", 0, [](int k) { return k == 0; }},
      {"1 draws one in a hundred", 1, [](int k) { return k == 0; }},
      {"25 draws one in four", 25, [](int k) { return k % 4 == 0; }},
      {"60 draws runs of three and passes two over", 60, [](int k) { return k % 5 < 3; }},
      {"150 is taken as 100", 150, [](int) { return true; }},
      {"-20 is taken as 0", -20, [](int k) { return k == 0; }},
  };
  VertexGrid();
  ASSERT_TRUE(App().GetBooleanFlag(twViewFlag::kMotionVertices));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    App().SetLongFlag(twViewFlag::kMotionVertexShare, row.share, false);
    const Picture picture = Motion();
    std::set<int> expected;
    for (int k = 0; k < 100; ++k)
      if (row.drawn(k))
        expected.insert(k);
    EXPECT_EQ(DrawnVertices(picture), expected);
    // One pixel per vertex and nothing else: no faces, no boxes.
    EXPECT_EQ(LitCount(picture), static_cast<int>(expected.size()));
  }
}

TEST_F(MotionShaderTest, TheThinningTableKeepsAboutTheSharePerCent)
{
  double previous = 0.0;
  for (int share = 0; share <= 100; ++share) {
    const auto t = twTriMeshMotionShader::ThinningOf(share);
    ASSERT_GT(t.draw, 0) << share;
    const double kept = 100.0 * t.draw / (t.draw + t.skip);
    // Shares 0 and 1 both keep one in a hundred; the others are within two
    // per cent of their entry (18 keeps 16), and more never keeps less.
    EXPECT_NEAR(kept, share == 0 ? 1.0 : share, 2.0) << share;
    EXPECT_GE(kept, previous) << share;
    previous = kept;
  }
  EXPECT_EQ(twTriMeshMotionShader::ThinningOf(100).skip, 0);
}

// --- Faces, boxes and holes ----------------------------------------------------------------------

TEST_F(MotionShaderTest, WithoutVerticesTheFacesAreFilledInTheMeshesTransform)
{
  RenderScenes::Grid(host_);
  RenderScenes::Transform(host_);  // moved by (0.25, -0.15)
  App().SetBooleanFlag(twViewFlag::kMotionVertices, false, false);
  const Picture picture = Motion();
  const auto inside = host_.PixelOf(0, {1.75, 0.0, 0.0});
  const auto leftBehind = host_.PixelOf(0, {-1.45, 0.0, 0.0});
  const auto middle = host_.PixelOf(0, {0.25, -0.15, 0.0});
  EXPECT_TRUE(Lit(picture.At(inside[0], inside[1])));
  EXPECT_TRUE(Lit(picture.At(middle[0], middle[1])));
  EXPECT_FALSE(Lit(picture.At(leftBehind[0], leftBehind[1])));
  // Filled: the whole moved square, 3.2 world units (128 pixels) a side.
  EXPECT_NEAR(LitCount(picture), 128 * 128, 2 * 128);
  // The same mesh as points covers a few pixels only.
  App().SetBooleanFlag(twViewFlag::kMotionVertices, true, false);
  EXPECT_EQ(LitCount(Motion()), 25);
}

TEST_F(MotionShaderTest, SelectedMeshesGetRedBoxesExceptInTheTagViews)
{
  twTriMesh* mesh = VertexGrid();
  const Pixel red = {255, 0, 0};
  EXPECT_EQ(Motion().Count(red), 0);
  mesh->SetSelected(true, false);
  const Picture selected = Motion();
  EXPECT_GT(selected.Count(red), 20);
  // The marks sit at the box's corners, not along the middle of its sides.
  const auto corner = host_.PixelOf(0, {-1.2375 + 0.05, -0.9875, 0.0});
  const auto side = host_.PixelOf(0, {0.0125 + 0.0, -0.9875, 0.0});
  bool nearCorner = false;
  for (int dy = -1; dy <= 1; ++dy)
    nearCorner = nearCorner || selected.At(corner[0], corner[1] + dy) == red;
  EXPECT_TRUE(nearCorner);
  EXPECT_NE(selected.At(side[0], side[1] - 1), red);
  EXPECT_NE(selected.At(side[0], side[1] + 1), red);
  // Faces too.
  App().SetBooleanFlag(twViewFlag::kMotionVertices, false, false);
  EXPECT_GT(Motion().Count(red), 20);

  // The transform view of the alignment views draws the tag-1 meshes
  // without boxes.
  dynamic_cast<twAlignmentField*>(mesh)->SetTag(1);
  ASSERT_TRUE(host_.OpenView(2));
  App().SetLongFlag(twViewFlag::kDisplayMode, 1, false);
  const Picture tagView = Motion(2);
  EXPECT_GT(LitCount(tagView), 1000);
  EXPECT_EQ(tagView.Count(red), 0);
}

TEST_F(MotionShaderTest, HoleOutlinesOnlyOnRequestAndNotWithTheMeshesOff)
{
  RenderScenes::Grid(host_);
  ASSERT_EQ(RenderScenes::Mesh(host_)->GetTriSet()->GetNumHoles(), 1);  // the outer boundary
  App().SetVec4fFlag(twViewFlag::kHoleColour, twVec4f(0, 1, 0, 1), false);
  const Pixel green = {0, 255, 0};
  EXPECT_EQ(Motion().Count(green), 0);
  App().SetBooleanFlag(twViewFlag::kMeshHolesShown, true, false);
  const Picture outlined = Motion();
  // Four sides of 128 pixels, two pixels wide.
  EXPECT_GT(outlined.Count(green), 4 * 128);
  const auto edge = host_.PixelOf(0, {0.3, RenderScenes::kCorner, 0.0});
  bool onEdge = false;
  for (int dy = -1; dy <= 1; ++dy)
    onEdge = onEdge || outlined.At(edge[0], edge[1] + dy) == green;
  EXPECT_TRUE(onEdge);

  // Meshes off: nothing, outlines included.
  App().SetBooleanFlag(twViewFlag::kMeshesShown, false, false);
  EXPECT_EQ(LitCount(Motion()), 0);
}

TEST_F(MotionShaderTest, FilledConstrainedMeshesAreDrawnEvenWithTheMeshesOff)
{
  RenderScenes::Grid(host_);
  AddConstrained(1, 2.0f, -0.5f, 0.4f);  // right of the grid
  App().SetBooleanFlag(twViewFlag::kMotionVertices, false, false);
  App().SetBooleanFlag(twViewFlag::kMeshesShown, false, false);
  App().SetBooleanFlag(twViewFlag::kMeshHolesShown, true, false);
  EXPECT_EQ(LitCount(Motion()), 0);

  App().SetBooleanFlag(twViewFlag::kConstrainedFilled, true, false);
  const Picture picture = Motion();
  const auto constrained = host_.PixelOf(0, {2.2, -0.3, 0.0});
  const auto grid = host_.PixelOf(0, {0.1, 0.1, 0.0});
  EXPECT_TRUE(Lit(picture.At(constrained[0], constrained[1])));
  EXPECT_FALSE(Lit(picture.At(grid[0], grid[1])));
  // Holes are left out in this case.
  EXPECT_EQ(picture.Count({0, 77, 0}), 0);
}

TEST_F(MotionShaderTest, ConstrainedMeshesAreOutlinedOverTheMovingMeshes)
{
  // Corners on pixel centres.
  AddConstrained(1, -0.4875f, -0.4875f, 1.0f);
  twTriSet* faces = host_.meshes()->GetMesh(1)->GetTriSet();
  faces->SelectElement(1, false);
  host_.meshes()->GetMesh(1)->GetPointSetSlot(0)->SelectElement(1, false);
  App().SetVec4fFlag(twViewFlag::kConstrainedWireColour, twVec4f(0, 1, 0, 1), false);
  const Picture picture = Motion();
  const Pixel green = {0, 255, 0}, red = {255, 0, 0};
  // Outlines only: the middle of the square stays empty.
  const auto middle = host_.PixelOf(0, {0.2, -0.3, 0.0});
  EXPECT_FALSE(Lit(picture.At(middle[0], middle[1])));
  // The selected face's three sides are outlined again in the selection
  // colour; the other two sides keep the wire colour.
  EXPECT_GT(picture.Count(green), 60);
  EXPECT_GT(picture.Count(red), 2 * 40);
  // The selected vertex is a magenta dot, the others are not.
  const Pixel magenta = {255, 0, 255};
  const auto selected = host_.PixelOf(0, {0.5125, -0.4875, 0.0});
  const auto unselected = host_.PixelOf(0, {-0.4875, -0.4875, 0.0});
  EXPECT_EQ(picture.At(selected[0], selected[1]), magenta);
  EXPECT_NE(picture.At(unselected[0], unselected[1]), magenta);
  EXPECT_EQ(picture.Count(magenta), 1);
}

// --- Geometry sources and display modes ---------------------------------------------------------

TEST_F(MotionShaderTest, UVLayoutsDrawNoPlainMeshes)
{
  RenderScenes::Grid(host_);
  App().SetLongFlag(twViewFlag::kMeshGeometrySource, 5, false);
  EXPECT_EQ(LitCount(Motion()), 0);
  App().SetBooleanFlag(twViewFlag::kMotionVertices, false, false);
  EXPECT_EQ(LitCount(Motion()), 0);
  App().SetLongFlag(twViewFlag::kMeshGeometrySource, 0, false);
  EXPECT_GT(LitCount(Motion()), 1000);
}

TEST_F(MotionShaderTest, TheSecondAlignmentViewDrawsInObjectColoursAndPutsTheModeBack)
{
  RenderScenes::Grid(host_);
  App().SetBooleanFlag(twViewFlag::kMotionVertices, false, false);
  App().SetLongFlag(twViewFlag::kDisplayMode, 1, false);
  ASSERT_TRUE(host_.OpenView(1));
  const int mode = App().GetLongFlag(twViewFlag::kMeshColourMode);
  ASSERT_NE(mode, 38);

  const Picture first = Motion(0);
  host_.DrainMessages();
  const Picture second = Motion(1);
  EXPECT_EQ(App().GetLongFlag(twViewFlag::kMeshColourMode), mode);
  EXPECT_EQ(host_.LongFlagChanges(twViewFlag::kMeshColourMode), (std::vector<int>{38, mode}));

  const auto middle = host_.PixelOf(1, {0.1, 0.1, 0.0});
  EXPECT_TRUE(Lit(first.At(middle[0], middle[1])));
  EXPECT_TRUE(Lit(second.At(middle[0], middle[1])));
  EXPECT_NE(first.At(middle[0], middle[1]), second.At(middle[0], middle[1]));
}

TEST_F(MotionShaderTest, AlignmentViewsShowTheirTagAndOtherViewsNothing)
{
  // Middle vertices on pixel centres.
  host_.AddGrid(0, {-1.7875f, -0.9875f, 0.0f}, 1.2f, 2);  // left, tag 0
  host_.AddGrid(1, {0.6125f, -0.9875f, 0.0f}, 1.2f, 2);   // right, tag 1
  dynamic_cast<twAlignmentField*>(host_.meshes()->GetMesh(0))->SetTag(0);
  dynamic_cast<twAlignmentField*>(host_.meshes()->GetMesh(1))->SetTag(1);
  App().SetLongFlag(twViewFlag::kDisplayMode, 1, false);
  const twVec3d left(-1.1875, -0.3875, 0.0), right(1.2125, -0.3875, 0.0);
  struct Row {
    const char* name;
    int view;
    bool left, right;
  };
  const Row rows[] = {
      {"view A: every mesh", 0, true, true},
      {"transform view: tag 1", 2, false, true},
      {"stationary view: tag 0", 3, true, false},
      // The display manager keeps four views: view 0 stops being view A.
      {"a view none of the four: nothing", 0, false, false},
  };
  for (int view : {2, 3})
    ASSERT_TRUE(host_.OpenView(view)) << view;
  for (bool vertices : {false, true}) {
    App().SetBooleanFlag(twViewFlag::kMotionVertices, vertices, false);
    App().SetLongFlag(twViewFlag::kMotionVertexShare, 100, false);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (vertices ? ", vertices" : ", faces"));
      App().SetLongFlag(twViewFlag::kAlignViewA, row.left && row.right ? 0 : 7, false);
      const Picture picture = Motion(row.view);
      // The grids' middles are faces when filled and vertices as points.
      const auto l = host_.PixelOf(row.view, left), r = host_.PixelOf(row.view, right);
      EXPECT_EQ(Lit(picture.At(l[0], l[1])), row.left);
      EXPECT_EQ(Lit(picture.At(r[0], r[1])), row.right);
      if (!row.left && !row.right) {
        EXPECT_EQ(LitCount(picture), 0);
      }
    }
  }
}

TEST_F(MotionShaderTest, ThePerViewModeDrawsOnlyConstrainedMeshesAndTheSecondPositionsInItsView)
{
  RenderScenes::Grid(host_);
  twTriMesh* constrained = AddConstrained(1, -0.5f, -0.5f, 1.0f);
  // Second positions of the constrained square 1.5 to the right.
  twPointSet* vertices = constrained->GetPointSetSlot(0);
  vertices->CreateAttribute(28);
  auto* second = static_cast<float*>(vertices->GetAttributeData(28));
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    second[3 * v] = p.x + 1.5f;
    second[3 * v + 1] = p.y;
    second[3 * v + 2] = p.z;
  }
  vertices->MarkChanged();
  App().SetLongFlag(twViewFlag::kDisplayMode, 8, false);
  App().SetBooleanFlag(twViewFlag::kConstrainedWire, false, false);
  App().SetBooleanFlag(twViewFlag::kConstrainedShown, false, false);
  const int secondView = App().GetLongFlag(twViewFlag::kSecondPositionsView);
  ASSERT_TRUE(host_.OpenView(secondView));

  const twVec3d gridOnly(-1.3, 1.3, 0.0), firstPlace(0.1, 0.1, 0.0), secondPlace(1.6, 0.1, 0.0);
  const Picture plain = Motion(0);
  auto at = [&](const Picture& p, int view, const twVec3d& w) {
    const auto px = host_.PixelOf(view, w);
    return Lit(p.At(px[0], px[1]));
  };
  EXPECT_FALSE(at(plain, 0, gridOnly));
  EXPECT_TRUE(at(plain, 0, firstPlace));
  EXPECT_FALSE(at(plain, 0, secondPlace));
  const Picture moved = Motion(secondView);
  EXPECT_FALSE(at(moved, secondView, gridOnly));
  EXPECT_FALSE(at(moved, secondView, firstPlace));
  EXPECT_TRUE(at(moved, secondView, secondPlace));
}

// --- User-pluggable shader -----------------------------------------------------------------------

// Counts what the walks hand it; the face walk also draws each face flat in
// its colour, unlit, and puts lighting back.
class CountingFaceFunc : public twFaceFunc {
public:
  void Begin() override
  {
    ++begins;
    meshes.insert(mesh);
    if (draw) {
      glDisable(GL_LIGHTING);
      glColor3f(1.0f, 1.0f, 0.0f);
      glBegin(GL_TRIANGLES);
    }
  }
  void Apply(int face) override
  {
    ++applied;
    if (!draw)
      return;
    const int* v = faceSet->GetFaceVertices(face);
    for (int i = 0; i < 3; ++i) {
      const twVec3f p = *vertexSet->GetPoint(v[i]);
      glVertex3f(p.x, p.y, p.z);
    }
  }
  void End() override
  {
    if (draw) {
      glEnd();
      glEnable(GL_LIGHTING);
    }
  }

  bool draw = false;
  int begins = 0, applied = 0;
  std::set<twTriMesh*> meshes;
};

class CountingPointFunc : public twPointFunc {
public:
  void Begin() override
  {
    ++begins;
    meshes.insert(mesh);
  }
  bool Apply(int) override
  {
    ++applied;
    return true;
  }
  int begins = 0, applied = 0;
  std::set<twTriMesh*> meshes;
};

class UserPlugableTest : public MotionShaderTest {
protected:
  Picture Plugged() { return host_.Frame(0, record_); }
  twShaderDataTriMeshUserPlugable record_;
};

TEST_F(UserPlugableTest, NullFunctorsDrawNothing)
{
  RenderScenes::Grid(host_);
  EXPECT_EQ(LitCount(Plugged()), 0);
}

TEST_F(UserPlugableTest, TheCallersFunctorsWalkThePlainMeshesOnly)
{
  twTriMesh* grid = host_.AddGrid(0, {-1.6f, -1.6f, 0.0f}, 3.2f, 4);  // 32 faces, 25 vertices, 1 hole
  twTriMesh* constrained = AddConstrained(1, 2.0f, -0.5f, 0.4f);
  CountingFaceFunc faces, holes;
  CountingPointFunc points;
  faces.draw = true;
  record_.faceFunc = &faces;
  record_.pointFunc = &points;
  record_.holeFunc = &holes;
  const Picture picture = Plugged();

  EXPECT_EQ(faces.applied, 32);
  EXPECT_EQ(points.applied, 25);
  EXPECT_EQ(holes.applied, 1);
  for (auto* seen : {&faces.meshes, &points.meshes, &holes.meshes})
    EXPECT_EQ(*seen, (std::set<twTriMesh*>{grid}));
  EXPECT_FALSE(faces.meshes.count(constrained));
  // The face functor drew the grid in its own colour.
  const auto middle = host_.PixelOf(0, {0.1, 0.1, 0.0});
  EXPECT_EQ(picture.At(middle[0], middle[1]), (Pixel{255, 255, 0}));
  EXPECT_EQ(picture.Count({255, 255, 0}), 128 * 128);
}

TEST_F(UserPlugableTest, WithTheMeshesOffNoFunctorBegins)
{
  RenderScenes::Grid(host_);
  CountingFaceFunc faces, holes;
  CountingPointFunc points;
  record_.faceFunc = &faces;
  record_.pointFunc = &points;
  record_.holeFunc = &holes;
  App().SetBooleanFlag(twViewFlag::kMeshesShown, false, false);
  Plugged();
  EXPECT_EQ(faces.begins + points.begins + holes.begins, 0);
  App().SetBooleanFlag(twViewFlag::kMeshesShown, true, false);
  Plugged();
  EXPECT_EQ(faces.begins, 1);
  EXPECT_EQ(points.begins, 1);
  EXPECT_EQ(holes.begins, 1);
}

}  // namespace

// The pick modes of the mesh-tool base (vertex, edge, nearest vertex, hole
// hover), the brush override of the modifier rule, the middle button, the
// sphere's radius drag and the flag reactions, through the kernel's input
// path and checked against the scene's own geometry.

#include "MeshTestTool.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twEdgeKey.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

constexpr int kCursorKind = 0x22002;
constexpr int kBrushCtrlFlag = 0x17000, kBrushCtrlMode = 0x22000;

class SelectionBasePicksTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(host_.Ready()); }

  void Sphere(int mode)
  {
    mesh_ = host_.Import("sphere", MeshFixtures::Sphere({0, 0, 0}, 1.0f));
    ASSERT_GE(mesh_, 0);
    ASSERT_TRUE(host_.SetTool(kModeTool + mode));
    ASSERT_TRUE(host_.Frame());
    const MeshOracle oracle = host_.Oracle();
    const twVec2d c = oracle.Window({0, 0, 0}), top = oracle.Window({0, 1, 0});
    outline_ = std::hypot(top.x - c.x, top.y - c.y);
    centre_ = c;
  }

  // The visible vertex whose window pixel is nearest to p, and the
  // distance of the next nearest.
  int NearestVertex(const MeshOracle& oracle, twVec2d p, double* second = nullptr)
  {
    double best = std::numeric_limits<double>::max(), next = best;
    int found = -1;
    twPointSet* vertices = oracle.Mesh(mesh_)->GetPointSetSlot(0);
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      if (!vertices->IsElementUsed(v) || !oracle.Visible(mesh_, v))
        continue;
      const twVec2d w = oracle.Window(oracle.Vertex(mesh_, v));
      const double d = std::hypot(w.x - p.x, w.y - p.y);
      if (d < best) {
        next = best;
        best = d;
        found = v;
      } else if (d < next) {
        next = d;
      }
    }
    if (second)
      *second = next;
    return found;
  }

  MeshToolHost host_;
  int mesh_ = -1;
  twVec2d centre_{0, 0};
  double outline_ = 0.0;
};

// A vertex pick and the nearest-vertex press of the hole mode both find
// the vertex drawn nearest to the cursor; the hover reports its position.
TEST_F(SelectionBasePicksTest, VertexPicksFindTheVertexDrawnNearestToTheCursor)
{
  Sphere(6);
  for (const int mode : {6, 8}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(host_.SetTool(kModeTool + mode));
    ASSERT_TRUE(host_.Redraw());
    MeshTestTool* tool = host_.Tool(kModeTool + mode);
    const MeshOracle oracle = host_.Oracle();
    for (const twVec2d& offset : {twVec2d{0.3, -0.2}, twVec2d{-0.25, 0.35}}) {
      const int target = NearestVertex(oracle, {centre_.x + offset.x * outline_, centre_.y + offset.y * outline_});
      ASSERT_GE(target, 0);
      const twVec2d at = oracle.Window(oracle.Vertex(mesh_, target));
      const twVec2d cursor{at.x + 1.5, at.y + 1.0};
      double second = 0;
      ASSERT_EQ(NearestVertex(oracle, cursor, &second), target);
      ASSERT_GT(second, 4.0);
      tool->pickedVertex = -1;
      host_.Click(MeshToolHost::kLeft, static_cast<float>(cursor.x), static_cast<float>(cursor.y));
      EXPECT_EQ(tool->pickedMesh, mesh_);
      EXPECT_EQ(tool->pickedVertex, target);
      if (mode == 6) {
        host_.Drain();
        host_.Move(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
        const auto status = MeshToolHost::Of(host_.Drain(), 0, 15);
        ASSERT_EQ(status.size(), 1u);
        const twVec3d p = oracle.Vertex(mesh_, target);
        EXPECT_FLOAT_EQ(status[0].GetFloat(0), static_cast<float>(p.x));
        EXPECT_FLOAT_EQ(status[0].GetFloat(1), static_cast<float>(p.y));
        EXPECT_FLOAT_EQ(status[0].GetFloat(2), static_cast<float>(p.z));
      }
    }
  }
}

// The edge pick takes the edge of the face under the cursor nearest to the
// surface point, smaller vertex first; Ctrl, or the brush override, takes
// it away again.
TEST_F(SelectionBasePicksTest, TheEdgePickSelectsTheNearestEdgeOfTheFaceUnderTheCursor)
{
  Sphere(7);
  const MeshOracle oracle = host_.Oracle();
  twTriMesh* mesh = oracle.Mesh(mesh_);
  int tried = 0;
  for (const twVec2d& offset : {twVec2d{0.3, -0.2}, twVec2d{-0.25, 0.35}, twVec2d{0.05, 0.1}, twVec2d{-0.4, -0.1}}) {
    const twVec2d cursor{centre_.x + offset.x * outline_, centre_.y + offset.y * outline_};
    int hitMesh = -1, face = -1;
    const auto hit = oracle.Hit(cursor, &hitMesh, &face);
    ASSERT_TRUE(hit);
    const int* c = mesh->GetTriSet()->GetFaceVertices(face);
    double d[3];
    for (int k = 0; k < 3; ++k) {
      const twVec3d a = oracle.Vertex(mesh_, c[k]), b = oracle.Vertex(mesh_, c[(k + 1) % 3]);
      const twVec3d ab = b - a;
      const double t = std::clamp((*hit - a).Dot(ab) / ab.Dot(ab), 0.0, 1.0);
      d[k] = (*hit - (a + ab * t)).Length();
    }
    const int k = static_cast<int>(std::min_element(d, d + 3) - d);
    std::vector<double> sorted(d, d + 3);
    std::sort(sorted.begin(), sorted.end());
    if (sorted[1] - sorted[0] < 0.2 * sorted[1])
      continue;  // too close to call
    ++tried;
    const twEdgeKey expected(std::min(c[k], c[(k + 1) % 3]), std::max(c[k], c[(k + 1) % 3]));
    mesh->ClearSelectedEdges();
    host_.Click(MeshToolHost::kLeft, static_cast<float>(cursor.x), static_cast<float>(cursor.y));
    std::set<twEdgeKey> edges;
    mesh->GetSelectedEdges(edges);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_TRUE(*edges.begin() == expected);
    host_.Click(MeshToolHost::kLeft, static_cast<float>(cursor.x), static_cast<float>(cursor.y), MeshToolHost::kCtrl);
    edges.clear();
    mesh->GetSelectedEdges(edges);
    EXPECT_TRUE(edges.empty()) << "Ctrl takes the edge away";
    host_.Click(MeshToolHost::kLeft, static_cast<float>(cursor.x), static_cast<float>(cursor.y));
    twApi_SetBooleanFlag(kBrushCtrlFlag, 1);
    twApi_SetLongFlag(kBrushCtrlMode, 2);
    host_.Click(MeshToolHost::kLeft, static_cast<float>(cursor.x), static_cast<float>(cursor.y));
    twApi_SetBooleanFlag(kBrushCtrlFlag, 0);
    twApi_SetLongFlag(kBrushCtrlMode, 0);
    edges.clear();
    mesh->GetSelectedEdges(edges);
    EXPECT_TRUE(edges.empty()) << "the brush override counts as Ctrl";
  }
  EXPECT_GE(tried, 2);
}

// Bool flag 0x17000 with long flag 0x22000 = 2 makes a plain brush stroke
// deselect; either alone does not.
TEST_F(SelectionBasePicksTest, TheBrushOverrideFlagsCountAsCtrl)
{
  Sphere(2);
  twApi_SetFloatFlag(0x44003, 30.0f);
  const float x = static_cast<float>(centre_.x), y = static_cast<float>(centre_.y);
  struct Row {
    bool flag;
    int mode;
    bool deselects;
  };
  for (const Row& r : {Row{false, 2, false}, Row{true, 1, false}, Row{true, 2, true}}) {
    SCOPED_TRACE(::testing::Message() << r.flag << " " << r.mode);
    twTriSet* faces = host_.Oracle().Mesh(mesh_)->GetTriSet();
    for (int f = 0; f < faces->GetNumElements(); ++f)
      faces->SelectElement(f, true);
    const size_t all = host_.Oracle().SelectedFaces(mesh_).size();
    faces->ClearElementSelection();
    twApi_SetBooleanFlag(kBrushCtrlFlag, r.flag ? 1 : 0);
    twApi_SetLongFlag(kBrushCtrlMode, r.mode);
    if (r.deselects)
      for (int f = 0; f < faces->GetNumElements(); ++f)
        faces->SelectElement(f, true);
    host_.Click(MeshToolHost::kLeft, x, y);
    const size_t now = host_.Oracle().SelectedFaces(mesh_).size();
    if (r.deselects) {
      EXPECT_LT(now, all);
      EXPECT_GT(now, all / 2);
    } else {
      EXPECT_GT(now, 0u);
      EXPECT_LT(now, all / 2);
    }
  }
  twApi_SetBooleanFlag(kBrushCtrlFlag, 0);
  twApi_SetLongFlag(kBrushCtrlMode, 0);
}

// The hole hover marks a boundary vertex near the cursor with the hand
// cursor; away from the hole the arrow.  Hole ids are negative (they count
// up from the smallest int), so only the task's "none" may be taken for
// no hole.
TEST_F(SelectionBasePicksTest, TheHoleHoverFindsTheHolesBoundaryUnderTheCursor)
{
  mesh_ = host_.Import("grid", MeshFixtures::Grid({-2, -2, 0}, 0.25f, 16, 16, {{6, 6, 3, 2}}));
  ASSERT_GE(mesh_, 0);
  ASSERT_TRUE(host_.SetViewType(4));
  ASSERT_TRUE(host_.SetTool(kModeTool + 8));
  ASSERT_TRUE(host_.Frame());
  MeshTestTool* tool = host_.Tool(kModeTool + 8);
  const MeshOracle oracle = host_.Oracle();
  ASSERT_EQ(oracle.Mesh(mesh_)->GetTriSet()->GetNumHoles(), 2) << "the rim and the hole";
  // The hole spans x -0.5 .. 0.25, y -0.5 .. 0; its corner (-0.5, -0.5).
  const twVec2d corner = oracle.Window({-0.5, -0.5, 0});
  tool->pickedVertex = -1;
  host_.Move(static_cast<float>(corner.x + 2), static_cast<float>(corner.y - 2));
  EXPECT_EQ(twApi_GetLongFlag(kCursorKind), 28);
  ASSERT_GE(tool->pickedVertex, 0);
  const twVec3d found = oracle.Vertex(mesh_, tool->pickedVertex);
  const bool onRim = (std::fabs(found.x + 0.5) < 1e-4 || std::fabs(found.x - 0.25) < 1e-4) ||
                     (std::fabs(found.y + 0.5) < 1e-4 || std::fabs(found.y) < 1e-4);
  EXPECT_TRUE(onRim) << found.x << ", " << found.y;
  const twVec2d w = oracle.Window(found);
  EXPECT_LE(std::fabs(w.x - corner.x - 2), tool->pickRadius + 1);
  EXPECT_LE(std::fabs(w.y - corner.y + 2), tool->pickRadius + 1);
  // Far from the hole: the arrow.
  const twVec2d away = oracle.Window({1.5, 1.5, 0});
  host_.Move(static_cast<float>(away.x), static_cast<float>(away.y));
  EXPECT_EQ(twApi_GetLongFlag(kCursorKind), 27);
}

// The middle button clears in any mode, mode 42 included, and reports the
// press position.
TEST_F(SelectionBasePicksTest, TheMiddleButtonClearsTheFacesAndReportsThePress)
{
  Sphere(4);
  for (const int mode : {4, 42}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(host_.SetTool(kModeTool + mode));
    MeshTestTool* tool = host_.Tool(kModeTool + mode);
    twTriSet* faces = host_.Oracle().Mesh(mesh_)->GetTriSet();
    for (int f = 0; f < 20; ++f)
      faces->SelectElement(f, true);
    tool->polygon = {{1, 1}, {2, 2}};
    tool->resetCount = 5;
    host_.Probe()->Clear();
    host_.Press(MeshToolHost::kMiddle, 100, 50);
    host_.Release(MeshToolHost::kMiddle, 100, 50);
    EXPECT_TRUE(host_.Oracle().SelectedFaces(mesh_).empty());
    EXPECT_TRUE(tool->polygon.empty());
    EXPECT_EQ(tool->resetCount, 0);
    const auto reports = host_.Probe()->CallsOf(kModeTool + mode, "ReportSelection");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].x, 100.0f);
    EXPECT_EQ(reports[0].y, static_cast<float>(MeshToolHost::kHeight - 50)) << "the kernel's y, upwards";
  }
}

// A right drag without Shift scales the sphere by the share of half the
// view's width moved: right multiplies, left divides.
TEST_F(SelectionBasePicksTest, TheSphereRadiusDragScalesByTheShareOfHalfTheView)
{
  Sphere(3);
  const float x = static_cast<float>(centre_.x), y = static_cast<float>(centre_.y);
  twApi_SetFloatFlag(0x44002, 1.0f);
  host_.Press(MeshToolHost::kRight, x, y);
  host_.Drag(x + 64, y);
  EXPECT_NEAR(twApi_GetFloatFlag(0x44002), 1.0 * (1 + 64.0 / 320.0), 1e-5);
  host_.Drag(x, y);
  EXPECT_NEAR(twApi_GetFloatFlag(0x44002), 1.2 / (1 + 64.0 / 320.0), 1e-5);
  host_.Release(MeshToolHost::kRight, x, y);
  EXPECT_FLOAT_EQ(host_.Tool(kModeTool + 3)->overlay.radius, twApi_GetFloatFlag(0x44002));
}

// With Shift the drag measures on the surface: moving right adds the
// distance between the surface points, moving left takes it away.
TEST_F(SelectionBasePicksTest, TheSurfaceRadiusDragAddsTheDistanceOnTheSurface)
{
  Sphere(3);
  const MeshOracle oracle = host_.Oracle();
  const twVec2d a{centre_.x - 0.2 * outline_, centre_.y}, b{centre_.x + 0.1 * outline_, centre_.y},
      c{centre_.x - 0.05 * outline_, centre_.y};
  const auto pa = oracle.Hit(a), pb = oracle.Hit(b), pc = oracle.Hit(c);
  ASSERT_TRUE(pa && pb && pc);
  twApi_SetFloatFlag(0x44002, 0.5f);
  MeshToolHost::Held shift(MeshToolHost::kShift);
  host_.Press(MeshToolHost::kRight, static_cast<float>(a.x), static_cast<float>(a.y));
  host_.Drag(static_cast<float>(b.x), static_cast<float>(b.y));
  const double grown = 0.5 + (*pb - *pa).Length();
  EXPECT_NEAR(twApi_GetFloatFlag(0x44002), grown, 2e-3);
  host_.Drag(static_cast<float>(c.x), static_cast<float>(c.y));
  EXPECT_NEAR(twApi_GetFloatFlag(0x44002), grown - (*pc - *pb).Length(), 2e-3);
  // Far to the left: never below the floor.
  twApi_SetFloatFlag(0x44002, 0.01f);
  host_.Drag(static_cast<float>(a.x), static_cast<float>(a.y));
  EXPECT_FLOAT_EQ(twApi_GetFloatFlag(0x44002), 0.0001f);
  host_.Release(MeshToolHost::kRight, static_cast<float>(a.x), static_cast<float>(a.y));
}

// With an object code the clearing runs, and tells the empty count, only
// when some object was selected.
TEST_F(SelectionBasePicksTest, ClearingObjectsSpeaksOnlyWhenSomethingWasSelected)
{
  Sphere(1);
  MeshTestTool* tool = host_.Tool(kModeTool + 1);
  const int saved = tool->clearOp;
  tool->clearOp = 2;  // clear the objects, then select those the (empty) shape hits
  twSurfaceMgr* meshes = host_.App()->GetDataBaseMgr()->GetSurfaceMgr();
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    if (selected)
      meshes->SelectObject(mesh_, true);
    host_.Drain();
    host_.Click(MeshToolHost::kMiddle, 10, 10);
    const auto counts = MeshToolHost::Of(host_.Drain(), 0, 32);
    if (selected) {
      ASSERT_EQ(counts.size(), 1u);
      EXPECT_EQ(counts[0].GetInt(0), 0);
    } else {
      EXPECT_TRUE(counts.empty());
    }
    EXPECT_TRUE(host_.Oracle().SelectedMeshes().empty());
  }
  tool->clearOp = saved;
}

TEST_F(SelectionBasePicksTest, TheViewFlagPairsFollowTheirSourceFlag)
{
  ASSERT_TRUE(host_.SetTool(kModeTool + 1));
  twApi_SetLongFlag(0x27002, 7);
  EXPECT_EQ(twApi_GetLongFlag(0x27000), 7 + 0x150000);
  EXPECT_EQ(twApi_GetLongFlag(0x27004), 7 + 0x440000);
  twApi_SetLongFlag(0x27003, 9);
  EXPECT_EQ(twApi_GetLongFlag(0x27000), 9 + 0x160000);
  EXPECT_EQ(twApi_GetLongFlag(0x27004), 9 + 0x450000);
}

}  // namespace

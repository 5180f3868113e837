// The morph anchor editor (0x7003) as the desktop program drives it.  The
// host has one view; the tests give it each role in turn through the view
// flags (0x2008B the source view, 0x2008C the target view, any other view
// a brush view), dropping the pictures of its former role as a view of its
// own would never have had them.
//
// The scene, as an operator sets it up: the target, a grid of 20 x 20
// cells over [-1, 1]^2 in the plane z = 0, and a grid over the same square
// at z = 0.3 from which the morphing task's operation 9 (twMesh's real
// task, run directly) makes the source: a constrained mesh lying on the
// target whose rest shape (vertex attribute 28) is the grid at z = 0.3,
// never morphed since (no vertex attribute 3 or 47).  The grid it was made
// from is hidden.
//
// Doubles: the tests' marker manager (tests/support/twRecordingMarkerMgr),
// since no module of the program registers one, and the test module's spy
// of the morphing task 0x202C, which the test module registers before
// twMesh's own: it notes the scope, the operation and the vertices selected
// when each run starts, which is what the editor hands the task.

#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "ScopedEnv.h"
#include "twApi.h"
#include "twApp.h"
#include "twBox.h"
#include "twDataBaseMgr.h"
#include "twElementSet.h"
#include "twPointSet.h"
#include "twRecordingMarkerMgr.h"
#include "twSurfaceMgr.h"
#include "tw2DImageMgr.h"
#include "twBasicObject.h"
#include "twTaskData.h"
#include "twTaskDataCMeshMorph.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// Named: the tests of this program share unity batches.
namespace morph_anchor_test {

constexpr int kAnchorEditor = 0x7003;
constexpr int kMorphTask = 0x202C;
constexpr int kSourceViewFlag = 0x2008B, kTargetViewFlag = 0x2008C;
constexpr int kFitBrushFlag = 0x10D00;
constexpr int kBrushRadiusFlag = 0x44002;
constexpr int kDisplayModeFlag = 0x20070;
constexpr int kAnchorLinks = 3, kTentacles = 47, kRestPositions = 28;
constexpr float kRestHeight = 0.3f;

enum class Role { Source, Target, Brush };

using Changed = MeshToolHost::ChangedPixels;

class MorphAnchorEditor : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    const int grid = host.Import("grid", MeshFixtures::Grid({-1, -1, kRestHeight}, 0.1f, 20, 20));
    target = host.Import("target", MeshFixtures::Grid({-1, -1, 0}, 0.1f, 20, 20));
    ASSERT_GE(grid, 0);
    ASSERT_GE(target, 0);
    auto* get = reinterpret_cast<twRecordingMarkerMgr* (*)()>(host.TestModuleSymbol("MeshToolTestMarkers"));
    ASSERT_NE(get, nullptr);
    markers = get();
    ASSERT_NE(markers, nullptr);
    source = host.BuildConstrainedMesh(grid, target);
    ASSERT_GE(source, 0);
    ASSERT_FALSE(Vertices(source)->HasAttribute(kAnchorLinks));
    ASSERT_FALSE(Vertices(source)->HasAttribute(kTentacles));
    Meshes()->GetMesh(grid)->SetVisible(false, true);
    ASSERT_TRUE(host.SetTool(kAnchorEditor));
    host.Probe()->Clear();
    host.Probe()->ClearMorphRuns();
  }

  twSurfaceMgr* Meshes() { return host.App()->GetDataBaseMgr()->GetSurfaceMgr(); }
  twPointSet* Vertices(int mesh) { return Meshes()->GetMesh(mesh)->GetPointSetSlot(0); }

  // Gives view 0 the role and draws the frame the next gesture acts on.
  void As(Role role)
  {
    twApi_SetLongFlag(kSourceViewFlag, role == Role::Source ? 0 : 2);
    twApi_SetLongFlag(kTargetViewFlag, role == Role::Target ? 0 : 3);
    host.App()->GetDataBaseMgr()->Get2DImageMgr()->InvalidateMeshTextures(tw2DImageMgr::kAllChannels);
    ASSERT_TRUE(host.Frame());
    oracle = std::make_unique<MeshOracle>(host.Oracle());
  }

  twVec2f Pixel(const twVec3d& p) const { return twVec2f(oracle->Window(p)); }

  // The source vertex whose rest position is the grid point (x, y) at the
  // rest height, and the pixel of the source view a little inside one of
  // its faces, where that corner weighs most.
  int SourceVertex(float x, float y)
  {
    twPointSet* vertices = Vertices(source);
    const twVec3f* rest = vertices->GetAttributeArrayVec3f(kRestPositions);
    for (int v = 0; rest && v < vertices->GetNumElements(); ++v)
      if (vertices->IsElementUsed(v) && (rest[v] - twVec3f(x, y, kRestHeight)).Length() < 1e-5f)
        return v;
    return -1;
  }
  twVec2f Rest(float x, float y) const { return Pixel({x, y, kRestHeight}); }
  twVec2f Near(float x, float y) const { return Pixel({x + 0.02, y + 0.01, kRestHeight}); }

  void Click(const twVec2f& p, int modifiers = MeshToolHost::kNone)
  {
    host.Click(MeshToolHost::kLeft, p.x, p.y, modifiers);
  }
  int Link(int vertex)
  {
    twPointSet* vertices = Vertices(source);
    const int32_t* links = vertices->GetAttributeArrayLong(kAnchorLinks);
    return links ? links[vertex] : INT_MIN;
  }
  std::vector<int> Selected()
  {
    const std::list<int>* list = markers->GetSelectionList();
    return list ? std::vector<int>(list->begin(), list->end()) : std::vector<int>();
  }
  std::set<int> SelectedVertices()
  {
    const twElementSet* selected = Vertices(source)->GetSelectedElements();
    if (!selected)
      return {};
    const std::vector<int> v = selected->ToVector();
    return {v.begin(), v.end()};
  }

  // The vertices within `rings` edges of v, from the faces alone.
  std::set<int> Rings(int v, int rings)
  {
    twTriSet* faces = Meshes()->GetMesh(source)->GetTriSet();
    std::map<int, std::set<int>> next;
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      if (!faces->IsElementUsed(f))
        continue;
      const int* c = faces->GetFaceVertices(f);
      for (int k = 0; k < 3; ++k) {
        next[c[k]].insert(c[(k + 1) % 3]);
        next[c[k]].insert(c[(k + 2) % 3]);
      }
    }
    std::set<int> reached{v};
    std::set<int> front{v};
    for (int r = 0; r < rings; ++r) {
      std::set<int> grown;
      for (const int u : front)
        for (const int w : next[u])
          if (reached.insert(w).second)
            grown.insert(w);
      front = grown;
    }
    return reached;
  }

  ScopedEnv offer{"TW_TEST_MARKER_MANAGER", "1"};
  MeshToolHost host;
  int source = -1, target = -1;
  twRecordingMarkerMgr* markers = nullptr;
  std::unique_ptr<MeshOracle> oracle;
};

// --- Anchors in the source view -----------------------------------------------------------------

// A click makes the vertex an anchor: a marker on the vertex, named by the
// vertex's attribute 3, which a source never morphed gets with every other
// vertex unanchored.  A second click picks that anchor again.  A link to a
// marker that is gone, or whose index now belongs to a marker elsewhere,
// anchors nothing: the click makes a new anchor.
TEST_F(MorphAnchorEditor, TheSourceViewMakesAnAnchorOncePerVertex)
{
  As(Role::Source);
  const int v = SourceVertex(-0.4f, 0.2f), w = SourceVertex(0.3f, -0.5f);
  ASSERT_GE(v, 0);
  ASSERT_GE(w, 0);

  Click(Near(-0.4f, 0.2f));
  ASSERT_EQ(markers->GetNumMarkers(), 1);
  const int first = Selected().at(0);
  const ConstrainedPoint at = markers->GetMarkerPoint(first);
  EXPECT_EQ(at.kind, ConstrainedPoint::kVertex);
  EXPECT_EQ(at.meshId, source);
  EXPECT_EQ(at.element, v);
  EXPECT_EQ(Link(v), first);
  int anchored = 0;
  for (int u = 0; u < Vertices(source)->GetNumElements(); ++u)
    anchored += Link(u) != -1;
  EXPECT_EQ(anchored, 1);

  markers->ClearSelection();
  Click(Near(-0.4f, 0.2f));
  EXPECT_EQ(markers->GetNumMarkers(), 1) << "the anchor is picked again, not made twice";
  EXPECT_EQ(Selected(), std::vector<int>{first});

  // Gone behind the editor's back; its index goes to an anchor on w.
  ASSERT_TRUE(markers->DeleteObject(first, false));
  Click(Near(0.3f, -0.5f));
  const int onW = Selected().at(0);
  ASSERT_EQ(onW, first) << "the index is handed out again";
  EXPECT_EQ(Link(v), first) << "v still names the index";
  Click(Near(-0.4f, 0.2f));
  EXPECT_EQ(markers->GetNumMarkers(), 2);
  const int onV = Selected().at(0);
  EXPECT_NE(onV, onW);
  EXPECT_EQ(Link(v), onV);
  EXPECT_EQ(Link(w), onW);
}

// --- Pinning in the target view -----------------------------------------------------------------

// The point of the plane z = 0 under a window pixel.
twVec3d OnGround(const MeshOracle& oracle, const twVec2f& pixel)
{
  twVec3d origin, direction;
  if (!oracle.Ray(twVec2d(pixel.x, pixel.y), origin, direction) || direction.z == 0.0)
    return {};
  return origin + direction * (-origin.z / direction.z);
}

// A click on the target pins the current anchor there: the vertex moves to
// the point, its tentacle keeps the point, and the morphing task runs on
// the selected vertices (scope 2) with snap and relax (5), the selection
// being the five rings around the vertex, emptied afterwards.  Without a
// current anchor a click pins nothing.
TEST_F(MorphAnchorEditor, TheTargetViewPinsTheAnchorAndRelaxesFiveRings)
{
  As(Role::Source);
  const int v = SourceVertex(-0.4f, 0.2f);
  ASSERT_GE(v, 0);
  Click(Near(-0.4f, 0.2f));
  ASSERT_EQ(markers->GetNumMarkers(), 1);
  const std::set<int> rings = Rings(v, 5);
  ASSERT_GT(rings.size(), 60u);

  As(Role::Target);
  const twVec2f pin = Pixel({0.33, -0.27, 0.0});
  const twVec3d expected = OnGround(*oracle, pin);
  Click(pin);

  twPointSet* vertices = Vertices(source);
  const twVec3f moved = *vertices->GetPoint(v);
  EXPECT_LT((twVec3d(moved) - expected).Length(), 1e-3);
  ASSERT_TRUE(vertices->HasAttribute(kTentacles));
  const auto* tentacles = static_cast<const ConstrainedPointEx*>(vertices->GetAttributeData(kTentacles));
  EXPECT_EQ(tentacles[v].point.kind, ConstrainedPoint::kFace);
  EXPECT_EQ(tentacles[v].point.meshId, target);
  EXPECT_EQ(twVec3f(tentacles[v].position[0], tentacles[v].position[1], tentacles[v].position[2]), moved);
  // The others are made as the morphing task makes them: unattached, their
  // end at their vertex.
  const int other = *rings.rbegin();
  ASSERT_NE(other, v);
  EXPECT_EQ(tentacles[other].point.kind, 255);
  EXPECT_EQ(twVec3f(tentacles[other].position[0], tentacles[other].position[1], tentacles[other].position[2]),
            *vertices->GetPoint(other));

  const std::vector<MeshToolProbe::MorphRun> runs = host.Probe()->MorphRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].scope, 2);
  EXPECT_EQ(runs[0].operation, 5);
  EXPECT_EQ(runs[0].selected, (std::map<int, std::set<int>>{{source, rings}}));
  EXPECT_TRUE(SelectedVertices().empty());

  // The middle button forgets the anchor: the next click pins nothing.
  host.Click(MeshToolHost::kMiddle, 30, 30);
  As(Role::Target);
  Click(Pixel({-0.6, 0.5, 0.0}));
  EXPECT_EQ(host.Probe()->MorphRuns().size(), 1u);
  EXPECT_EQ(*vertices->GetPoint(v), moved);
}

// Delete removes every selected anchor and unlinks every one of their
// vertices, not only the current anchor's.
TEST_F(MorphAnchorEditor, DeleteUnlinksEveryDeletedAnchor)
{
  As(Role::Source);
  const int v1 = SourceVertex(-0.5f, -0.3f), v2 = SourceVertex(0.2f, 0.4f), v3 = SourceVertex(0.6f, 0.6f);
  Click(Near(0.6f, 0.6f));
  const int kept = Selected().at(0);
  Click(Near(-0.5f, -0.3f));
  const int first = Selected().at(0);
  Click(Near(0.2f, 0.4f));
  const int second = Selected().at(0);
  markers->SelectObject(first, false);
  ASSERT_EQ(Selected(), (std::vector<int>{second, first}));

  host.KeyStroke(MeshToolHost::kDeleteKey);
  EXPECT_FALSE(markers->HasObject(first));
  EXPECT_FALSE(markers->HasObject(second));
  EXPECT_EQ(Link(v1), -1);
  EXPECT_EQ(Link(v2), -1);
  EXPECT_EQ(Link(v3), kept) << "an anchor not selected stays";

  // No current anchor is left to pin.
  As(Role::Target);
  Click(Pixel({0.1, 0.1, 0.0}));
  EXPECT_TRUE(host.Probe()->MorphRuns().empty());
}

// --- Brush views --------------------------------------------------------------------------------

// With bool flag 0x10D00 set, the first hover over a mesh sizes the brush
// to 5 % of the mesh's box diagonal, or 1.0 for a box without extent, and
// clears the flag.
TEST_F(MorphAnchorEditor, TheBrushIsSizedToTheMeshUnderTheMouse)
{
  As(Role::Brush);
  const twVec2f over = Pixel({-0.1, 0.2, 0.0});
  twBox3f box;
  Meshes()->GetMesh(source)->GetBoundingBox(box, 0);
  const double diagonal = (twVec3d(box.max) - twVec3d(box.min)).Length();
  ASSERT_GT(diagonal, 1.0);
  twApi_SetFloatFlag(kBrushRadiusFlag, 3.0f);
  twApi_SetBooleanFlag(kFitBrushFlag, 1);
  host.Move(over.x, over.y);
  EXPECT_NEAR(twApi_GetFloatFlag(kBrushRadiusFlag), 0.05 * diagonal, 1e-5);
  EXPECT_EQ(twApi_GetBooleanFlag(kFitBrushFlag), 0);
  twApi_SetFloatFlag(kBrushRadiusFlag, 3.0f);
  host.Move(over.x + 2, over.y);
  EXPECT_EQ(twApi_GetFloatFlag(kBrushRadiusFlag), 3.0f) << "only once";

  const twVec3f corner = *Vertices(source)->GetPoint(0);
  Vertices(source)->SetBoundingBox(twBox3f(corner, corner));
  twApi_SetBooleanFlag(kFitBrushFlag, 1);
  host.Move(over.x, over.y);
  EXPECT_EQ(twApi_GetFloatFlag(kBrushRadiusFlag), 1.0f);
}

// A stroke selects the source's vertices within the brush radius of the
// point under the mouse, relaxes them with the morphing task (scope 2,
// operation 5) and empties the selection again.
TEST_F(MorphAnchorEditor, AStrokeRelaxesTheVerticesUnderTheBrush)
{
  As(Role::Brush);
  constexpr float kRadius = 0.25f;
  twApi_SetBooleanFlag(kFitBrushFlag, 0);
  twApi_SetFloatFlag(kBrushRadiusFlag, kRadius);
  const twVec2f at = Pixel({-0.2, 0.1, 0.0});
  const twVec3d centre = OnGround(*oracle, at);
  host.Click(MeshToolHost::kLeft, at.x, at.y);

  const std::vector<MeshToolProbe::MorphRun> runs = host.Probe()->MorphRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].scope, 2);
  EXPECT_EQ(runs[0].operation, 5);
  ASSERT_EQ(runs[0].selected.size(), 1u);
  ASSERT_TRUE(runs[0].selected.count(source));
  const std::set<int>& brushed = runs[0].selected.at(source);
  twPointSet* vertices = Vertices(source);
  int inside = 0;
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    if ((twVec3d(*vertices->GetPoint(v)) - centre).Length() < kRadius - 0.02) {
      ++inside;
      EXPECT_TRUE(brushed.count(v)) << v;
    }
  }
  EXPECT_GT(inside, 10);
  for (const int v : brushed)
    EXPECT_LT((twVec3d(*vertices->GetPoint(v)) - centre).Length(), kRadius + 0.02) << v;
  EXPECT_TRUE(SelectedVertices().empty());
}

// --- Overlays -----------------------------------------------------------------------------------

// The cross follows the source vertex under the mouse, where the source
// view shows it, and is taken away pixel for pixel when the mouse leaves
// the mesh or the view.
TEST_F(MorphAnchorEditor, TheCrossMarksTheSourceVertexAndLeavesNoTrace)
{
  As(Role::Source);
  const std::vector<unsigned char> picture = host.Pixels();
  const twVec2f at = Rest(-0.4f, 0.2f);
  const twVec2f near = Near(-0.4f, 0.2f);
  host.Move(near.x, near.y);
  const Changed cross = MeshToolHost::Changed(picture, host.Pixels());
  ASSERT_GT(cross.count, 0);
  EXPECT_NEAR((cross.left + cross.right) / 2.0, at.x, 1.5);
  EXPECT_NEAR((cross.top + cross.bottom) / 2.0, at.y, 1.5);
  EXPECT_NEAR(cross.right - cross.left, 20, 3);

  host.Move(8, 8);
  EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0) << "off the mesh";
  host.Move(near.x, near.y);
  ASSERT_GT(MeshToolHost::Differences(picture, host.Pixels()), 0);
  host.Leave();
  EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0) << "out of the view";
}

// The brush preview sits at the point under the mouse with the brush
// radius; the wheel scales the radius (Shift finely) and draws it again;
// leaving takes it away pixel for pixel.
TEST_F(MorphAnchorEditor, TheBrushPreviewFollowsTheWheelAndLeavesNoTrace)
{
  As(Role::Brush);
  twApi_SetBooleanFlag(kFitBrushFlag, 0);
  twApi_SetFloatFlag(kBrushRadiusFlag, 0.2f);
  const std::vector<unsigned char> picture = host.Pixels();
  const twVec2f over = Pixel({-0.1, 0.1, 0.0});
  host.Move(over.x, over.y);
  const Changed small = MeshToolHost::Changed(picture, host.Pixels());
  ASSERT_GT(small.count, 0);

  host.Wheel(-120);
  EXPECT_NEAR(twApi_GetFloatFlag(kBrushRadiusFlag), 0.4, 1e-6);
  const Changed large = MeshToolHost::Changed(picture, host.Pixels());
  EXPECT_GT(large.right - large.left, small.right - small.left + 10);
  host.Wheel(120, MeshToolHost::kShift);
  EXPECT_NEAR(twApi_GetFloatFlag(kBrushRadiusFlag), 0.38, 1e-6);
  host.Wheel(-120, MeshToolHost::kShift);
  EXPECT_NEAR(twApi_GetFloatFlag(kBrushRadiusFlag), 0.399, 1e-6);
  host.Wheel(120);
  EXPECT_NEAR(twApi_GetFloatFlag(kBrushRadiusFlag), 0.1995, 1e-6);

  host.Leave();
  EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0);
  host.Move(over.x, over.y);
  host.Move(8, 8);
  EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0) << "off the mesh";
}

// --- Requests and lifecycle ---------------------------------------------------------------------

// A morphing request runs on the caller's record and answers the run's
// result; the editor keeps the per-view display while it is current.
TEST_F(MorphAnchorEditor, AMorphRequestAnswersTheRunsResultAndExitRestoresTheDisplay)
{
  EXPECT_EQ(twApi_GetLongFlag(kDisplayModeFlag), 8);
  twTaskMgr* tasks = host.App()->GetTaskMgr();
  twTaskData* request = tasks->CreateTaskData(kMorphTask);
  ASSERT_NE(request, nullptr);
  request->AddRef();
  EXPECT_EQ(twApi_OnTaskRequest(kMorphTask, request, 1), 1);
  host.Probe()->SetResult(kMorphTask, false);
  EXPECT_EQ(twApi_OnTaskRequest(kMorphTask, request, 1), 0);
  const std::vector<MeshToolProbe::Run> runs = host.Probe()->RunsOf(kMorphTask);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].record, request);
  request->Release();

  host.Drain();
  ASSERT_TRUE(host.SetTool(0x3000));
  EXPECT_EQ(twApi_GetLongFlag(kDisplayModeFlag), 0);
  const std::vector<twMsg> layout = MeshToolHost::Of(host.Drain(), 1, 72);
  ASSERT_FALSE(layout.empty());
  EXPECT_EQ(layout.front().GetInt(0), 1);
}

}  // namespace morph_anchor_test

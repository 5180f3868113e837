// The edge tools (0x3092-0x3097, their constrained-mesh variants
// 0xC0022-0xC0027) as the desktop program drives them: a flat 8 x 6 grid of
// unit cells from (-4, -3) in the front orthographic view (x right, y up,
// the viewer on +z), its cells paired into quads along their diagonals,
// picks projected by the camera.  The program's own modules with the real
// edge feature selection of twMeshSelection, without the mesh tools' test
// module; the insert of the quad line editor also with the edge tools'
// stand-in for the subdivision task (tests/mesh/plugins), which notes the
// tags and selected edges it finds.

#include "ConstrainedPoint.h"
#include "EdgeToolSubdivideRun.h"
#include "MeshFixtures.h"
#include "MeshToolHost.h"
#include "MeshTopologyChecker.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twEdgeKey.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataEdgeInfo.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twViewFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Named: the tests of this program share unity batches.
namespace edge_tools {

constexpr int kEdgeSelection = 0x3092, kSerialSelection = 0x3093, kLineEditor = 0x3094;
constexpr int kEdgeEditor = 0x3095, kBreaker = 0x3096, kCombiner = 0x3097;
constexpr int kConstrainedLineEditor = 0xC0024;
constexpr int kMeshes = 0x12000000, kConstrainedMeshes = 0x1A000000;
constexpr float kX0 = -4.0f, kY0 = -3.0f;
constexpr int kNx = 8, kNy = 6;
constexpr const char* kStandInPlace = "Plugins/tw00EdgeToolTest.so";

using Edges = std::set<twEdgeKey>;

std::vector<std::pair<std::string, std::string>> Modules(bool withStandIn, bool withAdvMesh)
{
  std::vector<std::pair<std::string, std::string>> modules = {
      {TW_MESH_SELECTION_PLUGIN, "Plugins/twMeshSelection.so"}};
  // The program's subdivision task.
  if (withAdvMesh)
    modules.emplace_back(TW_ADV_MESH_PLUGIN, "Plugins/twAdvMesh.so");
  // Named to load before any other test module, so that it keeps the id.
  if (withStandIn)
    modules.emplace_back(TW_EDGE_TOOL_TEST_PLUGIN, kStandInPlace);
  return modules;
}

class EdgeTools : public ::testing::Test {
protected:
  void Start(bool withStandIn = false, bool withAdvMesh = false)
  {
    host = std::make_unique<MeshToolHost>(false, Modules(withStandIn, withAdvMesh));
    ASSERT_TRUE(host->Ready());
    grid = host->Import("grid", MeshFixtures::Grid({kX0, kY0, 0}, 1.0f, kNx, kNy));
    ASSERT_GE(grid, 0);
  }

  twSurfaceMgr* Meshes() const { return host->App()->GetDataBaseMgr()->GetSurfaceMgr(); }
  twTriMesh* Mesh(int index = -1) const { return Meshes()->GetMesh(index < 0 ? grid : index); }

  // The cells of the grid paired into quads across their diagonals, the
  // only edges of length sqrt(2).  Cells whose lower-left corner has
  // i >= fromColumn stay triangles.  Paired here rather than by the quad
  // mesh task 0x201B, which pairs only faces of a mesh that already has
  // quad links and takes each face's first free neighbour, on this grid
  // one across a cell side.
  void PairQuads(int meshIndex, int fromColumn = kNx)
  {
    twTriMesh* mesh = Mesh(meshIndex);
    twTriSet* faces = mesh->GetTriSet();
    twPointSet* points = mesh->GetPointSetSlot(0);
    std::set<int> paired;
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      if (!faces->IsElementUsed(f) || paired.count(f))
        continue;
      const int* v = faces->GetFaceVertices(f);
      for (int k = 0; k < 3; ++k) {
        const twVec3f a = *points->GetPoint(v[k]), b = *points->GetPoint(v[(k + 1) % 3]);
        const twVec3f d = a - b;
        if (d.x * d.x + d.y * d.y + d.z * d.z < 1.5f)
          continue;
        if (std::min(a.x, b.x) - kX0 >= fromColumn - 0.5f)
          break;
        const int other = faces->GetFaceNeighbours(f)[k];
        if (other >= 0 && !paired.count(other) && mesh->MakeQuad(f, other)) {
          paired.insert(f);
          paired.insert(other);
        }
        break;
      }
    }
  }

  // The vertex at grid corner (i, j) (positions may have moved: the nearest
  // one within a quarter cell of where the corner started).
  int Vertex(double i, double j, int meshIndex = -1) const
  {
    twPointSet* points = Mesh(meshIndex)->GetPointSetSlot(0);
    for (int v = 0; v < points->GetNumElements(); ++v) {
      if (!points->IsElementUsed(v))
        continue;
      const twVec3f p = *points->GetPoint(v);
      if (std::fabs(p.x - (kX0 + i)) < 1e-4 && std::fabs(p.y - (kY0 + j)) < 1e-4)
        return v;
    }
    return -1;
  }
  twVec3f Position(int v, int meshIndex = -1) const { return *Mesh(meshIndex)->GetPointSetSlot(0)->GetPoint(v); }
  int LiveVertices(int meshIndex = -1) const
  {
    twPointSet* points = Mesh(meshIndex)->GetPointSetSlot(0);
    int n = 0;
    for (int v = 0; v < points->GetNumElements(); ++v)
      n += points->IsElementUsed(v) ? 1 : 0;
    return n;
  }

  // One and a half pixels, in cells: how far a pick may land from the
  // point a test aims at.
  double PixelSlack() const { return 1.5 / std::fabs(At(1.0, 0.0).x - At(0.0, 0.0).x); }

  // The window pixel of a grid point.
  twVec2f At(double i, double j) const { return twVec2f(oracle->Window({kX0 + i, kY0 + j, 0})); }

  void Enter(int toolId)
  {
    ASSERT_TRUE(host->SetTool(toolId));
    ASSERT_TRUE(host->SetViewType(MeshToolHost::kFrontView));
    oracle = std::make_unique<MeshOracle>(host->Oracle());
  }
  // A new picture after the mesh changed, so that the next pick sees it.
  void Refresh()
  {
    ASSERT_TRUE(host->Redraw());
    oracle = std::make_unique<MeshOracle>(host->Oracle());
  }

  Edges Selected(int meshIndex = -1) const
  {
    Edges out;
    Mesh(meshIndex)->GetSelectedEdges(out);
    return out;
  }
  // The horizontal edges of row j, from column i0 to i1 (exclusive).
  Edges Row(int j, int i0 = 0, int i1 = kNx, int meshIndex = -1) const
  {
    Edges out;
    for (int i = i0; i < i1; ++i)
      out.insert(twEdgeKey(Vertex(i, j, meshIndex), Vertex(i + 1, j, meshIndex)));
    return out;
  }
  Edges Column(int i) const
  {
    Edges out;
    for (int j = 0; j < kNy; ++j)
      out.insert(twEdgeKey(Vertex(i, j), Vertex(i, j + 1)));
    return out;
  }
  bool HasEdge(int a, int b) const
  {
    int faces[2];
    return Mesh()->FindEdgeFaces(a, b, faces);
  }

  // The edge pick at a window pixel, as the tools' hover makes it.
  twTaskDataEdgeInfo EdgePick(twVec2f window, int kind = kMeshes) const
  {
    twTaskMgr* tasks = host->App()->GetTaskMgr();
    auto* record = dynamic_cast<twTaskDataEdgeInfo*>(tasks->CreateTaskData(twTaskDataEdgeInfo::kTaskId));
    twTaskDataEdgeInfo copy;
    if (!record)
      return copy;
    record->AddRef();
    record->targetKind = kind;
    record->x = window.x;
    record->y = static_cast<float>(MeshToolHost::kHeight) - window.y;
    if (tasks->RunTask(twTaskDataEdgeInfo::kTaskId, record))
      copy = *record;
    record->Release();
    return copy;
  }

  std::vector<EdgeToolSubdivideRun> StandInRuns()
  {
    using Fn = void (*)(std::vector<EdgeToolSubdivideRun>*);
    std::vector<EdgeToolSubdivideRun> runs;
    if (auto* get = reinterpret_cast<Fn>(host->ModuleSymbol(kStandInPlace, "EdgeToolTestSubdivideRuns")))
      get(&runs);
    return runs;
  }

  // Chooses the line of row 3 with the line editor, then drags from it
  // into cell (2, 3) above it (or (2, 2) below it) to height `to` and
  // releases there; the t the release read off the quad.
  float SlideRow3(double to, int modifiers = MeshToolHost::kNone)
  {
    const twVec2f line = At(2.5, 3.02);
    host->Click(MeshToolHost::kLeft, line.x, line.y);
    const twVec2f target = At(2.5, to);
    // The t of the pixel the release lands on: the ray's hit, in cells.
    const std::optional<twVec3d> hit = oracle->Hit(twVec2d(std::round(target.x), std::round(target.y)));
    host->Gesture(MeshToolHost::kLeft, {line, {target.x, target.y}}, modifiers);
    return hit ? static_cast<float>(std::fabs(hit->y - (kY0 + 3.0))) : -1.0f;
  }

  std::unique_ptr<MeshToolHost> host;
  std::unique_ptr<MeshOracle> oracle;
  int grid = -1;
};

// 0x3092: a click adds the edge under it, Ctrl+click takes it away, a click
// on the background changes nothing; leaving the tool empties the edge
// selection.
TEST_F(EdgeTools, EdgeSelectionAddsAndRemovesTheClickedEdge)
{
  Start();
  Enter(kEdgeSelection);
  const twVec2f bottom = At(2.5, 3.05), left = At(1.05, 4.5);
  const twEdgeKey first(Vertex(2, 3), Vertex(3, 3)), second(Vertex(1, 4), Vertex(1, 5));
  host->Click(MeshToolHost::kLeft, bottom.x, bottom.y);
  EXPECT_EQ(Selected(), Edges({first}));
  host->Click(MeshToolHost::kLeft, left.x, left.y);
  EXPECT_EQ(Selected(), Edges({first, second}));
  host->Click(MeshToolHost::kLeft, 5.0f, 5.0f);
  EXPECT_EQ(Selected(), Edges({first, second}));
  host->Click(MeshToolHost::kLeft, bottom.x, bottom.y, MeshToolHost::kCtrl);
  EXPECT_EQ(Selected(), Edges({second}));
  ASSERT_TRUE(host->SetTool(MeshToolHost::kSelectionTool));
  EXPECT_TRUE(Selected().empty());
}

// What the user sees of an edge selection: with the wire-frame on, the
// selected edges are drawn in the selection colour over the wire, the
// others in the wire colour; without it the shaded grid shows no edge.
TEST_F(EdgeTools, SelectedEdgesShowInTheWireFrame)
{
  Start();
  Enter(kEdgeSelection);
  twApp* app = host->App();
  app->SetVec4fFlag(twViewFlag::kMeshSelectionColour, twVec4f(1.0f, 0.0f, 1.0f, 1.0f), false);
  app->SetVec4fFlag(twViewFlag::kMeshWireColour, twVec4f(0.0f, 1.0f, 0.0f, 1.0f), false);
  const twVec2f bottom = At(2.5, 3.05);
  host->Click(MeshToolHost::kLeft, bottom.x, bottom.y);
  ASSERT_EQ(Selected(), Edges({twEdgeKey(Vertex(2, 3), Vertex(3, 3))}));

  // Magenta pixels within two pixels of a window point.
  const auto magentaNear = [&](const std::vector<unsigned char>& rgb, twVec2f at) {
    int found = 0;
    const int cx = static_cast<int>(std::lround(at.x)), cy = 479 - static_cast<int>(std::lround(at.y));
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
        found += p[0] > 200 && p[1] < 60 && p[2] > 200;
      }
    return found;
  };
  const twVec2f selectedMiddle = At(2.5, 3.0), otherMiddle = At(4.5, 3.0);

  app->SetBooleanFlag(twViewFlag::kMeshWire, true, false);
  ASSERT_TRUE(host->Redraw());
  const std::vector<unsigned char> wired = host->Pixels();
  EXPECT_GT(magentaNear(wired, selectedMiddle), 0);
  EXPECT_EQ(magentaNear(wired, otherMiddle), 0);

  app->SetBooleanFlag(twViewFlag::kMeshWire, false, false);
  ASSERT_TRUE(host->Redraw());
  EXPECT_EQ(magentaNear(host->Pixels(), selectedMiddle), 0);
}

// 0x3093 adds the straight run of quad edges through the clicked edge (the
// whole row or column of the grid), Ctrl+click removes it; 0x3094 replaces
// the selection with the run.
TEST_F(EdgeTools, SerialSelectionWalksTheQuadLines)
{
  Start();
  PairQuads(grid);
  Enter(kSerialSelection);
  const twVec2f row = At(2.5, 3.05), column = At(1.05, 4.5);
  host->Click(MeshToolHost::kLeft, row.x, row.y);
  EXPECT_EQ(Selected(), Row(3));
  host->Click(MeshToolHost::kLeft, column.x, column.y);
  Edges both = Row(3);
  const Edges columnEdges = Column(1);
  both.insert(columnEdges.begin(), columnEdges.end());
  EXPECT_EQ(Selected(), both);
  host->Click(MeshToolHost::kLeft, row.x, row.y, MeshToolHost::kCtrl);
  EXPECT_EQ(Selected(), Column(1));

  ASSERT_TRUE(host->SetTool(kLineEditor));
  EXPECT_TRUE(Selected().empty());
  // The timer's redraw, which brings the pick pictures up to date.
  Refresh();
  // A click only chooses the line: its release inside a quad moves nothing.
  host->Click(MeshToolHost::kLeft, row.x, row.y);
  EXPECT_EQ(Selected(), Row(3));
  host->Click(MeshToolHost::kLeft, column.x, column.y);
  EXPECT_EQ(Selected(), Column(1));
}

// 0x3095: a click flips the edge, Ctrl collapses it to the picked point,
// Shift breaks it there; the topology stays sound.
TEST_F(EdgeTools, EdgeEditorFlipsCollapsesAndBreaks)
{
  Start();
  Enter(kEdgeEditor);
  const int vertices = LiveVertices();
  // The diagonal of cell (2, 2) turns into the cell's other diagonal.
  const twVec2f diagonal = At(2.55, 2.5);
  host->Click(MeshToolHost::kLeft, diagonal.x, diagonal.y);
  EXPECT_FALSE(HasEdge(Vertex(2, 2), Vertex(3, 3)));
  EXPECT_TRUE(HasEdge(Vertex(3, 2), Vertex(2, 3)));
  EXPECT_EQ(LiveVertices(), vertices);
  EXPECT_TRUE(CheckTopology(*Mesh()));

  Refresh();
  const twVec2f breakAt = At(5.3, 1.02);
  const twTaskDataEdgeInfo breakPick = EdgePick(breakAt);
  ASSERT_TRUE(breakPick.hit);
  const int a = Vertex(5, 1), b = Vertex(6, 1);
  host->Click(MeshToolHost::kLeft, breakAt.x, breakAt.y, MeshToolHost::kShift);
  EXPECT_EQ(LiveVertices(), vertices + 1);
  EXPECT_FALSE(HasEdge(a, b));
  const int made = Vertex(breakPick.edgePoint.x - kX0, breakPick.edgePoint.y - kY0);
  ASSERT_GE(made, 0);
  const twVec3f p = Position(made);
  EXPECT_NEAR(p.x, breakPick.edgePoint.x, 1e-5);
  EXPECT_NEAR(p.y, breakPick.edgePoint.y, 1e-5);
  EXPECT_TRUE(HasEdge(a, made) && HasEdge(made, b));
  EXPECT_TRUE(CheckTopology(*Mesh()));

  Refresh();
  const twVec2f collapseAt = At(1.7, 4.03);
  const twTaskDataEdgeInfo collapsePick = EdgePick(collapseAt);
  ASSERT_TRUE(collapsePick.hit);
  host->Click(MeshToolHost::kLeft, collapseAt.x, collapseAt.y, MeshToolHost::kCtrl);
  EXPECT_EQ(LiveVertices(), vertices);
  EXPECT_TRUE(Vertex(1, 4) < 0 || Vertex(2, 4) < 0);
  const int merged = Vertex(collapsePick.edgePoint.x - kX0, collapsePick.edgePoint.y - kY0);
  ASSERT_GE(merged, 0);
  EXPECT_NEAR(Position(merged).x, collapsePick.edgePoint.x, 1e-5);
  EXPECT_TRUE(CheckTopology(*Mesh()));

  // A click beside the mesh edits nothing.
  Refresh();
  host->Click(MeshToolHost::kLeft, 5.0f, 5.0f, MeshToolHost::kShift);
  EXPECT_EQ(LiveVertices(), vertices);
}

// 0x3096 breaks and 0x3097 collapses the edge the hover found, whatever the
// modifiers, and never flip; a press with no hovered edge does nothing.
TEST_F(EdgeTools, BreakerAndCombinerActOnTheHoveredEdge)
{
  Start();
  Enter(kBreaker);
  const int vertices = LiveVertices();
  const twVec2f diagonal = At(2.55, 2.5);
  host->Press(MeshToolHost::kLeft, diagonal.x, diagonal.y);
  host->Release(MeshToolHost::kLeft, diagonal.x, diagonal.y);
  EXPECT_EQ(LiveVertices(), vertices) << "no hover, no edge";

  const twTaskDataEdgeInfo pick = EdgePick(diagonal);
  ASSERT_TRUE(pick.hit);
  host->Move(diagonal.x, diagonal.y);
  host->Press(MeshToolHost::kLeft, diagonal.x, diagonal.y, MeshToolHost::kCtrl);
  host->Release(MeshToolHost::kLeft, diagonal.x, diagonal.y, MeshToolHost::kCtrl);
  EXPECT_EQ(LiveVertices(), vertices + 1);
  EXPECT_FALSE(HasEdge(Vertex(2, 2), Vertex(3, 3)));
  EXPECT_FALSE(HasEdge(Vertex(3, 2), Vertex(2, 3))) << "flipped";
  EXPECT_GE(Vertex(pick.edgePoint.x - kX0, pick.edgePoint.y - kY0), 0);
  EXPECT_TRUE(CheckTopology(*Mesh()));

  ASSERT_TRUE(host->SetTool(kCombiner));
  Refresh();
  const twVec2f side = At(4.5, 1.02);
  host->Move(side.x, side.y);
  host->Press(MeshToolHost::kLeft, side.x, side.y, MeshToolHost::kShift);
  host->Release(MeshToolHost::kLeft, side.x, side.y, MeshToolHost::kShift);
  EXPECT_EQ(LiveVertices(), vertices);
  EXPECT_TRUE(Vertex(4, 1) < 0 || Vertex(5, 1) < 0);
  EXPECT_TRUE(CheckTopology(*Mesh()));

  // A hover that found no edge leaves nothing to act on: the edge of an
  // earlier hover is not taken instead.
  Refresh();
  const twVec2f other = At(6.5, 4.03);
  host->Move(other.x, other.y);
  host->Move(5.0f, 5.0f);
  host->Press(MeshToolHost::kLeft, 5.0f, 5.0f);
  host->Release(MeshToolHost::kLeft, 5.0f, 5.0f);
  EXPECT_EQ(LiveVertices(), vertices);
  EXPECT_GE(Vertex(6, 4), 0);
  EXPECT_GE(Vertex(7, 4), 0);
}

// 0x3094: a drag from the chosen line into a quad shows the new place of
// the line in that quad, A + t(D - A) to B + t(C - B); the release slides
// every vertex of the line along its crossing edge by t and clears the
// edge selection.
TEST_F(EdgeTools, LineEditorSlidesTheLine)
{
  Start();
  PairQuads(grid);
  Enter(kLineEditor);
  const twVec2f line = At(2.5, 3.02);
  host->Click(MeshToolHost::kLeft, line.x, line.y);
  ASSERT_EQ(Selected(), Row(3));
  ASSERT_TRUE(host->Redraw());
  const std::vector<unsigned char> before = host->Pixels();
  // The drag's segment: across cell (2, 3) at the drag's height.
  const twVec2f target = At(2.5, 3.4);
  const std::optional<twVec3d> hit = oracle->Hit(twVec2d(target.x, target.y));
  ASSERT_TRUE(hit);
  host->Press(MeshToolHost::kLeft, line.x, line.y);
  host->Drag(target.x, target.y);
  const MeshToolHost::ChangedPixels shown = MeshToolHost::Changed(before, host->Pixels());
  ASSERT_GT(shown.count, 0);
  const twVec2f a = At(2.0, hit->y - kY0), b = At(3.0, hit->y - kY0);
  EXPECT_NEAR(shown.left, a.x, 2.5);
  EXPECT_NEAR(shown.right, b.x, 2.5);
  EXPECT_NEAR(shown.top, a.y, 2.5);
  EXPECT_NEAR(shown.bottom, a.y, 2.5);

  std::vector<twVec3f> row3, row4;
  for (int i = 0; i <= kNx; ++i) {
    row3.push_back(Position(Vertex(i, 3)));
    row4.push_back(Position(Vertex(i, 4)));
  }
  std::vector<int> ids3, ids4;
  for (int i = 0; i <= kNx; ++i) {
    ids3.push_back(Vertex(i, 3));
    ids4.push_back(Vertex(i, 4));
  }
  host->Release(MeshToolHost::kLeft, target.x, target.y);
  // Every vertex of the line moved by the same t, the one the drag showed.
  const double t = Position(ids3[0]).y - row3[0].y;
  EXPECT_NEAR(t, hit->y - (kY0 + 3.0), PixelSlack());
  ASSERT_GT(t, 0.2);
  for (int i = 0; i <= kNx; ++i) {
    SCOPED_TRACE(i);
    const twVec3f p = Position(ids3[i]);
    EXPECT_NEAR(p.x, row3[i].x, 1e-5);
    EXPECT_NEAR(p.y, row3[i].y + t, 1e-5);
    EXPECT_EQ(Position(ids4[i]).y, row4[i].y);
  }
  EXPECT_TRUE(Selected().empty());
}

// The releases that edit nothing keep the line selected and every vertex
// where it was: over a cell left as two triangles, over a quad with no
// side on the line.
TEST_F(EdgeTools, LineEditorReleasesBesideTheLineMoveNothing)
{
  Start();
  PairQuads(grid, 5);
  Enter(kLineEditor);
  const twVec2f line = At(2.5, 3.02);
  host->Click(MeshToolHost::kLeft, line.x, line.y);
  const Edges chosen = Selected();
  ASSERT_FALSE(chosen.empty());
  std::vector<twVec3f> positions;
  for (int v = 0; v < Mesh()->GetPointSetSlot(0)->GetNumElements(); ++v)
    positions.push_back(Position(v));
  for (const twVec2f to : {At(6.5, 3.4), At(2.5, 5.5)}) {
    host->Gesture(MeshToolHost::kLeft, {line, to});
    EXPECT_EQ(Selected(), chosen);
    for (size_t v = 0; v < positions.size(); ++v)
      ASSERT_EQ(Position(static_cast<int>(v)).y, positions[v].y) << v;
  }
}

// Shift: the crossing edges are tagged with the weight of their lower
// vertex (t when the higher one is on the line, 1 - t otherwise) and the
// subdivision of the selected edges (operation 4) runs on the worker; it
// finds the tags and the crossing edges selected, and the tags go when it
// has ended.  Nothing moves.
TEST_F(EdgeTools, LineEditorInsertHandsTheTaggedEdgesToTheSubdivision)
{
  Start(true);
  PairQuads(grid);
  Enter(kLineEditor);
  const twVec3f before = Position(Vertex(4, 3));
  float t = 0.0f;
  {
    MeshToolHost::Held shift(MeshToolHost::kShift);
    t = SlideRow3(3.3);
  }
  ASSERT_TRUE(host->Pump());
  ASSERT_GT(t, 0.1f);
  EXPECT_EQ(Position(Vertex(4, 3)).y, before.y);
  const std::vector<EdgeToolSubdivideRun> runs = StandInRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].opCode, 4);
  EXPECT_EQ(runs[0].targetKind, kMeshes);
  std::set<int> line;
  for (int i = 0; i <= kNx; ++i)
    line.insert(Vertex(i, 3));
  Edges crossing;
  for (int i = 0; i <= kNx; ++i)
    crossing.insert(twEdgeKey(Vertex(i, 3), Vertex(i, 4)));
  const auto& tags = runs[0].tags.at(grid);
  ASSERT_EQ(tags.size(), crossing.size());
  // One t for the whole line: the weight of the lower vertex is t when the
  // higher one is on the line.
  const auto& [firstEdge, firstBits] = *tags.begin();
  const float shown = line.count(firstEdge.hi) ? std::bit_cast<float>(firstBits) : 1.0f - std::bit_cast<float>(firstBits);
  EXPECT_NEAR(shown, t, PixelSlack());
  for (const auto& [edge, bits] : tags) {
    EXPECT_TRUE(crossing.count(twEdgeKey(edge.lo, edge.hi)));
    const float expected = line.count(edge.hi) ? shown : 1.0f - shown;
    EXPECT_NEAR(std::bit_cast<float>(bits), expected, 1e-6);
  }
  EXPECT_EQ(runs[0].selected.at(grid), crossing);
  std::map<twEdgeKey, int> left;
  Mesh()->GetEdgeTags(left);
  EXPECT_TRUE(left.empty());
}

// Shift with the program's subdivision: a new line of points runs across
// row 3 where the drag drew it, every cell of the row split into two quads
// along it; the rest of the grid stays.
TEST_F(EdgeTools, LineEditorInsertPutsThePointsWhereItDrewThem)
{
  Start(false, true);
  PairQuads(grid);
  Enter(kLineEditor);
  const int faces = Mesh()->GetTriSet()->GetNumLiveElements();
  const int vertices = Mesh()->GetPointSetSlot(0)->GetNumLiveElements();
  float t = 0.0f;
  {
    MeshToolHost::Held shift(MeshToolHost::kShift);
    t = SlideRow3(3.3);
  }
  // The worker may take the run after the first pump has found it idle;
  // the tool takes the tags away when the run has ended.
  std::map<twEdgeKey, int> left;
  do {
    ASSERT_TRUE(host->Pump());
    Mesh()->GetEdgeTags(left);
  } while (!left.empty());
  ASSERT_GT(t, 0.1f);
  EXPECT_TRUE(CheckTopology(*Mesh()));
  EXPECT_EQ(Mesh()->GetPointSetSlot(0)->GetNumLiveElements(), vertices + kNx + 1);
  EXPECT_EQ(Mesh()->GetTriSet()->GetNumLiveElements(), faces + 2 * kNx);
  // One new point per column between rows 3 and 4, all at the t the drag
  // showed (read off a pixel: within a pixel's slack).
  twPointSet* points = Mesh()->GetPointSetSlot(0);
  std::optional<float> lineY;
  for (int i = 0; i <= kNx; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(Vertex(i, 3), 0);
    EXPECT_GE(Vertex(i, 4), 0);
    int found = 0;
    for (int v = 0; v < points->GetNumElements(); ++v) {
      const twVec3f p = *points->GetPoint(v);
      if (!points->IsElementUsed(v) || std::fabs(p.x - (kX0 + i)) > 1e-4f || p.y <= kY0 + 3.001f ||
          p.y >= kY0 + 3.999f)
        continue;
      ++found;
      EXPECT_NEAR(p.y - (kY0 + 3.0f), t, PixelSlack());
      if (!lineY)
        lineY = p.y;
      EXPECT_NEAR(p.y, *lineY, 1e-5f) << "one line";
    }
    EXPECT_EQ(found, 1);
  }
  // Every cell of the row is two quads now: all faces stay paired.
  twTriSet* faceSet = Mesh()->GetTriSet();
  for (int f = 0; f < faceSet->GetNumElements(); ++f)
    if (faceSet->IsElementUsed(f)) {
      bool first = false;
      EXPECT_TRUE(faceSet->GetQuadInfo(f, &first)) << "face " << f;
    }
}

// Leaving the tool right after an insert: the tool manager waits for the
// run but hands its end to the next tool, so the line editor takes its tags
// away when it is left.
TEST_F(EdgeTools, LineEditorLeftDuringAnInsertLeavesNoTags)
{
  Start(true);
  PairQuads(grid);
  Enter(kLineEditor);
  {
    MeshToolHost::Held shift(MeshToolHost::kShift);
    ASSERT_GT(SlideRow3(3.3), 0.1f);
  }
  ASSERT_TRUE(host->SetTool(MeshToolHost::kSelectionTool));
  ASSERT_TRUE(host->Pump());
  std::map<twEdgeKey, int> tags;
  Mesh()->GetEdgeTags(tags);
  EXPECT_TRUE(tags.empty());
}

// Without a subdivision task (the program's modules alone) the insert's
// request is refused: the tags go at once and nothing moves.
TEST_F(EdgeTools, LineEditorInsertWithoutSubdivisionLeavesNoTags)
{
  Start();
  PairQuads(grid);
  Enter(kLineEditor);
  const twVec3f before = Position(Vertex(4, 3));
  {
    MeshToolHost::Held shift(MeshToolHost::kShift);
    SlideRow3(3.3);
  }
  std::map<twEdgeKey, int> tags;
  Mesh()->GetEdgeTags(tags);
  EXPECT_TRUE(tags.empty());
  EXPECT_EQ(Position(Vertex(4, 3)).y, before.y);
  // The crossing edges stay selected, as the subdivision would have found
  // them.
  Edges crossing;
  for (int i = 0; i <= kNx; ++i)
    crossing.insert(twEdgeKey(Vertex(i, 3), Vertex(i, 4)));
  EXPECT_EQ(Selected(), crossing);
}

// The hover marks of the edge selection (the edge) and of the edge editor
// (a marked circle on the picked point) are drawn where the edge projects
// and taken away pixel for pixel.
TEST_F(EdgeTools, HoverMarksAreDrawnAndErasedPixelForPixel)
{
  Start();
  for (const int tool : {kEdgeSelection, kEdgeEditor}) {
    SCOPED_TRACE(tool);
    Enter(tool);
    ASSERT_TRUE(host->Redraw());
    const std::vector<unsigned char> clean = host->Pixels();
    const twVec2f over = At(2.5, 3.05);
    host->Move(over.x, over.y);
    const MeshToolHost::ChangedPixels shown = MeshToolHost::Changed(clean, host->Pixels());
    ASSERT_GT(shown.count, 0);
    const twVec2f a = At(2.0, 3.0), b = At(3.0, 3.0);
    const float slack = tool == kEdgeEditor ? 17.0f : 2.5f;
    EXPECT_GE(shown.left, std::min(a.x, over.x) - slack);
    EXPECT_LE(shown.right, std::max(b.x, over.x) + slack);
    EXPECT_GE(shown.top, a.y - slack);
    EXPECT_LE(shown.bottom, a.y + slack);
    host->Move(5.0f, 5.0f);
    EXPECT_EQ(MeshToolHost::Differences(clean, host->Pixels()), 0);
  }
}

// 0xC0024 on a constrained mesh tied to the grid: the slid vertices stay on
// their base surface, each with the surface point it now lies on.
TEST_F(EdgeTools, ConstrainedLineEditorKeepsTheLineOnItsBase)
{
  Start();
  const int reference =
      host->Import("reference", MeshFixtures::Grid({kX0 - 0.5f, kY0 - 0.5f, -0.5f}, 0.25f, 40, 32));
  ASSERT_GE(reference, 0);
  const int constrained = host->BuildConstrainedMesh(grid, reference);
  ASSERT_GE(constrained, 0);
  ASSERT_TRUE(Meshes()->DeleteObject(grid, false));
  PairQuads(constrained);
  ASSERT_TRUE(host->SetTool(kConstrainedLineEditor));
  ASSERT_TRUE(host->SetViewType(MeshToolHost::kFrontView));
  oracle = std::make_unique<MeshOracle>(host->Oracle());
  const std::vector<int> ids = {Vertex(1, 3, constrained), Vertex(4, 3, constrained), Vertex(7, 3, constrained)};
  const float t = SlideRow3(3.4);
  ASSERT_GT(t, 0.2f);
  twPointSet* points = Mesh(constrained)->GetPointSetSlot(0);
  for (const int v : ids) {
    SCOPED_TRACE(v);
    const twVec3f p = Position(v, constrained);
    EXPECT_NEAR(p.y, kY0 + 3.0f + t, PixelSlack());
    const ConstrainedPoint* on = points->GetAttr32Value(v);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->meshId, reference);
    float there[3];
    ASSERT_TRUE(host->App()->GetDataBaseMgr()->GetPickPosition(on, there, 0, true));
    EXPECT_NEAR(there[0], p.x, 1e-5);
    EXPECT_NEAR(there[1], p.y, 1e-5);
    EXPECT_NEAR(there[2], p.z, 1e-5);
  }
}

}  // namespace edge_tools

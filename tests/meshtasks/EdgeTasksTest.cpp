// The edge break (0x4001) and collapse (0x4002) tasks run through the task
// manager on a flat grid: the vertex lands at t * P(first) + (1 - t) *
// P(second), the mesh stays sound, and every refusal or bad record leaves
// the mesh exactly as it was.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTopologyChecker.h"
#include "TaskMeshChecks.h"
#include "twPointSet.h"
#include "twTaskDataBreakEdge.h"
#include "twTaskDataCollapseEdge.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kBreakTask = 0x4001;
constexpr int kCollapseTask = 0x4002;
constexpr int kGridMesh = 1;

// Everything a refusal must leave alone: every vertex slot's position and
// life, every face slot's triple and life.
struct MeshSlots {
  std::vector<twVec3f> positions;
  std::vector<bool> liveVertices;
  std::vector<std::array<int, 3>> triples;
  std::vector<bool> liveFaces;

  explicit MeshSlots(twTriMesh* mesh)
  {
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twTriSet* faces = mesh->GetTriSet();
    positions = MeshTaskHost::Positions(mesh);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      liveVertices.push_back(vertices->IsElementUsed(v));
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      const int* t = faces->GetFaceVertices(f);
      triples.push_back({t[0], t[1], t[2]});
      liveFaces.push_back(faces->IsElementUsed(f));
    }
  }
  bool operator==(const MeshSlots& o) const
  {
    if (positions.size() != o.positions.size())
      return false;
    for (size_t i = 0; i < positions.size(); ++i)
      if (positions[i].x != o.positions[i].x || positions[i].y != o.positions[i].y ||
          positions[i].z != o.positions[i].z)
        return false;
    return liveVertices == o.liveVertices && triples == o.triples && liveFaces == o.liveFaces;
  }
};

twVec3f Blend(const twVec3f& first, const twVec3f& second, float t)
{
  return {t * first.x + (1.0f - t) * second.x, t * first.y + (1.0f - t) * second.y,
          t * first.z + (1.0f - t) * second.z};
}

// A 4 x 4 grid of squares in z = 0: vertex (x, y) is 5y + x, interior
// vertices 6-8, 11-13 and 16-18; cell (x, y) holds the faces
// (a, a + 1, a + 6) and (a, a + 6, a + 5) with a = 5y + x.
class EdgeTasks : public ::testing::Test {
protected:
  void SetUp() override
  {
    mesh = host.AddMesh(kGridMesh, MeshShapes::Grid(4));
    ASSERT_NE(mesh, nullptr);
    vertices = mesh->GetPointSetSlot(0);
  }

  // Runs a break; newVertex receives the record's answer.
  bool Break(int first, int second, float t, int* newVertex = nullptr, int meshIndex = kGridMesh)
  {
    twTaskData* record = host.NewRecord(kBreakTask);
    if (!record)
      return false;
    auto* edge = static_cast<twTaskDataBreakEdge*>(record);
    edge->meshIndex = static_cast<int16_t>(meshIndex);
    edge->firstVertex = first;
    edge->secondVertex = second;
    edge->t = t;
    edge->newVertex = 12345;
    const bool ok = host.Run(kBreakTask, record);
    if (newVertex)
      *newVertex = edge->newVertex;
    record->Release();
    return ok;
  }

  bool Collapse(int first, int second, float t, int meshIndex = kGridMesh)
  {
    twTaskData* record = host.NewRecord(kCollapseTask);
    if (!record)
      return false;
    auto* edge = static_cast<twTaskDataCollapseEdge*>(record);
    edge->meshIndex = static_cast<int16_t>(meshIndex);
    edge->firstVertex = first;
    edge->secondVertex = second;
    edge->t = t;
    const bool ok = host.Run(kCollapseTask, record);
    record->Release();
    return ok;
  }

  MeshTaskHost host;
  twTriMesh* mesh = nullptr;
  twPointSet* vertices = nullptr;
};

TEST_F(EdgeTasks, BreakPutsTheNewVertexAtTheParameter)
{
  struct Case {
    int first, second;
    float t;
    int newFaces;  // 2 inside, 1 on a boundary edge
  };
  // The diagonal 6-12 inside, the grid side 1-2 on the boundary; each case
  // on a grid of its own.
  const Case cases[] = {{6, 12, 0.0f, 2}, {6, 12, 0.5f, 2}, {6, 12, 1.0f, 2}, {6, 12, 0.25f, 2},
                        {1, 2, 0.5f, 1},  {1, 2, 0.0f, 1},  {1, 2, 1.0f, 1}};
  int index = kGridMesh + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << "-" << c.second << " t " << c.t);
    twTriMesh* grid = host.AddMesh(index, MeshShapes::Grid(4));
    ASSERT_NE(grid, nullptr);
    twPointSet* points = grid->GetPointSetSlot(0);
    const twVec3f want = Blend(*points->GetPoint(c.first), *points->GetPoint(c.second), c.t);
    const int vertexCount = points->GetNumLiveElements();
    const int faceCount = grid->GetTriSet()->GetNumLiveElements();
    int added = -1;
    ASSERT_TRUE(Break(c.first, c.second, c.t, &added, index++));
    ASSERT_GE(added, 0);
    ExpectNear(*points->GetPoint(added), want, 1e-6f);
    EXPECT_EQ(points->GetNumLiveElements(), vertexCount + 1);
    EXPECT_EQ(grid->GetTriSet()->GetNumLiveElements(), faceCount + c.newFaces);
    // The edge is gone; both halves are there.
    int sides[2];
    EXPECT_FALSE(grid->FindEdgeFaces(c.first, c.second, sides));
    EXPECT_TRUE(grid->FindEdgeFaces(c.first, added, sides));
    EXPECT_TRUE(grid->FindEdgeFaces(added, c.second, sides));
    EXPECT_TRUE(CheckTopology(*grid));
  }
}

TEST_F(EdgeTasks, BreakOfAMissingEdgeFailsAndChangesNothing)
{
  const MeshSlots before(mesh);
  int added = 0;
  // 0 and 24 are opposite corners; 6 and 8 share a row but no edge.
  EXPECT_FALSE(Break(0, 24, 0.5f, &added));
  EXPECT_EQ(added, -1);
  EXPECT_FALSE(Break(6, 8, 0.5f, &added));
  EXPECT_EQ(added, -1);
  EXPECT_TRUE(MeshSlots(mesh) == before);
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST_F(EdgeTasks, CollapseMovesTheKeptVertexToTheParameter)
{
  int index = kGridMesh + 1;
  for (const float t : {0.0f, 1.0f, 0.5f}) {
    SCOPED_TRACE(t);
    twTriMesh* grid = host.AddMesh(index, MeshShapes::Grid(4));
    ASSERT_NE(grid, nullptr);
    twPointSet* points = grid->GetPointSetSlot(0);
    const twVec3f want = Blend(*points->GetPoint(6), *points->GetPoint(12), t);
    const int faceCount = grid->GetTriSet()->GetNumLiveElements();
    EXPECT_TRUE(Collapse(6, 12, t, index++));
    // The second vertex stays, the first goes.
    EXPECT_FALSE(points->IsElementUsed(6));
    ASSERT_TRUE(points->IsElementUsed(12));
    ExpectNear(*points->GetPoint(12), want, 1e-6f);
    EXPECT_EQ(grid->GetTriSet()->GetNumLiveElements(), faceCount - 2);
    EXPECT_TRUE(CheckTopology(*grid));
  }
}

TEST_F(EdgeTasks, RefusedCollapseFailsAndChangesNothing)
{
  const MeshSlots before(mesh);
  // A boundary edge; an inner edge whose ends both lie on the boundary
  // (3 and 9 at the corner 4); an edge the mesh does not have.
  for (const auto& [first, second] : {std::pair{1, 2}, std::pair{3, 9}, std::pair{6, 8}}) {
    SCOPED_TRACE(::testing::Message() << first << "-" << second);
    EXPECT_FALSE(Collapse(first, second, 0.5f));
    EXPECT_TRUE(MeshSlots(mesh) == before);
  }
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST_F(EdgeTasks, BadRecordsFailBeforeTouchingTheMesh)
{
  // A dead vertex: 6 goes in a collapse of 6-12.
  ASSERT_TRUE(Collapse(6, 12, 0.5f));
  ASSERT_FALSE(vertices->IsElementUsed(6));
  ASSERT_TRUE(CheckTopology(*mesh));
  const MeshSlots before(mesh);

  struct Case {
    const char* name;
    int first, second;
    float t;
    int meshIndex;
  };
  // 7-12 and 12-13 are edges of the collapsed grid.
  const Case cases[] = {
      {"t NaN", 7, 12, kNaN, kGridMesh},
      {"t infinite", 7, 12, std::numeric_limits<float>::infinity(), kGridMesh},
      {"t 1.5", 7, 12, 1.5f, kGridMesh},
      {"t -1", 7, 12, -1.0f, kGridMesh},
      {"dead vertex", 6, 7, 0.5f, kGridMesh},
      {"negative vertex", -1, 12, 0.5f, kGridMesh},
      {"vertex past the end", 12, 1000, 0.5f, kGridMesh},
      {"equal vertices", 12, 12, 0.5f, kGridMesh},
      {"unknown mesh", 12, 13, 0.5f, 7},
      {"negative mesh index", 12, 13, 0.5f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int added = 0;
    EXPECT_FALSE(Break(c.first, c.second, c.t, &added, c.meshIndex));
    EXPECT_EQ(added, -1);
    EXPECT_FALSE(Collapse(c.first, c.second, c.t, c.meshIndex));
    EXPECT_TRUE(MeshSlots(mesh) == before);
  }
  // The same edges with sound records do work.
  EXPECT_TRUE(Break(7, 12, 0.5f));
  EXPECT_TRUE(CheckTopology(*mesh));
}

// The checker's entry over the sdk interface must see what the kernel
// entry sees, or the verdicts above would prove nothing.
TEST_F(EdgeTasks, TheSdkCheckerSeesTheFaultsTheKernelCheckerSees)
{
  ASSERT_TRUE(CheckTopology(*mesh));
  ASSERT_TRUE(Sound(mesh));
  twTriSet* faces = mesh->GetTriSet();
  const int face = 0, corner = 1;
  const int entry = faces->GetFaceNeighbours(face)[corner];
  faces->SetFaceNeighbour(face, corner, -1);
  EXPECT_FALSE(CheckTopology(*mesh));
  EXPECT_FALSE(Sound(mesh));
  faces->SetFaceNeighbour(face, corner, entry);
  // Vertex 12 is inside: a cleared interior mark is a fault.
  vertices->ClearElementFlagBit(12, 7);
  EXPECT_FALSE(CheckTopology(*mesh));
  EXPECT_FALSE(Sound(mesh));
  vertices->SetElementFlagBit(12, 7);
  EXPECT_TRUE(CheckTopology(*mesh));
  EXPECT_TRUE(Sound(mesh));
}

}  // namespace

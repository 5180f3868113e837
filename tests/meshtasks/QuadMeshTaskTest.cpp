// The quad mesh task (0x201B) run through the task manager on the host's
// meshes: greedy pairing in face order across edges 0, 1, 2, the selected
// faces only with scope 1, and dissolving that leaves no half of a quad
// behind.

#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "MeshTopologyChecker.h"
#include "twAttributeIds.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshQuadEditor.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace {

constexpr int kQuadTask = 0x201B;
using twFaceAttr::kQuadLinks;
constexpr int kPair = 0;
constexpr int kDissolve = 1;

// The partner a face's link names, -1 for none; `first` tells whether the
// face holds the first half.
struct Link {
  int partner = -1;
  bool first = false;
  bool operator==(const Link&) const = default;
};

Link LinkOf(twTriSet* faces, int face)
{
  if (!faces->HasAttribute(kQuadLinks) || faces->GetQuadLink(face) == -1)
    return {};
  const auto raw = static_cast<uint32_t>(faces->GetQuadLink(face));
  return {static_cast<int>(raw & 0x0FFFFFFFu), (raw & 0xF0000000u) == 0};
}

std::vector<Link> Links(twTriMesh* mesh)
{
  std::vector<Link> out;
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f)
    out.push_back(LinkOf(faces, f));
  return out;
}

// Quads by their first face: {first, second} per quad, -1 pairs for faces
// without a partner.
std::vector<Link> Expect(int faceCount, const std::vector<std::array<int, 2>>& quads)
{
  std::vector<Link> out(static_cast<size_t>(faceCount));
  for (const auto& [first, second] : quads) {
    out[static_cast<size_t>(first)] = {second, true};
    out[static_cast<size_t>(second)] = {first, false};
  }
  return out;
}

class QuadMeshTask : public ::testing::Test {
protected:
  bool Run(int op, int scope)
  {
    twTaskData* record = host.NewRecord(kQuadTask);
    if (!record)
      return false;
    auto* quad = static_cast<twTaskDataMeshQuadEditor*>(record);
    quad->opCode = op;
    quad->scope = scope;
    const bool ok = host.Run(kQuadTask, record);
    record->Release();
    return ok;
  }

  MeshTaskHost host;
};

TEST_F(QuadMeshTask, AStripPairsAlongItsFacesAndLeavesTheOddOne)
{
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Strip(5));
  ASSERT_NE(mesh, nullptr);
  ASSERT_TRUE(Run(kPair, 0));
  EXPECT_EQ(Links(mesh), Expect(5, {{0, 1}, {2, 3}}));
  EXPECT_TRUE(CheckTopology(*mesh));
  // Each pair shares its diagonal as the quad's.
  for (const int f : {0, 2}) {
    int quad[4];
    mesh->GetTriSet()->GetQuadVertices(quad, f);
    EXPECT_TRUE(mesh->IsQuadDiagonal(quad[0], quad[2])) << f;
  }
}

TEST_F(QuadMeshTask, PairingTakesTheFirstUnpairedNeighbourInEdgeOrder)
{
  // On a grid the first candidate of a face is often across a cell border,
  // not the other half of its own cell: pairing follows the numbering only.
  twTriMesh* mesh = host.AddMesh(1, MeshShapes::Grid(3));
  ASSERT_NE(mesh, nullptr);
  twTriSet* faces = mesh->GetTriSet();
  const int count = faces->GetNumElements();
  std::vector<std::array<int, 3>> neighbours;
  for (int f = 0; f < count; ++f) {
    const int* e = faces->GetFaceNeighbours(f);
    neighbours.push_back({e[0], e[1], e[2]});
  }
  std::vector<int> partner(static_cast<size_t>(count), -1);
  std::vector<std::array<int, 2>> quads;
  for (int f = 0; f < count; ++f) {
    if (partner[static_cast<size_t>(f)] != -1)
      continue;
    for (const int g : neighbours[static_cast<size_t>(f)])
      if (g >= 0 && partner[static_cast<size_t>(g)] == -1) {
        partner[static_cast<size_t>(f)] = g;
        partner[static_cast<size_t>(g)] = f;
        quads.push_back({f, g});
        break;
      }
  }
  ASSERT_TRUE(Run(kPair, 0));
  EXPECT_EQ(Links(mesh), Expect(count, quads));
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST_F(QuadMeshTask, ExistingPairsAreKept)
{
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Strip(5));
  ASSERT_NE(mesh, nullptr);
  ASSERT_TRUE(mesh->MakeQuad(1, 2));
  ASSERT_TRUE(Run(kPair, 0));
  // Face 0's only neighbour is taken; face 3 skips face 2 for face 4.
  EXPECT_EQ(Links(mesh), Expect(5, {{1, 2}, {3, 4}}));
  EXPECT_TRUE(CheckTopology(*mesh));
  // A second run finds nothing left to pair.
  ASSERT_TRUE(Run(kPair, 0));
  EXPECT_EQ(Links(mesh), Expect(5, {{1, 2}, {3, 4}}));
}

TEST_F(QuadMeshTask, SelectedFacesPairOnlyWithSelectedNeighbours)
{
  twTriMesh* shown = host.AddMesh(1, MeshTaskShapes::Strip(6));
  // Scope 1 reaches the selected faces of meshes off the selection list too.
  twTriMesh* other = host.AddMesh(2, MeshTaskShapes::Strip(6), false);
  ASSERT_TRUE(shown && other);
  // Face 3's first neighbour (face 2) is not selected; face 0's only
  // neighbour is not either.
  shown->GetTriSet()->SelectElementSet({0, 3, 4}, false);
  other->GetTriSet()->SelectElementSet({1, 2}, false);
  ASSERT_TRUE(Run(kPair, 1));
  EXPECT_EQ(Links(shown), Expect(6, {{3, 4}}));
  EXPECT_EQ(Links(other), Expect(6, {{1, 2}}));
  EXPECT_TRUE(CheckTopology(*shown));
  EXPECT_TRUE(CheckTopology(*other));
}

TEST_F(QuadMeshTask, ScopeZeroPairsOnlyTheSelectedMeshes)
{
  twTriMesh* chosen = host.AddMesh(1, MeshTaskShapes::Strip(4));
  twTriMesh* left = host.AddMesh(2, MeshTaskShapes::Strip(4), false);
  ASSERT_TRUE(chosen && left);
  ASSERT_TRUE(Run(kPair, 0));
  EXPECT_EQ(Links(chosen), Expect(4, {{0, 1}, {2, 3}}));
  EXPECT_FALSE(left->GetTriSet()->HasAttribute(kQuadLinks));
}

TEST_F(QuadMeshTask, DissolvingLeavesNoLinkOnEitherHalf)
{
  struct Case {
    const char* name;
    int scope;
    std::set<int> selected;
    std::vector<std::array<int, 2>> left;
  };
  // Strip(6) pairs into {0, 1}, {2, 3}, {4, 5}.
  const Case cases[] = {
      {"every face", 0, {}, {}},
      {"first halves selected", 1, {0, 4}, {{2, 3}}},
      {"second half selected alone", 1, {3}, {{0, 1}, {4, 5}}},
      {"both halves selected", 1, {0, 1}, {{2, 3}, {4, 5}}},
  };
  int index = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twTriMesh* mesh = host.AddMesh(index, MeshTaskShapes::Strip(6));
    ASSERT_NE(mesh, nullptr);
    // Selected before the pairing: selecting a half of a quad selects both,
    // so only this way is a partner left out of the selection.
    mesh->GetTriSet()->SelectElementSet(c.selected, false);
    ASSERT_TRUE(Run(kPair, 0));
    ASSERT_EQ(Links(mesh), Expect(6, {{0, 1}, {2, 3}, {4, 5}}));
    ASSERT_EQ(*mesh->GetTriSet()->GetSelectedElements(), c.selected);
    ASSERT_TRUE(Run(kDissolve, c.scope));
    EXPECT_EQ(Links(mesh), Expect(6, c.left));
    EXPECT_TRUE(CheckTopology(*mesh));
    // The next case works on a mesh of its own.
    host.Meshes()->UnselectObject(index, false);
    mesh->GetTriSet()->ClearElementSelection();
    ++index;
  }
}

TEST_F(QuadMeshTask, DissolvingWithoutQuadLinksDoesNothing)
{
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Strip(4));
  ASSERT_NE(mesh, nullptr);
  mesh->GetTriSet()->SelectElementSet({0, 1}, false);
  EXPECT_TRUE(Run(kDissolve, 0));
  EXPECT_TRUE(Run(kDissolve, 1));
  EXPECT_FALSE(mesh->GetTriSet()->HasAttribute(kQuadLinks));
}

TEST_F(QuadMeshTask, UnknownOperationsAndScopesFailAndChangeNothing)
{
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Strip(6));
  ASSERT_NE(mesh, nullptr);
  ASSERT_TRUE(mesh->MakeQuad(1, 2));
  mesh->GetTriSet()->SelectElementSet({1, 3, 4}, false);
  const std::vector<Link> before = Links(mesh);
  for (const auto& [op, scope] : {std::pair{2, 0}, std::pair{-1, 0}, std::pair{kPair, 2}, std::pair{kPair, -1},
                                  std::pair{kDissolve, 2}, std::pair{kDissolve, -1}}) {
    SCOPED_TRACE(::testing::Message() << "op " << op << " scope " << scope);
    EXPECT_FALSE(Run(op, scope));
    EXPECT_EQ(Links(mesh), before);
  }
}

}  // namespace

// Deleting faces (the local repair and the full rebuild), the face and
// vertex classifications around a face set, the cut along a face region,
// and stitching a patch into a hole.  Every edit ends with the same verdict:
// the topology checker passes, the vertex face lists are gone, and the
// adjacency is the one a rebuild finds for the same faces.

#include "MeshFixture.h"
#include "MeshRebuildOracle.h"
#include "MeshTestHelpers.h"
#include "MeshTopologyChecker.h"
#include "twHole.h"
#include "twMeshCut.h"
#include "twMeshTopology.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Grid(n): the two faces of cell (x, y).
std::set<int> Cells(int n, std::initializer_list<std::pair<int, int>> cells)
{
  std::set<int> faces;
  for (auto [x, y] : cells) {
    // Cells count along x first and own two faces each: in Grid(6) cell (2, 2) is number 2 * 6 + 2
    // = 14, so it gives faces 28 and 29. The n given here must be the one the grid is built with,
    // or the ids belong to other cells.
    faces.insert(2 * (y * n + x));
    faces.insert(2 * (y * n + x) + 1);
  }
  return faces;
}

// Ids are counted without asking a mesh, so the case tables can use this before a mesh exists.
// That names the whole surface just for a freshly built shape: 12 faces for the cube, 2 * 3 * 3 =
// 18 for Grid(3).
std::set<int> FirstFaces(int count)
{
  std::set<int> faces;
  for (int f = 0; f < count; ++f)
    faces.insert(f);
  return faces;
}

std::set<int> AllFaces(twTriMeshImpl& mesh)
{
  std::set<int> faces;
  // Deleted faces leave unused slots among the ids, so the loop runs over the slots and keeps
  // those in use.
  for (int f = 0; f < mesh.FaceSet()->GetNumElements(); ++f)
    if (mesh.FaceSet()->IsElementUsed(f))
      faces.insert(f);
  return faces;
}

// Edge counts of all holes, ascending.
std::vector<size_t> HoleSizes(twTriMeshImpl& mesh)
{
  std::vector<size_t> sizes;
  for (const auto& [id, hole] : mesh.FaceSet()->Holes())
    sizes.push_back(hole.faces.size());
  // Sorted by size, so an expectation does not depend on which ids the holes were given.
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// The ids themselves matter where a test tells holes that kept their ids from holes that were
// numbered anew from kFirstHole.
std::vector<int> SortedHoleIds(twTriMeshImpl& mesh)
{
  std::vector<int> ids;
  for (const auto& [id, hole] : mesh.FaceSet()->Holes())
    ids.push_back(static_cast<int>(id));
  std::sort(ids.begin(), ids.end());
  return ids;
}

size_t HoleSize(twTriMeshImpl& mesh, int hole)
{
  const twHole* record = mesh.FaceSet()->GetHole(hole);
  // A missing record counts as 0, so a hole id that names nothing fails the caller's size
  // comparison instead of crashing the test.
  return record ? record->faces.size() : 0;
}

::testing::AssertionResult SoundAfterCut(MeshKernel& kernel, twTriMeshImpl& mesh)
{
  // Vertex 0 serves as the sample: a list that can still be fetched for it means the edit did not
  // end with DeleteVertexFaceLists.
  if (mesh.Topology().GetVertexFaceList(0) != nullptr)
    return ::testing::AssertionFailure() << "the vertex face lists outlive the edit";
  // A repair would hide whatever the edit broke.
  if (mesh.RepairsRun() != 0)
    return ::testing::AssertionFailure() << "a broken fan made the mesh rebuild itself";
  // The checker's own message is passed on. The comparison with a rebuild comes last and so runs
  // on a mesh whose topology has already passed.
  if (::testing::AssertionResult checked = CheckTopology(mesh); !checked)
    return checked;
  return MatchesRebuild(kernel, mesh);
}

// The cut by face selection, composed of the surgery steps in the order the
// cut task runs them.
void CutAlong(twTriMeshImpl& mesh, const std::set<int>& region)
{
  twMeshCut& cut = mesh.Cut();
  // The lists made here stay until the last step deletes them; SoundAfterCut fails a mesh that
  // still has them.
  mesh.Topology().CreateVertexFaceLists();
  std::set<int> holes;
  mesh.CollectFaceHoles(region, holes);
  std::set<int> vertices;
  cut.CollectElementVertices(region, vertices);
  // The rims of the holes the region touches are classified together with the region's own
  // corners, because those holes are deleted and traced again below. For cell (1, 0) of Grid(3)
  // that is the 4 corners plus the rest of the 12 rim vertices, 14 in all.
  cut.CollectElementVertices(holes, vertices);
  std::vector<int> inner, border;
  mesh.ClassifyVerticesByFaces(vertices, region, holes, inner, border);
  cut.ReanchorVertexFaces(region, border);
  // Border vertices get a first face outside the region before any copy is made. The region's
  // corners are what is duplicated next, so the original vertex has to be anchored in the faces
  // that stay behind.
  cut.RelinkHoleVertices(holes);
  std::map<int, int> copies;
  cut.DuplicateVerticesForFaces(region, border, copies);
  // References to the old holes are cleared while the records still exist, so that no edge is left
  // naming a deleted hole. FindHoles comes after both, and traces the old rims and the freshly cut
  // edges together into new loops.
  cut.ClearHoleReferences(holes);
  for (int h : holes)
    mesh.DeleteHole(h);
  mesh.Topology().FindHoles();
  mesh.Topology().DeleteVertexFaceLists();
}

// --- Deleting faces: the local repair -------------------------------------------------------------

struct DeleteCase {
  // Also used as the name of the test instance, where GoogleTest accepts letters, digits and
  // underscores and wants no duplicates.
  const char* name;
  MeshShape shape;
  // Must name live faces and nothing else: the test expects the live count to drop by exactly the
  // size of this set.
  std::set<int> region;
  std::vector<size_t> holes;  // edge counts afterwards, ascending
  size_t returned;            // edge count of the returned hole, 0 for -1

  // GoogleTest finds this friend by argument-dependent lookup and prints the case by its name;
  // without it a failure would show the raw bytes of the struct.
  friend void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }
};

class DeleteRegionTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteRegionTest, LeavesTheHolesARebuildFinds)
{
  const DeleteCase& c = GetParam();
  MeshKernel kernel;
  auto mesh = kernel.Make(c.shape);
  const int before = mesh->FaceSet()->GetNumLiveElements();

  const int hole = mesh->DeleteFaces(c.region, nullptr, nullptr, false);

  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
  EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), before - static_cast<int>(c.region.size()));
  EXPECT_EQ(HoleSizes(*mesh), c.holes);
  // No single hole can be handed back when the deletion leaves none or when several loops were
  // traced, as in the strip that splits the grid. Those cases carry 0 and expect -1.
  if (c.returned == 0)
    EXPECT_EQ(hole, -1);
  else
    EXPECT_EQ(HoleSize(*mesh, hole), c.returned);
}

// Expected sizes follow from counting edges. Grid(n) has an outer hole of 4n edges. Cell (1, 0) of
// Grid(4) takes one edge from it and adds three: 16 - 1 + 3 = 18. The corner cell of Grid(3) takes
// two and adds two, so 12 stays 12. The strip leaves pieces of 1 x 4 and 2 x 4 cells with outlines
// of 10 and 12. Cell (1, 1) of Grid(6) opens one hole of 4, yet -1 is expected because the outer
// hole a ring away is traced again too.
INSTANTIATE_TEST_SUITE_P(
    Regions, DeleteRegionTest,
    ::testing::Values(
        DeleteCase{"OneFaceOfAClosedSurface", MeshShapes::Cube(), {1}, {3}, 3},
        DeleteCase{"InteriorBlock", MeshShapes::Grid(6), Cells(6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}), {8, 24}, 8},
        DeleteCase{"CellOnTheBorderGrowsTheOuterHole", MeshShapes::Grid(4), Cells(4, {{1, 0}}), {18}, 18},
        DeleteCase{"CornerCellDropsItsCornerVertex", MeshShapes::Grid(3), Cells(3, {{0, 0}}), {12}, 12},
        DeleteCase{"StripAcrossSplitsTheGrid", MeshShapes::Grid(4), Cells(4, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}), {10, 12}, 0},
        // The common corner keeps one face on each side and is split in two; the
        // hole runs around both cells, through each copy once.
        DeleteCase{"CellsMeetingAtACornerSplitTheirVertex", MeshShapes::Grid(6), Cells(6, {{2, 2}, {3, 3}}), {8, 24}, 8},
        DeleteCase{"EverythingOfAClosedSurface", MeshShapes::Cube(), FirstFaces(12), {}, 0},
        DeleteCase{"EverythingOfAGrid", MeshShapes::Grid(3), FirstFaces(18), {}, 0},
        DeleteCase{"NearTheBorderRetracesTheOuterHole", MeshShapes::Grid(6), Cells(6, {{1, 1}}), {4, 24}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeleteFacesTest, LocalPathHandsBackTheDeletedFacesAsAPatch)
{
  MeshKernel kernel;
  {
    auto cube = kernel.Make(MeshShapes::Cube());
    std::vector<twVec3f> points;
    twTriangleList triangles;
    const int hole = cube->DeleteFaces({1}, &points, &triangles, false);
    EXPECT_EQ(HoleSize(*cube, hole), 3u);
    // Fatal on purpose, since the next lines index into the points.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], twVec3f(1, 0, 0));
    EXPECT_EQ(points[2], twVec3f(1, 1, 0));
    EXPECT_EQ(triangles, (twTriangleList{{0, 1, 2}}));
  }
  auto grid = kernel.Make(MeshShapes::Grid(6));
  const std::set<int> region = Cells(6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}});
  // The corner positions are copied before the deletion, because the faces and the inner vertex
  // can no longer be looked up afterwards.
  std::vector<std::array<twVec3f, 3>> corners;
  for (int f : region) {
    const int* t = grid->FaceSet()->GetFaceVertices(f);
    corners.push_back({*grid->VertexSet()->GetPoint(t[0]), *grid->VertexSet()->GetPoint(t[1]), *grid->VertexSet()->GetPoint(t[2])});
  }
  std::vector<twVec3f> points = {{-1, -1, -1}};  // appended to, not replaced
  twTriangleList triangles;
  grid->DeleteFaces(region, &points, &triangles, false);
  // One point was there before, and the 2 x 2 block brings its 3 x 3 vertices: 1 + 9 = 10.
  ASSERT_EQ(points.size(), 10u);
  ASSERT_EQ(triangles.size(), region.size());
  // Triangle indices count from the first vertex of the patch, not from the start of the vector.
  // With one point already in it, index 0 means points[1]; a caller that collects several patches
  // has to add the offset itself.
  for (size_t i = 0; i < triangles.size(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(points[1 + static_cast<size_t>(triangles[i][k])], corners[i][k]) << "triangle " << i;
  // Grid vertices are numbered along x and then y, so ascending ids show up as positions ordered
  // by y and then x.
  EXPECT_TRUE(std::is_sorted(points.begin() + 1, points.end(), [](const twVec3f& a, const twVec3f& b) {
    return a.y < b.y || (a.y == b.y && a.x < b.x);
  })) << "vertices are numbered in ascending order";
}

TEST(DeleteFacesTest, NormalsFollowTheFacesThatRemain)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Cube());
  mesh->DeleteFaces({1, 5}, nullptr, nullptr, false);
  twPointSet& vertices = *mesh->VertexSet();
  // The normals left by the deletion are saved first, because UpdateNormals overwrites them with
  // the full computation they are compared with. The tolerance leaves room for rounding.
  std::vector<twVec3f> local;
  for (int v = 0; v < 8; ++v)
    local.push_back(vertices.GetNormal(v, 0));
  mesh->UpdateNormals(false, false, false);
  for (int v = 0; v < 8; ++v) {
    const twVec3f full = vertices.GetNormal(v, 0);
    EXPECT_NEAR(local[v].x, full.x, 1e-6) << "vertex " << v;
    EXPECT_NEAR(local[v].y, full.y, 1e-6) << "vertex " << v;
    EXPECT_NEAR(local[v].z, full.z, 1e-6) << "vertex " << v;
  }
}

TEST(DeleteFacesTest, LocalPathLeavesHolesElsewhereAsTheyWere)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(10));
  const int first = mesh->DeleteFaces(Cells(10, {{2, 2}}), nullptr, nullptr, false);
  ASSERT_NE(first, -1);
  // Selecting the first hole gives the second deletion something more to lose: a hole that was
  // dropped and traced again could have the same loop but not its id and selection.
  mesh->FaceSet()->SelectHole(first);
  const twHole before = *mesh->FaceSet()->GetHole(first);

  const int second = mesh->DeleteFaces(Cells(10, {{7, 7}}), nullptr, nullptr, false);

  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
  EXPECT_NE(second, -1);
  EXPECT_NE(second, first);
  ASSERT_NE(mesh->FaceSet()->GetHole(first), nullptr);
  EXPECT_EQ(mesh->FaceSet()->GetHole(first)->vertices, before.vertices);
  EXPECT_EQ(mesh->FaceSet()->GetHole(first)->faces, before.faces);
  EXPECT_TRUE(mesh->FaceSet()->IsHoleSelected(first));
}

TEST(DeleteFacesTest, KeepsOrDropsTheVerticesLeftWithoutFaces)
{
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "dropped");
    MeshKernel kernel;
    auto mesh = kernel.Make(MeshShapes::Grid(6));
    // Vertex (3, 3) is the one vertex whose faces all lie in the 2 x 2 block. The eight vertices
    // around it keep faces outside, so the live count changes by one at most.
    const int centre = GridVertex(6, 3, 3);
    const int live = mesh->VertexSet()->GetNumLiveElements();
    const int hole = mesh->DeleteFaces(Cells(6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}), nullptr, nullptr, keep);
    EXPECT_EQ(HoleSize(*mesh, hole), 8u);
    EXPECT_EQ(mesh->VertexSet()->IsElementUsed(centre), keep);
    EXPECT_EQ(mesh->VertexSet()->GetNumLiveElements(), keep ? live : live - 1);
    if (keep) {
      // A fan state of -1 marks a vertex without faces. The interior flag it had while its fan was
      // closed has to go as well, or it would still pass for an inner vertex.
      EXPECT_EQ(mesh->GetVertexFanState(centre), -1);
      EXPECT_FALSE(mesh->VertexSet()->TestElementFlagBit(centre, twTriMeshImpl::kInteriorBit));
    }
    EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
  }
}

TEST(DeleteFacesTest, KeptVerticesStayWhenAllFacesGo)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(3));
  // With no face left there is no edge to border a hole, so even the outer hole disappears, while
  // all 4 * 4 = 16 vertices stay.
  EXPECT_EQ(mesh->DeleteFaces(AllFaces(*mesh), nullptr, nullptr, true), -1);
  EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), 0);
  EXPECT_EQ(mesh->FaceSet()->GetNumHoles(), 0);
  EXPECT_EQ(mesh->VertexSet()->GetNumLiveElements(), 16);
  for (int v = 0; v < 16; ++v)
    EXPECT_EQ(mesh->GetVertexFanState(v), -1) << "vertex " << v;

  auto dropped = kernel.Make(MeshShapes::Grid(3));
  dropped->DeleteFaces(AllFaces(*dropped), nullptr, nullptr, false);
  EXPECT_EQ(dropped->VertexSet()->GetNumLiveElements(), 0);
}

TEST(DeleteFacesTest, TheBoxShrinksWhenItsOutermostVerticesGo)
{
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "dropped");
    MeshKernel kernel;
    auto mesh = kernel.Make(MeshShapes::Grid(6));
    twBox3f box;
    // Inside the box, then along one side of it (two rings off the first hole).
    mesh->DeleteFaces(Cells(6, {{1, 2}, {2, 2}, {1, 3}, {2, 3}}), nullptr, nullptr, keep);
    mesh->VertexSet()->GetBoundingBox(box, 0);
    EXPECT_EQ(box.max, twVec3f(6, 6, 0));
    mesh->DeleteFaces(Cells(6, {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}}), nullptr, nullptr, keep);
    mesh->VertexSet()->GetBoundingBox(box, 0);
    EXPECT_EQ(box.min, twVec3f(0, 0, 0));
    // The last column of cells is the only one using the vertices at x = 6. Once they are dropped
    // the box ends at 5; kept without faces they still count, and it stays at 6.
    EXPECT_EQ(box.max, twVec3f(keep ? 6.0f : 5.0f, 6, 0));
    EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
  }
}

TEST(DeleteFacesTest, IgnoresDeadFacesAndHoleIds)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(6));
  const std::set<int> first = Cells(6, {{2, 2}});
  const int opened = mesh->DeleteFaces(first, nullptr, nullptr, false);
  ASSERT_NE(opened, -1);
  const int faces = mesh->FaceSet()->GetNumLiveElements();

  // Nothing live in the set: nothing changes.
  std::set<int> ignored = first;
  // Added to the dead faces are the ids of both holes, -1 and an index far beyond the face set,
  // each of which has to be skipped rather than looked up.
  ignored.insert({opened, kFirstHole, -1, 1 << 20});
  EXPECT_EQ(mesh->DeleteFaces(ignored, nullptr, nullptr, false), -1);
  EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), faces);
  EXPECT_EQ(SortedHoleIds(*mesh), (std::vector<int>{kFirstHole, opened}));
  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));

  // Among them one live face: only it goes, and the gap merges with the hole.
  const std::set<int> next = Cells(6, {{3, 2}});
  ignored.insert(next.begin(), next.end());
  const int merged = mesh->DeleteFaces(ignored, nullptr, nullptr, false);
  // The added cell has two live faces, hence the drop by 2. Two cells side by side share one edge,
  // so the merged loop has 4 + 4 - 2 = 6 edges.
  EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), faces - 2);
  EXPECT_EQ(HoleSize(*mesh, merged), 6u);
  EXPECT_EQ(HoleSizes(*mesh), (std::vector<size_t>{6, 24}));
  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
}

TEST(DeleteFacesTest, TheSurvivingHalfOfAQuadLosesItsLink)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(4));
  // Faces 10 and 11 are the two halves of cell (1, 1). After one is deleted, a link left on the
  // other would name a dead face.
  mesh->FaceSet()->SetQuadPartners(10, 11);
  mesh->DeleteFaces({10}, nullptr, nullptr, false);
  EXPECT_EQ(mesh->FaceSet()->GetQuadLink(11), -1);
  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
}

// --- Deleting faces: the full rebuild ------------------------------------------------------------

TEST(DeleteFacesTest, TwoHolesWithinARingRebuildEverything)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(8));
  const int a = mesh->DeleteFaces(Cells(8, {{2, 2}}), nullptr, nullptr, false);
  const int b = mesh->DeleteFaces(Cells(8, {{5, 5}}), nullptr, nullptr, false);
  ASSERT_NE(a, -1);
  ASSERT_NE(b, -1);
  // The selected hole is the one the deletion does not open further, so its selection can be lost
  // through the renumbering alone.
  mesh->FaceSet()->SelectHole(b);
  ASSERT_EQ(HoleSizes(*mesh), (std::vector<size_t>{4, 4, 32}));

  // The three cells around (3, 3) touch the first hole by edges and lie
  // within a ring of the second; the vertex (3, 3) loses every face.
  const int centre = GridVertex(8, 3, 3);
  const int vertices = mesh->VertexSet()->GetNumLiveElements();
  std::vector<twVec3f> points;
  twTriangleList triangles;
  // Vertices without faces are asked to be kept, and points and triangles are passed in, to show
  // that the full rebuild does neither: it returns -1, fills no patch and drops the orphan.
  const int hole = mesh->DeleteFaces(Cells(8, {{3, 2}, {2, 3}, {3, 3}}), &points, &triangles, true);

  EXPECT_EQ(hole, -1);
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(triangles.empty());
  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
  // Together with the old hole at (2, 2) the three cells form a 2 x 2 block with 8 edges. The hole
  // at (5, 5) keeps its 4 and the outer one its 8 * 4 = 32.
  EXPECT_EQ(HoleSizes(*mesh), (std::vector<size_t>{4, 8, 32}));
  EXPECT_EQ(SortedHoleIds(*mesh), (std::vector<int>{kFirstHole, kFirstHole + 1, kFirstHole + 2}));
  EXPECT_EQ(mesh->FaceSet()->GetNumSelectedHoles(), 0) << "no selection names a renumbered hole";
  // Faceless vertices go whatever the caller asked.
  EXPECT_FALSE(mesh->VertexSet()->IsElementUsed(centre));
  EXPECT_EQ(mesh->VertexSet()->GetNumLiveElements(), vertices - 1);
}

TEST(DeleteFacesTest, MergingTwoHolesTakesTheRebuild)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(8));
  mesh->DeleteFaces(Cells(8, {{2, 3}}), nullptr, nullptr, false);
  mesh->DeleteFaces(Cells(8, {{5, 3}}), nullptr, nullptr, false);
  ASSERT_EQ(HoleSizes(*mesh), (std::vector<size_t>{4, 4, 32}));

  // The two cells join the holes on either side into a strip of 4 x 1 cells, whose outline has 2 *
  // (4 + 1) = 10 edges.
  EXPECT_EQ(mesh->DeleteFaces(Cells(8, {{3, 3}, {4, 3}}), nullptr, nullptr, false), -1);

  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
  EXPECT_EQ(HoleSizes(*mesh), (std::vector<size_t>{10, 32}));
}

TEST(DeleteFacesTest, AMeshWithoutTopologyGetsOne)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(4), MeshKernel::kNoTopology);
  // Without adjacency there is nothing to repair locally, so the whole topology is built and -1
  // comes back although one hole was opened. Of 2 * 4 * 4 = 32 faces 30 remain.
  EXPECT_EQ(mesh->DeleteFaces(Cells(4, {{1, 1}}), nullptr, nullptr, false), -1);
  EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), 30);
  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
  EXPECT_EQ(HoleSizes(*mesh), (std::vector<size_t>{4, 16}));
}

// --- Classifications --------------------------------------------------------------------------------

TEST(CutClassifyTest, FacesTouchingASetAcrossEdgesAndHoles)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(2));
  const int outer = kFirstHole;
  struct Case {
    std::set<int> faces, holes, expected;
  } cases[] = {
      {{0, 1}, {}, {3, 4}},
      {{0, 1}, {outer}, {2, 3, 4, 5, 6, 7}},
      {{0, 1, 2, 3, 4, 5, 6, 7}, {outer}, {}},
      {{}, {outer}, {0, 1, 2, 5, 6, 7}},
      {{0, outer, 99}, {}, {1, 3}},
  };
  // In Grid(2) faces 0 and 1 form cell (0, 0) and meet faces 3 and 4 across its two inner edges.
  // Naming the outer hole adds the faces along the border, which are all but 3 and 4. Members of
  // the given set are left out of the answer, and in the last case the hole id and 99 among the
  // faces are passed over. The 42 shows that results are added to the output set.
  for (const Case& c : cases) {
    std::set<int> out = {42};
    mesh->CollectFacesTouching(c.faces, c.holes, out);
    std::set<int> expected = c.expected;
    expected.insert(42);
    EXPECT_EQ(out, expected);
  }
}

TEST(CutClassifyTest, VerticesAreInnerWhenEverythingAroundThemIsInTheSets)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(2));
  const std::set<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const std::set<int> everyFace = AllFaces(*mesh);
  struct Case {
    std::set<int> faces, holes;
    std::vector<int> inner, border;
  } cases[] = {
      {Cells(2, {{0, 0}}), {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {Cells(2, {{0, 0}}), {kFirstHole}, {0}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {everyFace, {}, {4}, {0, 1, 2, 3, 5, 6, 7, 8}},
      {everyFace, {kFirstHole}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}},
  };
  // A hole counts as one of the things around a vertex. Corner 0 has just the faces 0 and 1 of
  // cell (0, 0), yet it is border until the outer hole is given as well. With all faces and no
  // hole, the centre vertex 4 alone is inner. The -7 in front shows that both lists are appended
  // to.
  for (const Case& c : cases) {
    std::vector<int> inner = {-7}, border = {-7};
    mesh->ClassifyVerticesByFaces(all, c.faces, c.holes, inner, border);
    std::vector<int> expectedInner = {-7}, expectedBorder = {-7};
    expectedInner.insert(expectedInner.end(), c.inner.begin(), c.inner.end());
    expectedBorder.insert(expectedBorder.end(), c.border.begin(), c.border.end());
    EXPECT_EQ(inner, expectedInner);
    EXPECT_EQ(border, expectedBorder);
  }
}

TEST(CutClassifyTest, ReanchoringTakesTheNextFaceClockwise)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(3));
  twPointSet& vertices = *mesh->VertexSet();
  for (int v = 0; v < 16; ++v) {
    SCOPED_TRACE(v);
    const std::vector<int> around = mesh->GetVertexFaces(v);
    const int first = static_cast<int>(vertices.GetChannelValue(v));
    std::set<int> faces;
    for (int e : around)
      if (e >= 0)
        faces.insert(e);
    // With every face of the vertex in the set there is nowhere to move to: the answer is false
    // and the first face stays as it was.
    EXPECT_FALSE(mesh->Cut().ReanchorVertex(v, faces)) << "no face is left outside";
    EXPECT_EQ(static_cast<int>(vertices.GetChannelValue(v)), first);
    // Without the first face, the walk's next face (across a border hole
    // too) takes its place.
    if (faces.size() == 1)
      continue;
    // The list of faces around a vertex also holds the negative ids of holes, which are skipped
    // here. Two or more faces are certain at this point, so the search finds one; the corners with
    // a single face, vertices 3 and 12, have left the loop above.
    const int next = *std::find_if(around.begin() + 1, around.end(), [](int e) { return e >= 0; });
    EXPECT_TRUE(mesh->Cut().ReanchorVertex(v, {first}));
    EXPECT_EQ(static_cast<int>(vertices.GetChannelValue(v)), next);
    // The same call again must change nothing: the vertex is now anchored outside the set, which
    // counts as success without another step.
    EXPECT_TRUE(mesh->Cut().ReanchorVertex(v, {first}));
    EXPECT_EQ(static_cast<int>(vertices.GetChannelValue(v)), next) << "a first face outside the set stays";
  }
  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
}

TEST(CutClassifyTest, VerticesWithoutFacesAreInnerAndNeedNoRepair)
{
  // A vertex no face uses (kept by the build), one whose faces were deleted
  // with the orphans kept, a deleted vertex and an index beyond the set.
  MeshShape grid = MeshShapes::Grid(6);
  // Grid(6) has 7 * 7 = 49 vertices, so the extra point gets index 49. The mesh is made without
  // topology so that the test can run the build itself with the argument that keeps unused
  // vertices.
  grid.points.emplace_back(9.0f, 9.0f, 0.0f);
  MeshKernel kernel;
  auto mesh = kernel.Make(grid, MeshKernel::kNoTopology);
  mesh->BuildTopology(2, 0, 100);
  const int isolated = 49;
  const int dead = GridVertex(6, 0, 6);
  const int orphan = GridVertex(6, 3, 3);
  // Vertex (0, 6) is a grid corner with a single face, in cell (0, 5), so deleting that cell
  // without keeping orphans removes it.
  mesh->DeleteFaces(Cells(6, {{0, 5}}), nullptr, nullptr, false);
  mesh->DeleteFaces(Cells(6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}), nullptr, nullptr, true);
  ASSERT_FALSE(mesh->VertexSet()->IsElementUsed(dead));
  ASSERT_TRUE(mesh->VertexSet()->IsElementUsed(orphan));
  ASSERT_EQ(mesh->RepairsRun(), 0);

  std::vector<int> inner, border;
  // Both sets are empty, so a vertex with even one face would come out as border. The result
  // follows the ascending order of the vertex set, not the order written here: 24, 42, 49, 1 <<
  // 20.
  mesh->ClassifyVerticesByFaces({isolated, orphan, dead, 1 << 20}, {}, {}, inner, border);
  EXPECT_EQ(inner, (std::vector<int>{orphan, dead, isolated, 1 << 20}));
  EXPECT_TRUE(border.empty());
  EXPECT_EQ(mesh->RepairsRun(), 0) << "a vertex without faces is no broken fan";
  EXPECT_TRUE(mesh->VertexSet()->IsElementUsed(isolated));
}

TEST(CutAlongFacesTest, AClosedLoopOfBorderVerticesMakesTwoPieces)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(6));
  const int faces = mesh->FaceSet()->GetNumLiveElements();
  const int vertices = mesh->VertexSet()->GetNumLiveElements();
  CutAlong(*mesh, Cells(6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
  EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), faces);
  // A cut deletes no face. The 8 vertices on the outline of the block are doubled, while its
  // centre belongs to the region alone and is not. Both sides then have a loop of 8 edges beside
  // the outer 24.
  EXPECT_EQ(mesh->VertexSet()->GetNumLiveElements(), vertices + 8);
  EXPECT_EQ(HoleSizes(*mesh), (std::vector<size_t>{8, 8, 24}));
}

TEST(CutAlongFacesTest, ARegionOnAHoleTakesItsRimIntoTheNewHole)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(3));
  const int vertices = mesh->VertexSet()->GetNumLiveElements();
  CutAlong(*mesh, Cells(3, {{1, 0}}));
  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
  // Only the four corners of the cell get copies, not the far rim.
  EXPECT_EQ(mesh->VertexSet()->GetNumLiveElements(), vertices + 4);
  // The cell becomes a piece of its own with 4 edges. The rest loses one edge of its rim of 12 and
  // gains the three other sides of the cell: 12 - 1 + 3 = 14.
  EXPECT_EQ(HoleSizes(*mesh), (std::vector<size_t>{4, 14}));
}

TEST(CutAlongFacesTest, AVertexWhereRegionAndRestTakeTurnsBecomesOneVertexPerFan)
{
  struct Case {
    const char* name;
    int n;
    std::set<int> region;
    int copies;                 // vertices added
    std::vector<size_t> holes;  // edge counts afterwards, ascending
  } const cases[] = {
      // Seven corners get a copy; around the common one each side keeps two
      // fans, so it ends up as four vertices.  The rest's hole runs around
      // both cells, through two of them.
      {"diagonal cells", 6, Cells(6, {{2, 2}, {3, 3}}), 9, {4, 4, 8, 24}},
      // Face (2, 8, 7) lies between the two other faces of border vertex 2:
      // the rest keeps one fan on each side of it.
      {"the middle face of a border fan", 4, {5}, 4, {3, 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    auto mesh = kernel.Make(MeshShapes::Grid(c.n));
    const int vertices = mesh->VertexSet()->GetNumLiveElements();
    CutAlong(*mesh, c.region);
    EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
    // For the diagonal cells 7 corners are copied, and the original and the copy of the common
    // corner each split once more: 7 + 2 = 9. For the single face it is 3 corners plus one split
    // at vertex 2, which makes 4, and the rest's rim grows from 16 to 19 edges.
    EXPECT_EQ(mesh->VertexSet()->GetNumLiveElements(), vertices + c.copies);
    EXPECT_EQ(HoleSizes(*mesh), c.holes);
  }
}

// --- Stitching a patch into a hole ---------------------------------------------------------------

struct PatchCase {
  const char* name;
  MeshShape shape;
  std::set<int> region;
  std::vector<size_t> holes;  // after the patch went back in
  // Counted from the state after the deletion. Patch corners on the hole's rim reuse its vertices;
  // the centre of the 2 x 2 block was dropped with its faces and has to be made again.
  int newVertices;

  friend void PrintTo(const PatchCase& c, std::ostream* out) { *out << c.name; }
};

class PatchRoundTripTest : public ::testing::TestWithParam<PatchCase> {};

TEST_P(PatchRoundTripTest, TheDeletedPatchClosesItsHoleAgain)
{
  const PatchCase& c = GetParam();
  MeshKernel kernel;
  auto mesh = kernel.Make(c.shape);
  const int faces = mesh->FaceSet()->GetNumLiveElements();
  std::vector<twVec3f> points;
  twTriangleList triangles;
  const int hole = mesh->DeleteFaces(c.region, &points, &triangles, false);
  ASSERT_NE(hole, -1);
  const int vertices = mesh->VertexSet()->GetNumLiveElements();
  // Cleared so that the count at the end covers the inserted faces alone, which the patch leaves
  // selected.
  mesh->FaceSet()->ClearElementSelection();

  mesh->ReplaceHoleWithPatch(hole, points, triangles);

  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
  EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), faces);
  EXPECT_EQ(mesh->VertexSet()->GetNumLiveElements(), vertices + c.newVertices);
  EXPECT_EQ(HoleSizes(*mesh), c.holes);
  EXPECT_EQ(mesh->FaceSet()->GetNumSelectedElements(), static_cast<int>(triangles.size()));
}

INSTANTIATE_TEST_SUITE_P(Patches, PatchRoundTripTest,
                         ::testing::Values(PatchCase{"BorderOnlyOnACube", MeshShapes::Cube(), {1}, {}, 0},
                                           PatchCase{"BlockWithAnInnerVertex", MeshShapes::Grid(6),
                                                     Cells(6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}), {24}, 1},
                                           PatchCase{"CellOnTheBorder", MeshShapes::Grid(4), Cells(4, {{1, 0}}), {16}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class PartialPatchTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    mesh = kernel.Make(MeshShapes::Grid(6));
    hole = mesh->DeleteFaces(Cells(6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}), nullptr, nullptr, false);
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
    // with a hole of another shape.
    ASSERT_EQ(HoleSize(*mesh, hole), 8u);
  }

  // Members are destroyed in reverse order, so the mesh below goes before the kernel that made it.
  MeshKernel kernel;
  std::unique_ptr<twTriMeshImpl> mesh;
  int hole = -1;
};

TEST_F(PartialPatchTest, AnOpenPatchBorderJoinsTheStretchItDoesNotReach)
{
  // The lower half of the 2 x 2 hole: its top edge from (4, 3) to (2, 3) is open.
  const std::vector<twVec3f> points = {{2, 2, 0}, {3, 2, 0}, {4, 2, 0}, {4, 3, 0}, {2, 3, 0}};
  // The patch carries positions, not vertex ids, and joins the hole where its points lie on rim
  // vertices. It covers 4 of the 8 edges. The upper 4 remain and close with the one long patch
  // edge from (4, 3) to (2, 3), which gives 5.
  mesh->ReplaceHoleWithPatch(hole, points, {{0, 1, 4}, {1, 3, 4}, {1, 2, 3}});
  EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
  EXPECT_EQ(HoleSizes(*mesh), (std::vector<size_t>{5, 24}));
}

TEST_F(PartialPatchTest, AHoleLoopOfOldFacesOnlyIsTracedAgain)
{
  // Patches that meet the hole at one vertex, or nowhere: the whole old
  // loop is left, bordered by old faces alone.
  const std::vector<std::vector<twVec3f>> patches = {{{2, 2, 0}, {2.5f, 2.2f, 0}, {2.2f, 2.5f, 0}},
                                                     {{2.6f, 2.6f, 0}, {3.4f, 2.6f, 0}, {3, 3.4f, 0}}};
  for (const auto& points : patches) {
    SCOPED_TRACE(points[0].x);
    auto fresh = kernel.Make(MeshShapes::Grid(6));
    const int opened = fresh->DeleteFaces(Cells(6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}), nullptr, nullptr, false);
    fresh->ReplaceHoleWithPatch(opened, points, {{0, 1, 2}});
    EXPECT_TRUE(SoundAfterCut(kernel, *fresh));
    // The patch triangle has a border loop of its own with 3 edges, because none of its edges lies
    // on the hole. The old loop keeps its 8 and the outer one its 24.
    EXPECT_EQ(HoleSizes(*fresh), (std::vector<size_t>{3, 8, 24}));
  }
}

TEST_F(PartialPatchTest, APatchThatDoesNotFitChangesNothing)
{
  // The fourth point repeats the second, so a triangle using indices 1 and 3 has valid indices and
  // still ends up with two corners on one vertex.
  const std::vector<twVec3f> points = {{2, 2, 0}, {3, 2, 0}, {2, 3, 0}, {3, 2, 0}};
  const twHole before = *mesh->FaceSet()->GetHole(hole);
  const int faces = mesh->FaceSet()->GetNumElements();
  const int vertices = mesh->VertexSet()->GetNumElements();
  const std::pair<const char*, twTriangleList> refused[] = {
      {"point index out of range", {{0, 1, 2}, {1, 4, 2}}},
      {"negative point index", {{0, -1, 2}}},
      {"two corners on one vertex", {{0, 1, 3}}},
  };
  for (const auto& [name, triangles] : refused) {
    SCOPED_TRACE(name);
    // In the first case the triangle in front is fine and the second one is not. Nothing at all
    // may be inserted, so the whole patch has to be checked before the mesh is touched.
    mesh->ReplaceHoleWithPatch(hole, points, triangles);
    ASSERT_NE(mesh->FaceSet()->GetHole(hole), nullptr);
    EXPECT_EQ(mesh->FaceSet()->GetHole(hole)->vertices, before.vertices);
    EXPECT_EQ(mesh->FaceSet()->GetNumElements(), faces);
    EXPECT_EQ(mesh->VertexSet()->GetNumElements(), vertices);
    EXPECT_TRUE(SoundAfterCut(kernel, *mesh));
  }
  // The triangle would fit the open hole; the hole id, which names no hole, is the sole reason to
  // refuse it.
  mesh->ReplaceHoleWithPatch(kFirstHole + 7, points, {{0, 1, 2}});
  EXPECT_EQ(mesh->FaceSet()->GetNumElements(), faces);
}

// --- A run of edits --------------------------------------------------------------------------------

TEST(DeleteFacesTest, SeededRunsOfDeletionsAndPatchesStaySound)
{
  int local = 0, global = 0, patched = 0;
  for (int seed = 0; seed < 12; ++seed) {
    SCOPED_TRACE(seed);
    MeshKernel kernel;
    auto mesh = kernel.Make(seed % 4 == 0 ? MeshShapes::Cube() : MeshShapes::Grid(6 + seed));
    // The standard fixes the sequence of mt19937 for a given seed, so a failing seed and step can
    // be run again. Draws are reduced with % because the library's distributions may differ
    // between platforms. Adding or moving a draw changes everything later in the run.
    std::mt19937 random(static_cast<unsigned>(seed));
    for (int step = 0; step < 60 && mesh->FaceSet()->GetNumLiveElements() > 0; ++step) {
      SCOPED_TRACE(step);
      // Gathered anew at each step, since the edits before it have deleted faces and added others.
      const std::set<int> live = AllFaces(*mesh);
      const auto pick = [&] { return *std::next(live.begin(), static_cast<long>(random() % live.size())); };
      // Rings of faces around one face (hole ids included, which DeleteFaces
      // skips), sometimes with a face elsewhere.
      std::set<int> region = {pick()};
      if (random() % 2)
        region = mesh->CollectFacesWithinRings(*region.begin(), 1 + static_cast<int>(random() % 2));
      if (random() % 4 == 0)
        region.insert(pick());
      std::vector<twVec3f> points;
      twTriangleList triangles;
      // An empty triangle list afterwards is how the run recognises the full rebuild, which hands
      // back no patch; the counters below rely on that.
      const int hole = mesh->DeleteFaces(region, &points, &triangles, random() % 3 == 0);
      ASSERT_TRUE(SoundAfterCut(kernel, *mesh));
      (triangles.empty() ? global : local)++;
      // Patching needs one named hole, so steps that answered -1 are over here, along with about
      // two thirds of the others.
      if (hole == -1 || random() % 3 != 0)
        continue;
      // The deleted patch back, or only part of it.
      if (random() % 2)
        triangles.erase(std::remove_if(triangles.begin(), triangles.end(), [&](const auto&) { return random() % 3 == 0; }),
                        triangles.end());
      mesh->ReplaceHoleWithPatch(hole, points, triangles);
      ASSERT_TRUE(SoundAfterCut(kernel, *mesh));
      ++patched;
    }
  }
  // These floors guard the test itself: if other shapes or draws stopped reaching the local
  // repair, the rebuild or the patching, the run would otherwise pass while checking little.
  EXPECT_GT(local, 100);
  EXPECT_GT(global, 20);
  EXPECT_GT(patched, 30);
}

TEST(CutAlongFacesTest, SeededRunsOfCutsAndDeletionsStaySound)
{
  for (unsigned seed = 0; seed < 60; ++seed) {
    SCOPED_TRACE(seed);
    MeshKernel kernel;
    auto mesh = kernel.Make(MeshShapes::Grid(7));
    std::mt19937 random(seed);
    // Cuts leave the number of faces alone but deletions use them up, so a run ends early once
    // fewer than ten are left.
    for (int step = 0; step < 12 && mesh->FaceSet()->GetNumLiveElements() >= 10; ++step) {
      SCOPED_TRACE(step);
      // A few patches of faces, touching each other, the border or earlier
      // cuts at edges or corners as chance has it.
      const std::set<int> live = AllFaces(*mesh);
      std::set<int> region;
      // One to four patches are merged into one region. They may overlap or lie apart, which gives
      // regions with several pieces and vertices where region and rest alternate.
      for (unsigned k = 1 + random() % 4; k > 0; --k) {
        const int face = *std::next(live.begin(), static_cast<long>(random() % live.size()));
        const std::set<int>& around = mesh->CollectFacesWithinRings(face, static_cast<int>(random() % 2));
        region.insert(around.begin(), around.end());
      }
      // About one step in three deletes the region and the others cut along it, so later steps
      // start from meshes that already have seams, extra holes and orphans that were kept.
      if (random() % 3 == 0)
        mesh->DeleteFaces(region, nullptr, nullptr, random() % 2 == 0);
      else
        CutAlong(*mesh, region);
      ASSERT_TRUE(SoundAfterCut(kernel, *mesh));
    }
  }
}

}  // namespace

// Hole edits: removing a vertex, cutting a vertex out, ears, zips and fills.
// After every edit the topology must pass the checker and equal what a full
// rebuild finds; a refused edit must leave the mesh exactly as it was.
//
// Grids: Grid(n) has vertex (x, y) at index y (n + 1) + x and, per cell with
// corners a (x, y), b (x + 1, y), c (x, y + 1), d (x + 1, y + 1), the faces
// (a, b, d) and (a, d, c).  In Grid(3) the middle cell is 5, 6, 9, 10 with
// faces (5, 6, 10) and (5, 10, 9); in Grid(4) vertex 12 = (2, 2) is interior
// with the ring 6, 7, 13, 18, 17, 11 (counter-clockwise).

#include "MeshFixture.h"
#include "MeshRebuildOracle.h"
#include "MeshTestHelpers.h"
#include "MeshTopologyChecker.h"
#include "twMeshHoleEdits.h"
#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Triple = std::array<int, 3>;

// Every mesh carries a vertex without faces far away.  A repair (a rebuild
// that drops such vertices) would hide a broken edit from the checks that
// follow it; the sentinel tells that none ran.
const twVec3f kSentinel(1000.0f, 1000.0f, 1000.0f);

// Topology built without repair or compaction, so that a vertex without
// faces keeps its index, then the normals.
std::unique_ptr<twTriMeshImpl> Build(MeshKernel& kernel, MeshShape shape)
{
  shape.points.push_back(kSentinel);
  auto mesh = kernel.Make(shape, MeshKernel::kNoTopology);
  mesh->BuildTopology(2, 0, 100);
  mesh->UpdateNormals(false, false, false);
  return mesh;
}

bool SentinelKept(twTriMeshImpl& mesh)
{
  twPointSet* vertices = mesh.VertexSet();
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (vertices->IsElementUsed(v) && vertices->GetPoint(v)->x == kSentinel.x)
      return true;
  return false;
}

// Deleting faces without keeping orphans drops the sentinel too.
::testing::AssertionResult SoundAfterHoleEdit(MeshKernel& kernel, twTriMeshImpl& mesh, bool orphansDropped = false)
{
  if (!orphansDropped && !SentinelKept(mesh))
    return ::testing::AssertionFailure() << "the mesh was repaired";
  if (auto checked = CheckTopology(mesh); !checked)
    return checked;
  return MatchesRebuild(kernel, mesh);
}

MeshShape Without(MeshShape shape, const std::vector<Triple>& dropped)
{
  std::erase_if(shape.faces,
                [&](const Triple& f) { return std::find(dropped.begin(), dropped.end(), f) != dropped.end(); });
  return shape;
}

// Grid(4) without the six faces of vertex 12: a six-edge hole around it
// (vertex 12 stays, without faces).
MeshShape GridWithSixEdgeHole()
{
  MeshShape shape = MeshShapes::Grid(4);
  std::erase_if(shape.faces, [](const Triple& f) { return std::find(f.begin(), f.end(), 12) != f.end(); });
  return shape;
}

// Grid(5) without face (14, 21, 20) but with a spike (21, 36, 14) standing
// on the edge 14-21 into that gap: a four-edge hole 14, 36, 21, 20 along
// three faces, the spike with two of its edges and its tip 36 on nothing
// else.  The gap lies two rings inside the border, so that deleting the
// spike touches no other hole.
MeshShape GridWithSpike()
{
  MeshShape shape = Without(MeshShapes::Grid(5), {{14, 21, 20}});
  shape.points.emplace_back(2.3f, 2.7f, 0.0f);
  shape.faces.push_back({21, 36, 14});
  return shape;
}

// A cube whose bottom square 0, 2, 3, 1 is a fan around vertex 8 with the
// given corners; vertex 3 may be moved to make a kite.
MeshShape CubeWithBottomFan(const std::vector<Triple>& fan, const twVec3f& centre, const twVec3f& corner3)
{
  MeshShape cube = Without(MeshShapes::Cube(), {{0, 2, 1}, {1, 2, 3}});
  cube.points[3] = corner3;
  cube.points.push_back(centre);
  cube.faces.insert(cube.faces.end(), fan.begin(), fan.end());
  return cube;
}

// The hole whose vertex list holds the vertex, 0 when none.
int HoleWith(twTriMeshImpl& mesh, int vertex)
{
  for (int id : HoleIds(mesh)) {
    const auto& list = mesh.FaceSet()->GetHole(id)->vertices;
    if (std::find(list.begin(), list.end(), vertex) != list.end())
      return id;
  }
  return 0;
}

int IndexOn(twTriMeshImpl& mesh, int hole, int vertex)
{
  const auto& list = mesh.FaceSet()->GetHole(hole)->vertices;
  return static_cast<int>(std::find(list.begin(), list.end(), vertex) - list.begin());
}

int EdgesOf(twTriMeshImpl& mesh, int hole) { return static_cast<int>(mesh.FaceSet()->GetHole(hole)->faces.size()); }

// A live face with these vertices in this cyclic order.
int FindFace(twTriMeshImpl& mesh, const Triple& wanted)
{
  twTriSetImpl* faces = mesh.FaceSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* t = faces->GetFaceVertices(f);
    for (int r = 0; r < 3; ++r)
      if (t[r] == wanted[0] && t[(r + 1) % 3] == wanted[1] && t[(r + 2) % 3] == wanted[2])
        return f;
  }
  return -1;
}

// Everything an edit may change, to see that a refused one changed nothing.
std::vector<int> Fingerprint(twTriMeshImpl& mesh)
{
  std::vector<int> print;
  twTriSetImpl* faces = mesh.FaceSet();
  twPointSet* vertices = mesh.VertexSet();
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f)) {
      const int* t = faces->GetFaceVertices(f);
      const int* e = faces->GetFaceNeighbours(f);
      print.insert(print.end(), {f, t[0], t[1], t[2], e[0], e[1], e[2]});
    }
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (vertices->IsElementUsed(v))
      print.insert(print.end(), {v, static_cast<int>(vertices->GetChannelValue(v)),
                                 vertices->TestElementFlagBit(v, twTriMeshImpl::kInteriorBit)});
  for (int id : HoleIds(mesh)) {
    const twHole* hole = faces->GetHole(id);
    print.push_back(id);
    print.insert(print.end(), hole->vertices.begin(), hole->vertices.end());
    print.insert(print.end(), hole->faces.begin(), hole->faces.end());
  }
  return print;
}

std::set<int> SelectedFaces(twTriMeshImpl& mesh) { return mesh.FaceSet()->GetSelectedElements()->ToStdSet(); }

int CountLines(const std::string& text, const std::string& prefix)
{
  int count = 0;
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
    count += at == 0 || text[at - 1] == '\n';
  return count;
}

// --- RemoveVertex -----------------------------------------------------------------------------------

struct RingCase {
  const char* name;
  MeshShape shape;
  int vertex;
  int facesLost;     // net change of live faces
  int holeEdges;     // of the hole left behind, 0 when none
};

TEST(HoleEditsTest, RemovingAnInteriorVertexClosesRingsOfThreeAndFourAndOpensLargerOnes)
{
  const twVec3f cubeCorner3(1.0f, 1.0f, 0.0f);
  const RingCase cases[] = {
      {"valence 3", CubeWithBottomFan({{0, 2, 8}, {2, 1, 8}, {1, 0, 8}, {1, 2, 3}}, {0.33f, 0.33f, 0.0f}, cubeCorner3),
       8, 2, 0},
      {"valence 4", CubeWithBottomFan({{0, 2, 8}, {2, 3, 8}, {3, 1, 8}, {1, 0, 8}}, {0.5f, 0.5f, 0.0f}, cubeCorner3),
       8, 2, 0},
      {"valence 6", MeshShapes::Grid(4), 12, 6, 6},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    auto mesh = Build(kernel, c.shape);
    const int faces = mesh->FaceSet()->GetNumLiveElements();
    const std::vector<int> ring = mesh->GetVertexNeighbours(c.vertex);

    EXPECT_TRUE(mesh->RemoveVertex(c.vertex));
    EXPECT_FALSE(mesh->VertexSet()->IsElementUsed(c.vertex));
    EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), faces - c.facesLost);
    const int hole = HoleWith(*mesh, ring.front());
    if (c.holeEdges == 0) {
      EXPECT_EQ(hole, 0);
      for (int v : ring)
        EXPECT_EQ(mesh->GetVertexFanState(v), 0) << "vertex " << v;
    } else {
      ASSERT_NE(hole, 0);
      EXPECT_EQ(EdgesOf(*mesh, hole), c.holeEdges);
    }
    EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh));
  }
}

TEST(HoleEditsTest, TheTwoFacesReplacingAVertexOfValenceFourMeetAtTheSharpestCorner)
{
  // The bottom square becomes a kite with its sharp corner at vertex 3: the
  // diagonal leaves 3, whatever corner the hole's list starts at.
  MeshKernel kernel;
  auto mesh = Build(kernel, 
      CubeWithBottomFan({{0, 2, 8}, {2, 3, 8}, {3, 1, 8}, {1, 0, 8}}, {0.5f, 0.5f, 0.0f}, {2.5f, 2.5f, 0.0f}));
  ASSERT_TRUE(mesh->RemoveVertex(8));
  EXPECT_TRUE(HasEdge(*mesh, 0, 3));
  EXPECT_FALSE(HasEdge(*mesh, 1, 2));
  EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh));
}

TEST(HoleEditsTest, RemovingACornerWithOneFaceDeletesTheFace)
{
  // Grid(2): vertex 2 = (2, 0) lies on face (1, 2, 5) alone.
  MeshKernel kernel;
  auto mesh = Build(kernel, MeshShapes::Grid(2));
  const int face = FindFace(*mesh, {1, 2, 5});
  ASSERT_EQ(mesh->GetVertexFaces(2).size(), 2u) << "one face and the border";

  EXPECT_TRUE(mesh->RemoveVertex(2));
  EXPECT_FALSE(mesh->FaceSet()->IsElementUsed(face));
  EXPECT_FALSE(mesh->VertexSet()->IsElementUsed(2)) << "left without faces";
  EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), 7);
  EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh, true));
}

TEST(HoleEditsTest, RemoveVertexRefusesWhatItCannotCutOut)
{
  MeshShape grid = MeshShapes::Grid(4);
  grid.points.emplace_back(9.0f, 9.0f, 0.0f);  // 25, used by no face
  struct Refusal {
    const char* name;
    int vertex;
  } const refusals[] = {
      {"on the border", 2},
      {"next to the border", 6},
      {"without faces", 25},
      {"no such vertex", 40},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    MeshKernel kernel;
    auto mesh = Build(kernel, grid);
    const std::vector<int> before = Fingerprint(*mesh);
    EXPECT_FALSE(mesh->RemoveVertex(r.vertex));
    EXPECT_EQ(Fingerprint(*mesh), before);
    EXPECT_TRUE(CheckTopology(*mesh));
  }
}

// --- CutVertexToHole --------------------------------------------------------------------------------

TEST(HoleEditsTest, CuttingAVertexOutLeavesItsRingAsAHole)
{
  MeshKernel kernel;
  auto mesh = Build(kernel, MeshShapes::Grid(4));
  const std::vector<int> fan = mesh->GetVertexFaces(12);

  const int hole = mesh->CutVertexToHole(12);
  ASSERT_LT(hole, -1);
  const twHole* record = mesh->FaceSet()->GetHole(hole);
  ASSERT_NE(record, nullptr);
  // Counter-clockwise around the hole, from wherever the list starts.
  std::vector<int> ring(record->vertices.begin(), record->vertices.end());
  std::rotate(ring.begin(), std::find(ring.begin(), ring.end(), 6), ring.end());
  EXPECT_EQ(ring, (std::vector<int>{6, 7, 13, 18, 17, 11}));
  for (int v : ring)
    EXPECT_EQ(mesh->GetVertexFanState(v), hole) << "vertex " << v;
  for (int f : fan)
    EXPECT_FALSE(mesh->FaceSet()->IsElementUsed(f));
  EXPECT_FALSE(mesh->VertexSet()->IsElementUsed(12));
  EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh));
}

TEST(HoleEditsTest, ARefusedCutPrintsTheFanAndChangesNothing)
{
  MeshKernel kernel;
  auto mesh = Build(kernel, MeshShapes::Grid(4));
  // Vertex 6 = (1, 1) is interior, but its neighbour 0 is on the border.
  const std::vector<int> fan = mesh->GetVertexFaces(6);
  const std::vector<int> before = Fingerprint(*mesh);
  const int* first = mesh->FaceSet()->GetFaceVertices(fan[0]);
  const std::string head = "Interior face: " + std::to_string(fan[0]) + "\nFace Index " + std::to_string(first[0]) +
                           " " + std::to_string(first[1]) + " " + std::to_string(first[2]) + "\n";

  testing::internal::CaptureStdout();
  EXPECT_EQ(mesh->CutVertexToHole(6), -1);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.substr(0, head.size()), head);
  for (const char* line : {"Interior face: ", "Face Index ", "Neighbor face: ", "Hole vertex "})
    EXPECT_EQ(CountLines(printed, line), 6) << line;
  EXPECT_EQ(Fingerprint(*mesh), before);
}

TEST(HoleEditsTest, AVertexWithoutFacesIsNotCut)
{
  MeshShape grid = MeshShapes::Grid(2);
  grid.points.emplace_back(5.0f, 5.0f, 0.0f);  // 9
  MeshKernel kernel;
  auto mesh = Build(kernel, grid);
  const std::vector<int> before = Fingerprint(*mesh);
  testing::internal::CaptureStdout();
  EXPECT_EQ(mesh->CutVertexToHole(9), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Fingerprint(*mesh), before) << "no repair ran either";
  EXPECT_TRUE(mesh->VertexSet()->IsElementUsed(9));
}

TEST(HoleEditsTest, TheOuterHalfOfAQuadOnTheCutFanLosesItsLink)
{
  // Cell (1, 2) of Grid(4): its face (11, 12, 17) lies on the fan of 12,
  // its partner (11, 17, 16) across the fan's rim.
  MeshKernel kernel;
  auto mesh = Build(kernel, MeshShapes::Grid(4));
  const int inner = FindFace(*mesh, {11, 12, 17});
  const int outer = FindFace(*mesh, {11, 17, 16});
  ASSERT_GE(inner, 0);
  ASSERT_GE(outer, 0);
  mesh->FaceSet()->SetQuadPartners(outer, inner);
  ASSERT_TRUE(mesh->RemoveVertex(12));
  EXPECT_EQ(mesh->FaceSet()->GetQuadLink(outer), -1);
  EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh));
}

// --- AddHoleEar -------------------------------------------------------------------------------------

struct EarCase {
  const char* name;
  MeshShape shape;
  int corner;
  float tolerance;
  bool midpoint;
  int edgesAfter;  // 0: the hole is closed
};

TEST(HoleEditsTest, AnEarClosesTheCornerAndALongChordOfASixEdgeHoleGetsAMidpoint)
{
  // On the six-edge hole the ear is clipped at 18 = (3, 3) between 13 and
  // 17: a chord of sqrt(2), two spans of 1.2 tolerances for a tolerance up
  // to 0.589.  Face (13, 18, 17) leaves five edges, with 17 between 13 and 11.
  MeshShape fiveEdges = GridWithSixEdgeHole();
  fiveEdges.faces.push_back({13, 18, 17});
  const EarCase cases[] = {
      {"six edges, long chord", GridWithSixEdgeHole(), 18, 0.5f, true, 6},
      {"six edges, short chord", GridWithSixEdgeHole(), 18, 0.6f, false, 5},
      {"five edges, whatever the chord", fiveEdges, 17, 0.01f, false, 4},
      {"three edges", Without(MeshShapes::Grid(4), {{12, 18, 17}}), 18, 0.01f, false, 0},
  };
  for (const EarCase& c : cases) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    auto mesh = Build(kernel, c.shape);
    mesh->SetTolerance(c.tolerance);
    const int corner = c.corner;
    const int hole = HoleWith(*mesh, corner);
    ASSERT_NE(hole, 0);
    const int index = IndexOn(*mesh, hole, corner);
    const int n = EdgesOf(*mesh, hole);
    const int p = mesh->FaceSet()->GetHole(hole)->vertices[static_cast<size_t>((index + n - 1) % n)];
    const int q = mesh->FaceSet()->GetHole(hole)->vertices[static_cast<size_t>((index + 1) % n)];
    const int faces = mesh->FaceSet()->GetNumLiveElements();
    mesh->FaceSet()->ClearElementSelection();

    const std::set<int> added = mesh->AddHoleEar(hole, index, true);

    EXPECT_EQ(added.size(), c.midpoint ? 1u : 0u);
    EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), faces + (c.midpoint ? 2 : 1));
    EXPECT_EQ(SelectedFaces(*mesh).size(), c.midpoint ? 2u : 1u);
    EXPECT_EQ(mesh->GetVertexFanState(corner), 0) << "the corner is closed";
    if (c.edgesAfter == 0) {
      EXPECT_EQ(mesh->FaceSet()->GetHole(hole), nullptr);
    } else {
      ASSERT_NE(mesh->FaceSet()->GetHole(hole), nullptr);
      EXPECT_EQ(EdgesOf(*mesh, hole), c.edgesAfter);
    }
    if (c.midpoint) {
      const int m = *added.begin();
      EXPECT_EQ(mesh->FaceSet()->GetHole(hole)->vertices[static_cast<size_t>(index)], m) << "in the corner's place";
      const twVec3f& a = *mesh->VertexSet()->GetPoint(p);
      const twVec3f& b = *mesh->VertexSet()->GetPoint(q);
      const twVec3f& at = *mesh->VertexSet()->GetPoint(m);
      EXPECT_FLOAT_EQ(at.x, (a.x + b.x) / 2);
      EXPECT_FLOAT_EQ(at.y, (a.y + b.y) / 2);
      EXPECT_GE(FindFace(*mesh, {p, corner, m}), 0);
      EXPECT_GE(FindFace(*mesh, {m, corner, q}), 0);
    } else if (c.edgesAfter != 0) {
      EXPECT_GE(FindFace(*mesh, {p, corner, q}), 0);
    }
    EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh));
  }
}

TEST(HoleEditsTest, AnEarAlongAnExistingEdgeIsRefused)
{
  // At the spike's tip 36 and at 20 the chord is the edge 14-21, which has
  // its two faces already.
  MeshKernel kernel;
  auto mesh = Build(kernel, GridWithSpike());
  const int hole = HoleWith(*mesh, 36);
  ASSERT_EQ(EdgesOf(*mesh, hole), 4);
  const std::vector<int> before = Fingerprint(*mesh);
  const float unset = mesh->twAlignmentFieldAdaptor::GetTolerance();
  ASSERT_LE(unset, 0.0f) << "no tolerance stored";
  for (int corner : {36, 20}) {
    EXPECT_TRUE(mesh->AddHoleEar(hole, IndexOn(*mesh, hole, corner), true).empty());
    EXPECT_EQ(Fingerprint(*mesh), before) << "corner " << corner;
  }
  // Nor does it settle a tolerance that the mesh had left open: an ear of
  // fewer than six edges has no use for one.
  EXPECT_EQ(mesh->twAlignmentFieldAdaptor::GetTolerance(), unset);
}

// --- ZipHoleCorner ----------------------------------------------------------------------------------

TEST(HoleEditsTest, ZippingACornerWeldsItsNextVertexOntoItsPrevious)
{
  MeshKernel kernel;
  auto mesh = Build(kernel, GridWithSixEdgeHole());
  const int hole = HoleWith(*mesh, 18);
  const std::vector<int> welded = mesh->GetVertexFaces(17);
  // The ring runs 13, 18, 17: 17 goes onto 13.
  mesh->ZipHoleCorner(hole, IndexOn(*mesh, hole, 18), 12345, true);

  ASSERT_NE(mesh->FaceSet()->GetHole(hole), nullptr);
  std::vector<int> ring(mesh->FaceSet()->GetHole(hole)->vertices.begin(), mesh->FaceSet()->GetHole(hole)->vertices.end());
  std::rotate(ring.begin(), std::find(ring.begin(), ring.end(), 6), ring.end());
  EXPECT_EQ(ring, (std::vector<int>{6, 7, 13, 11}));
  for (int f : welded) {
    if (f >= 0) {
      EXPECT_EQ(mesh->FaceSet()->GetCornerIndex(f, 17), -1) << "face " << f;
    }
  }
  EXPECT_TRUE(mesh->VertexSet()->IsElementUsed(17)) << "the welded vertex stays";
  EXPECT_EQ(mesh->GetVertexFanState(17), -1) << "without faces";
  EXPECT_EQ(mesh->GetVertexFanState(18), 0);
  EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh));
}

TEST(HoleEditsTest, ZippingAFourEdgeHoleClosesIt)
{
  MeshKernel kernel;
  auto mesh = Build(kernel, Without(MeshShapes::Grid(3), {{5, 6, 10}, {5, 10, 9}}));
  const int hole = HoleWith(*mesh, 6);
  ASSERT_EQ(EdgesOf(*mesh, hole), 4);
  mesh->ZipHoleCorner(hole, IndexOn(*mesh, hole, 6), 0, true);
  EXPECT_EQ(HoleIds(*mesh).size(), 1u) << "the border alone is left";
  EXPECT_EQ(HoleWith(*mesh, 5), 0);
  EXPECT_EQ(mesh->GetVertexFanState(10), -1);
  EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh));
}

TEST(HoleEditsTest, ZipRefusesShortHolesAndWeldsOfNeighbours)
{
  struct Refusal {
    const char* name;
    MeshShape shape;
    int corner;
  } const refusals[] = {
      {"three edges", Without(MeshShapes::Grid(3), {{5, 10, 9}}), 10},
      {"the ends of a spike", GridWithSpike(), 36},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    MeshKernel kernel;
    auto mesh = Build(kernel, r.shape);
    const int hole = HoleWith(*mesh, r.corner);
    const std::vector<int> before = Fingerprint(*mesh);
    mesh->ZipHoleCorner(hole, IndexOn(*mesh, hole, r.corner), 0, true);
    EXPECT_EQ(Fingerprint(*mesh), before);
  }
}

// --- Fills ------------------------------------------------------------------------------------------

struct FillCase {
  const char* name;
  MeshShape shape;
  int corner;    // a vertex of the hole
  int edges;
};

std::vector<FillCase> HolesOfSeveralSizes()
{
  return {
      {"three edges", Without(MeshShapes::Grid(3), {{5, 10, 9}}), 5, 3},
      {"four edges", Without(MeshShapes::Grid(3), {{5, 6, 10}, {5, 10, 9}}), 5, 4},
      {"six edges", GridWithSixEdgeHole(), 18, 6},
  };
}

TEST(HoleEditsTest, AFanAroundTheCentroidFillsAHole)
{
  for (const FillCase& c : HolesOfSeveralSizes()) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    auto mesh = Build(kernel, c.shape);
    const int hole = HoleWith(*mesh, c.corner);
    ASSERT_EQ(EdgesOf(*mesh, hole), c.edges);
    const std::vector<int> ring(mesh->FaceSet()->GetHole(hole)->vertices.begin(),
                                mesh->FaceSet()->GetHole(hole)->vertices.end());
    const int faces = mesh->FaceSet()->GetNumLiveElements();
    const int vertices = mesh->VertexSet()->GetNumElements();
    mesh->FaceSet()->ClearElementSelection();

    mesh->FillHoleWithCentreVertex(hole);

    EXPECT_EQ(mesh->FaceSet()->GetHole(hole), nullptr);
    EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), faces + (c.edges == 3 ? 1 : c.edges));
    EXPECT_EQ(SelectedFaces(*mesh).size(), c.edges == 3 ? 1u : static_cast<size_t>(c.edges));
    for (int v : ring)
      EXPECT_EQ(mesh->GetVertexFanState(v), 0) << "vertex " << v;
    if (c.edges > 3) {
      ASSERT_EQ(mesh->VertexSet()->GetNumElements(), vertices + 1);
      twVec3f centroid(0, 0, 0);
      for (int v : ring)
        centroid += *mesh->VertexSet()->GetPoint(v);
      centroid *= 1.0f / static_cast<float>(ring.size());
      const twVec3f& centre = *mesh->VertexSet()->GetPoint(vertices);
      EXPECT_FLOAT_EQ(centre.x, centroid.x);
      EXPECT_FLOAT_EQ(centre.y, centroid.y);
      EXPECT_EQ(mesh->GetVertexFanState(vertices), 0);
    }
    EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh));
  }
}

TEST(HoleEditsTest, FillHoleClosesThreeAndFourEdgesAndLeavesLargerHolesOpen)
{
  for (const FillCase& c : HolesOfSeveralSizes()) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    auto mesh = Build(kernel, c.shape);
    const int hole = HoleWith(*mesh, c.corner);
    const std::vector<int> before = Fingerprint(*mesh);
    const int faces = mesh->FaceSet()->GetNumLiveElements();
    mesh->FaceSet()->ClearElementSelection();

    mesh->FillHole(hole, false);

    if (c.edges > 4) {
      EXPECT_EQ(Fingerprint(*mesh), before);
      continue;
    }
    EXPECT_EQ(mesh->FaceSet()->GetHole(hole), nullptr);
    EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), faces + c.edges - 2);
    EXPECT_EQ(SelectedFaces(*mesh).size(), static_cast<size_t>(c.edges - 2));
    if (c.edges == 3) {
      EXPECT_GE(FindFace(*mesh, {5, 10, 9}), 0);
    }
    EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh));
  }
  MeshKernel kernel;
  auto mesh = Build(kernel, MeshShapes::Grid(2));
  const std::vector<int> before = Fingerprint(*mesh);
  mesh->FillHole(-5, false);
  EXPECT_EQ(Fingerprint(*mesh), before) << "no such hole";
}

TEST(HoleEditsTest, AFourEdgeHoleIsSplitFromItsSharpestCorner)
{
  // The middle cell of Grid(3) as a kite whose sharp corner is 6 = (2.4, 0.6).
  MeshShape kite = Without(MeshShapes::Grid(3), {{5, 6, 10}, {5, 10, 9}});
  kite.points[6] = twVec3f(2.4f, 0.6f, 0.0f);
  MeshKernel kernel;
  auto mesh = Build(kernel, kite);
  mesh->FillHole(HoleWith(*mesh, 6), false);
  EXPECT_TRUE(HasEdge(*mesh, 6, 9));
  EXPECT_FALSE(HasEdge(*mesh, 5, 10));
  EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh));
}

TEST(HoleEditsTest, ADiagonalThatIsAlreadyAnEdgeGivesWayToTheOther)
{
  // A disk with the rim a b c d (0 to 3), made of two fans around x (4)
  // and y (5) that meet along a-c.  Its back is a four-edge hole along four
  // faces.  With the rim's normals level, as on the rim of a cup, the hole
  // is the inside of the rim, its sharp corners a and c, and the diagonal
  // from them would run along a-c once more.
  MeshShape disk;
  disk.points = {{0, 0, 0}, {2, -1, 0}, {4, 0, 0}, {2, 1, 0}, {2, -0.4f, 0}, {2, 0.4f, 0}};
  disk.faces = {{0, 1, 4}, {1, 2, 4}, {4, 2, 0}, {0, 2, 5}, {2, 3, 5}, {3, 0, 5}};
  MeshKernel kernel;
  auto mesh = Build(kernel, disk);
  const twVec3f level[4] = {{-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int v = 0; v < 4; ++v)
    mesh->VertexSet()->SetNormal(v, &level[v]);
  const int hole = HoleWith(*mesh, 0);
  ASSERT_EQ(EdgesOf(*mesh, hole), 4);
  ASSERT_LT(mesh->GetHoleCornerAngle(hole, IndexOn(*mesh, hole, 0), true),
            mesh->GetHoleCornerAngle(hole, IndexOn(*mesh, hole, 1), true));
  mesh->FillHole(hole, false);
  EXPECT_TRUE(HoleIds(*mesh).empty());
  EXPECT_TRUE(HasEdge(*mesh, 1, 3));
  EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh));
}

TEST(HoleEditsTest, ASpikeInAFourEdgeHoleIsDeletedAndTheTriangleUnderItClosed)
{
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keeping orphans" : "deleting orphans");
    MeshKernel kernel;
    auto mesh = Build(kernel, GridWithSpike());
    const int faces = mesh->FaceSet()->GetNumLiveElements();

    mesh->FillHole(HoleWith(*mesh, 36), keep);

    EXPECT_EQ(FindFace(*mesh, {21, 36, 14}), -1) << "the spike is gone";
    EXPECT_GE(FindFace(*mesh, {14, 21, 20}), 0);
    EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), faces);
    EXPECT_EQ(HoleIds(*mesh).size(), 1u) << "the border alone is left";
    EXPECT_EQ(mesh->VertexSet()->IsElementUsed(36), keep);
    EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh, !keep));
  }
}

// Every live face has area: its corners lie neither on one point nor on one
// line.
::testing::AssertionResult EveryFaceHasArea(twTriMeshImpl& mesh)
{
  twTriSetImpl* faces = mesh.FaceSet();
  twPointSet* vertices = mesh.VertexSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* t = faces->GetFaceVertices(f);
    const twVec3f a = *vertices->GetPoint(t[0]), b = *vertices->GetPoint(t[1]), c = *vertices->GetPoint(t[2]);
    if ((b - a).Cross(c - a).Length() < 1e-6f * std::max({(b - a).Length(), (c - b).Length(), (a - c).Length()}))
      return ::testing::AssertionFailure() << "face " << f << " (" << t[0] << ", " << t[1] << ", " << t[2]
                                           << ") has no area";
  }
  return ::testing::AssertionSuccess();
}

// The middle cell of Grid(3) cut out, its corner 9 moved: to (1.5, 1.5),
// the midpoint of 5 and 10, the four-edge hole 5 6 10 9 has a straight
// corner at 9; to (0.5, 0.5) a spike, both its neighbours on one ray.
MeshShape CellWithCornerAt(const twVec3f& nine, bool wholeCell = true)
{
  MeshShape shape = wholeCell ? Without(MeshShapes::Grid(3), {{5, 6, 10}, {5, 10, 9}})
                              : Without(MeshShapes::Grid(3), {{5, 10, 9}});
  shape.points[9] = nine;
  return shape;
}

TEST(HoleEditsTest, NoEarOrFillMakesAFaceWithoutArea)
{
  const twVec3f straight(1.5f, 1.5f, 0.0f), spike(0.5f, 0.5f, 0.0f);
  struct Refused {
    const char* name;
    MeshShape shape;
    int corner;  // -1: FillHole
  };
  const Refused refused[] = {
      {"an ear at a straight corner", CellWithCornerAt(straight), 9},
      {"an ear at a spike", CellWithCornerAt(spike), 9},
      {"an ear leaving three corners on one line", CellWithCornerAt(straight), 6},
      {"three corners on one line", CellWithCornerAt(straight, false), -1},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    auto mesh = Build(kernel, c.shape);
    const int hole = HoleWith(*mesh, 9);
    const std::vector<int> before = Fingerprint(*mesh);
    if (c.corner < 0)
      mesh->FillHole(hole, false);
    else
      EXPECT_TRUE(mesh->AddHoleEar(hole, IndexOn(*mesh, hole, c.corner), true).empty());
    EXPECT_EQ(Fingerprint(*mesh), before);
  }

  // What is left: the ear at 5, whose neighbours 9 and 6 are off its
  // line, and the four-edge fill along the diagonal through the straight
  // corner rather than the sharper one that cuts it off.
  for (const int corner : {5, -1}) {
    SCOPED_TRACE(corner < 0 ? "the four-edge fill" : "the ear at 5");
    MeshKernel kernel;
    auto mesh = Build(kernel, CellWithCornerAt(straight));
    const int hole = HoleWith(*mesh, 9);
    if (corner < 0)
      mesh->FillHole(hole, false);
    else
      EXPECT_TRUE(mesh->AddHoleEar(hole, IndexOn(*mesh, hole, corner), true).empty());
    EXPECT_GE(FindFace(*mesh, {9, 5, 6}), 0);
    if (corner < 0) {
      EXPECT_TRUE(HoleIds(*mesh).size() == 1u) << "the border alone is left";
      EXPECT_TRUE(HasEdge(*mesh, 6, 9));
      EXPECT_FALSE(HasEdge(*mesh, 5, 10));
    }
    EXPECT_TRUE(EveryFaceHasArea(*mesh));
    EXPECT_TRUE(SoundAfterHoleEdit(kernel, *mesh));
  }
}

// --- A run of edits --------------------------------------------------------------------------------

TEST(HoleEditsTest, SeededRunsOfHoleEditsStaySound)
{
  // Zips, centre fills and vertex cuts among ears, fills and deletions, on
  // holes of every shape the run happens to make.
  for (unsigned seed = 0; seed < 60; ++seed) {
    SCOPED_TRACE(seed);
    MeshKernel kernel;
    auto mesh = Build(kernel, MeshShapes::Grid(7));
    twTriSetImpl* faces = mesh->FaceSet();
    twPointSet* vertices = mesh->VertexSet();
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 40 && faces->GetNumLiveElements() >= 10; ++step) {
      SCOPED_TRACE(step);
      const std::vector<int> holes = HoleIds(*mesh);
      const int what = pick(6);
      if (what == 0 || holes.empty()) {
        int face = pick(faces->GetNumElements());
        while (!faces->IsElementUsed(face))
          face = pick(faces->GetNumElements());
        const std::set<int> region = mesh->CollectFacesWithinRings(face, pick(2));
        mesh->DeleteFaces(region, nullptr, nullptr, true);
      } else if (what == 5) {
        int vertex = pick(vertices->GetNumElements());
        while (!vertices->IsElementUsed(vertex))
          vertex = pick(vertices->GetNumElements());
        testing::internal::CaptureStdout();  // refusals print the fan
        if (pick(2) == 0)
          mesh->RemoveVertex(vertex);
        else
          mesh->CutVertexToHole(vertex);
        testing::internal::GetCapturedStdout();
      } else {
        const int hole = holes[static_cast<size_t>(pick(static_cast<int>(holes.size())))];
        const int n = EdgesOf(*mesh, hole);
        if (what == 1)
          mesh->ZipHoleCorner(hole, pick(n), 0, true);
        else if (what == 2)
          mesh->AddHoleEar(hole, pick(n), true);
        else if (what == 3 && n < 14)
          mesh->FillHoleWithCentreVertex(hole);
        else
          mesh->FillHole(hole, pick(2) == 0);
      }
      ASSERT_EQ(mesh->RepairsRun(), 0);
      ASSERT_TRUE(CheckTopology(*mesh));
      ASSERT_TRUE(MatchesRebuild(kernel, *mesh));
    }
  }
}

// --- Corner texture coordinates ---------------------------------------------------------------------

TEST(HoleEditsTest, NewFacesTakeTheCornerUVsAroundThemUnlessTheyStraddleASeam)
{
  // Corner UV point v for every corner at vertex v, at (x, y) / 10 of the
  // vertex; with vertex 5 moved far off its chart, face (5, 10, 9) has both
  // other corners on another chart than corner 0 and takes corner 2's.
  for (const bool seam : {false, true}) {
    SCOPED_TRACE(seam ? "seam at vertex 5" : "one chart");
    MeshKernel kernel;
    auto mesh = Build(kernel, MeshShapes::Grid(3));
    twPointSet* uvs = kernel.points.CreatePointSet({352, 0x12000000, nullptr, nullptr});
    uvs->SetNumElements(16);
    uvs->CreateAttribute(352);
    twVec2f* uv = uvs->GetAttributeArrayVec2f(352);
    for (int v = 0; v < 16; ++v)
      uv[v] = twVec2f(static_cast<float>(v % 4) / 10, static_cast<float>(v / 4) / 10);
    if (seam)
      uv[5] = twVec2f(5.0f, 5.0f);
    mesh->SetExtraPointSetA(352);
    twTriSetImpl* faces = mesh->FaceSet();
    faces->CreateAttribute(twTriSetImpl::kCornerUVsA);
    int32_t* corners = faces->GetAttributeArrayLong(twTriSetImpl::kCornerUVsA);
    for (int f = 0; f < faces->GetNumElements(); ++f)
      std::copy_n(faces->GetFaceVertices(f), 3, corners + 3 * f);
    const int face = FindFace(*mesh, {5, 10, 9});
    ASSERT_EQ(faces->GetFaceVertices(face)[0], 5);
    std::fill_n(corners + 3 * face, 3, -7);

    mesh->HoleEdits().AssignCornerUVs({face});

    const std::vector<int> expected = seam ? std::vector<int>{9, 9, 9} : std::vector<int>{5, 10, 9};
    EXPECT_EQ(std::vector<int>(corners + 3 * face, corners + 3 * face + 3), expected);
  }
}

}  // namespace

// The selection collectors on small real meshes: which vertices each shape
// takes at its border, that growing from one inside vertex reaches what a
// test of every vertex finds, the weight brushes' profile lookup and their
// raise / lower rules, growth held to one connected component, a closed
// mesh taken front and back, and the vertices found merged into the
// caller's ascending vector whether they are few or many.

#include "MeshFixture.h"
#include "twPointSet.h"
#include "twSelectionCollectors.h"
#include "twTriSet.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using twSelectionCollectors::CollectFaceVerticesInBox;
using twSelectionCollectors::CollectFaceVerticesInCircle;
using twSelectionCollectors::CollectFaceVerticesInCircleWeighted;
using twSelectionCollectors::CollectFaceVerticesInLasso;
using twSelectionCollectors::CollectFaceVerticesInRegion;
using twSelectionCollectors::CollectFaceVerticesInSphereAdd;
using twSelectionCollectors::CollectFaceVerticesInSphereSubtract;
using twSelectionCollectors::GrowVerticesInBox;
using twSelectionCollectors::GrowVerticesInCircle;
using twSelectionCollectors::GrowVerticesInCircleWeighted;
using twSelectionCollectors::GrowVerticesInLasso;
using twSelectionCollectors::GrowVerticesInRegion;
using twSelectionCollectors::GrowVerticesInSphereAdd;
using twSelectionCollectors::GrowVerticesInSphereSubtract;
using twSelectionCollectors::kProfileSize;

constexpr int kWeight = 31;

// Grid(4): vertex (x, y) in z = 0 has index 5y + x.
int GridVertex(int x, int y) { return 5 * y + x; }

bool Has(const std::vector<int>& ascending, int i)
{
  return std::binary_search(ascending.begin(), ascending.end(), i);
}

std::vector<int> AllFaces(twTriMesh& mesh)
{
  std::vector<int> faces;
  twTriSet* set = mesh.GetTriSet();
  for (int f = 0; f < set->GetNumElements(); ++f)
    if (set->IsElementUsed(f))
      faces.push_back(f);
  return faces;
}

// The faces around one vertex: the smallest seed that holds it.
std::vector<int> FacesAt(twTriMesh& mesh, int vertex)
{
  std::vector<int> faces;
  for (int f : mesh.GetVertexFaces(vertex))
    if (f >= 0)
      faces.push_back(f);
  std::sort(faces.begin(), faces.end());
  return faces;
}

// Screen = model x, y: the front orthographic view the tests reason in.
const twMat4d kFront;

twBox2d Rect(double xmin, double ymin, double xmax, double ymax)
{
  twBox2d r;
  r.Set(xmin, xmax, ymin, ymax);
  return r;
}

std::vector<float> Profile(float value) { return std::vector<float>(kProfileSize, value); }

class SelectionCollectorsTest : public ::testing::Test {
protected:
  twPointSet& Points(twTriMesh& mesh) { return *mesh.GetPointSetSlot(0); }
  float Weight(twTriMesh& mesh, int v) { return Points(mesh).GetAttr31Value(v); }

  MeshKernel kernel;
};

// --- Inside tests at their borders -------------------------------------------------------------

struct ShapeCase {
  std::string name;
  std::function<void(twTriMesh&, const std::vector<int>&, std::vector<int>&)> collect;
  std::function<void(twTriMesh&, std::vector<int>&)> grow;
  std::vector<int> expected;
};

TEST_F(SelectionCollectorsTest, ShapesTakeTheirBordersAsDocumentedAndGrowthReachesTheSameVertices)
{
  // Lasso rows 0..2 each span columns 0..3: strictly between are columns 1
  // and 2; rows 3 and 4 lie beyond the row count, and the projection moved
  // one row up puts row 0 of the grid at -1.
  static std::vector<twPolygonSpan> spans(3, twPolygonSpan{0, 3});
  twMat4d up;
  up(1, 3) = -1.0;
  static const twCircle2f circle({2, 2}, 1.0f);
  static const twSphere3f sphere({2, 2, 0}, 1.0f);
  static const twBox2d rect = Rect(1, 1, 3, 3);
  const std::vector<ShapeCase> cases = {
      {"rectangle border inside",
       [](twTriMesh& m, const std::vector<int>& s, std::vector<int>& v) {
         CollectFaceVerticesInBox(&m, kFront, rect, s, v);
       },
       [](twTriMesh& m, std::vector<int>& v) { GrowVerticesInBox(&m, kFront, rect, v); },
       {GridVertex(1, 1), GridVertex(2, 1), GridVertex(3, 1), GridVertex(1, 2), GridVertex(2, 2), GridVertex(3, 2),
        GridVertex(1, 3), GridVertex(2, 3), GridVertex(3, 3)}},
      {"circle rim outside",
       [](twTriMesh& m, const std::vector<int>& s, std::vector<int>& v) {
         CollectFaceVerticesInCircle(&m, kFront, circle, s, v);
       },
       [](twTriMesh& m, std::vector<int>& v) { GrowVerticesInCircle(&m, kFront, circle, v); },
       {GridVertex(2, 2)}},
      {"lasso span ends and rows beyond the table outside",
       [](twTriMesh& m, const std::vector<int>& s, std::vector<int>& v) {
         CollectFaceVerticesInLasso(&m, kFront, spans.data(), 3, s, v);
       },
       [](twTriMesh& m, std::vector<int>& v) { GrowVerticesInLasso(&m, kFront, spans.data(), 3, v); },
       {GridVertex(1, 0), GridVertex(2, 0), GridVertex(1, 1), GridVertex(2, 1), GridVertex(1, 2), GridVertex(2, 2)}},
      {"lasso row above the table outside",
       [up](twTriMesh& m, const std::vector<int>& s, std::vector<int>& v) {
         CollectFaceVerticesInLasso(&m, up, spans.data(), 3, s, v);
       },
       [up](twTriMesh& m, std::vector<int>& v) { GrowVerticesInLasso(&m, up, spans.data(), 3, v); },
       {GridVertex(1, 1), GridVertex(2, 1), GridVertex(1, 2), GridVertex(2, 2), GridVertex(1, 3), GridVertex(2, 3)}},
      {"region surface inside",
       [](twTriMesh& m, const std::vector<int>& s, std::vector<int>& v) {
         CollectFaceVerticesInRegion(&m, sphere, s, v);
       },
       [](twTriMesh& m, std::vector<int>& v) { GrowVerticesInRegion(&m, sphere, v); },
       {GridVertex(2, 1), GridVertex(1, 2), GridVertex(2, 2), GridVertex(3, 2), GridVertex(2, 3)}},
  };

  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = kernel.Make(MeshShapes::Grid(4));
    std::vector<int> everyVertex;
    c.collect(*mesh, AllFaces(*mesh), everyVertex);
    EXPECT_EQ(everyVertex, c.expected);

    // From the faces around one inside vertex, growth finds the rest.
    const int start = *c.expected.begin();
    std::vector<int> grown;
    c.collect(*mesh, FacesAt(*mesh, start), grown);
    ASSERT_TRUE(Has(grown, start));
    c.grow(*mesh, grown);
    EXPECT_EQ(grown, c.expected);
  }
}

TEST_F(SelectionCollectorsTest, WeightedShapesUseTheStrictRimOfThePlainCircle)
{
  // The weighted circle and sphere take the rim as outside, unlike the
  // region; the same grid and centre as above.
  auto mesh = kernel.Make(MeshShapes::Grid(4));
  const auto profile = Profile(1.0f);
  std::vector<int> circle, sphere;
  CollectFaceVerticesInCircleWeighted(mesh.get(), kFront, twCircle2f({2, 2}, 1.0f), AllFaces(*mesh), circle,
                                      profile.data(), 1.0f);
  CollectFaceVerticesInSphereAdd(mesh.get(), twSphere3f({2, 2, 0}, 1.0f), AllFaces(*mesh), sphere, profile.data(),
                                 1.0f);
  EXPECT_EQ(circle, std::vector<int>{GridVertex(2, 2)});
  EXPECT_EQ(sphere, std::vector<int>{GridVertex(2, 2)});
}

// --- Weights -----------------------------------------------------------------------------------

TEST_F(SelectionCollectorsTest, FlatProfileRaisesToOneOnceAndSubtractBringsItBackToZero)
{
  auto mesh = kernel.Make(MeshShapes::Grid(4));
  ASSERT_FALSE(Points(*mesh).HasAttribute(kWeight));
  const auto ones = Profile(1.0f);
  const twSphere3f brush({2, 2, 0}, 1.5f);
  const std::vector<int> inside = {GridVertex(1, 1), GridVertex(2, 1), GridVertex(3, 1), GridVertex(1, 2),
                                GridVertex(2, 2), GridVertex(3, 2), GridVertex(1, 3), GridVertex(2, 3),
                                GridVertex(3, 3)};
  auto weights = [&] {
    std::vector<float> w;
    for (int v = 0; v < 25; ++v)
      w.push_back(Weight(*mesh, v));
    return w;
  };

  std::vector<int> found;
  CollectFaceVerticesInSphereAdd(mesh.get(), brush, FacesAt(*mesh, GridVertex(2, 2)), found, ones.data(), 1.0f);
  GrowVerticesInSphereAdd(mesh.get(), brush, found, ones.data(), 1.0f);
  EXPECT_EQ(found, inside);
  // The field was made for the brush, zero where it did not reach.
  ASSERT_TRUE(Points(*mesh).HasAttribute(kWeight));
  for (int v = 0; v < 25; ++v)
    EXPECT_EQ(Weight(*mesh, v), Has(inside, v) ? 1.0f : 0.0f) << v;

  const auto afterFirst = weights();
  std::vector<int> again;
  CollectFaceVerticesInSphereAdd(mesh.get(), brush, FacesAt(*mesh, GridVertex(2, 2)), again, ones.data(), 1.0f);
  GrowVerticesInSphereAdd(mesh.get(), brush, again, ones.data(), 1.0f);
  EXPECT_EQ(weights(), afterFirst);

  std::vector<int> lowered;
  CollectFaceVerticesInSphereSubtract(mesh.get(), brush, FacesAt(*mesh, GridVertex(2, 2)), lowered, ones.data(),
                                      1.0f);
  GrowVerticesInSphereSubtract(mesh.get(), brush, lowered, ones.data(), 1.0f);
  EXPECT_EQ(lowered, inside);
  for (int v = 0; v < 25; ++v)
    EXPECT_EQ(Weight(*mesh, v), 0.0f) << v;

  // The circle brush paints the same way on the screen.
  std::vector<int> painted;
  const twCircle2f circle({2, 2}, 1.5f);
  CollectFaceVerticesInCircleWeighted(mesh.get(), kFront, circle, FacesAt(*mesh, GridVertex(2, 2)), painted,
                                      ones.data(), 1.0f);
  GrowVerticesInCircleWeighted(mesh.get(), kFront, circle, painted, ones.data(), 1.0f);
  EXPECT_EQ(painted, inside);
  for (int v = 0; v < 25; ++v)
    EXPECT_EQ(Weight(*mesh, v), Has(inside, v) ? 1.0f : 0.0f) << v;
}

TEST_F(SelectionCollectorsTest, RaiseNeverLowersAndSubtractNeverGoesNegative)
{
  auto mesh = kernel.Make(MeshShapes::Grid(4));
  twPointSet& points = Points(*mesh);
  ASSERT_TRUE(points.CreateAttribute(kWeight));
  points.FillAttribute(kWeight, 0);
  const int high = GridVertex(2, 2), low = GridVertex(1, 2);
  points.SetAttr31Value(high, 0.9f);
  points.SetAttr31Value(low, 0.3f);
  const auto half = Profile(0.5f);
  const twSphere3f brush({2, 2, 0}, 1.5f);

  std::vector<int> raised;
  CollectFaceVerticesInSphereAdd(mesh.get(), brush, AllFaces(*mesh), raised, half.data(), 1.0f);
  EXPECT_EQ(Weight(*mesh, high), 0.9f);
  EXPECT_EQ(Weight(*mesh, low), 0.5f);
  EXPECT_EQ(Weight(*mesh, GridVertex(3, 3)), 0.5f);
  EXPECT_EQ(Weight(*mesh, GridVertex(0, 0)), 0.0f);  // outside

  points.SetAttr31Value(low, 0.3f);
  std::vector<int> lowered;
  CollectFaceVerticesInSphereSubtract(mesh.get(), brush, AllFaces(*mesh), lowered, half.data(), 1.0f);
  EXPECT_FLOAT_EQ(Weight(*mesh, high), 0.4f);
  EXPECT_EQ(Weight(*mesh, low), 0.0f);               // 0.3 - 0.5 stops at zero
  EXPECT_EQ(Weight(*mesh, GridVertex(3, 3)), 0.0f);  // exactly its weight
  EXPECT_EQ(Weight(*mesh, GridVertex(0, 0)), 0.0f);
}

// The drawing caches and the weight trail key on the set's change serial:
// a weighted walk that writes a weight moves it, one that raises nothing
// (everything already as high) leaves it.
TEST_F(SelectionCollectorsTest, WeightWritesMoveTheChangeSerialAndNoWriteLeavesIt)
{
  auto mesh = kernel.Make(MeshShapes::Grid(4));
  twPointSet& points = Points(*mesh);
  ASSERT_TRUE(points.CreateAttribute(kWeight));
  points.FillAttribute(kWeight, 0);
  const auto half = Profile(0.5f);
  const twSphere3f brush({2, 2, 0}, 1.5f);
  // A collect tests only vertices not yet in the set it is given: each
  // walk but the growth starts from an empty one.
  std::vector<int> first, again, lowered;
  struct Walk {
    const char* name;
    std::function<void()> run;
    bool writes;
  };
  const std::vector<Walk> walks = {
      {"first raise",
       [&] {
         CollectFaceVerticesInSphereAdd(mesh.get(), brush, FacesAt(*mesh, GridVertex(2, 2)), first, half.data(),
                                        1.0f);
       },
       true},
      {"growth of the first raise", [&] { GrowVerticesInSphereAdd(mesh.get(), brush, first, half.data(), 1.0f); },
       true},
      {"raise to what is there",
       [&] { CollectFaceVerticesInSphereAdd(mesh.get(), brush, AllFaces(*mesh), again, half.data(), 1.0f); }, false},
      {"lower",
       [&] { CollectFaceVerticesInSphereSubtract(mesh.get(), brush, AllFaces(*mesh), lowered, half.data(), 1.0f); },
       true},
  };
  for (const Walk& walk : walks) {
    const uint64_t before = points.GetChangeSerial();
    walk.run();
    EXPECT_EQ(points.GetChangeSerial() != before, walk.writes) << walk.name;
  }
  EXPECT_EQ(again, first);
  EXPECT_EQ(Weight(*mesh, GridVertex(2, 2)), 0.0f);
  EXPECT_EQ(Weight(*mesh, GridVertex(0, 0)), 0.0f);
}

TEST_F(SelectionCollectorsTest, ProfileEntryIsTheTruncatedShareOfTheSquaredRadius)
{
  // Entry i holds i + 1, so the weight names the entry read.  Radius 2
  // round (2, 2): the centre is entry 0; at distance 1, t = 0.25 and
  // 0.25 * 1023 = 255.75 reads entry 255; at distance sqrt(2), t = 0.5
  // reads entry 511.
  std::vector<float> ramp(kProfileSize);
  for (int i = 0; i < kProfileSize; ++i)
    ramp[i] = float(i + 1);
  const float scale = 0.5f;

  auto check = [&](const char* brush, auto&& paint) {
    SCOPED_TRACE(brush);
    auto mesh = kernel.Make(MeshShapes::Grid(4));
    paint(*mesh);
    EXPECT_EQ(Weight(*mesh, GridVertex(2, 2)), 1 * scale);
    EXPECT_EQ(Weight(*mesh, GridVertex(3, 2)), 256 * scale);
    EXPECT_EQ(Weight(*mesh, GridVertex(3, 3)), 512 * scale);
  };
  check("sphere", [&](twTriMesh& m) {
    std::vector<int> v;
    CollectFaceVerticesInSphereAdd(&m, twSphere3f({2, 2, 0}, 2.0f), AllFaces(m), v, ramp.data(), scale);
  });
  check("circle", [&](twTriMesh& m) {
    std::vector<int> v;
    CollectFaceVerticesInCircleWeighted(&m, kFront, twCircle2f({2, 2}, 2.0f), AllFaces(m), v, ramp.data(), scale);
  });
}

TEST_F(SelectionCollectorsTest, VerticesAlreadyCollectedAreNeitherTestedNorPaintedAgain)
{
  auto mesh = kernel.Make(MeshShapes::Grid(4));
  const auto ones = Profile(1.0f);
  const twSphere3f brush({2, 2, 0}, 1.5f);
  const int centre = GridVertex(2, 2);
  const int outside = GridVertex(4, 4);  // already in the set, though outside: it stays
  std::vector<int> vertices = {centre, outside};
  CollectFaceVerticesInSphereAdd(mesh.get(), brush, AllFaces(*mesh), vertices, ones.data(), 1.0f);
  GrowVerticesInSphereAdd(mesh.get(), brush, vertices, ones.data(), 1.0f);
  EXPECT_EQ(vertices.size(), 10u);
  EXPECT_TRUE(Has(vertices, outside));
  EXPECT_EQ(Weight(*mesh, centre), 0.0f);
  EXPECT_EQ(Weight(*mesh, GridVertex(1, 1)), 1.0f);
}

TEST_F(SelectionCollectorsTest, FoundVerticesMergeIntoTheCallersAscendingSet)
{
  // A 40 x 40 grid (vertex (x, y) is 41y + x): a small brush finds a few
  // of its vertices, a large one all of them; either way the result is the
  // caller's set and the vertices inside, ascending without repeats, and
  // the caller's indices that the mesh does not have keep their places.
  auto mesh = kernel.Make(MeshShapes::Grid(40));
  twPointSet& points = Points(*mesh);
  const int count = points.GetNumElements();
  ASSERT_EQ(count, 41 * 41);
  const int centre = 41 * 20 + 20;
  for (const float radius : {1.5f, 3.0f, 100.0f}) {
    SCOPED_TRACE(radius);
    const twSphere3f ball({20, 20, 0}, radius);
    const std::vector<int> given = {-3, 5, centre, 1 << 20};
    std::vector<int> expected = given;
    for (int v = 0; v < count; ++v)
      if (ball.Contains(*points.GetPoint(v)))
        expected.push_back(v);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());

    std::vector<int> vertices = given;
    GrowVerticesInRegion(mesh.get(), ball, vertices);
    EXPECT_EQ(vertices, expected);

    std::vector<int> collected = given;
    CollectFaceVerticesInRegion(mesh.get(), ball, AllFaces(*mesh), collected);
    EXPECT_EQ(collected, expected);
  }
}

// --- Growth and connectivity -------------------------------------------------------------------

TEST_F(SelectionCollectorsTest, GrowthStaysInTheComponentOfItsSeed)
{
  // Two grids in one mesh, the second beside the first (x from 10): one
  // rectangle covers both, the seed lies in the first.
  MeshShape two = MeshShapes::Grid(2);
  const MeshShape other = MeshShapes::Grid(2);
  const int offset = int(two.points.size());
  for (twVec3f p : other.points)
    two.points.push_back({p.x + 10, p.y, p.z});
  for (auto f : other.faces)
    two.faces.push_back({f[0] + offset, f[1] + offset, f[2] + offset});
  auto mesh = kernel.Make(two);
  const twBox2d all = Rect(-1, -1, 20, 20);
  const twCircle2f wide({6, 1}, 20);
  const twSphere3f ball({6, 1, 0}, 20);
  const auto ones = Profile(1.0f);
  std::vector<int> first;
  for (int v = 0; v < offset; ++v)
    first.push_back(v);

  const std::vector<std::pair<std::string, std::function<void(std::vector<int>&)>>> grows = {
      {"box", [&](std::vector<int>& v) { GrowVerticesInBox(mesh.get(), kFront, all, v); }},
      {"circle", [&](std::vector<int>& v) { GrowVerticesInCircle(mesh.get(), kFront, wide, v); }},
      {"weighted circle",
       [&](std::vector<int>& v) { GrowVerticesInCircleWeighted(mesh.get(), kFront, wide, v, ones.data(), 1.0f); }},
      {"region", [&](std::vector<int>& v) { GrowVerticesInRegion(mesh.get(), ball, v); }},
      {"sphere add", [&](std::vector<int>& v) { GrowVerticesInSphereAdd(mesh.get(), ball, v, ones.data(), 1.0f); }},
  };
  for (const auto& [name, grow] : grows) {
    SCOPED_TRACE(name);
    std::vector<int> vertices = {0};
    grow(vertices);
    EXPECT_EQ(vertices, first);
  }
  // Weights were painted on the first grid only, and not on the start,
  // which growth takes as given.
  for (int v = 0; v < int(two.points.size()); ++v)
    EXPECT_EQ(Weight(*mesh, v), v > 0 && v < offset ? 1.0f : 0.0f) << v;
}

TEST_F(SelectionCollectorsTest, RectangleOverAClosedMeshTakesItFrontAndBack)
{
  // The cube seen from the front (+z): its back corners project onto the
  // front ones.  Seeded with the front side only, growth goes round the
  // silhouette to every corner.
  auto mesh = kernel.Make(MeshShapes::Cube());
  const std::vector<int> front = {2, 3};  // the z = 1 side
  const twBox2d around = Rect(-0.5, -0.5, 1.5, 1.5);
  std::vector<int> vertices;
  CollectFaceVerticesInBox(mesh.get(), kFront, around, front, vertices);
  EXPECT_EQ(vertices, (std::vector<int>{4, 5, 6, 7}));
  GrowVerticesInBox(mesh.get(), kFront, around, vertices);
  EXPECT_EQ(vertices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

  // The right column only (x = 1): the front right corners, then the back
  // right ones through the x = 1 side.
  const twBox2d right = Rect(0.5, -0.5, 1.5, 1.5);
  std::vector<int> column;
  CollectFaceVerticesInBox(mesh.get(), kFront, right, front, column);
  GrowVerticesInBox(mesh.get(), kFront, right, column);
  EXPECT_EQ(column, (std::vector<int>{1, 3, 5, 7}));
}

// --- What there is nothing to do with ----------------------------------------------------------

// The growth reads the fans from the mesh's arrays; a fan those cannot
// close goes to the mesh, which repairs it, and the growth carries on over
// the repaired arrays.
TEST_F(SelectionCollectorsTest, AGrowthThatMeetsABrokenFanHasItRepairedAndReachesTheRest)
{
  auto mesh = kernel.Make(MeshShapes::Grid(4));
  const int broken = GridVertex(2, 2);
  mesh->VertexSet()->SetChannelValue(broken, 0);  // a first face that lacks the vertex
  ASSERT_LT(mesh->FaceSet()->GetCornerIndex(0, broken), 0);
  std::vector<int> vertices{GridVertex(0, 0)};
  GrowVerticesInBox(mesh.get(), kFront, Rect(-1, -1, 5, 5), vertices);
  EXPECT_EQ(vertices.size(), 25u);
  EXPECT_FALSE(mesh->IsRepairPending());
  EXPECT_EQ(mesh->GetVertexNeighbours(broken).size(), 6u);
}

TEST_F(SelectionCollectorsTest, EmptySeedsAndStartsChangeNothing)
{
  auto mesh = kernel.Make(MeshShapes::Grid(4));
  const auto ones = Profile(1.0f);
  const twSphere3f ball({2, 2, 0}, 10);
  const twCircle2f wide({2, 2}, 10);
  const twBox2d all = Rect(-10, -10, 10, 10);
  std::vector<twPolygonSpan> spans(8, twPolygonSpan{-10, 10});
  const std::vector<int> none;
  std::vector<int> out;
  CollectFaceVerticesInBox(mesh.get(), kFront, all, none, out);
  CollectFaceVerticesInCircle(mesh.get(), kFront, wide, none, out);
  CollectFaceVerticesInCircleWeighted(mesh.get(), kFront, wide, none, out, ones.data(), 1.0f);
  CollectFaceVerticesInLasso(mesh.get(), kFront, spans.data(), 8, none, out);
  CollectFaceVerticesInRegion(mesh.get(), ball, none, out);
  CollectFaceVerticesInSphereAdd(mesh.get(), ball, none, out, ones.data(), 1.0f);
  CollectFaceVerticesInSphereSubtract(mesh.get(), ball, none, out, ones.data(), 1.0f);
  GrowVerticesInBox(mesh.get(), kFront, all, out);
  GrowVerticesInCircle(mesh.get(), kFront, wide, out);
  GrowVerticesInCircleWeighted(mesh.get(), kFront, wide, out, ones.data(), 1.0f);
  GrowVerticesInLasso(mesh.get(), kFront, spans.data(), 8, out);
  GrowVerticesInRegion(mesh.get(), ball, out);
  GrowVerticesInSphereAdd(mesh.get(), ball, out, ones.data(), 1.0f);
  GrowVerticesInSphereSubtract(mesh.get(), ball, out, ones.data(), 1.0f);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(Points(*mesh).HasAttribute(kWeight));
}

TEST_F(SelectionCollectorsTest, UnusableInputsAreSkippedNotRead)
{
  auto mesh = kernel.Make(MeshShapes::Grid(4));
  const twBox2d all = Rect(-10, -10, 10, 10);

  // Faces and start vertices that the mesh does not have.
  std::vector<int> out;
  CollectFaceVerticesInBox(mesh.get(), kFront, all, {-1, 32, 1 << 30}, out);
  EXPECT_TRUE(out.empty());
  std::vector<int> starts = {-5, 25, 1 << 30};
  GrowVerticesInBox(mesh.get(), kFront, all, starts);
  EXPECT_EQ(starts, (std::vector<int>{-5, 25, 1 << 30}));

  // A weighted brush without a profile paints and collects nothing.
  std::vector<int> unweighted;
  CollectFaceVerticesInSphereAdd(mesh.get(), twSphere3f({2, 2, 0}, 10), AllFaces(*mesh), unweighted, nullptr, 1.0f);
  EXPECT_TRUE(unweighted.empty());
  EXPECT_FALSE(Points(*mesh).HasAttribute(kWeight));

  // A projection that sends every vertex far off the lasso table, and one
  // whose w vanishes (taken as 1, so screen = model x, y).
  std::vector<twPolygonSpan> spans(8, twPolygonSpan{-10, 10});
  twMat4d far;
  far(0, 0) = far(1, 1) = 1e30;
  std::vector<int> lasso;
  CollectFaceVerticesInLasso(mesh.get(), far, spans.data(), 8, AllFaces(*mesh), lasso);
  EXPECT_EQ(lasso, std::vector<int>{GridVertex(0, 0)});
  twMat4d flat;
  flat(3, 3) = 0.0;
  std::vector<int> box;
  CollectFaceVerticesInBox(mesh.get(), flat, Rect(0, 0, 1, 1), AllFaces(*mesh), box);
  EXPECT_EQ(box, (std::vector<int>{GridVertex(0, 0), GridVertex(1, 0), GridVertex(0, 1), GridVertex(1, 1)}));
  twMat4d nan;
  nan(0, 0) = std::numeric_limits<double>::quiet_NaN();
  std::vector<int> none;
  CollectFaceVerticesInLasso(mesh.get(), nan, spans.data(), 8, AllFaces(*mesh), none);
  CollectFaceVerticesInCircle(mesh.get(), nan, twCircle2f({0, 0}, 100), AllFaces(*mesh), none);
  EXPECT_TRUE(none.empty());
}

TEST_F(SelectionCollectorsTest, GrowthStopsWhenTheMeshRenumbersItsVertices)
{
  // Without topology the first ring asked for has the mesh rebuild it, and
  // the rebuild drops the unused vertex 0: every index the caller holds now
  // names the next vertex, so nothing may be grown from them.
  MeshShape shape = MeshShapes::Grid(2);
  shape.points.insert(shape.points.begin(), twVec3f(50, 50, 50));
  for (auto& f : shape.faces)
    for (int& v : f)
      ++v;
  auto mesh = kernel.Make(shape, MeshKernel::kNoTopology);
  ASSERT_EQ(Points(*mesh).GetNumElements(), 10);
  std::vector<int> vertices = {1, 2};
  GrowVerticesInBox(mesh.get(), kFront, Rect(-10, -10, 10, 10), vertices);
  EXPECT_EQ(Points(*mesh).GetNumElements(), 9) << "the mesh did not rebuild itself";
  EXPECT_EQ(vertices, (std::vector<int>{1, 2}));
}

}  // namespace

/*
 * Checks the nearest-point search of the k-d tree, the hue conversions behind its colour filter,
 * the position hash and the subsampling of clouds. A Cloud supplies the parallel arrays a tree is
 * built from; the tree answers with indices into them, and filtered queries are handed the flags,
 * normals or colours again, so the arrays must keep their order between build and query. Small
 * clouds made by hand pin down single rules, while large random ones with constant seeds are
 * compared with BruteForce through SameNearest.
 */
#include "twColorSpace.h"
#include "twKdTree.h"
#include "twPackedNormal.h"
#include "twPositionHash.h"
#include "twSubsample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <vector>

namespace {

// Bits of a point's flag byte. Without kUsed a point counts as deleted and never enters a tree;
// hidden points do enter it and are left out only by a query whose flag filter excludes them.
constexpr uint8_t kUsed = 0x01;
constexpr uint8_t kHidden = 0x04;
constexpr uint8_t kMark = 0x80;
// Squaring this overflows float to infinity, so in BruteForce a search with this radius takes a
// point at any finite distance.
constexpr float kFar = 1e20f;

TData32 Rgb(uint8_t r, uint8_t g, uint8_t b)
{
  TData32 c;
  c.rgba = {r, g, b, 255};
  return c;
}

// Turns +z toward +x: 0 degrees gives (0, 0, 1), 90 gives +x and 180 gives -z. The dot product
// with +z is therefore the cosine of the given angle.
twVec3f TiltedFromZ(double degrees)
{
  const double a = degrees * std::numbers::pi / 180;
  return {static_cast<float>(std::sin(a)), 0.0f, static_cast<float>(std::cos(a))};
}

float Dist2(const twVec3f& a, const twVec3f& b)
{
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// A cloud as the point set hands it over: parallel attribute arrays.
struct Cloud {
  std::vector<twVec3f> positions;
  std::vector<uint8_t> flags;
  std::vector<twVec3f> normals;
  std::vector<TData32> colours;

  // Appends to all four arrays at once, which keeps them parallel, and returns the new point's
  // index. The defaults, a normal along +z and pure red, let tests that don't care about
  // attributes leave them out.
  int Add(const twVec3f& p, const twVec3f& n = {0, 0, 1}, TData32 c = Rgb(255, 0, 0))
  {
    positions.push_back(p);
    flags.push_back(kUsed);
    normals.push_back(n);
    colours.push_back(c);
    return static_cast<int>(positions.size()) - 1;
  }
  uint32_t Count() const { return static_cast<uint32_t>(positions.size()); }
  twKdNormals Normals() const { return {normals.data(), nullptr}; }

  // Without normals the tree gets an empty twKdNormals and builds no cones; queries by normal
  // still work on it, only without that pruning.
  void Build(twKdTree& tree, bool withNormals = true) const
  {
    tree.Build(positions.data(), flags.data(), Count(), withNormals ? Normals() : twKdNormals{});
  }
};

// Points at x = 0, 1, 2, ... on a line.
Cloud Line(int n)
{
  Cloud cloud;
  for (int i = 0; i < n; ++i)
    cloud.Add({float(i), 0, 0});
  return cloud;
}

// Nearest accepted point by exhaustive search: the reference the tree must
// agree with.  Returns the index (lowest on ties) or -1.
template <class Accept>
int BruteForce(const Cloud& cloud, const twVec3f& p, float maxDist, Accept accept)
{
  // Starting from the squared radius makes the strict comparison below do two jobs: a point
  // exactly at maxDist is refused, and of several equally near points the first one stays. A NaN
  // distance fails the comparison too.
  float best = maxDist * maxDist;
  int found = -1;
  for (uint32_t i = 0; i < cloud.Count(); ++i) {
    if (!(cloud.flags[i] & kUsed))
      continue;
    const float d = Dist2(p, cloud.positions[i]);
    if (d < best && accept(i)) {
      best = d;
      found = static_cast<int>(i);
    }
  }
  return found;
}

// Same answer as the reference: both -1, or points at the same distance.
::testing::AssertionResult SameNearest(const Cloud& cloud, const twVec3f& p, int got, int want)
{
  if (got == want)
    return ::testing::AssertionSuccess();
  // The tree visits points in its own order and may settle a tie differently from the index order
  // of BruteForce. Both indices are checked first because -1 must not be used as a subscript.
  // Exact equality works since both sides come from the same Dist2 expression.
  if (got >= 0 && want >= 0 && Dist2(p, cloud.positions[got]) == Dist2(p, cloud.positions[want]))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "query (" << p.x << ", " << p.y << ", " << p.z << "): got " << got
                                       << ", want " << want;
}

twVec3f RandomUnit(std::mt19937& rng)
{
  // Three independent normal deviates have no preferred direction, so scaling them to length 1
  // spreads the vectors evenly over the sphere; uniform coordinates would crowd toward the corners
  // of the cube.
  std::normal_distribution<float> gauss;
  return twVec3f(gauss(rng), gauss(rng), gauss(rng)).Normalized();
}

// ------------------------------------------------------------ tree shape

TEST(KdTree, LeafSizeAndCoincidentPointsShapeTheTree)
{
  struct Row {
    const char* name;
    Cloud cloud;
    uint32_t nodes;
    uint32_t rootCount;  // 0 for an inner root
    bool coincident;
  };
  // Twenty points exceed the 16 that fit a leaf, but no plane can part points at one place, so
  // they must end up in a single leaf instead of being split without end.
  Cloud same;
  for (int i = 0; i < 20; ++i)
    same.Add({1.5f, -2, 3});
  const Row rows[] = {
      {"16 points fit one leaf", Line(16), 1, 16, false},
      {"17 points split once", Line(17), 3, 0, false},
      {"20 coincident points make one leaf", same, 1, 20, true},
      {"a single point", Line(1), 1, 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twKdTree tree;
    row.cloud.Build(tree);
    ASSERT_EQ(tree.GetNumNodes(), row.nodes);
    const twKdTree::Node& root = tree.GetNode(0);
    EXPECT_EQ(root.IsLeaf(), row.rootCount != 0);
    EXPECT_EQ(root.Count(), row.rootCount);
    EXPECT_EQ(root.IsCoincident(), row.coincident);
    if (!root.IsLeaf()) {
      // Midpoint of 0 .. 16 is 8: the point at 8 goes left.
      EXPECT_EQ(root.Axis(), 0);
      EXPECT_EQ(root.split, 8.0f);
      // The left child follows its parent directly, at index 1, while the right one is reached
      // through Right(). Points 0 to 8 make nine on the left, 9 to 16 make eight on the right, and
      // the right box starts at the first point it holds, 9, not at the split.
      EXPECT_EQ(tree.GetNode(1).Count(), 9u);
      EXPECT_EQ(tree.GetNode(root.Right()).Count(), 8u);
      EXPECT_EQ(tree.GetNode(root.Right()).boxMin, twVec3f(9, 0, 0));
    }
  }
}

// Two x values one ulp apart: the middle rounds onto the upper one, and the
// split must still part them, not peel one point off per level.
TEST(KdTree, PointsOneUlpApartSplitInTwo)
{
  float a = 1.0f, b = std::nextafter(a, 2.0f);
  // For 1 and 1 + 2^-23 the sum rounds to 2 and the middle is the lower value. For the next pair,
  // 1 + 2^-23 and 1 + 2^-22, the tie goes the other way and the middle is the upper value, which
  // is the case wanted here.
  if ((a + b) / 2 != b)  // ties round to even: take the next pair
    a = b, b = std::nextafter(a, 2.0f);
  ASSERT_EQ((a + b) / 2, b);
  Cloud cloud;
  for (int i = 0; i < 2000; ++i)
    cloud.Add({i % 2 ? b : a, 0, 0});
  twKdTree tree;
  cloud.Build(tree);
  // A point on the split goes left, so splitting at the middle, here equal to b, would send all
  // 2000 points to one side. Three nodes mean one split into two leaves of 1000 coincident points
  // each.
  EXPECT_EQ(tree.GetNumNodes(), 3u);
  EXPECT_EQ(tree.GetNode(1).Count(), 1000u);
  const int low = tree.FindClosestPoint({0, 0, 0}, 5), high = tree.FindClosestPoint({2, 0, 0}, 5);
  ASSERT_TRUE(low >= 0 && high >= 0);
  EXPECT_EQ(cloud.positions[low].x, a);
  EXPECT_EQ(cloud.positions[high].x, b);
}

TEST(KdTree, PointsWithoutFiniteCoordinatesAreLeftOut)
{
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  Cloud cloud = Line(40);
  cloud.positions[3] = {nan, 0, 0};
  cloud.positions[4] = {4, inf, 0};
  cloud.positions[5] = {5, 0, -inf};
  twKdTree tree;
  cloud.Build(tree);
  // The three points keep their used flag, so it is their coordinates alone that leave 40 - 3 = 37
  // in the tree. One bad component is enough, whichever axis it is on.
  EXPECT_EQ(tree.GetNumIndices(), 37u);
  // With 3, 4 and 5 gone, 4.2 lies 1.8 from point 6 and 2.2 from point 2; the query at 3.4 below
  // is 1.4 from point 2 and 2.6 from point 6.
  EXPECT_EQ(tree.FindClosestPoint({4.2f, 0, 0}, kFar), 6);
  EXPECT_EQ(tree.FindClosestPoint({3.4f, 0, 0}, kFar), 2);
}

TEST(KdTree, CoincidentPointsAnswerWithTheFirstAcceptedOne)
{
  Cloud cloud;
  // Points 0 to 4 face -z and the rest +z, and point 0 is hidden as well. Each kind of query thus
  // has its own first acceptable index: 0 without a filter, 1 among visible points and 5 for a +z
  // normal.
  for (int i = 0; i < 20; ++i)
    cloud.Add({1.5f, -2, 3}, i < 5 ? twVec3f(0, 0, -1) : twVec3f(0, 0, 1));
  cloud.flags[0] |= kHidden;
  twKdTree tree;
  cloud.Build(tree);

  // The distances are 0, 0.5 and about 0.71, all within the radius of 1, so the answer may not
  // depend on the query hitting the place exactly.
  for (const twVec3f& q : {twVec3f(1.5f, -2, 3), twVec3f(1, -2, 3), twVec3f(1.5f, -2.5f, 3.5f)})
    EXPECT_EQ(tree.FindClosestPoint(q, 1.0f), 0);
  EXPECT_EQ(tree.FindClosestPoint({5, 5, 5}, 1.0f), -1);
  // A hidden point must not hide the visible ones at the same place, nor a
  // normal mismatch the matching ones (vertices along a seam).
  EXPECT_EQ(tree.FindClosestPoint({1.5f, -2, 3}, 1.0f, {cloud.flags.data(), 255, kHidden}), 1);
  EXPECT_EQ(tree.FindClosestPointByNormal({1.5f, -2, 3}, {0, 0, 1}, 1.0f, cloud.Normals()), 5);
}

// ----------------------------------------------------------- plain query

TEST(KdTree, OnlyPointsStrictlyInsideTheRadiusAreFound)
{
  struct Row {
    const char* name;
    float maxDist;
    int want;
  };
  const Row rows[] = {
      {"point exactly at maxDist", 1.0f, -1},
      {"just beyond", 1.0001f, 0},
      {"radius zero", 0.0f, -1},
      {"far", kFar, 0},
  };
  Cloud cloud;
  cloud.Add({1, 0, 0});
  twKdTree tree;
  cloud.Build(tree);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(tree.FindClosestPoint({0, 0, 0}, row.maxDist), row.want);
  }
}

TEST(KdTree, EqualDistancesGoToThePointMetFirst)
{
  Cloud cloud;
  cloud.Add({-1, 0, 0});
  cloud.Add({1, 0, 0});
  cloud.Add({0, 1, 0});
  twKdTree tree;
  cloud.Build(tree);
  // All three points are at distance 1 and share one leaf, where they are met in index order; a
  // later point has to be strictly nearer to replace the first.
  EXPECT_EQ(tree.FindClosestPoint({0, 0, 0}, 5), 0);
}

TEST(KdTree, EmptyReleasedAndUnbuiltTreesFindNothing)
{
  twKdTree unbuilt;
  EXPECT_FALSE(unbuilt.IsBuilt());
  EXPECT_EQ(unbuilt.FindClosestPoint({0, 0, 0}, kFar), -1);

  Cloud none;
  twKdTree empty;
  none.Build(empty);
  // A tree built from no points counts as built, though it has no nodes. Callers can't take
  // IsBuilt to mean that there is something to find; Release, in contrast, makes it false again.
  EXPECT_TRUE(empty.IsBuilt());
  EXPECT_EQ(empty.GetNumNodes(), 0u);
  EXPECT_EQ(empty.FindClosestPoint({0, 0, 0}, kFar), -1);

  Cloud deleted = Line(30);
  std::fill(deleted.flags.begin(), deleted.flags.end(), 0);
  twKdTree allDeleted;
  deleted.Build(allDeleted);
  EXPECT_EQ(allDeleted.GetNumIndices(), 0u);
  EXPECT_EQ(allDeleted.FindClosestPoint({3, 0, 0}, kFar), -1);
  EXPECT_EQ(allDeleted.FindClosestPointByNormal({3, 0, 0}, {0, 0, 1}, kFar, deleted.Normals()), -1);
  EXPECT_EQ(allDeleted.FindClosestPointByColour({3, 0, 0}, Rgb(255, 0, 0), kFar, deleted.colours.data()), -1);

  twKdTree released;
  Line(40).Build(released);
  released.Release();
  EXPECT_FALSE(released.IsBuilt());
  EXPECT_EQ(released.GetNumIndices(), 0u);
  EXPECT_EQ(released.FindClosestPoint({3, 0, 0}, kFar), -1);
}

TEST(KdTree, DeletedPointsAreNeitherIndexedNorReturned)
{
  Cloud cloud = Line(100);
  std::set<uint32_t> live;
  for (uint32_t i = 0; i < cloud.Count(); ++i) {
    if (i % 3 == 1)
      cloud.flags[i] = kHidden;  // deleted: the used bit is clear, whatever else is set
    else
      live.insert(i);
  }
  twKdTree tree;
  cloud.Build(tree);
  ASSERT_EQ(tree.GetNumIndices(), live.size());
  // Compared as sets because building reorders the indices; together with the equal counts above
  // this also rules out an index stored twice.
  EXPECT_EQ(std::set<uint32_t>(tree.GetIndices(), tree.GetIndices() + tree.GetNumIndices()), live);

  EXPECT_EQ(tree.FindClosestPoint({1, 0, 0}, 0.5f), -1) << "deleted point under the query";
  // Point 1 is deleted, so 0 at distance 0.9 wins over 2 at 1.1. In the next line point 4 is
  // deleted, leaving 3 at 0.9 against 5 at 1.1.
  EXPECT_EQ(tree.FindClosestPoint({0.9f, 0, 0}, 5), 0);
  EXPECT_EQ(tree.FindClosestPoint({3.9f, 0, 0}, 5), 3);
  // Steps of 0.25 are exact in float, so some queries fall precisely midway between two live
  // points, for example x = 1 between 0 and 2. Either one is right then, which SameNearest allows
  // for.
  for (float x = -2; x < 102; x += 0.25f) {
    const twVec3f q{x, 0.3f, 0};
    const int got = tree.FindClosestPoint(q, 3);
    EXPECT_TRUE(got < 0 || live.count(got));
    EXPECT_TRUE(SameNearest(cloud, q, got, BruteForce(cloud, q, 3, [](uint32_t) { return true; })));
  }
}

// The tree against exhaustive search on a cloud with a dense cluster, exact
// duplicates and deleted points, for queries inside and around it.
TEST(KdTree, AgreesWithExhaustiveSearch)
{
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> wide(-10, 10), tight(0.5f, 0.52f), unit(0, 1);
  Cloud cloud;
  for (int i = 0; i < 4000; ++i)
    cloud.Add({wide(rng), wide(rng), wide(rng)}, RandomUnit(rng), Rgb(rng() & 255, rng() & 255, rng() & 255));
  for (int i = 0; i < 500; ++i)
    cloud.Add({tight(rng), tight(rng), tight(rng)}, RandomUnit(rng));
  // Add receives a reference into the very vector it appends to. push_back has to cope with that,
  // and Add doesn't read p again afterwards, when the reference may dangle; keep it so when
  // changing Add.
  for (int i = 0; i < 200; ++i)
    cloud.Add(cloud.positions[rng() % 4000], RandomUnit(rng));
  // About a tenth of the points are deleted and a quarter of the others hidden, so the filtered
  // and the unfiltered search often have to give different answers.
  for (uint32_t i = 0; i < cloud.Count(); ++i) {
    if (rng() % 10 == 0)
      cloud.flags[i] = 0;
    else if (rng() % 4 == 0)
      cloud.flags[i] |= kHidden;
  }
  twKdTree tree;
  cloud.Build(tree);

  const twKdFlagFilter visible{cloud.flags.data(), 255, kHidden};
  for (int k = 0; k < 3000; ++k) {
    // Every third query starts on a stored point, possibly a deleted one or a duplicate, and every
    // fifth is then moved into the dense cluster. The rest reach 30 percent beyond the cloud,
    // where the search starts outside the root's box.
    twVec3f q = k % 3 == 0 ? cloud.positions[rng() % cloud.Count()]
                           : twVec3f(wide(rng) * 1.3f, wide(rng) * 1.3f, wide(rng) * 1.3f);
    if (k % 5 == 0)
      q = {tight(rng), tight(rng), tight(rng)};
    // Odd rounds search without a practical limit, even ones within a radius of 0 to 3, so that
    // finding nothing is tested as well.
    const float maxDist = k % 2 ? kFar : 3 * unit(rng);

    EXPECT_TRUE(SameNearest(cloud, q, tree.FindClosestPoint(q, maxDist),
                            BruteForce(cloud, q, maxDist, [](uint32_t) { return true; })));
    EXPECT_TRUE(SameNearest(cloud, q, tree.FindClosestPoint(q, maxDist, visible),
                            BruteForce(cloud, q, maxDist, [&](uint32_t i) { return !(cloud.flags[i] & kHidden); })));
  }
}

// --------------------------------------------------------- flag filter

TEST(KdTree, FlagFilterSkipsExcludedAndRequiresMarkedPoints)
{
  Cloud cloud = Line(40);
  cloud.flags[10] |= kHidden;
  cloud.flags[11] |= kHidden;
  cloud.flags[25] |= kMark;
  twKdTree tree;
  cloud.Build(tree);
  struct Row {
    const char* name;
    twVec3f q;
    int required, excluded;
    int want;
  };
  // One bit in common with required is enough: 255 lets a plain point with flags 0x01 through,
  // while kMark admits point 25 alone. Any bit in common with excluded refuses the point, even if
  // the same bit is required, as the last row shows. At 10.2 with 10 and 11 hidden, 9 is 1.2 away
  // and 12 is 1.8 away.
  const Row rows[] = {
      {"no filter finds the hidden point", {10.2f, 0, 0}, 255, 0, 10},
      {"hidden points are skipped", {10.2f, 0, 0}, 255, kHidden, 9},
      {"hidden neighbours too", {11.4f, 0, 0}, 255, kHidden, 12},
      {"only marked points", {10.2f, 0, 0}, kMark, 0, 25},
      {"marked and hidden excluded", {10.2f, 0, 0}, kMark, kMark, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(tree.FindClosestPoint(row.q, 50, {cloud.flags.data(), row.required, row.excluded}), row.want);
  }
}

// -------------------------------------------------------- normal filter

TEST(KdTree, NormalFilterAcceptsWithin45Degrees)
{
  struct Row {
    const char* name;
    double nearTilt, farTilt;  // normals of the points at distance 1 and 2
    int want;
  };
  // The limit is a cosine of about 0.7071: 44 degrees gives 0.719 and passes, 46 gives 0.695 and
  // fails. A degree on either side also leaves room for the rounding of packed normals.
  const Row rows[] = {
      {"44 degrees is accepted", 44, 90, 0},
      {"46 degrees is rejected", 46, 90, -1},
      {"a rejected near point leaves the far one", 46, 10, 1},
      {"opposite normal", 180, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Cloud cloud;
    cloud.Add({1, 0, 0}, TiltedFromZ(row.nearTilt));
    cloud.Add({-2, 0, 0}, TiltedFromZ(row.farTilt));
    // With 32 points the tree no longer fits one leaf. The extra points lie at x = 50 and beyond,
    // outside the search radius of 10, so they change the tree's shape but can't be an answer.
    for (int i = 0; i < 30; ++i)  // enough points for the cones to prune
      cloud.Add({50.0f + i, 0, 0}, {1, 0, 0});
    std::vector<uint32_t> packed;
    for (const twVec3f& n : cloud.normals)
      packed.push_back(PackUnitNormal(n));

    twKdTree tree;
    cloud.Build(tree);
    EXPECT_EQ(tree.FindClosestPointByNormal({0, 0, 0}, {0, 0, 1}, 10, cloud.Normals()), row.want);
    twKdTree packedTree;
    packedTree.Build(cloud.positions.data(), cloud.flags.data(), cloud.Count(), {nullptr, packed.data()});
    EXPECT_EQ(packedTree.FindClosestPointByNormal({0, 0, 0}, {0, 0, 1}, 10, {nullptr, packed.data()}), row.want);
    // Cones only save work: the same query must give the same answer on a tree that has none and
    // tests the normal of each point it meets.
    twKdTree noCones;
    cloud.Build(noCones, false);
    EXPECT_FALSE(noCones.HasCones());
    EXPECT_EQ(noCones.FindClosestPointByNormal({0, 0, 0}, {0, 0, 1}, 10, cloud.Normals()), row.want);
  }
}

TEST(KdTree, NormalMatchAtTheBorderOfTheCloudIsReturned)
{
  Cloud cloud;
  // With y in the outer loop the index is 6 * y + x, so the corner (0, 0) is point 0 and (5, 5) is
  // point 35.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      cloud.Add({float(x), float(y), 0});
  twKdTree tree;
  cloud.Build(tree);
  // The final ball around the query sticks out of the cloud's box.
  EXPECT_EQ(tree.FindClosestPointByNormal({-0.5f, 0, 0}, {0, 0, 1}, 2, cloud.Normals()), 0);
  EXPECT_EQ(tree.FindClosestPointByNormal({5.2f, 5.1f, 0.3f}, {0, 0, 1}, 2, cloud.Normals()), 35);
}

// A leaf whose later normals lie inside the cone of the earlier ones: the
// cone must keep its width, or the one normal that matches (44 degrees from
// the query) is pruned away with its leaf.
TEST(KdTree, NormalConeHoldsEveryNormalOfItsPoints)
{
  Cloud cloud;
  const double tilts[] = {0, 40, 20, 20, 20, 20, 20};
  for (int i = 0; i < 7; ++i)
    cloud.Add({float(i), 0, 0}, TiltedFromZ(tilts[i]));
  twKdTree tree;
  cloud.Build(tree);
  ASSERT_TRUE(tree.GetNode(0).IsLeaf());
  // The width is the 40 degrees between the first normal and the widest one; the later normals at
  // 20 degrees must not shrink it.
  EXPECT_NEAR(tree.GetCone(0).angle, 40 * std::numbers::pi / 180, 1e-4);
  // Only point 1 is within 45 degrees, at 84 - 40 = 44; those tilted by 20 are 64 away. A cone
  // narrowed to 20 degrees would come no nearer than 64 and the leaf would be skipped. Point 3
  // sits right on the query but has the wrong normal.
  EXPECT_EQ(tree.FindClosestPointByNormal({3, 0, 0}, TiltedFromZ(84), 10, cloud.Normals()), 1);
}

// Points on a sphere with outward normals give tight cones, so subtrees are
// pruned; random normals on a second sphere give wide ones.  The answers must
// be those of exhaustive search either way.
TEST(KdTree, NormalConesNeverLoseAnAnswer)
{
  std::mt19937 rng(7);
  Cloud cloud;
  for (int i = 0; i < 3000; ++i) {
    const twVec3f n = RandomUnit(rng);
    // The normal scaled by the radius is the position itself, so neighbours on this sphere have
    // similar normals. The second sphere, of radius 4 around x = 20, gets normals unrelated to its
    // positions.
    cloud.Add(n * 10.0f, n);
  }
  for (int i = 0; i < 1000; ++i)
    cloud.Add(RandomUnit(rng) * 4.0f + twVec3f(20, 0, 0), RandomUnit(rng));
  for (uint32_t i = 0; i < cloud.Count(); i += 7)
    cloud.flags[i] |= kHidden;
  std::vector<uint32_t> packed;
  for (const twVec3f& n : cloud.normals)
    packed.push_back(PackUnitNormal(n));

  twKdTree tree, packedTree;
  cloud.Build(tree);
  packedTree.Build(cloud.positions.data(), cloud.flags.data(), cloud.Count(), {nullptr, packed.data()});
  const twKdFlagFilter visible{cloud.flags.data(), 255, kHidden};
  std::uniform_real_distribution<float> coord(-14, 26);
  for (int k = 0; k < 2000; ++k) {
    const twVec3f q{coord(rng), coord(rng) * 0.5f, coord(rng) * 0.5f};
    const twVec3f n = RandomUnit(rng);
    const float maxDist = k % 2 ? kFar : 6;
    // Both vectors have unit length, so their dot product is the cosine of the angle, and a value
    // above cos 45 degrees means a smaller angle.
    auto within45 = [&](const twVec3f& m) { return m.x * n.x + m.y * n.y + m.z * n.z > 0.7071067811865475; };

    EXPECT_TRUE(SameNearest(cloud, q, tree.FindClosestPointByNormal(q, n, maxDist, cloud.Normals()),
                            BruteForce(cloud, q, maxDist, [&](uint32_t i) { return within45(cloud.normals[i]); })));
    EXPECT_TRUE(SameNearest(
        cloud, q, tree.FindClosestPointByNormal(q, n, maxDist, cloud.Normals(), visible),
        BruteForce(cloud, q, maxDist,
                   [&](uint32_t i) { return within45(cloud.normals[i]) && !(cloud.flags[i] & kHidden); })));
    // The reference unpacks the stored normal instead of using the original: packing rounds, and a
    // normal close to 45 degrees could otherwise fall on different sides of the limit in the two
    // searches.
    EXPECT_TRUE(SameNearest(
        cloud, q, packedTree.FindClosestPointByNormal(q, n, maxDist, {nullptr, packed.data()}),
        BruteForce(cloud, q, maxDist, [&](uint32_t i) { return within45(UnpackUnitNormal(packed[i])); })));
  }
}

// -------------------------------------------------------- colour filter

TEST(KdTree, ColourFilterComparesHuesOnTheColourCircle)
{
  struct Row {
    const char* name;
    TData32 query, point;
    bool found;
  };
  // The hue of (255, 30, 0) is 60 * 30 / 255 = 7.1. Going round the circle, 359.1 and 7.1 are 8
  // degrees apart and still match, while 14.1 doesn't. Brightness plays no part: (40, 2, 0) has
  // hue 3. A grey has no hue and matches nothing, not even the same grey.
  const Row rows[] = {
      {"hue 7.1 against 0", Rgb(255, 0, 0), Rgb(255, 30, 0), true},
      {"hue 14.1 against 0", Rgb(255, 0, 0), Rgb(255, 60, 0), false},
      {"grey point", Rgb(255, 0, 0), Rgb(128, 128, 128), false},
      {"black point", Rgb(255, 0, 0), Rgb(0, 0, 0), false},
      {"grey query", Rgb(128, 128, 128), Rgb(128, 128, 128), false},
      {"hue 359.1 against 0 across the wrap", Rgb(255, 0, 0), Rgb(255, 0, 4), true},
      {"hue 359.1 against 7.1", Rgb(255, 0, 4), Rgb(255, 30, 0), true},
      {"dark red is still red", Rgb(255, 0, 0), Rgb(40, 2, 0), true},
      {"blue against red", Rgb(255, 0, 0), Rgb(0, 0, 255), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Cloud cloud;
    cloud.Add({1, 0, 0}, {0, 0, 1}, row.point);
    twKdTree tree;
    cloud.Build(tree);
    EXPECT_EQ(tree.FindClosestPointByColour({0, 0, 0}, row.query, 5, cloud.colours.data()), row.found ? 0 : -1);
    EXPECT_EQ(tree.FindClosestPointByNormalAndColour({0, 0, 0}, {0, 0, 1}, row.query, 5, cloud.Normals(),
                                                     cloud.colours.data()),
              row.found ? 0 : -1);
  }
}

TEST(KdTree, NormalAndColourMustBothMatch)
{
  Cloud cloud;
  cloud.Add({1, 0, 0}, {0, 0, -1}, Rgb(255, 0, 0));  // right colour, wrong normal
  cloud.Add({2, 0, 0}, {0, 0, 1}, Rgb(0, 255, 0));   // right normal, wrong colour
  // The normal leans about 18 degrees from +z and the hue is 60 * (20 - 10) / (250 - 10) = 2.5, so
  // this point passes both tests although two nearer ones pass one each.
  cloud.Add({3, 0, 0}, {0, 0.3f, 0.95f}, Rgb(250, 20, 10));
  twKdTree tree;
  cloud.Build(tree);
  const TData32 red = Rgb(255, 0, 0);
  EXPECT_EQ(tree.FindClosestPointByColour({0, 0, 0}, red, 10, cloud.colours.data()), 0);
  EXPECT_EQ(tree.FindClosestPointByNormal({0, 0, 0}, {0, 0, 1}, 10, cloud.Normals()), 1);
  EXPECT_EQ(tree.FindClosestPointByNormalAndColour({0, 0, 0}, {0, 0, 1}, red, 10, cloud.Normals(),
                                                   cloud.colours.data()),
            2);
  // Missing normals mean that no point can pass the normal test; the query doesn't fall back to
  // comparing colours alone.
  EXPECT_EQ(tree.FindClosestPointByNormalAndColour({0, 0, 0}, {0, 0, 1}, red, 10, {}, cloud.colours.data()), -1)
      << "no normals";
}

// --------------------------------------------------------- colour space

TEST(ColorSpace, RgbToHsv)
{
  struct Row {
    const char* name;
    float r, g, b;
    float hue, saturation, value;
  };
  // A hue of -1 marks colours without one. For magenta the red sector yields 60 * (0 - 1) = -60,
  // to which 360 is added. Pale teal has a largest channel of 0.5 and a smallest of 0.25, hence
  // saturation 0.25 / 0.5.
  const Row rows[] = {
      {"black has no hue", 0, 0, 0, -1, 0, 0},
      {"grey has no hue", 0.5f, 0.5f, 0.5f, -1, 0, 0.5f},
      {"white has no hue", 1, 1, 1, -1, 0, 1},
      {"red", 1, 0, 0, 0, 1, 1},
      {"green", 0, 1, 0, 120, 1, 1},
      {"blue", 0, 0, 1, 240, 1, 1},
      {"magenta wraps below 360", 1, 0, 1, 300, 1, 1},
      {"orange", 1, 0.5f, 0, 30, 1, 1},
      {"pale teal", 0.25f, 0.5f, 0.5f, 180, 0.5f, 0.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    float h, s, v;
    RGBToHSV(row.r, row.g, row.b, &h, &s, &v);
    EXPECT_NEAR(h, row.hue, 1e-4);
    EXPECT_NEAR(s, row.saturation, 1e-6);
    EXPECT_NEAR(v, row.value, 1e-6);
  }
  EXPECT_NEAR(ColourHue(Rgb(255, 30, 0)), 7.0588, 1e-3);
  // The shorter way round counts: 359 and 1 differ by 358 one way and by 2 the other. A missing
  // hue gives infinity, which no limit can admit.
  EXPECT_NEAR(HueDistance(359, 1), 2, 1e-6);
  EXPECT_NEAR(HueDistance(10, 350), 20, 1e-6);
  EXPECT_EQ(HueDistance(-1, 0), std::numeric_limits<float>::infinity());
}

TEST(ColorSpace, HsvToRgbGoesBackInEverySector)
{
  // One colour per 60-degree side of the hexagon, each with a hue inside
  // its side, and the greys that carry no hue.
  const float colours[][3] = {{1, 0.5f, 0},    {0.5f, 1, 0},    {0, 1, 0.5f},   {0, 0.5f, 1}, {0.5f, 0, 1},
                              {1, 0, 0.5f},    {0.5f, 0.5f, 0.5f}, {0, 0, 0},   {0.8f, 0.4f, 0.2f}};
  for (const auto& c : colours) {
    float h, s, v, r, g, b;
    RGBToHSV(c[0], c[1], c[2], &h, &s, &v);
    // For the greys h is the -1 from RGBToHSV and goes in unchanged; with saturation 0 the three
    // channels must come out equal to v all the same.
    HsvToRgb(h, s, v, &r, &g, &b);
    EXPECT_NEAR(r, c[0], 1e-5) << h;
    EXPECT_NEAR(g, c[1], 1e-5) << h;
    EXPECT_NEAR(b, c[2], 1e-5) << h;
  }
  // Hues outside the circle land in the last side instead of an
  // out-of-range conversion.
  float r, g, b;
  HsvToRgb(1e30f, 1.0f, 1.0f, &r, &g, &b);
  // In the last side, from 300 to 360 degrees, red is the largest channel and equals the value
  // passed in: 1 here and 0.5 for the NaN hue below.
  EXPECT_EQ(r, 1.0f);
  HsvToRgb(std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.5f, &r, &g, &b);
  EXPECT_EQ(r, 0.5f);
}

// -------------------------------------------------------- position hash

struct HashFixture {
  // The hash stores keys and indices only. The values stay out here and are read through the
  // callback given to Find, so a lookup sees what they are at that moment.
  std::vector<twVec3f> values;
  twPositionHash hash;

  void InsertAll()
  {
    for (size_t i = 0; i < values.size(); ++i)
      hash.Insert(twPositionHash::Key(values[i]), static_cast<int>(i));
  }
  int Find(const twVec3f& v, double tol) const
  {
    return hash.Find3(v, tol, [&](int i) { return values[i]; });
  }
};

TEST(PositionHash, FindsTheFirstEqualValueInInsertionOrder)
{
  HashFixture f;
  f.values = {{1, 2, 3}, {4, 5, 6}, {-1, 0.5f, 2}, {7, 8, 9}, {4, 5, 6}};
  EXPECT_EQ(f.Find({1, 2, 3}, 1e-6), -1) << "empty";
  f.InsertAll();
  f.InsertAll();  // hashing an attribute twice doubles every entry
  EXPECT_EQ(f.hash.Size(), 10u);
  EXPECT_EQ(f.Find({-1, 0.5f, 2}, 1e-6), 2);
  // The value sits at indices 1 and 4, and each was inserted twice; the earliest insertion
  // decides.
  EXPECT_EQ(f.Find({4, 5, 6}, 1e-6), 1);
  EXPECT_EQ(f.Find({4, 5, 6.1f}, 1e-6), -1);
  f.hash.Clear();
  EXPECT_TRUE(f.hash.Empty());
  EXPECT_EQ(f.Find({4, 5, 6}, 1e-6), -1);
}

TEST(PositionHash, OnlyIdenticalKeysAreCompared)
{
  // Two neighbouring floats whose hashes straddle an integer step.
  twVec3f a{1, 1, 1}, b = a;
  // b climbs one float at a time with a one step behind, so on leaving the loop they are direct
  // neighbours with different keys.
  while (twPositionHash::Key(b) == twPositionHash::Key(a)) {
    a = b;
    b.x = std::nextafter(b.x, 2.0f);
  }
  HashFixture split;
  split.values = {a};
  split.InsertAll();
  EXPECT_EQ(split.Find(b, 100.0), -1) << "different keys never meet, whatever the tolerance";
  EXPECT_EQ(split.Find(a, 1e-9), 0);

  // Two distant values on one ellipsoid share a key; the tolerance tells
  // them apart.
  const twVec3f onX{1, 0, 0};
  twVec3f onY{0, static_cast<float>(2.718281828459045 / 3.141592653589793), 0};
  // Rounding keeps the computed y from hitting the key exactly, so it is moved one float at a
  // time, first up and then down. The downward loop may step past the key; the assertion after it
  // then stops the test.
  while (twPositionHash::Key(onY) < twPositionHash::Key(onX))
    onY.y = std::nextafter(onY.y, 2.0f);
  while (twPositionHash::Key(onY) > twPositionHash::Key(onX))
    onY.y = std::nextafter(onY.y, 0.0f);
  ASSERT_EQ(twPositionHash::Key(onY), twPositionHash::Key(onX));
  HashFixture same;
  same.values = {onX};
  same.InsertAll();
  // The two points differ by 1 in x and about 0.87 in y: far more than 0.01, but within 2. An
  // equal key alone is thus no match.
  EXPECT_EQ(same.Find(onY, 0.01), -1);
  EXPECT_EQ(same.Find(onY, 2.0), 0);
}

TEST(PositionHash, LookupsCompareTheCurrentValue)
{
  HashFixture f;
  const twVec3f before{1, 2, 3}, after{3, 2, 1};
  f.values = {{0, 0, 0}, before};
  f.InsertAll();
  f.values[1] = after;  // as SetHashedValue3 does: a new entry, the old one stays behind
  f.hash.Insert(twPositionHash::Key(after), 1);
  // The old entry still lies under the key of before and leads to index 1, but the value read
  // there is now after, so the comparison refuses it.
  EXPECT_EQ(f.Find(before, 1e-6), -1);
  EXPECT_EQ(f.Find(after, 1e-6), 1);
}

TEST(PositionHash, TwoComponentValuesAndNormals)
{
  const std::vector<twVec2f> uv = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 0.5f}};
  twPositionHash hash;
  for (int i = 0; i < 3; ++i)
    hash.Insert(twPositionHash::Key(uv[i]), i);
  auto readUv = [&](int i) { return uv[i]; };
  EXPECT_EQ(hash.Find2({0.25f, 0.5f}, 1e-6, readUv), 0);
  EXPECT_EQ(hash.Find2({0.75f, 0.5f}, 1e-6, readUv), 1);
  EXPECT_EQ(hash.Find2({0.5f, 0.5f}, 1e-6, readUv), -1);

  // Coincident vertices on either side of a seam, told apart by normal.
  const std::vector<twVec3f> pos = {{1, 1, 1}, {1, 1, 1}};
  const std::vector<twVec3f> nor = {{0, 0, 1}, {0, 0, -1}};
  twPositionHash seam;
  for (int i = 0; i < 2; ++i)
    seam.Insert(twPositionHash::Key(pos[i]), i);
  auto readPos = [&](int i) { return pos[i]; };
  auto readNor = [&](int i) { return nor[i]; };
  // The positions are equal, so the normal decides. One leaning by 0.1 still matches the second
  // vertex, while one at a right angle to both matches neither.
  EXPECT_EQ(seam.Find3WithNormal({1, 1, 1}, {0, 0, 1}, 1e-6, 0.5, readPos, readNor), 0);
  EXPECT_EQ(seam.Find3WithNormal({1, 1, 1}, {0, 0.1f, -1}, 1e-6, 0.5, readPos, readNor), 1);
  EXPECT_EQ(seam.Find3WithNormal({1, 1, 1}, {1, 0, 0}, 1e-6, 0.5, readPos, readNor), -1);
}

TEST(PositionHash, KeepsEveryEntryAcrossGrowth)
{
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(-100, 100);
  HashFixture f;
  for (int i = 0; i < 50000; ++i)
    f.values.push_back({coord(rng), coord(rng), coord(rng)});
  // Every tenth value again later: found at its first index.
  for (int i = 0; i < 50000; i += 10)
    f.values.push_back(f.values[i]);
  f.InsertAll();
  // Counted instead of expected one by one, so a broken table gives one message, not thousands.
  // For every tenth value a result pointing at the later copy counts as wrong too.
  int wrong = 0;
  for (int i = 0; i < 50000; ++i)
    wrong += f.Find(f.values[i], 1e-9) != i;
  EXPECT_EQ(wrong, 0);
}

// ----------------------------------------------------------- subsampling

std::vector<uint8_t> Flags(int n, std::initializer_list<int> hidden, std::initializer_list<int> deleted)
{
  std::vector<uint8_t> flags(n, kUsed);
  for (int i : hidden)
    flags[i] |= kHidden;
  // Deleting comes last and clears the whole byte, so an index named in both lists ends up
  // deleted, not hidden.
  for (int i : deleted)
    flags[i] = 0;
  return flags;
}

bool Ascending(const std::vector<int>& v)
{
  // Looks for a neighbouring pair that doesn't rise. Equal neighbours count as such a pair, so the
  // check also rules out an index picked twice.
  return std::adjacent_find(v.begin(), v.end(), [](int a, int b) { return a >= b; }) == v.end();
}

TEST(Subsample, RatioOneKeepsEveryVisiblePointInOrder)
{
  const std::vector<uint8_t> flags = Flags(8, {2, 5}, {3});
  twRandom15 rng(1);
  std::vector<int> out;
  Subsample({flags.data(), 8}, 1.0f, 0, rng, out);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 4, 6, 7}));
  // Null flags mean that every point is live and visible. The list still holds the five indices of
  // the call before and must be replaced, not extended.
  Subsample({nullptr, 4}, 1.0f, 0, rng, out);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3}));
}

TEST(Subsample, HalfOfThePointsAscending)
{
  struct Row {
    const char* name;
    std::vector<uint8_t> flags;
    size_t want;  // the selection may pick one more: a draw of 0 passes once nothing is needed
  };
  // Every fifth point is deleted, leaving 800. The ratio applies to the live points, so half is
  // 400, not 500.
  std::vector<uint8_t> withDeleted(1000, kUsed);
  for (int i = 0; i < 1000; i += 5)
    withDeleted[i] = 0;
  const Row rows[] = {
      {"1000 points", std::vector<uint8_t>(1000, kUsed), 500},
      {"800 of 1000 live", withDeleted, 400},
  };
  for (const Row& row : rows) {
    for (uint32_t seed : {1u, 2u, 12345u}) {
      SCOPED_TRACE(row.name);
      twRandom15 rng(seed);
      std::vector<int> out;
      Subsample({row.flags.data(), 1000}, 0.5f, 0, rng, out);
      EXPECT_GE(out.size(), row.want);
      EXPECT_LE(out.size(), row.want + 1);
      EXPECT_TRUE(Ascending(out));
      for (int i : out)
        EXPECT_TRUE(row.flags[i] & kUsed) << i;
    }
  }
}

TEST(Subsample, UnknownModeGivesNothing)
{
  twRandom15 rng(1);
  // Filled beforehand: an unknown mode has to empty the list, not merely return without adding to
  // it.
  std::vector<int> out = {1, 2, 3};
  for (int mode : {2, -1, 99}) {
    Subsample({nullptr, 10}, 1.0f, mode, rng, out);
    EXPECT_TRUE(out.empty());
  }
}

TEST(Subsample, NormalBuckets)
{
  struct Row {
    const char* name;
    twVec3f n;
    int bucket;
  };
  // The expected values fit sixteen buckets per dominant axis, starting at 0 for x, 16 for y and
  // 32 for z, with a normal straight along its axis at 10 within the group: 10, 26, 42. The sign
  // of the axis is ignored. For x, leaning toward +y adds 4 and toward -z takes off 1, so (6, 5,
  // -5) gives 10 + 4 - 1 = 13. NaN lands with z.
  const Row rows[] = {
      {"+z", {0, 0, 1}, 42},
      {"-z shares it", {0, 0, -1}, 42},
      {"+x", {1, 0, 0}, 10},
      {"-y", {0, -1, 0}, 26},
      {"x tilted to +y", {0.8f, 0.6f, 0}, 14},
      {"x tilted to -z", {0.8f, 0, -0.6f}, 9},
      {"long normal stays with its axis", {6, 5, -5}, 13},
      {"NaN", {std::nanf(""), 0, 0}, 42},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NormalBucket(row.n), row.bucket);
  }
}

// Mode 1 takes one point per bucket and round, so a small bucket is kept
// whole while a large one is thinned.
TEST(Subsample, StratifiedByNormalKeepsRareDirections)
{
  struct Row {
    const char* name;
    bool packed;
    float lengthScale;
  };
  const Row rows[] = {{"normals", false, 1}, {"packed normals", true, 1}, {"normals of length 5", false, 5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // 540 points facing up, then 60 facing +x; a few deleted.
    std::vector<twVec3f> normals;
    for (int i = 0; i < 600; ++i)
      normals.push_back((i < 540 ? twVec3f(0, 0.1f, 1) : twVec3f(1, 0, 0.1f)).Normalized() * row.lengthScale);
    std::vector<uint32_t> packed;
    for (const twVec3f& n : normals)
      packed.push_back(PackUnitNormal(n));
    const std::vector<uint8_t> flags = Flags(600, {}, {0, 599});

    // Exactly one of the two normal arrays is handed over, so each row exercises one way of
    // reading them.
    twSubsampleCloud cloud{flags.data(), 600, row.packed ? nullptr : normals.data(),
                           row.packed ? packed.data() : nullptr};
    twRandom15 rng(5);
    std::vector<int> out;
    Subsample(cloud, 0.5f, 1, rng, out);
    EXPECT_EQ(out.size(), 299u);  // 598 live points
    const std::set<int> picked(out.begin(), out.end());
    EXPECT_EQ(picked.size(), out.size());
    EXPECT_EQ(picked.count(0) + picked.count(599), 0u);
    // The deletions leave 539 points facing up and 59 facing +x, and half of 598 is 299. After 59
    // rounds of one point per bucket the +x bucket is used up with 118 points taken; the other 181
    // come from the points facing up.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](int i) { return i >= 540; }), 59) << "all the +x points";

    // A new generator is needed, as the first one has moved on with its draws.
    twRandom15 again(5);
    std::vector<int> repeat;
    Subsample(cloud, 0.5f, 1, again, repeat);
    EXPECT_EQ(repeat, out) << "same seed, same selection";
  }
}

TEST(Subsample, StratifiedSamplingDrawsFromTheWholeCloud)
{
  // First half up, second half sideways: both halves are represented.
  std::vector<twVec3f> normals(1000, twVec3f(0, 0, 1));
  std::fill(normals.begin() + 500, normals.end(), twVec3f(1, 0, 0));
  twRandom15 rng(3);
  std::vector<int> out;
  Subsample({nullptr, 1000, normals.data(), nullptr}, 0.5f, 1, rng, out);
  ASSERT_EQ(out.size(), 500u);
  // Two buckets of 500 give up one point each per round, so 500 picks are exactly 250 from each,
  // whatever the seed.
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](int i) { return i >= 500; }), 250);
}

TEST(Subsample, StratifiedWithoutNormalsOrBeyondTheCloud)
{
  twRandom15 rng(9);
  std::vector<int> out;
  // Without normals mode 1 still delivers the requested share: 30 of 100, none twice.
  Subsample({nullptr, 100}, 0.3f, 1, rng, out);
  EXPECT_EQ(out.size(), 30u);
  EXPECT_EQ(std::set<int>(out.begin(), out.end()).size(), 30u);

  const std::vector<uint8_t> flags = Flags(50, {}, {7, 8});
  // Twice the 48 live points would be 96, more than there are, so each live point comes out once
  // and the deleted 7 and 8 stay out.
  Subsample({flags.data(), 50}, 2.0f, 1, rng, out);
  // Mode 1 isn't held to any output order here, so the list is sorted before it is compared.
  std::sort(out.begin(), out.end());
  std::vector<int> live;
  for (int i = 0; i < 50; ++i)
    if (i != 7 && i != 8)
      live.push_back(i);
  EXPECT_EQ(out, live) << "a ratio above 1 stops when the points run out";
}

}  // namespace

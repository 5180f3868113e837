// The position smoothers applied straight to meshes of the real mesh
// module, one walk at a time as the smoothing task walks them, and the
// factory that picks them by position method.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "theBackupWeightLaplacianSmoothFunc.h"
#include "theConstrainedLaplacianSmoothPositionFunc.h"
#include "theCoonsSmoothFunc.h"
#include "theLaplacianDirectionalSmoothVec3fFunc.h"
#include "theLaplacianSmoothOnNormalDirectionFunc.h"
#include "theLaplacianSmoothOnNormalDotFunc.h"
#include "theLaplacianSmoothSliverFunc.h"
#include "theLaplacianSmoothVec3fFunc.h"
#include "theLaplacianSmoothVec3fMinDistFunc.h"
#include "theLaplacianSmoothVec3fOnFloatFunc.h"
#include "theSuperLaplacianSmoothVec3fFunc.h"
#include "theSuperWeightLaplacianSmoothVec3fFunc.h"
#include "theUseBuildinSmootherFunc.h"
#include "theWeightCoonsSmoothFunc.h"
#include "theWeightLaplacianDirectionalSmoothVec3fFunc.h"
#include "theWeightLaplacianSmoothOnNormalDotFunc.h"
#include "theWeightLaplacianSmoothVec3fFunc.h"
#include "theWeightUseBuildinSmootherFunc.h"
#include "twAppImpl.h"
#include "twAttributeIds.h"
#include "twPointSet.h"
#include "twPositionSmootherFactory.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSmoothMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;
using twVertexAttr::kPositions;
using twVertexAttr::kWeights;
// The attribute id that holds the test's float field. MethodTable expects the factory to hand this
// same id to the float smoother, so changing the value here alone breaks that test.
constexpr int kFloatField = 75;
// Passed as the vertex filter of ForEachPoint. LockAllBut relies on it: locking a vertex is how a
// test keeps it out of a walk while its neighbours still read its position.
constexpr int kUnlockedVertices = 1;

using Smoother = std::unique_ptr<theSmoother>;

// One walk over the mesh's unlocked vertices, as the task walks a mesh.
void Walk(MeshTaskHost& host, twTriMesh* mesh, theSmoother* smoother, int passes = 1)
{
  // The smoother needs its app before the walk starts; ForEachPoint is not given one.
  smoother->app = &host.App();
  // ASSERT in a void helper leaves only Walk, not the calling test. After a failed walk the caller
  // runs on, so its own checks may fail as well.
  ASSERT_TRUE(mesh->ForEachPoint(smoother, kUnlockedVertices, 0, kMeshes, nullptr, passes));
}

// Every coordinate moved by a fixed pseudo-random amount in [-a, a] (z only
// when `lift`), the same for every run.
MeshShape Jittered(MeshShape shape, float a, bool lift = true)
{
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same sequence on
  // every platform. The expectations can therefore rest on one fixed shape.
  unsigned state = 12345u;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. A shifted state of 4194304
    // gives 0.25, then 0.25 * 2 - 1 = -0.5; with a = 0.2 the coordinate moves by -0.1. The top
    // value stays just under 1.
    return (static_cast<float>(state >> 8) / static_cast<float>(1u << 24)) * 2.0f - 1.0f;
  };
  // The shape came in by value, so the caller's own copy keeps its points.
  for (twVec3f& p : shape.points) {
    p.x += a * next();
    p.y += a * next();
    // Without lift no number is drawn for z, so the x and y offsets from the second point on
    // differ from those of a lifted run.
    p.z += lift ? a * next() : 0.0f;
  }
  return shape;
}

// Grid(n) vertex at column x, row y.
int GridVertex(int n, int x, int y) { return y * (n + 1) + x; }

// Sets the lock state of every vertex, the ones in `free` included, so it replaces earlier locks
// instead of adding to them. A later walk then visits just the vertices in `free`, and their rings
// keep the starting positions unless a ring vertex is free too.
void LockAllBut(twTriMesh* mesh, const std::set<int>& free)
{
  twPointSet* v = Vertices(mesh);
  for (int i = 0; i < v->GetNumElements(); ++i)
    v->SetElementLocked(i, !free.count(i));
}

// Creates a float attribute on the vertices and fills it with one value. The returned pointer
// leads into the attribute's own storage, so tests change single entries through it after the
// fill.
float* AddFloatField(twTriMesh* mesh, int id, float value)
{
  twPointSet* v = Vertices(mesh);
  EXPECT_TRUE(v->CreateAttribute(id));
  float* f = v->GetAttributeArrayFloat(id);
  for (int i = 0; i < v->GetNumElements(); ++i)
    f[i] = value;
  return f;
}

// The ring must not be empty, since the sum is divided by its size. Points are read from `p` at
// call time, so a caller that updates `p` between calls gets means over the updated points.
twVec3f Mean(const std::vector<twVec3f>& p, const std::vector<int>& ring)
{
  twVec3f s(0.0f, 0.0f, 0.0f);
  for (const int q : ring)
    s += p[q];
  return s / static_cast<float>(ring.size());
}

// Returns a copy in ascending vertex order, so the result outlives later changes to the mesh's own
// set.
std::vector<int> RingSet(twTriMesh* mesh, int v)
{
  const std::set<int>& r = mesh->GetVertexNeighbours2(v);
  return {r.begin(), r.end()};
}

// Distance from p to the nearest point of triangle (a, b, c).
float DistanceToTriangle(const twVec3f& p, const twVec3f& a, const twVec3f& b, const twVec3f& c)
{
  // The plane is split into regions by the dot products of the edges ab and ac with the vectors
  // from each corner to p. The corners and edges are tried in turn, and the inside of the face is
  // what remains.
  const twVec3f ab = b - a, ac = c - a, ap = p - a;
  const float d1 = ab.Dot(ap), d2 = ac.Dot(ap);
  // Behind a along both edges: corner a itself is nearest. The tests for b and c follow the same
  // pattern.
  if (d1 <= 0 && d2 <= 0)
    return Distance(p, a);
  const twVec3f bp = p - b;
  const float d3 = ab.Dot(bp), d4 = ac.Dot(bp);
  if (d3 >= 0 && d4 <= d3)
    return Distance(p, b);
  // vc is the unscaled weight of corner c; at or below zero, p lies on the far side of ab. Take a
  // = (0,0,0), b = (2,0,0), c = (0,2,0), p = (1,-1,0): d1 = 2, d3 = -2, vc = -8, so the fraction
  // along ab is 2 / 4, the nearest point is (1,0,0) and the distance is 1.
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0)
    return Distance(p, a + ab * (d1 / (d1 - d3)));
  const twVec3f cp = p - c;
  const float d5 = ab.Dot(cp), d6 = ac.Dot(cp);
  if (d6 >= 0 && d5 <= d6)
    return Distance(p, c);
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0)
    return Distance(p, a + ac * (d2 / (d2 - d6)));
  // Edge bc has no dot products of its own. Since bc = ac - ab, d4 - d3 is how far p lies from b
  // along bc, and d5 - d6 how far from c, both scaled by the edge length.
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return Distance(p, b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
  // The three weights add up to the squared length of the cross product of ab and ac. With the
  // triangle above and p = (0.5,0.5,3) they are 8, 4 and 4, so b and c count a quarter each, the
  // foot is (0.5,0.5,0) and the distance is 3.
  const float denom = 1.0f / (va + vb + vc);
  return Distance(p, a + ab * (vb * denom) + ac * (vc * denom));
}

// Tries each face, so it needs no search structure and shares no code with the mesh's own surface
// search. The distance has no sign: a point under the surface counts like one above it.
float DistanceToShape(const twVec3f& p, const MeshShape& shape)
{
  // Larger than any distance in these tests; a shape without faces returns it unchanged.
  float best = 1e30f;
  for (const auto& f : shape.faces)
    best = std::min(best, DistanceToTriangle(p, shape.points[f[0]], shape.points[f[1]], shape.points[f[2]]));
  return best;
}

// --- Plain and weighted Laplacian ------------------------------------------------------

TEST(PositionSmoother, FullStepPutsEachVertexOnItsRingMeanAsMovedSoFar)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const MeshShape shape = Jittered(MeshTaskShapes::Sphere(1.0f, 8, 12), 0.05f);
  twTriMesh* mesh = host.AddMesh(1, shape);
  twTriMesh* weighted = host.AddMesh(2, shape);
  ASSERT_TRUE(mesh && weighted);
  AddFloatField(weighted, kWeights, 1.0f);

  // Worked out before either mesh is walked, because Positions reports where the vertices are at
  // the time of the call.
  std::vector<twVec3f> expected = MeshTaskHost::Positions(mesh);
  // Writes each mean back into the array it reads from. Vertex 5 therefore sees the new places of
  // its neighbours 0 to 4 and the old places of those above it, as a walk in ascending order does.
  // Filling a second array would give different means.
  for (int v = 0; v < static_cast<int>(expected.size()); ++v)
    expected[v] = Mean(expected, RingSet(mesh, v));

  theLaplacianSmoothVec3fFunc plain(kPositions, 1.0f, false);
  Walk(host, mesh, &plain);
  // With a weight of 1 everywhere the weighted smoother has to land on the same points as the
  // plain one, so one expectation serves both.
  theWeightLaplacianSmoothVec3fFunc byWeight(kPositions, kWeights, 1.0f, false);
  Walk(host, weighted, &byWeight);
  const auto a = MeshTaskHost::Positions(mesh);
  const auto b = MeshTaskHost::Positions(weighted);
  for (size_t v = 0; v < expected.size(); ++v) {
    EXPECT_LT(Distance(a[v], expected[v]), 1e-6f) << v;
    EXPECT_LT(Distance(b[v], expected[v]), 1e-6f) << v;
  }
}

// Lifts one vertex over a flat ring and checks that the fraction it moves is the step multiplied
// by the weight.
TEST(PositionSmoother, WeightScalesTheStep)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const int n = 4;
  MeshShape shape = MeshShapes::Grid(n);
  const int c = GridVertex(n, 2, 2);
  shape.points[c].z = 1.0f;
  twTriMesh* mesh = host.AddMesh(1, shape);
  ASSERT_NE(mesh, nullptr);
  // The ring has to stay at z = 0 during the walk; otherwise the expected height would depend on
  // the vertices visited before c.
  LockAllBut(mesh, {c});
  // The neighbours get another weight than c, so the result tells whose weight counts. Reading
  // theirs would leave c at 1 - 0.5 * 0.25 = 0.875 instead of 0.75.
  float* w = AddFloatField(mesh, kWeights, 0.25f);
  w[c] = 0.5f;
  theWeightLaplacianSmoothVec3fFunc smoother(kPositions, kWeights, 0.5f, false);
  Walk(host, mesh, &smoother);
  // The ring lies flat at z = 0: a step of 0.5 * 0.5 toward it.
  EXPECT_NEAR(Vertices(mesh)->GetPoint(c)->z, 0.75f, 1e-6f);
}

// Every member that takes a step or weights: step 0 or weight 0 moves
// nothing anywhere.
TEST(PositionSmoother, ZeroStepOrZeroWeightMovesNothing)
{
  struct Case {
    std::string name;
    // True gives a full step with weights of 0, false a step of 0 with weights of 1. Just one of
    // the two factors is zero in each case, so each is shown to stop the movement by itself.
    bool zeroWeights;
    // Returns a new smoother that the caller owns. Each case builds its own inside the loop, so no
    // state passes from one mesh to the next.
    std::function<theSmoother*()> make;
    // The constrained member writes back the surface point it finds at
    // the vertex: the same point up to rounding.
    float tolerance = 0.0f;
  };
  const std::vector<Case> cases = {
      {"plain", false, [] { return new theLaplacianSmoothVec3fFunc(kPositions, 0.0f, true); }},
      {"weighted", true, [] { return new theWeightLaplacianSmoothVec3fFunc(kPositions, kWeights, 1.0f, true); }},
      {"super weighted", true,
       [] { return new theSuperWeightLaplacianSmoothVec3fFunc(kPositions, kWeights, 1.0f, 0, true); }},
      {"backup", true,
       [] { return new theBackupWeightLaplacianSmoothFunc<twVec3f, twVec3f>(kPositions, kWeights, 1.0f); }},
      {"min distance", false, [] { return new theLaplacianSmoothVec3fMinDistFunc(kPositions, 0.0f, true); }},
      {"built-in weighted", true, [] { return new theWeightUseBuildinSmootherFunc(kPositions, kWeights, 1.0f, 1); }},
      {"Coons", false, [] { return new theCoonsSmoothFunc(kPositions, 0.0f); }},
      {"Coons weighted", true, [] { return new theWeightCoonsSmoothFunc(kPositions, kWeights, 1.0f); }},
      {"normal dot weighted", true,
       [] { return new theWeightLaplacianSmoothOnNormalDotFunc(kPositions, kWeights, 1.0f, true, true); }},
      {"directional weighted", true,
       [] { return new theWeightLaplacianDirectionalSmoothVec3fFunc(kPositions, kWeights, 2, 1.0f, true); }},
      {"float", false,
       [] { return new theLaplacianSmoothVec3fOnFloatFunc(kPositions, 0.0f, kFloatField, 0.5f, true); }},
      {"constrained", false, [] { return new theConstrainedLaplacianSmoothPositionFunc(0.0f); }, 1e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = host.AddMesh(1, Jittered(MeshTaskShapes::Sphere(1.0f, 6, 10), 0.1f));
    ASSERT_NE(mesh, nullptr);
    // A dent, so that the one-sided smoother would move with any weight.
    Vertices(mesh)->GetPoint(0)->z = 0.5f;
    // The dent was written straight into the point, so the normals must be brought up to date for
    // the one-sided smoother to judge the side by the dented shape.
    mesh->UpdateNormals(false, false, false);
    AddFloatField(mesh, kWeights, c.zeroWeights ? 0.0f : 1.0f);
    // Zero lies under the float smoother's limit of 0.5, so its vertices are not held back by the
    // field and the zero step has to be what stops them.
    AddFloatField(mesh, kFloatField, 0.0f);
    // Taken after the dent, so that backup and current positions agree. The backup smoother works
    // from the backup, and one without the dent could show up as a move of vertex 0.
    Vertices(mesh)->BackupAttribute(kPositions);
    const auto before = MeshTaskHost::Positions(mesh);
    Smoother s(c.make());
    // Two passes, so that a change that builds up from pass to pass shows as well.
    Walk(host, mesh, s.get(), 2);
    const auto after = MeshTaskHost::Positions(mesh);
    // With a tolerance of 0 the comparison asks for exactly equal positions; the constrained case
    // alone has a margin.
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_LE(Distance(after[i], before[i]), c.tolerance) << i;
  }
}

// --- Over several rings ---------------------------------------------------------------

TEST(PositionSmoother, SuperTakesTheHeightOfTheSecondRingOnly)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const int n = 8;
  MeshShape shape = MeshShapes::Grid(n);
  // A flat mesh used just to read which vertices are neighbours. The heights are put into `shape`
  // afterwards, and the meshes under test are built from that.
  twTriMesh* probe = host.AddMesh(9, shape, false);
  const int c = GridVertex(n, 4, 4);
  const std::vector<int> first = RingSet(probe, c);
  // Holds c and its first ring. c has to be in it, because c is a neighbour of each of its own
  // neighbours and would otherwise end up in the second ring.
  std::set<int> near(first.begin(), first.end());
  near.insert(c);
  std::set<int> second;
  for (const int q : first)
    for (const int r : RingSet(probe, q))
      if (!near.count(r))
        second.insert(r);
  // Ring 2 at height 1, everything further out far higher: only ring 2
  // may set the height.
  for (int i = 0; i < static_cast<int>(shape.points.size()); ++i)
    if (second.count(i))
      shape.points[i].z = 1.0f;
    else if (!near.count(i))
      shape.points[i].z = 7.0f;
  // Ring 1 lies at 0, ring 2 at 1 and the rest at 7. Taking in ring 1 would pull the height under
  // 1, taking in anything further out would push it over 1, so a height of 1 is reached with ring
  // 2 alone.
  for (const bool weighted : {false, true}) {
    SCOPED_TRACE(weighted);
    twTriMesh* mesh = host.AddMesh(weighted ? 2 : 1, shape);
    ASSERT_NE(mesh, nullptr);
    LockAllBut(mesh, {c});
    AddFloatField(mesh, kWeights, 1.0f);
    // The two classes give the conditional two different pointer types, so one side is cast to the
    // common base. The argument 1 after the step is the ring setting under which ring 2 is
    // expected to count.
    Smoother s(weighted ? static_cast<theSmoother*>(
                              new theSuperWeightLaplacianSmoothVec3fFunc(kPositions, kWeights, 1.0f, 1, false))
                        : new theSuperLaplacianSmoothVec3fFunc(kPositions, 1.0f, 1, false));
    Walk(host, mesh, s.get());
    const twVec3f p = *Vertices(mesh)->GetPoint(c);
    // The second ring lies evenly around c, so its mean leaves x and y where they were.
    EXPECT_NEAR(p.x, 4.0f, 1e-6f);
    EXPECT_NEAR(p.y, 4.0f, 1e-6f);
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
  }
}

// --- Backup -----------------------------------------------------------------------------

TEST(PositionSmoother, BackupSmoothingTwiceEqualsOnce)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const MeshShape shape = Jittered(MeshTaskShapes::Sphere(1.0f, 8, 12), 0.08f);
  twTriMesh* once = host.AddMesh(1, shape);
  twTriMesh* twice = host.AddMesh(2, shape);
  ASSERT_TRUE(once && twice);
  // Both meshes get equal weights and an equal backup, so the number of passes is the one
  // difference between them.
  for (twTriMesh* m : {once, twice}) {
    float* w = AddFloatField(m, kWeights, 0.7f);
    // One weight that differs from the rest, so that the comparison also covers uneven steps.
    w[3] = 0.2f;
    Vertices(m)->BackupAttribute(kPositions);
  }
  const auto start = MeshTaskHost::Positions(once);
  using Backup = theBackupWeightLaplacianSmoothFunc<twVec3f, twVec3f>;
  Backup a(kPositions, kWeights, 1.0f);
  Walk(host, once, &a);
  Backup b(kPositions, kWeights, 1.0f);
  // Two passes here and one more with a fresh smoother below make three in all against one on the
  // other mesh. This covers both repeated passes in one walk and a new walk over the same backup.
  Walk(host, twice, &b, 2);
  Backup c(kPositions, kWeights, 1.0f);
  Walk(host, twice, &c);
  // Compared exactly, not within a tolerance: each pass starts from the same backup, so it repeats
  // the same arithmetic.
  EXPECT_EQ(MeshTaskHost::Positions(once), MeshTaskHost::Positions(twice));
  // Without this the test would also pass for a smoother that moves nothing.
  EXPECT_NE(MeshTaskHost::Positions(once), start);
}

TEST(PositionSmoother, BackupLeavesVerticesAddedSinceAlone)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const MeshShape shape = Jittered(MeshShapes::Grid(4), 0.2f);
  twTriMesh* mesh = host.AddMesh(1, shape);
  ASSERT_NE(mesh, nullptr);
  twPointSet* v = Vertices(mesh);
  v->BackupAttribute(kPositions);
  // The vertex count when the backup is made, 25 for this grid. Indices below it have a backup
  // slot, indices from it on do not.
  const int held = v->GetNumElements();
  ASSERT_EQ(v->GetAttributeBackupCount(kPositions), held);
  // Two vertices the backup has no slot for, next to vertex 11.
  const int probe = GridVertex(4, 1, 2);
  const int edgeA[2] = {probe, GridVertex(4, 2, 2)};
  const int edgeB[2] = {probe, GridVertex(4, 1, 3)};
  // BreakEdge answers with the index of the new vertex, so these checks pin the added ones to 25
  // and 26. The loops below depend on added vertices being exactly those from `held` on.
  ASSERT_EQ(mesh->BreakEdge(edgeA, 0.5f), held);
  ASSERT_EQ(mesh->BreakEdge(edgeB, 0.5f), held + 1);
  // Read after the edges are split, so it also covers the two new vertices. For the older ones it
  // still equals the backup, as nothing has been smoothed yet.
  const auto before = MeshTaskHost::Positions(mesh);
  // The mesh has no weight field here, and the check at the end expects a full step all the same.
  theBackupWeightLaplacianSmoothFunc<twVec3f, twVec3f> s(kPositions, kWeights, 1.0f);
  Walk(host, mesh, &s);
  const auto after = MeshTaskHost::Positions(mesh);
  for (int i = held; i < static_cast<int>(after.size()); ++i)
    EXPECT_EQ(after[i], before[i]) << i;
  // A vertex steps toward the backed-up places of its neighbours held by
  // the backup, never toward those added since.
  std::vector<int> heldRing;
  // Neighbours are asked for after the split. The two broken edges now lead from the probe to
  // vertices 25 and 26, which the filter drops, and four held neighbours remain.
  for (const int q : mesh->GetVertexNeighbours(probe))
    if (q < held)
      heldRing.push_back(q);
  ASSERT_EQ(heldRing.size(), 4u);
  // The mean is over `before`, although the walk may have moved lower-numbered neighbours by then:
  // the backup smoother reads the backed-up places.
  EXPECT_LT(Distance(after[probe], Mean(before, heldRing)), 1e-6f);
}

// --- One-sided, along the normal, one coordinate ---------------------------------------

TEST(PositionSmoother, OuterSideFillsDentsAndInnerSideFlattensBumps)
{
  struct Case {
    float height;  // of the centre vertex over the flat ring
    bool outer;
    bool moves;
  };
  // The outer side moves a vertex lying under its ring and leaves one above it; the inner side
  // does the opposite. Each side gets one case that moves and one that must not.
  const Case cases[] = {{-0.3f, true, true}, {0.3f, true, false}, {-0.3f, false, false}, {0.3f, false, true}};
  for (const Case& k : cases)
    for (const bool weighted : {false, true}) {
      SCOPED_TRACE(std::to_string(k.height) + (k.outer ? " outer" : " inner") + (weighted ? " weighted" : ""));
      MeshTaskHost host;
      ASSERT_TRUE(host.Started());
      const int n = 4;
      MeshShape shape = MeshShapes::Grid(n);
      const int c = GridVertex(n, 2, 2);
      shape.points[c].z = k.height;
      twTriMesh* mesh = host.AddMesh(1, shape);
      ASSERT_NE(mesh, nullptr);
      // Settles which way is out: the surface must face +z, or dent and bump would change places
      // and the table above would be wrong.
      ASSERT_GT(Vertices(mesh)->GetNormal(GridVertex(n, 1, 1), 0).z, 0.9f);
      LockAllBut(mesh, {c});
      AddFloatField(mesh, kWeights, 1.0f);
      Smoother s(weighted ? static_cast<theSmoother*>(
                                new theWeightLaplacianSmoothOnNormalDotFunc(kPositions, kWeights, 1.0f, k.outer, false))
                          : new theLaplacianSmoothOnNormalDotFunc(kPositions, 1.0f, k.outer, false));
      Walk(host, mesh, s.get());
      // A full step with weight 1 puts the centre on its flat ring at z = 0; a vertex on the wrong
      // side keeps its height.
      EXPECT_NEAR(Vertices(mesh)->GetPoint(c)->z, k.moves ? 0.0f : k.height, 1e-6f);
    }
}

TEST(PositionSmoother, NormalDirectionMovesAlongTheNormalOnly)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const int n = 4;
  const int c = GridVertex(n, 2, 2);
  // The mesh is added flat and the centre moved afterwards without UpdateNormals, so its stored
  // normal still points straight up.
  twTriMesh* mesh = host.AddMesh(1, MeshShapes::Grid(n));
  ASSERT_NE(mesh, nullptr);
  // Off the ring's centre across the surface and above it; the normal
  // stays the flat one.
  *Vertices(mesh)->GetPoint(c) = twVec3f(2.3f, 1.8f, 0.4f);
  LockAllBut(mesh, {c});
  theLaplacianSmoothOnNormalDirectionFunc s(1.0f, 0.9f, false);
  Walk(host, mesh, &s);
  // The full step toward the ring's centre at (2, 2, 0) would be (-0.3, 0.2, -0.4). Along the
  // normal (0, 0, 1) just the -0.4 is left, so the vertex ends at (2.3, 1.8, 0).
  const twVec3f p = *Vertices(mesh)->GetPoint(c);
  EXPECT_FLOAT_EQ(p.x, 2.3f);
  EXPECT_FLOAT_EQ(p.y, 1.8f);
  EXPECT_NEAR(p.z, 0.0f, 1e-6f);
}

TEST(PositionSmoother, DirectionalMovesOneCoordinate)
{
  // Axes 0 to 2 are x, y and z. Axis 3 names no coordinate and checks that such a value moves
  // nothing.
  for (int axis = 0; axis <= 3; ++axis)
    for (const bool weighted : {false, true}) {
      SCOPED_TRACE(std::to_string(axis) + (weighted ? " weighted" : ""));
      MeshTaskHost host;
      ASSERT_TRUE(host.Started());
      twTriMesh* mesh = host.AddMesh(1, Jittered(MeshTaskShapes::Sphere(1.0f, 6, 10), 0.1f));
      ASSERT_NE(mesh, nullptr);
      AddFloatField(mesh, kWeights, 1.0f);
      const auto before = MeshTaskHost::Positions(mesh);
      Smoother s(weighted
                     ? static_cast<theSmoother*>(
                           new theWeightLaplacianDirectionalSmoothVec3fFunc(kPositions, kWeights, axis, 1.0f, false))
                     : new theLaplacianDirectionalSmoothVec3fFunc(kPositions, axis, 1.0f, false));
      Walk(host, mesh, s.get());
      const auto after = MeshTaskHost::Positions(mesh);
      int moved = 0;
      for (size_t i = 0; i < after.size(); ++i)
        for (int k = 0; k < 3; ++k) {
          // The other coordinates must be untouched to the last bit. With axis 3 this branch takes
          // all three, so the whole position is compared.
          if (k != axis) {
            EXPECT_EQ(after[i][k], before[i][k]) << i;
          } else {
            // Counts changed values instead of asking for a change at every vertex, since a single
            // vertex may happen to stay where it is.
            moved += after[i][k] != before[i][k];
          }
        }
      EXPECT_EQ(moved > 0, axis <= 2);
    }
}

// --- Float field ------------------------------------------------------------------------

TEST(PositionSmoother, FloatFieldHoldsVerticesOverTheThresholdAndMutesFullNeighbours)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const int n = 4;
  MeshShape shape = Jittered(MeshShapes::Grid(n), 0.2f);
  const int c = GridVertex(n, 2, 2);
  const int muted = GridVertex(n, 3, 2);
  // Far above the grid, so that the mean over the ring would visibly rise if this neighbour were
  // counted.
  shape.points[muted].z = 5.0f;
  twTriMesh* mesh = host.AddMesh(1, shape);
  ASSERT_NE(mesh, nullptr);
  float* f = AddFloatField(mesh, kFloatField, 0.0f);
  // A field value of 1 takes the vertex out of its neighbours' means altogether.
  f[muted] = 1.0f;
  const int held = GridVertex(n, 4, 0);  // no neighbour of c
  // Over the limit of 0.5 but under 1, so the vertex should be held by the limit itself. Being no
  // neighbour of c, it has no part in the mean checked below.
  f[held] = 0.6f;
  const auto before = MeshTaskHost::Positions(mesh);
  // `held` must be unlocked: if it were locked, it would stay put for that reason and the limit
  // would not be tested.
  LockAllBut(mesh, {c, held});
  theLaplacianSmoothVec3fOnFloatFunc s(kPositions, 1.0f, kFloatField, 0.5f, false);
  Walk(host, mesh, &s);
  const auto after = MeshTaskHost::Positions(mesh);
  EXPECT_EQ(after[held], before[held]);
  // The mean is divided by the number of neighbours left after dropping the muted one, not by the
  // full ring size.
  std::vector<int> ring;
  for (const int q : RingSet(mesh, c))
    if (q != muted)
      ring.push_back(q);
  EXPECT_LT(Distance(after[c], Mean(before, ring)), 1e-6f);
}

// --- Slivers ------------------------------------------------------------------------------

TEST(PositionSmoother, SliverMovesOnlyVerticesOfNarrowFaces)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const int n = 4;
  twTriMesh* plain = host.AddMesh(1, MeshShapes::Grid(n));
  ASSERT_NE(plain, nullptr);
  const auto flat = MeshTaskHost::Positions(plain);
  // The second argument is the angle limit in degrees, while angleLimit() answers in radians, as
  // the factory test shows.
  theLaplacianSmoothSliverFunc spare(1.0f, 10.0f, false);
  Walk(host, plain, &spare);
  EXPECT_EQ(MeshTaskHost::Positions(plain), flat);  // all angles are 45 or 90 degrees

  // Vertex (2, 2) pushed almost onto (3, 3): faces with an angle under
  // 10 degrees appear around it.
  MeshShape shape = MeshShapes::Grid(n);
  const int c = GridVertex(n, 2, 2);
  // A triangle of this point with (3, 2) and (3, 3) has an angle at (3, 2) whose tangent is 0.1 /
  // 0.9, about 6.3 degrees and so under the limit of 10.
  shape.points[c] = twVec3f(2.9f, 2.9f, 0.0f);
  twTriMesh* mesh = host.AddMesh(2, shape);
  ASSERT_NE(mesh, nullptr);
  const int far = GridVertex(n, 0, 0);
  // The far corner is left unlocked on purpose. Its faces do not touch c and keep their wide
  // angles, so if it stays, the angle test kept it there.
  LockAllBut(mesh, {c, far});
  const auto before = MeshTaskHost::Positions(mesh);
  theLaplacianSmoothSliverFunc s(1.0f, 10.0f, false);
  Walk(host, mesh, &s);
  const auto after = MeshTaskHost::Positions(mesh);
  // All other vertices around c are locked, so `before` still holds their places when c is
  // visited, and a full step lands on their plain mean.
  EXPECT_LT(Distance(after[c], Mean(before, mesh->GetVertexNeighbours(c))), 1e-6f);
  EXPECT_EQ(after[far], before[far]);
}

// --- Coons ----------------------------------------------------------------------------------

TEST(PositionSmoother, CoonsKeepsTheCentroidOfARegularGrid)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const int n = 4;
  const int c = GridVertex(n, 2, 2);
  for (const bool weighted : {false, true}) {
    SCOPED_TRACE(weighted);
    for (const bool displaced : {false, true}) {
      MeshShape shape = MeshShapes::Grid(n);
      if (displaced)
        shape.points[c] = twVec3f(2.2f, 1.9f, 0.0f);
      // Gives the four meshes on this one host the separate indices 1 to 4: weighted and
      // displaced, for instance, is 1 * 2 + 1 + 1 = 4.
      twTriMesh* mesh = host.AddMesh(weighted * 2 + displaced + 1, shape);
      ASSERT_NE(mesh, nullptr);
      AddFloatField(mesh, kWeights, 1.0f);
      LockAllBut(mesh, {c});
      Smoother s(weighted ? static_cast<theSmoother*>(new theWeightCoonsSmoothFunc(kPositions, kWeights, 1.0f))
                          : new theCoonsSmoothFunc(kPositions, 1.0f));
      Walk(host, mesh, s.get());
      const twVec3f p = *Vertices(mesh)->GetPoint(c);
      // The displaced vertex starts about 0.22 from the centre and has to move by more than 0.05.
      // The check does not fix where it ends; the undisplaced vertex has to stay at its place.
      if (displaced)
        EXPECT_GT(Distance(p, shape.points[c]), 0.05f);
      else
        EXPECT_LT(Distance(p, shape.points[c]), 1e-6f);
    }
  }
}

// --- Built-in ---------------------------------------------------------------------------------

TEST(PositionSmoother, BuiltInHandsEachVertexToTheMesh)
{
  const MeshShape shape = Jittered(MeshTaskShapes::Sphere(1.0f, 6, 10), 0.1f);
  // The same three modes that the factory sets for its built-in methods.
  for (const unsigned mode : {1u, 2u, 8u})
    for (const bool weighted : {false, true}) {
      SCOPED_TRACE(std::to_string(mode) + (weighted ? " weighted" : ""));
      MeshTaskHost host;
      ASSERT_TRUE(host.Started());
      twTriMesh* mesh = host.AddMesh(1, shape);
      twTriMesh* byHand = host.AddMesh(2, shape);
      ASSERT_TRUE(mesh && byHand);
      // Half weights give a strength of 0.8 * 0.5 = 0.4, and the zero at vertex 4 adds one that
      // gets no strength. The unweighted smoother has to ignore the field.
      float* w = AddFloatField(mesh, kWeights, 0.5f);
      w[4] = 0.0f;
      Smoother s(weighted
                     ? static_cast<theSmoother*>(new theWeightUseBuildinSmootherFunc(kPositions, kWeights, 0.8f, mode))
                     : new theUseBuildinSmootherFunc(kPositions, 0.8f, mode));
      Walk(host, mesh, s.get());
      // Repeats the walk by hand in ascending order, with the same product of step and weight. The
      // positions are then compared exactly, so another order or another way of forming the
      // strength would show.
      for (int v = 0; v < Vertices(byHand)->GetNumElements(); ++v)
        byHand->ApplyVertexOperationAt(kPositions, v, weighted ? 0.8f * w[v] : 0.8f, mode, false);
      EXPECT_EQ(MeshTaskHost::Positions(mesh), MeshTaskHost::Positions(byHand));
    }
}

// --- Min distance -----------------------------------------------------------------------------

TEST(PositionSmoother, MinDistanceReadsThePassStartAndDropsItsCopy)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const MeshShape shape = Jittered(MeshShapes::Grid(4), 0.2f);
  twTriMesh* mesh = host.AddMesh(1, shape);
  ASSERT_NE(mesh, nullptr);
  const auto before = MeshTaskHost::Positions(mesh);
  const int v = GridVertex(4, 2, 2);
  theLaplacianSmoothVec3fMinDistFunc s(kPositions, 0.5f, false);
  Walk(host, mesh, &s);
  // The smoother keeps the positions from the start of the pass in an extra attribute; it must be
  // gone once the walk is over.
  EXPECT_FALSE(Vertices(mesh)->HasAttribute(theLaplacianSmoothVec3fMinDistFunc::kPassStart));
  // Every vertex from the positions at the start of the pass, not from
  // those its lower-numbered neighbours have moved to.
  twVec3f sum(0, 0, 0), unit(0, 0, 0);
  float shortest = 1e20f;
  const std::vector<int> ring = RingSet(mesh, v);
  // Collects the summed offsets, the summed unit directions and the shortest edge. The jitter of
  // at most 0.2 per coordinate keeps grid neighbours well apart, so no offset has length zero.
  for (const int q : ring) {
    const twVec3f d = before[q] - before[v];
    sum += d;
    unit += d / d.Length();
    shortest = std::min(shortest, d.Length());
  }
  const float c = static_cast<float>(ring.size());
  // One part in a hundred is the plain mean offset, the rest the mean direction scaled by the
  // shortest edge. For two neighbours at +1 and -3 along x the directions cancel, and the move is
  // -2 * 0.01 * 0.5 / 2 = -0.005, where a plain half step would be -0.5.
  const twVec3f expected = before[v] + sum * (0.01f * 0.5f / c) + unit * (0.99f * 0.5f * shortest / c);
  EXPECT_LT(Distance(*Vertices(mesh)->GetPoint(v), expected), 1e-6f);
}

// --- Empty neighbourhoods ---------------------------------------------------------------------

// Hands a walk on to a smoother and keeps what the walk does not show
// afterwards: every answer of Apply, and the positions as End leaves them
// (the mesh drops vertices without faces once the walk is over).
class Recorder : public twPointFunc {
public:
  // Keeps the pointer without owning it, so the smoother has to outlive the recorder.
  explicit Recorder(theSmoother* inner) : inner_(inner) {}
  void Begin() override
  {
    // The walk sets these fields on the recorder, as that is the functor it was given. They must
    // reach the inner smoother before its Begin, which may already need the mesh. Both objects are
    // cut down to the shared base, so their other members stay as they are.
    static_cast<twMeshFunctorFields&>(*inner_) = static_cast<twMeshFunctorFields&>(*this);
    inner_->Begin();
  }
  bool ProcessAll(int value) override { return inner_->ProcessAll(value); }
  bool Apply(int v) override
  {
    const bool answer = inner_->Apply(v);
    // Stored in the order of the visits, so the first entry belongs to the first vertex of the
    // walk.
    answers.push_back({v, answer});
    return answer;
  }
  void End() override
  {
    // The inner End runs first, so that anything it still writes is in the positions read
    // afterwards.
    inner_->End();
    positions = MeshTaskHost::Positions(mesh);
  }

  std::vector<std::pair<int, bool>> answers;
  std::vector<twVec3f> positions;

private:
  theSmoother* inner_;
};

// A vertex without faces (the first one here) stays where it is, and Apply
// answers true, so that the walk goes on over the rest.
TEST(PositionSmoother, AVertexWithoutFacesStaysAndThePassGoesOn)
{
  struct Case {
    std::string name;
    std::function<theSmoother*()> make;
  };
  const std::vector<Case> cases = {
      {"plain", [] { return new theLaplacianSmoothVec3fFunc(kPositions, 1.0f, true); }},
      {"weighted", [] { return new theWeightLaplacianSmoothVec3fFunc(kPositions, kWeights, 1.0f, true); }},
      {"super", [] { return new theSuperLaplacianSmoothVec3fFunc(kPositions, 1.0f, 1, true); }},
      {"super weighted",
       [] { return new theSuperWeightLaplacianSmoothVec3fFunc(kPositions, kWeights, 1.0f, 1, true); }},
      {"backup", [] { return new theBackupWeightLaplacianSmoothFunc<twVec3f, twVec3f>(kPositions, kWeights, 1.0f); }},
      {"min distance", [] { return new theLaplacianSmoothVec3fMinDistFunc(kPositions, 1.0f, true); }},
      {"Coons", [] { return new theCoonsSmoothFunc(kPositions, 1.0f); }},
      {"Coons weighted", [] { return new theWeightCoonsSmoothFunc(kPositions, kWeights, 1.0f); }},
      {"normal direction", [] { return new theLaplacianSmoothOnNormalDirectionFunc(1.0f, 0.9f, true); }},
      {"normal dot", [] { return new theLaplacianSmoothOnNormalDotFunc(kPositions, 1.0f, false, true); }},
      {"normal dot weighted",
       [] { return new theWeightLaplacianSmoothOnNormalDotFunc(kPositions, kWeights, 1.0f, false, true); }},
      {"directional", [] { return new theLaplacianDirectionalSmoothVec3fFunc(kPositions, 2, 1.0f, true); }},
      {"directional weighted",
       [] { return new theWeightLaplacianDirectionalSmoothVec3fFunc(kPositions, kWeights, 2, 1.0f, true); }},
      {"float", [] { return new theLaplacianSmoothVec3fOnFloatFunc(kPositions, 1.0f, kFloatField, 0.5f, true); }},
      {"sliver", [] { return new theLaplacianSmoothSliverFunc(1.0f, 60.0f, true); }},
      {"constrained", [] { return new theConstrainedLaplacianSmoothPositionFunc(1.0f); }},
  };
  // A cone over a square (apex 5, high above its ring mean, so that every
  // member moves it; the sliver one with its limit at 60 degrees), and a
  // lone triangle on vertex 0 whose face is deleted before the walk.
  MeshShape shape;
  // Point 0 with 6 and 7 forms the lone triangle, 1 to 4 the square and 5 the apex. Each side face
  // has an angle of about 27 degrees at the apex, which brings it under the sliver case's limit of
  // 60.
  shape.points = {{5, 5, 5}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 2.0f}, {6, 5, 5}, {5, 6, 5}};
  // The lone triangle stands last, as face 6, the index deleted below. The first two faces close
  // the bottom of the cone.
  shape.faces = {{1, 3, 2}, {1, 4, 3}, {1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}, {0, 6, 7}};
  const int lone = 0;
  const int apex = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = host.AddMesh(1, shape);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(Vertices(mesh)->GetNumElements(), 8);
    // Takes away the single face of vertex 0. The count checked next makes sure that its vertices
    // are still there, or the walk would have no vertex without faces to visit.
    mesh->DeleteFaces({6}, nullptr, nullptr, true);
    ASSERT_EQ(Vertices(mesh)->GetNumElements(), 8);
    AddFloatField(mesh, kWeights, 1.0f);
    AddFloatField(mesh, kFloatField, 0.0f);
    // The one-sided members move the apex (a bump) on their inner side.
    Vertices(mesh)->BackupAttribute(kPositions);
    const auto before = MeshTaskHost::Positions(mesh);
    Smoother s(c.make());
    // The recorder is a plain point functor and not a theSmoother, so Walk cannot take it; the
    // next lines do what Walk does.
    Recorder walk(s.get());
    walk.app = &host.App();
    ASSERT_TRUE(mesh->ForEachPoint(&walk, kUnlockedVertices, 0, kMeshes, nullptr, 1));
    ASSERT_FALSE(walk.answers.empty());
    // Vertex 0 comes first in the walk, so a false answer there could cut off all the vertices
    // after it.
    EXPECT_EQ(walk.answers.front(), std::make_pair(lone, true));
    for (const auto& [v, answer] : walk.answers)
      EXPECT_TRUE(answer) << v;
    // Uses the positions recorded at End. By now the mesh may hold fewer vertices, and the indices
    // would no longer match `before`.
    ASSERT_EQ(walk.positions.size(), before.size());
    EXPECT_EQ(walk.positions[lone], before[lone]);
    // Shows that the smoother really worked after passing the lone vertex.
    EXPECT_NE(walk.positions[apex], before[apex]);
    // Checked for every case, though these two attributes belong to the constrained smoother: no
    // working data may stay behind, even with a vertex that has no faces.
    EXPECT_FALSE(Vertices(mesh)->HasAttribute(theConstrainedLaplacianSmoothPositionFunc::kWorking));
    EXPECT_FALSE(Vertices(mesh)->HasAttribute(theConstrainedLaplacianSmoothPositionFunc::kSurfacePoints));
  }
}

// --- Staying on surfaces ------------------------------------------------------------------------

TEST(PositionSmoother, ConstrainedSmootherKeepsVerticesOnTheSurfaceAndResamplesUV)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const MeshShape shape = Jittered(MeshTaskShapes::Sphere(1.0f, 8, 12), 0.05f);
  twTriMesh* mesh = host.AddMesh(1, shape);
  ASSERT_NE(mesh, nullptr);
  twPointSet* v = Vertices(mesh);
  constexpr int kUV = theConstrainedLaplacianSmoothPositionFunc::kTexCoords;
  ASSERT_TRUE(v->CreateAttribute(kUV));
  // Coordinates linear in the position: resampled anywhere on a face they
  // are again (x, y) of the point.
  auto* uv = static_cast<twVec2f*>(v->GetAttributeData(kUV));
  for (int i = 0; i < v->GetNumElements(); ++i)
    uv[i] = twVec2f(shape.points[i].x, shape.points[i].y);
  // Red linear in z as well, alpha the same everywhere.
  ASSERT_TRUE(v->CreateAttribute(33));
  // Heights reach at most 1.05 either way, so red runs from 15 to 225 and fits a byte without
  // being clipped.
  auto red = [](float z) { return 120.0f + 100.0f * z; };
  for (int i = 0; i < v->GetNumElements(); ++i) {
    TData32 c;
    c.rgba = {static_cast<uint8_t>(std::lround(red(shape.points[i].z))), 10, 20, 77};
    v->SetColour(i, &c);
  }
  // One pass: a second one would stay on the first one's surface, not on
  // the shape's.
  theConstrainedLaplacianSmoothPositionFunc s(0.8f);
  Walk(host, mesh, &s);
  EXPECT_FALSE(v->HasAttribute(theConstrainedLaplacianSmoothPositionFunc::kWorking));
  EXPECT_FALSE(v->HasAttribute(theConstrainedLaplacianSmoothPositionFunc::kSurfacePoints));
  const auto after = MeshTaskHost::Positions(mesh);
  int moved = 0;
  // Fetched again because the walk adds and removes other attributes, and the earlier pointer
  // should not be relied on after that.
  uv = static_cast<twVec2f*>(v->GetAttributeData(kUV));
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_LT(DistanceToShape(after[i], shape), 1e-5f) << i;
    // Counts real moves, so that the distance check cannot be met just by leaving the vertices
    // where they were.
    moved += Distance(after[i], shape.points[i]) > 1e-3f;
    EXPECT_NEAR(uv[i].x, after[i].x, 1e-5f) << i;
    EXPECT_NEAR(uv[i].y, after[i].y, 1e-5f) << i;
    // Red is off by up to 0.5 from rounding when stored and by up to 1 if the blend is cut, 1.5
    // together, which the margin of 1.6 covers.
    const TData32 c = *v->GetColour(static_cast<int>(i));
    // Bytes: the blend may be cut rather than rounded.
    EXPECT_NEAR(c.rgba.r, red(after[i].z), 1.6f) << i;
    EXPECT_NEAR(c.rgba.a, 77, 1) << i;
  }
  EXPECT_GT(moved, 10);
}

// A constrained mesh lying on a sphere (mesh 1): its vertices keep vertex
// points of the sphere in attribute 32.
twTriMesh* AddConstrainedCopy(MeshTaskHost& host, const MeshShape& ground, int groundIndex, int index)
{
  // The copy has the same points as the ground, so vertex i starts exactly on vertex i of the
  // sphere and can name it as its surface point.
  twTriMesh* mesh = host.AddMesh(index, ground, false, kConstrainedMeshes);
  if (!mesh)
    return nullptr;
  twPointSet* v = Vertices(mesh);
  // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. For the
  // same reason a failed AddMesh comes back as a null pointer for the caller to check.
  EXPECT_TRUE(v->CreateAttribute(32));
  for (int i = 0; i < v->GetNumElements(); ++i) {
    ConstrainedPoint p;
    p.kind = 1;
    p.meshId = groundIndex;
    p.element = i;
    p.face = {0.0f, 0.0f};
    v->SetAttr32Value(i, &p);
  }
  return mesh;
}

TEST(PositionSmoother, ReConstrainedVerticesStayOnTheirSurface)
{
  struct Case {
    std::string name;
    // The argument switches re-constraint on or off, so both runs of a case differ in nothing
    // else.
    std::function<theSmoother*(bool)> make;
  };
  const std::vector<Case> cases = {
      {"plain", [](bool r) { return new theLaplacianSmoothVec3fFunc(kPositions, 1.0f, r); }},
      {"weighted", [](bool r) { return new theWeightLaplacianSmoothVec3fFunc(kPositions, kWeights, 1.0f, r); }},
      {"super", [](bool r) { return new theSuperLaplacianSmoothVec3fFunc(kPositions, 1.0f, 1, r); }},
      {"min distance", [](bool r) { return new theLaplacianSmoothVec3fMinDistFunc(kPositions, 1.0f, r); }},
      {"normal dot", [](bool r) { return new theLaplacianSmoothOnNormalDotFunc(kPositions, 1.0f, false, r); }},
      {"directional", [](bool r) { return new theLaplacianDirectionalSmoothVec3fFunc(kPositions, 0, 1.0f, r); }},
      {"float", [](bool r) { return new theLaplacianSmoothVec3fOnFloatFunc(kPositions, 1.0f, kFloatField, 0.5f, r); }},
  };
  const MeshShape ground = MeshTaskShapes::Sphere(1.0f, 8, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    // Must stand at index 1, the mesh id that the surface points of both copies refer to.
    twTriMesh* sphere = host.AddMesh(1, ground);
    twTriMesh* on = AddConstrainedCopy(host, ground, 1, 2);
    twTriMesh* off = AddConstrainedCopy(host, ground, 1, 3);
    ASSERT_TRUE(sphere && on && off);
    for (twTriMesh* m : {on, off}) {
      AddFloatField(m, kWeights, 1.0f);
      AddFloatField(m, kFloatField, 0.0f);
    }
    Smoother keep(c.make(true));
    Walk(host, on, keep.get());
    Smoother loose(c.make(false));
    Walk(host, off, loose.get());

    twPointSet* v = Vertices(on);
    const auto after = MeshTaskHost::Positions(on);
    const auto free = MeshTaskHost::Positions(off);
    // The largest distance over all vertices is enough: without re-constraint some vertex has to
    // leave the surface, not each of them.
    float worstLoose = 0.0f;
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_LT(DistanceToShape(after[i], ground), 1e-5f) << i;
      // The stored surface point is where the vertex is.
      const ConstrainedPoint p = *v->GetAttr32Value(static_cast<int>(i));
      EXPECT_EQ(p.meshId, 1);
      twVec3f at;
      // Turns the stored surface point back into a position on the sphere. A smoother that moved
      // the vertex without updating attribute 32 would fail the comparison after it.
      ASSERT_TRUE(sphere->GetSurfacePointPosition(p, at, 0)) << i;
      EXPECT_LT(Distance(at, after[i]), 1e-5f) << i;
      worstLoose = std::max(worstLoose, DistanceToShape(free[i], ground));
    }
    // Without re-constraint the same smoother leaves the surface.
    EXPECT_GT(worstLoose, 1e-3f);
  }
}

// --- Factory --------------------------------------------------------------------------------------

TEST(PositionSmootherFactory, MethodTable)
{
  struct Row {
    int method;
    bool weighted;
    bool useBackup;
    long superRings;
    // A reference suffices, as type_info objects live until the program ends.
    const std::type_info& type;
  };
  using Backup = theBackupWeightLaplacianSmoothFunc<twVec3f, twVec3f>;
  // The backup class needs both weighted and useBackup, and then wins over the ring count, as in
  // the row {0, true, true, 2}. Some methods ignore those flags: 1 stays the min distance smoother
  // and 13 the weighted directional one. Method 7 ignores the ring count, and numbers outside the
  // table, such as 23 and -1, give the plain smoother.
  const Row rows[] = {
      {0, false, false, 0, typeid(theLaplacianSmoothVec3fFunc)},
      {0, false, true, 0, typeid(theLaplacianSmoothVec3fFunc)},
      {0, false, false, 2, typeid(theSuperLaplacianSmoothVec3fFunc)},
      {0, true, false, 0, typeid(theWeightLaplacianSmoothVec3fFunc)},
      {0, true, false, 2, typeid(theSuperWeightLaplacianSmoothVec3fFunc)},
      {0, true, true, 2, typeid(Backup)},
      {1, true, true, 0, typeid(theLaplacianSmoothVec3fMinDistFunc)},
      {2, true, false, 0, typeid(theUseBuildinSmootherFunc)},
      {3, false, false, 0, typeid(theCoonsSmoothFunc)},
      {3, true, true, 0, typeid(theWeightCoonsSmoothFunc)},
      {4, true, true, 0, typeid(theLaplacianSmoothOnNormalDirectionFunc)},
      {20, false, false, 0, typeid(theLaplacianSmoothOnNormalDirectionFunc)},
      {5, false, false, 0, typeid(theUseBuildinSmootherFunc)},
      {5, true, false, 0, typeid(theWeightUseBuildinSmootherFunc)},
      {6, false, true, 0, typeid(theUseBuildinSmootherFunc)},
      {6, true, false, 0, typeid(theWeightUseBuildinSmootherFunc)},
      {7, true, true, 1, typeid(theLaplacianSmoothVec3fFunc)},
      {8, false, false, 0, typeid(theLaplacianSmoothVec3fFunc)},
      {9, false, true, 0, typeid(theLaplacianSmoothOnNormalDotFunc)},
      {9, true, false, 0, typeid(theWeightLaplacianSmoothOnNormalDotFunc)},
      {9, true, true, 0, typeid(Backup)},
      {10, false, false, 0, typeid(theLaplacianSmoothOnNormalDotFunc)},
      {10, true, false, 0, typeid(theWeightLaplacianSmoothOnNormalDotFunc)},
      {10, true, true, 0, typeid(Backup)},
      {11, false, false, 0, typeid(theLaplacianDirectionalSmoothVec3fFunc)},
      {12, true, false, 0, typeid(theWeightLaplacianDirectionalSmoothVec3fFunc)},
      {13, true, true, 0, typeid(theWeightLaplacianDirectionalSmoothVec3fFunc)},
      {14, true, true, 0, typeid(Backup)},
      {15, false, true, 0, typeid(theLaplacianSmoothOnNormalDotFunc)},
      {16, true, false, 0, typeid(theWeightLaplacianSmoothOnNormalDotFunc)},
      {17, false, false, 0, typeid(theLaplacianSmoothVec3fFunc)},
      {18, true, false, 0, typeid(theLaplacianSmoothVec3fFunc)},
      {19, true, true, 0, typeid(theLaplacianSmoothVec3fOnFloatFunc)},
      {21, true, true, 0, typeid(theLaplacianSmoothSliverFunc)},
      {22, true, true, 0, typeid(theConstrainedLaplacianSmoothPositionFunc)},
      {23, false, false, 0, typeid(theLaplacianSmoothVec3fFunc)},
      {-1, true, false, 0, typeid(theLaplacianSmoothVec3fFunc)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("method " + std::to_string(r.method) + (r.weighted ? " weighted" : "") +
                 (r.useBackup ? " backup" : "") + " super " + std::to_string(r.superRings));
    twTaskDataSmoothMesh record;
    record.positionMethod = r.method;
    record.weighted = r.weighted;
    record.useBackup = r.useBackup;
    record.floatThreshold = 0.375f;
    // Create hands over ownership of the new smoother, and the unique pointer frees it at the end
    // of each row.
    Smoother s(twPositionSmootherFactory::Create(record, 0.6f, r.superRings));
    ASSERT_NE(s, nullptr);
    // Compares the exact class of the object. A dynamic_cast would also accept a derived class and
    // could not tell such a pair apart.
    EXPECT_EQ(typeid(*s), r.type);
    EXPECT_TRUE(s->refreshNormals);
    if (auto* p = dynamic_cast<thePositionSmoother*>(s.get())) {
      // Of the methods, 0, 3 and 9 to 16 have a weighted form that reports its attribute here. For
      // the others -1 is expected even when the record asks for weights.
      const bool weightedClass = r.weighted && (r.method == 0 || r.method == 3 || (r.method >= 9 && r.method <= 16));
      EXPECT_EQ(p->weightAttribute(), weightedClass ? kWeights : -1);
      // The sliver smoother takes a full step whatever step is passed in; the others get the 0.6
      // handed to Create.
      EXPECT_FLOAT_EQ(p->step(), r.method == 21 ? 1.0f : 0.6f);
    }
    if (auto* b = dynamic_cast<theUseBuildinSmootherFunc*>(s.get())) {
      EXPECT_EQ(b->mode(), r.method == 2 ? 1u : (r.method == 5 ? 2u : 8u));
    }
    if (auto* d = dynamic_cast<theLaplacianDirectionalSmoothVec3fFunc*>(s.get())) {
      // Methods 11, 12 and 13 stand for x, y and z, so method 13 gives axis 2.
      EXPECT_EQ(d->axis(), r.method - 11);
    }
    if (auto* d = dynamic_cast<theLaplacianSmoothOnNormalDotFunc*>(s.get())) {
      // Method 10 is the one that works on the inner side; 9, 15 and 16 take the outer side.
      EXPECT_EQ(d->outer(), r.method != 10);
    }
    if (auto* f = dynamic_cast<theLaplacianSmoothVec3fOnFloatFunc*>(s.get())) {
      EXPECT_EQ(f->floatAttribute(), kFloatField);
      // The limit comes from the record, not from an argument of Create; 0.375 has an exact float
      // value.
      EXPECT_FLOAT_EQ(f->threshold(), 0.375f);
    }
    if (auto* f = dynamic_cast<theLaplacianSmoothSliverFunc*>(s.get())) {
      // The factory sets a limit of 10 degrees, which is about 0.1745 in radians.
      EXPECT_FLOAT_EQ(f->angleLimit(), 10.0f * std::numbers::pi_v<float> / 180.0f);
    }
  }
}

}  // namespace

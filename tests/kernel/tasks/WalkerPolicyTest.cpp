// The policies of the second walker family: closed and open cross
// sections, sections of a given length along the surface and in space,
// the ray seeds and the closest-point seeds, hidden faces as a boundary,
// and a walker reused after a run on another mesh.

#include "CrossSectionSwitch2.h"
#include "FixedPlaneSeedRayTracer.h"
#include "SeedClosestPoint.h"
#include "SeedClosestPointMultiTry.h"
#include "SeedRayTracer.h"
#include "StartEndSwitch2.h"
#include "StartSpaceDistance2.h"
#include "StartSurfaceDistance2.h"
#include "WalkerFixtures.h"
#include "twPointSet.h"
#include "twTriSet.h"
#include "twTriangle3f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Points = std::vector<ConstrainedPointEx>;

constexpr int kOther = 2;

// The section's length from the start position through the crossings.
float PolylineLength(const twVec3f& from, const Points& points)
{
  float length = 0;
  twVec3f at = from;
  for (const ConstrainedPointEx& p : points) {
    length += (PositionOf(p) - at).Length();
    at = PositionOf(p);
  }
  return length;
}

// A face point's weights give back its position on its face.
void ExpectConsistentFacePoint(twTriMesh* mesh, const ConstrainedPointEx& p)
{
  ASSERT_EQ(p.point.kind, 3);
  twTriangle3f t;
  ASSERT_TRUE(mesh->GetFaceTriangle(p.point.element, t, 27));
  const float u = p.point.face.u, v = p.point.face.v;
  const twVec3f at = t.p0 * u + t.p1 * v + t.p2 * (1 - u - v);
  EXPECT_NEAR((at - PositionOf(p)).Length(), 0.0f, 1e-4f);
}

template <class Walker>
void Aim(Walker& walker, WalkerHost& host, ConstrainedPointEx& start, int startKind, ConstrainedPointEx* end,
         int endKind, const twPlane3d& plane)
{
  walker.app = host.App();
  walker.start = &start;
  walker.startKind = startKind;
  walker.end = end;
  walker.endKind = endKind;
  walker.plane = plane;
}

class WalkerPolicyTest : public StripWalkerTest {};

// --- The classes whose checks go by start kind ----------------------------------------------------

struct KindCase {
  const char* name;
  int startKind, endKind;
  // Whether a walk started (crossings were made) or the cell failed at
  // once.
  bool walks;
};

// Every cell of the hook classes: a start walk by start kind, whatever the
// end; a free start walks as a vertex only towards a free end.
const KindCase kKindCells[] = {
    {"free, free: as a vertex", 0, 0, true}, {"free, vertex", 0, 1, false}, {"free, edge", 0, 2, false},
    {"free, face", 0, 3, false},             {"vertex, free", 1, 0, true},  {"vertex, vertex", 1, 1, true},
    {"vertex, edge", 1, 2, true},            {"vertex, face", 1, 3, true},  {"edge, free", 2, 0, true},
    {"edge, vertex", 2, 1, true},            {"edge, edge", 2, 2, true},    {"edge, face", 2, 3, true},
    {"face, free", 3, 0, true},              {"face, vertex", 3, 1, true},  {"face, edge", 3, 2, true},
    {"face, face", 3, 3, true},              {"kind -1", -1, 0, false},     {"kind 4", 3, 4, false},
};

// Start points for each kind on the strip, with a plane through each: the
// vertex start is vertex 7 on the plane x + y/2 = 2.5, which meets only
// one face around it (front B is finished at once).
struct KindStage {
  ConstrainedPointEx points[4];
  twPlane3d planes[4];
};

KindStage StageOf(WalkerHost& host)
{
  KindStage stage;
  stage.points[0] = host.VertexPoint(kStrip, 7);
  stage.points[0].point.kind = 0;
  stage.points[1] = host.VertexPoint(kStrip, 7);
  stage.points[2] = host.EdgePoint(kStrip, 1, 7, 0.5f);
  stage.points[3] = host.FacePoint(kStrip, 3);
  stage.planes[0] = stage.planes[1] = PlaneAt({2, 1, 0}, {1, 0.5, 0});
  stage.planes[2] = stage.planes[3] = PlaneAt({0, 0.5, 0}, {0, 1, 0});
  return stage;
}

template <class Walker>
void RunKindCells(WalkerHost& host, bool walkedAnswer, void (*setUp)(Walker&), bool bothFinished = true)
{
  KindStage stage = StageOf(host);
  ConstrainedPointEx end = host.FacePoint(kStrip, 6);
  for (const KindCase& c : kKindCells) {
    SCOPED_TRACE(c.name);
    Walker walker;
    setUp(walker);
    const int stageKind = c.startKind >= 0 && c.startKind <= 3 ? c.startKind : 3;
    Aim(walker, host, stage.points[stageKind], c.startKind, &end, c.endKind, stage.planes[stageKind]);
    const bool walked = walker.Walk();
    const size_t crossings = walker.pointsA.size() + walker.pointsB.size();
    if (c.walks) {
      EXPECT_EQ(walked, walkedAnswer);
      EXPECT_GT(crossings, 0u);
      EXPECT_EQ(walker.finishedA && walker.finishedB, bothFinished);
    } else {
      EXPECT_FALSE(walked);
      EXPECT_EQ(crossings, 0u);
    }
  }
}

TEST_F(WalkerPolicyTest, TheHookClassesStartByStartKindInEveryCell)
{
  // Along the open strip every walk ends with both fronts off the mesh:
  // the cross section fails, a length nothing reaches counts as done.
  {
    SCOPED_TRACE("CrossSectionSwitch2");
    RunKindCells<CrossSectionSwitch2>(host, false, [](CrossSectionSwitch2&) {});
  }
  {
    SCOPED_TRACE("StartSurfaceDistance2");
    RunKindCells<StartSurfaceDistance2>(host, true, [](StartSurfaceDistance2& w) { w.limit = 100; });
  }
  {
    SCOPED_TRACE("StartSpaceDistance2");
    RunKindCells<StartSpaceDistance2>(host, true, [](StartSpaceDistance2& w) { w.limit = 100; });
  }
  {
    // Fails as soon as a front leaves the strip.
    SCOPED_TRACE("SeedRayTracer, a ray beside the strip");
    RunKindCells<SeedRayTracer>(
        host, false,
        [](SeedRayTracer& w) { w.ray = twLine3d::FromPointAndDirection({2, 5, 1}, {0, 0, -1}); }, false);
  }
  {
    SCOPED_TRACE("FixedPlaneSeedRayTracer, a ray beside the strip");
    RunKindCells<FixedPlaneSeedRayTracer>(host, false, [](FixedPlaneSeedRayTracer& w) {
      w.ray = twLine3d::FromPointAndDirection({2, 5, 1}, {0, 0, -1});
    });
  }
}

// --- Cross sections -------------------------------------------------------------------------------

TEST_F(WalkerPolicyTest, AClosedSectionFromAFaceLiesEntirelyInFrontB)
{
  host.Add(kOther, WalkerShapes::Cylinder(1, 2, 8, 2));
  ConstrainedPointEx start = host.FacePoint(kOther, 0);
  CrossSectionSwitch2 walker;
  Aim(walker, host, start, 3, nullptr, 0, PlaneAt({0, 0, 0.5}, {0, 0, 1}));
  ASSERT_TRUE(walker.Walk());
  EXPECT_EQ(walker.current, &walker.pointsB);
  // Front A holds what the start step gave it; front B went round: eight
  // vertical edges and eight diagonals, ending where front A began.
  ASSERT_EQ(walker.pointsA.size(), 1u);
  ASSERT_EQ(walker.pointsB.size(), 16u);
  EXPECT_EQ((PositionOf(walker.pointsB.back()) - PositionOf(walker.pointsA.front())).Length(), 0.0f);
  for (const ConstrainedPointEx& p : walker.pointsB)
    EXPECT_NEAR(PositionOf(p).z, 0.5f, 1e-6f);
}

TEST_F(WalkerPolicyTest, AnOpenSectionFailsWithItsTwoHalves)
{
  host.Add(kOther, MeshShapes::Grid(4));
  // Quad (1, 2), its first face: corners (1,2), (2,2), (2,3).
  ConstrainedPointEx start = host.FacePoint(kOther, 18);
  CrossSectionSwitch2 walker;
  Aim(walker, host, start, 3, nullptr, 0, PlaneAt({0, 2.5, 0}, {0, 1, 0}));
  EXPECT_FALSE(walker.Walk());
  EXPECT_TRUE(walker.finishedA && walker.finishedB);
  // Nine edges cross y = 2.5: five verticals and four diagonals, split at
  // the start face between the two halves.
  EXPECT_EQ(walker.pointsA.size() + walker.pointsB.size(), 9u);
  const float x = PositionOf(start).x;
  const bool aRight = PositionOf(walker.pointsA.front()).x > x;
  for (const ConstrainedPointEx& p : walker.pointsA)
    EXPECT_EQ(PositionOf(p).x > x, aRight);
  for (const ConstrainedPointEx& p : walker.pointsB)
    EXPECT_EQ(PositionOf(p).x > x, !aRight);
}

TEST_F(WalkerPolicyTest, HiddenFacesAreABoundaryWhenSkipped)
{
  // Face 5 hidden in the middle of the strip: the right-hand front of a
  // section from face 3 stops at it, and a walk to face 6 cannot pass.
  strip->GetTriSet()->SetElementHidden(5, true);
  ConstrainedPointEx start = host.FacePoint(kStrip, 3);
  ConstrainedPointEx end = host.FacePoint(kStrip, 6);
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "walked over");
    CrossSectionSwitch2 section;
    Aim(section, host, start, 3, nullptr, 0, PlaneAt({0, 0.5, 0}, {0, 1, 0}));
    section.skipHiddenFaces = skip;
    EXPECT_FALSE(section.Walk());
    // From face 3 the right-hand front is A: over the diagonal 1-7, then
    // edge 2-7 into face 5.
    EXPECT_EQ(section.pointsA.size(), skip ? 2u : 6u);
    EXPECT_EQ(section.pointsA.size() + section.pointsB.size(), skip ? 5u : 9u);

    StartEndSwitch2 toEnd;
    Aim(toEnd, host, start, 3, &end, 3, PlaneAt({0, 0.5, 0}, {0, 1, 0}));
    toEnd.skipHiddenFaces = skip;
    EXPECT_EQ(toEnd.Walk(), !skip);
  }
}

// --- Distances ------------------------------------------------------------------------------------

TEST_F(WalkerPolicyTest, TheSurfaceDistanceEndsEachFrontAtTheLimitAlongThePolyline)
{
  StaleFanMesh* tube = host.Add(kOther, WalkerShapes::Cylinder(1, 2, 8, 2));
  ConstrainedPointEx start = host.FacePoint(kOther, 0);
  StartSurfaceDistance2 walker;
  Aim(walker, host, start, 3, nullptr, 0, PlaneAt({0, 0, 0.5}, {0, 0, 1}));
  walker.limit = 2.0f;
  ASSERT_TRUE(walker.Walk());
  EXPECT_TRUE(walker.reachedA && walker.reachedB);
  for (const Points* front : {&walker.pointsA, &walker.pointsB}) {
    ASSERT_GE(front->size(), 2u);
    EXPECT_NEAR(PolylineLength(PositionOf(start), *front), 2.0f, 1e-5f);
    ExpectConsistentFacePoint(tube, front->back());
    EXPECT_NEAR(PositionOf(front->back()).z, 0.5f, 1e-5f);
  }
}

TEST_F(WalkerPolicyTest, TheSpaceDistanceEndsEachFrontOnTheSphereOfTheLimit)
{
  StaleFanMesh* ball = host.Add(kOther, WalkerShapes::Sphere(1, 12, 8));
  // A face just above the equator, cut by the plane through it and the
  // poles.
  const int face = 12 + 2 * 12 * 2 + 2 * 3;
  ConstrainedPointEx start = host.FacePoint(kOther, face);
  const twVec3f s = PositionOf(start);
  StartSpaceDistance2 walker;
  Aim(walker, host, start, 3, nullptr, 0, PlaneAt({0, 0, 0}, twVec3d(twVec3f(s.y, -s.x, 0))));
  walker.limit = 0.8f;
  ASSERT_TRUE(walker.Walk());
  EXPECT_TRUE(walker.reachedA && walker.reachedB);
  for (const Points* front : {&walker.pointsA, &walker.pointsB}) {
    ASSERT_GE(front->size(), 2u);
    EXPECT_NEAR((PositionOf(front->back()) - s).Length(), 0.8f, 1e-5f);
    ExpectConsistentFacePoint(ball, front->back());
    for (size_t k = 0; k + 1 < front->size(); ++k)
      EXPECT_LT((PositionOf((*front)[k]) - s).Length(), 0.8f);
  }
}

TEST_F(WalkerPolicyTest, ATrimmedCrossingIsAFacePointOrStaysWhereItWas)
{
  // From face 3 the right-hand front (A) reaches 1.2 between its crossings
  // on edges 2-7 and 2-8, inside face 5: the crossing at (2.5, 0.5) moves
  // back by the overshoot.  When face 5 cannot give its triangle, it stays
  // the edge crossing it was.
  ConstrainedPointEx start = host.FacePoint(kStrip, 3);
  const float overshoot = (PolylineLength(PositionOf(start), {host.EdgePoint(kStrip, 1, 7, 0.5f),
                                                              host.EdgePoint(kStrip, 2, 7, 0.5f),
                                                              host.EdgePoint(kStrip, 2, 8, 0.5f)})) -
                          1.2f;
  for (const bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "readable" : "unreadable");
    if (!readable)
      strip->unreadableFaces = {5};
    StartSurfaceDistance2 walker;
    Aim(walker, host, start, 3, nullptr, 0, PlaneAt({0, 0.5, 0}, {0, 1, 0}));
    walker.limit = 1.2f;
    walker.Walk();
    EXPECT_TRUE(walker.reachedA);
    ASSERT_EQ(walker.pointsA.size(), 3u);
    const ConstrainedPointEx& last = walker.pointsA.back();
    if (readable) {
      EXPECT_EQ(last.point.element, 5);
      ExpectConsistentFacePoint(strip, last);
      EXPECT_NEAR(PositionOf(last).x, 2.5f - overshoot, 1e-5f);
    } else {
      EXPECT_TRUE(last.point.kind == 2 && last.point.element == 2 && last.point.edge.vertex == 8);
      EXPECT_EQ(PositionOf(last), twVec3f(2.5f, 0.5f, 0));
    }
  }
}

TEST_F(WalkerPolicyTest, ALimitOfZeroKeepsEachFrontsFirstCrossingUnmoved)
{
  ConstrainedPointEx start = host.FacePoint(kStrip, 3);
  StartSurfaceDistance2 surface;
  StartSpaceDistance2 space;
  twDoubleSwitchConstrainedPoint2* walkers[] = {&surface, &space};
  surface.limit = space.limit = 0;
  for (twDoubleSwitchConstrainedPoint2* walker : walkers) {
    Aim(*walker, host, start, 3, nullptr, 0, PlaneAt({0, 0.5, 0}, {0, 1, 0}));
    ASSERT_TRUE(walker->Walk());
    ASSERT_EQ(walker->pointsA.size(), 1u);
    ASSERT_EQ(walker->pointsB.size(), 1u);
    EXPECT_EQ(walker->pointsA[0].point.kind, 2);
    EXPECT_EQ(walker->pointsB[0].point.kind, 2);
    EXPECT_EQ(PositionOf(walker->pointsA[0]), twVec3f(1.5f, 0.5f, 0));
    EXPECT_EQ(PositionOf(walker->pointsB[0]), twVec3f(1.0f, 0.5f, 0));
  }
}

// --- Ray seeds ------------------------------------------------------------------------------------

TEST_F(WalkerPolicyTest, ARayThroughTheStartElementEndsTheRunAtOnce)
{
  struct Case {
    const char* name;
    ConstrainedPointEx start;
    int kind;
    twVec3f through;
    int face;
  };
  const Case cases[] = {
      {"face", host.FacePoint(kStrip, 3), 3, {1.2f, 0.6f, 0}, 3},
      {"edge: its second face", host.EdgePoint(kStrip, 1, 7, 0.5f), 2, {1.8f, 0.3f, 0}, 2},
      {"vertex: a face around it", host.VertexPoint(kStrip, 7), 1, {2.2f, 0.9f, 0}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConstrainedPointEx start = c.start;
    ConstrainedPointEx end = host.FacePoint(kStrip, 0);
    // The ray starts below the strip and points away from it: hits behind
    // the origin count.
    SeedRayTracer walker;
    Aim(walker, host, start, c.kind, &end, 3, PlaneAt({0, 0.5, 0}, {0, 1, 0}));
    walker.ray = twLine3d::FromPointAndDirection(twVec3d(c.through) - twVec3d(0, 0, 1), {0, 0, -1});
    ASSERT_TRUE(walker.Walk());
    ASSERT_EQ(walker.current->size(), 1u);
    EXPECT_EQ(walker.pointsA.size() + walker.pointsB.size(), 1u);
    const ConstrainedPointEx& hit = walker.current->front();
    EXPECT_EQ(hit.point.element, c.face);
    EXPECT_NEAR((PositionOf(hit) - c.through).Length(), 0.0f, 1e-6f);
    ExpectConsistentFacePoint(strip, hit);
    EXPECT_EQ(end.point.kind, 3);
    EXPECT_EQ(end.point.element, c.face);
  }
}

TEST_F(WalkerPolicyTest, TheRayTracersWalkToTheHitAndDifferWhenAFrontLeavesTheMesh)
{
  ConstrainedPointEx start = host.FacePoint(kStrip, 3);
  const twPlane3d along = PlaneAt({0, 0.5, 0}, {0, 1, 0});
  // Across the strip to face 6.
  {
    SeedRayTracer turning;
    FixedPlaneSeedRayTracer fixed;
    twDoubleSwitchConstrainedPoint2* walkers[] = {&turning, &fixed};
    turning.ray = fixed.ray = twLine3d::FromPointAndDirection({3.7, 0.4, 2}, {0, 0, -1});
    for (twDoubleSwitchConstrainedPoint2* walker : walkers) {
      ConstrainedPointEx end;
      Aim(*walker, host, start, 3, &end, 3, along);
      ASSERT_TRUE(walker->Walk());
      EXPECT_EQ(walker->current->back().point.element, 6);
      EXPECT_NEAR((PositionOf(walker->current->back()) - twVec3f(3.7f, 0.4f, 0)).Length(), 0.0f, 1e-5f);
      EXPECT_EQ(end.point.element, 6);
    }
  }
  // A ray beside the strip's end: SeedRayTracer fails as its front leaves
  // the strip; the fixed-plane tracer finishes that front and walks the
  // other out too.
  {
    SeedRayTracer turning;
    turning.ray = twLine3d::FromPointAndDirection({6, 0.5, 2}, {0, 0, -1});
    Aim(turning, host, start, 3, nullptr, 3, along);
    EXPECT_FALSE(turning.Walk());
    EXPECT_FALSE(turning.finishedA && turning.finishedB);
    FixedPlaneSeedRayTracer fixed;
    fixed.ray = turning.ray;
    Aim(fixed, host, start, 3, nullptr, 3, along);
    EXPECT_FALSE(fixed.Walk());
    EXPECT_TRUE(fixed.finishedA && fixed.finishedB);
    EXPECT_EQ(fixed.pointsA.size() + fixed.pointsB.size(), 9u);
  }
}

TEST_F(WalkerPolicyTest, SeedRayTracerKeepsAPlaneThatHoldsTheRay)
{
  // The plane through the start and the ray: every turn about the ray
  // through the last crossing gives it back, and the walk reaches the hit
  // on a curved surface.
  StaleFanMesh* ball = host.Add(kOther, WalkerShapes::Sphere(1, 12, 8));
  ConstrainedPointEx start = host.FacePoint(kOther, 12 + 2 * 12 * 2 + 2 * 3);
  const twVec3d s(PositionOf(start));
  const twLine3d ray = twLine3d::FromPointAndDirection({0, 0, 3}, {0, 0, -1});
  SeedRayTracer walker;
  walker.ray = ray;
  const twPlane3d holding(s, ray.origin, ray.PointAt(1));
  ConstrainedPointEx end;
  Aim(walker, host, start, 3, &end, 3, holding);
  ASSERT_TRUE(walker.Walk());
  const ConstrainedPointEx& hit = walker.current->back();
  ExpectConsistentFacePoint(ball, hit);
  EXPECT_NEAR(PositionOf(hit).x, 0.0f, 1e-5f);
  EXPECT_NEAR(PositionOf(hit).y, 0.0f, 1e-5f);
  EXPECT_EQ(end.point.element, hit.point.element);
  EXPECT_NEAR(walker.plane.AbsDistance(ray.origin), 0.0, 1e-6);
  EXPECT_NEAR(walker.plane.AbsDistance(ray.PointAt(5)), 0.0, 1e-6);
}

// --- Closest-point seeds --------------------------------------------------------------------------

TEST_F(WalkerPolicyTest, AClosestPointOffTheMeshEndsBesideTheNearestVertex)
{
  StaleFanMesh* grid = host.Add(kOther, MeshShapes::Grid(4));
  ConstrainedPointEx start = host.FacePoint(kOther, 18);
  ConstrainedPointEx target = WalkerHost::FreePoint({5.5f, 6, 0});
  SeedClosestPoint walker;
  Aim(walker, host, start, 3, &target, 0, twPlane3d());
  ASSERT_TRUE(walker.Walk());
  const ConstrainedPointEx& found = walker.current->back();
  ASSERT_EQ(found.point.kind, 2);
  // Vertex 24 is the corner (4, 4); no edge from it comes nearer to the
  // target, so the point lies a tenth of the way to its first neighbour.
  const int other = found.point.element == 24 ? found.point.edge.vertex : found.point.element;
  ASSERT_TRUE(found.point.element == 24 || found.point.edge.vertex == 24);
  EXPECT_EQ(other, grid->GetVertexNeighbours(24).front());
  const twVec3f* at = grid->GetPointSetSlot(0)->GetAttributeArrayVec3f(27);
  EXPECT_NEAR((PositionOf(found) - (at[24] * 0.9f + at[other] * 0.1f)).Length(), 0.0f, 1e-6f);
  const float weightOf24 = found.point.element == 24 ? found.point.edge.t : 1 - found.point.edge.t;
  EXPECT_NEAR(weightOf24, 0.9f, 1e-6f);
}

TEST_F(WalkerPolicyTest, AClosestPointBesideAnEdgeEndsOnTheEdge)
{
  StaleFanMesh* grid = host.Add(kOther, MeshShapes::Grid(4));
  ConstrainedPointEx start = host.FacePoint(kOther, 18);
  // Beyond the top edge between (2, 4) and (3, 4), vertices 22 and 23.
  ConstrainedPointEx target = WalkerHost::FreePoint({2.3f, 4.5f, 0});
  SeedClosestPoint walker;
  Aim(walker, host, start, 3, &target, 0, twPlane3d());
  ASSERT_TRUE(walker.Walk());
  const ConstrainedPointEx& found = walker.current->back();
  ASSERT_EQ(found.point.kind, 2);
  EXPECT_NEAR((PositionOf(found) - twVec3f(2.3f, 4, 0)).Length(), 0.0f, 1e-5f);
  const twVec3f* at = grid->GetPointSetSlot(0)->GetAttributeArrayVec3f(27);
  const twVec3f fromWeights =
      at[found.point.element] * found.point.edge.t + at[found.point.edge.vertex] * (1 - found.point.edge.t);
  EXPECT_NEAR((fromWeights - PositionOf(found)).Length(), 0.0f, 1e-5f);
}

// The face within `rings` rings of `around` whose centroid lies nearest to p.
int NearestCentroid(twTriMesh* mesh, int around, int rings, const twVec3f& p)
{
  int nearest = -1;
  float best = 1e30f;
  for (const int f : mesh->CollectFacesWithinRings(around, rings)) {
    twTriangle3f t;
    if (!mesh->GetFaceTriangle(f, t, 27))
      continue;
    const float d = (t.GetCentroid() - p).LengthSquared();
    if (d < best) {
      best = d;
      nearest = f;
    }
  }
  return nearest;
}

TEST_F(WalkerPolicyTest, MultiTrySearchesAroundTheStartFaceAndWritesTheNearestCentroid)
{
  StaleFanMesh* grid = host.Add(kOther, MeshShapes::Grid(4));
  struct Case {
    const char* name;
    twVec3f target;
    bool walked;
    int foundFace;  // the face point pushed into current, -1 none
  };
  // Face 18 has corners (1, 2), (2, 2), (2, 3).
  const Case cases[] = {
      {"in the start face", {1.8f, 2.5f, 0}, true, 18},
      {"in its first ring", {1.2f, 2.6f, 0}, true, 19},
      // Nothing holds it: no walk follows, end gets the nearest centroid.
      {"off the mesh", {5.5f, 6, 0}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConstrainedPointEx start = host.FacePoint(kOther, 18);
    ConstrainedPointEx target = WalkerHost::FreePoint(c.target);
    SeedClosestPointMultiTry walker;
    Aim(walker, host, start, 3, &target, 0, twPlane3d());
    EXPECT_EQ(walker.Walk(), c.walked);
    if (c.foundFace >= 0) {
      ASSERT_EQ(walker.current->size(), 1u);
      EXPECT_EQ(walker.current->back().point.element, c.foundFace);
      ExpectConsistentFacePoint(grid, walker.current->back());
    } else {
      EXPECT_TRUE(walker.pointsA.empty() && walker.pointsB.empty());
    }
    if (c.foundFace != 18) {
      ASSERT_EQ(target.point.kind, 3);
      EXPECT_EQ(target.point.face.u, 0.33333f);
      EXPECT_EQ(target.point.face.v, 0.33333f);
      EXPECT_EQ(target.point.element, NearestCentroid(grid, 18, 1, c.target));
    }
  }
}

TEST_F(WalkerPolicyTest, MultiTryTwoRingSearchOnceTheDistanceRises)
{
  StaleFanMesh* grid = host.Add(kOther, MeshShapes::Grid(4));
  ConstrainedPointEx start = host.FacePoint(kOther, 18);
  struct Case {
    const char* name;
    twVec3f target;
    int answer;
    int foundFace;
  };
  // Around face 30 (quad (3, 3)); face 26 is two rings away... and the
  // target off the mesh is in no face.
  const Case cases[] = {
      {"in the second ring", {2.3f, 3.8f, 0}, 1, 29},
      {"off the mesh: the front is finished", {5.5f, 6, 0}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConstrainedPointEx target = WalkerHost::FreePoint(c.target);
    SeedClosestPointMultiTry walker;
    Aim(walker, host, start, 3, &target, 0, twPlane3d());
    walker.Configure();
    walker.LoadFront(0);
    walker.face = 30;
    walker.value = 2;
    walker.best = 1;
    EXPECT_EQ(walker.Hook1(), c.answer);
    if (c.foundFace >= 0) {
      ASSERT_EQ(walker.pointsA.size(), 1u);
      EXPECT_EQ(walker.pointsA.back().point.element, c.foundFace);
    } else {
      EXPECT_TRUE(walker.finishedA);
    }
    ASSERT_EQ(target.point.kind, 3);
    EXPECT_EQ(target.point.face.u, 0.33333f);
    EXPECT_EQ(target.point.element, NearestCentroid(grid, 30, 2, c.target));
  }
  // While the distance falls the search waits and the best face follows.
  SeedClosestPointMultiTry walker;
  ConstrainedPointEx target = WalkerHost::FreePoint({5.5f, 6, 0});
  Aim(walker, host, start, 3, &target, 0, twPlane3d());
  walker.Configure();
  walker.face = 30;
  walker.value = 1;
  walker.best = 2;
  EXPECT_EQ(walker.Hook1(), 0);
  EXPECT_EQ(walker.bestFace, 30);
  EXPECT_EQ(walker.best, 1);
}

TEST_F(WalkerPolicyTest, AStartFaceSearchFindingNothingAfterARunOnAnotherMeshFails)
{
  host.Add(kOther, MeshShapes::Grid(4));
  SeedClosestPointMultiTry walker;
  // A successful walk on the grid leaves its fronts in grid faces.
  ConstrainedPointEx gridStart = host.FacePoint(kOther, 18);
  ConstrainedPointEx gridEnd = host.FacePoint(kOther, 30);
  Aim(walker, host, gridStart, 3, &gridEnd, 3, PlaneAt(twVec3d(PositionOf(gridStart)), {1, -1, 0}));
  walker.Walk();
  // Face 7 exists on both meshes; on the strip a front there would walk
  // straight into the target's face.
  walker.faceA = walker.faceB = walker.face = 7;
  // Then a start-face search on the strip that finds nothing: no front is
  // set up, and the run must not go on from the grid's faces.
  for (const int startKind : {3, 2}) {
    SCOPED_TRACE(startKind == 3 ? "face start" : "edge start");
    ConstrainedPointEx start = startKind == 3 ? host.FacePoint(kStrip, 0) : host.EdgePoint(kStrip, 0, 6, 0.5f);
    ConstrainedPointEx target = WalkerHost::FreePoint({3.7f, 0.4f, 0});
    Aim(walker, host, start, startKind, &target, 0, PlaneAt({0, 0.5, 0}, {0, 1, 0}));
    EXPECT_FALSE(walker.Walk());
    EXPECT_TRUE(walker.pointsA.empty());
    EXPECT_TRUE(walker.pointsB.empty());
    EXPECT_EQ(walker.faceA, -1);
    EXPECT_EQ(walker.faceB, -1);
  }
}

}  // namespace

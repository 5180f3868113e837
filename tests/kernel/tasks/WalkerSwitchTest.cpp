// The plane walkers' switch tables and engines: for every (start kind, end
// kind) cell, whether the walk finishes at once (and with what), starts a
// walk, or fails; the stop tests, the crossing steps, the tie rules and the
// state a run leaves for the next one.  Everything runs on tiny meshes of
// the stand-in kernel with the real mesh manager.
//
// The strip below is the usual stage: four unit quads along x, faces
//   0 (0,1,6)  1 (0,6,5)  2 (1,2,7)  3 (1,7,6)  4 (2,3,8)  5 (2,8,7)
//   6 (3,4,9)  7 (3,9,8)
// with the bottom row 0..4 at y = 0 and the top row 5..9 at y = 1, cut by
// the plane y = 0.5 that crosses every vertical edge and every diagonal.

#include "SeedClosestPoint.h"
#include "SeedClosestPointMultiTry.h"
#include "StartEndSwitch.h"
#include "StartEndSwitch2.h"
#include "StartEndSwitchFlexAbleEnd.h"
#include "WalkerFixtures.h"
#include "twPointSet.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

using Points = std::vector<ConstrainedPointEx>;

twPlane3d AlongStrip() { return PlaneAt({0, 0.5, 0}, {0, 1, 0}); }

bool IsEdge(const ConstrainedPointEx& p, int a, int b)
{
  return p.point.kind == 2 && p.point.element == std::min(a, b) && p.point.edge.vertex == std::max(a, b);
}

// Edge points keep their weight and position in step: w·lower +
// (1 - w)·higher.
void ExpectConsistentEdgePoint(twTriMesh* mesh, const ConstrainedPointEx& p)
{
  ASSERT_EQ(p.point.kind, 2);
  const twVec3f* at = mesh->GetPointSetSlot(0)->GetAttributeArrayVec3f(27);
  const twVec3f expected = at[p.point.element] * p.point.edge.t + at[p.point.edge.vertex] * (1 - p.point.edge.t);
  EXPECT_NEAR((expected - PositionOf(p)).Length(), 0.0f, 1e-5f);
}

// A named surface point of the strip, or a free position.
struct Where {
  int kind;  // 0 free, 1 vertex, 2 edge, 3 face
  int a = 0, b = 0;
  twVec3f at{0, 0, 0};
};

ConstrainedPointEx PointOf(WalkerHost& host, const Where& w)
{
  switch (w.kind) {
  case 1:
    return host.VertexPoint(kStrip, w.a);
  case 2:
    return host.EdgePoint(kStrip, w.a, w.b, 0.5f);
  case 3:
    return host.FacePoint(kStrip, w.a);
  default: {
    ConstrainedPointEx p = WalkerHost::FreePoint(w.at);
    // A free start stands for its element as a vertex.
    p.point.meshId = kStrip;
    p.point.element = w.a;
    return p;
  }
  }
}

class WalkerSwitchTest : public StripWalkerTest {};

// --- First family ---------------------------------------------------------------------------------

struct FirstCase {
  const char* name;
  Where start, end;
  bool walked;
  // What result holds afterwards, as a check of the list.
  size_t resultSize;
  // The last element of result: its kind, or -1 when result is empty.
  int lastKind;
};

TEST_F(WalkerSwitchTest, StartEndSwitchAnswersEveryCellOfItsTable)
{
  const twVec3f inFace3(4.0f / 3, 2.0f / 3, 0);  // centroid of face 3
  const twVec3f inFace6(3.7f, 0.4f, 0);
  const FirstCase cases[] = {
      // Free starts: a vertex start with a free end, which this class
      // does not answer; with any other end they fail.
      {"free, free: as vertex, free", {0, 1}, {0, 0, 0, inFace6}, false, 0, -1},
      {"free, vertex", {0, 1}, {1, 2}, false, 0, -1},
      {"free, edge", {0, 1}, {2, 2, 7}, false, 0, -1},
      {"free, face", {0, 1}, {3, 6}, false, 0, -1},
      {"vertex, free", {1, 1}, {0, 0, 0, inFace6}, false, 0, -1},
      {"vertex, vertex sharing an edge", {1, 1}, {1, 2}, true, 1, 1},
      {"vertex, vertex apart: the walk ends in a face holding it", {1, 1}, {1, 8}, true, 2, 1},
      {"vertex, edge", {1, 1}, {2, 2, 7}, false, 0, -1},
      {"vertex, face holding it", {1, 1}, {3, 3}, true, 0, -1},
      {"vertex, face apart", {1, 1}, {3, 6}, true, 5, 3},
      {"edge, free", {2, 1, 7}, {0, 0, 0, inFace6}, false, 0, -1},
      {"edge, vertex", {2, 1, 7}, {1, 8}, false, 0, -1},
      {"edge, edge", {2, 1, 7}, {2, 3, 9}, false, 0, -1},
      {"edge, one of its faces", {2, 1, 7}, {3, 3}, true, 1, 3},
      {"edge, face apart", {2, 1, 7}, {3, 6}, true, 5, 3},
      {"face, free inside it", {3, 3}, {0, 0, 0, inFace3}, true, 1, 3},
      {"face, free elsewhere", {3, 3}, {0, 0, 0, inFace6}, true, 6, 3},
      {"face, vertex of it", {3, 3}, {1, 6}, true, 0, -1},
      {"face, vertex apart", {3, 3}, {1, 9}, true, 5, 1},
      {"face, edge of it", {3, 3}, {2, 6, 7}, true, 1, 2},
      {"face, edge apart", {3, 3}, {2, 3, 9}, true, 5, 2},
      // A front leaving the strip carries the hole id that is also the
      // entry beyond the boundary end edge.
      {"face, boundary edge: met on the hole", {3, 6}, {2, 0, 1}, true, 2, 2},
      {"face, itself", {3, 3}, {3, 3}, true, 1, 3},
      {"face, face apart", {3, 3}, {3, 6}, true, 6, 3},
  };
  StartEndSwitch walker;
  for (const FirstCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConstrainedPointEx start = PointOf(host, c.start);
    ConstrainedPointEx end = PointOf(host, c.end);
    end.point.meshId = kStrip;
    Points result;
    walker.app = host.App();
    walker.start = &start;
    walker.end = &end;
    walker.startKind = c.start.kind;
    walker.endKind = c.end.kind;
    walker.result = &result;
    EXPECT_EQ(walker.Walk(AlongStrip()), c.walked);
    EXPECT_EQ(result.size(), c.resultSize);
    EXPECT_EQ(result.empty() ? -1 : int(result.back().point.kind), c.lastKind);
    for (const ConstrainedPointEx& p : result)
      if (p.point.kind == 2)
        ExpectConsistentEdgePoint(strip, p);
  }
}

TEST_F(WalkerSwitchTest, StartEndSwitchWalksTheNearerFrontAndWritesAFreeEndItFinds)
{
  // From face 3 to a point in face 6: front A, fed across the diagonal
  // towards the target, does all the walking; its crossings come first,
  // then the face point, which also goes into end.
  ConstrainedPointEx start = host.FacePoint(kStrip, 3);
  ConstrainedPointEx end = WalkerHost::FreePoint({3.7f, 0.4f, 0});
  Points result;
  StartEndSwitch walker;
  walker.app = host.App();
  walker.start = &start;
  walker.end = &end;
  walker.startKind = 3;
  walker.endKind = 0;
  walker.result = &result;
  ASSERT_TRUE(walker.Walk(AlongStrip()));
  ASSERT_EQ(result.size(), 6u);
  EXPECT_TRUE(IsEdge(result[0], 1, 7));
  EXPECT_TRUE(IsEdge(result[1], 2, 7));
  EXPECT_TRUE(IsEdge(result[2], 2, 8));
  EXPECT_TRUE(IsEdge(result[3], 3, 8));
  EXPECT_TRUE(IsEdge(result[4], 3, 9));
  EXPECT_EQ(result[5].point.kind, 3);
  EXPECT_EQ(result[5].point.element, 6);
  EXPECT_NEAR(PositionOf(result[5]).x, 3.7f, 1e-5f);
  EXPECT_EQ(end.point.kind, 3);
  EXPECT_EQ(end.point.element, 6);
  // The crossing rule: edge (1, 7) crossed from 1 at t = 0.5.
  EXPECT_NEAR(result[0].point.edge.t, 0.5f, 1e-6f);
  EXPECT_EQ(walker.pointsB.size(), 1u);
}

TEST_F(WalkerSwitchTest, StartEndSwitchFailsAtKindsOutsideTheTableAndOnAStartFaceCrossedOnce)
{
  ConstrainedPointEx start = host.FacePoint(kStrip, 3);
  ConstrainedPointEx end = host.FacePoint(kStrip, 6);
  StartEndSwitch walker;
  walker.app = host.App();
  walker.start = &start;
  walker.end = &end;
  for (const auto& [s, e] : {std::pair{-1, 3}, {4, 3}, {3, -1}, {3, 4}, {255, 255}}) {
    SCOPED_TRACE(std::to_string(s) + ", " + std::to_string(e));
    Points result;
    walker.result = &result;
    walker.startKind = s;
    walker.endKind = e;
    EXPECT_FALSE(walker.Walk(AlongStrip()));
    EXPECT_TRUE(result.empty());
  }
  // A plane that misses the start face: no front is fed, and the caller's
  // list is emptied.
  Points result = {start};
  walker.result = &result;
  walker.startKind = 3;
  walker.endKind = 3;
  EXPECT_FALSE(walker.Walk(PlaneAt({0, 5, 0}, {0, 1, 0})));
  EXPECT_TRUE(result.empty());
}

TEST_F(WalkerSwitchTest, StartEndSwitchStopsAFrontAfterTwentyThousandCrossings)
{
  // Around a tube, towards a vertex the section never meets: without a
  // set of visited faces only the cap ends the walk.
  host.Add(2, WalkerShapes::Cylinder(1, 4, 8, 4));
  ConstrainedPointEx start = host.FacePoint(2, 16 + 1);  // second ring of quads
  ConstrainedPointEx end = host.VertexPoint(2, 0);       // bottom rim
  Points result;
  StartEndSwitch walker;
  walker.app = host.App();
  walker.start = &start;
  walker.end = &end;
  walker.startKind = 3;
  walker.endKind = 1;
  walker.result = &result;
  EXPECT_FALSE(walker.Walk(PlaneAt({0, 0, 1.5}, {0, 0, 1})));
  EXPECT_EQ(std::max(walker.pointsA.size(), walker.pointsB.size()), StartEndSwitch::kMaxCrossings + 1);
  EXPECT_TRUE(result.empty());
}

TEST_F(WalkerSwitchTest, FirstFamilyTiesAdvanceFrontA)
{
  StartEndSwitch walker;
  walker.endPosition = {0, 0, 0};
  walker.faceA = 1;
  walker.faceB = 2;
  struct Tie {
    const char* name;
    twVec3d a, b;
    bool finishedA, finishedB;
    int front;
  };
  const Tie ties[] = {
      {"equal distances: A", {1, 0, 0}, {0, 1, 0}, false, false, 0},
      {"B strictly nearer: B", {1, 0, 0}, {0, 0.5, 0}, false, false, 1},
      {"B nearer but finished: A", {1, 0, 0}, {0, 0.5, 0}, false, true, 0},
      {"A finished: B", {0, 0, 0}, {5, 0, 0}, true, false, 1},
  };
  for (const Tie& t : ties) {
    SCOPED_TRACE(t.name);
    walker.positionA = t.a;
    walker.positionB = t.b;
    walker.finishedA = t.finishedA;
    walker.finishedB = t.finishedB;
    walker.ChooseFront(0);
    EXPECT_EQ(walker.front, t.front);
    EXPECT_EQ(walker.face, t.front == 0 ? 1 : 2);
  }
}

// --- Second family: StartEndSwitch2 ---------------------------------------------------------------

// The walk's length is the plane's business, not the cell's.
constexpr size_t kAnySize = 1000;

struct SecondCase {
  const char* name;
  Where start, end;
  bool walked;
  // current's size and the kind of its last element (-1: empty).
  size_t currentSize;
  int lastKind;
  // Whether the answer came from the start-end check alone.
  bool atOnce;
};

// One walker answers every row of the tables in turn, so each run also
// starts from what the one before it left.
template <class Walker>
void RunSecondTable(WalkerHost& host, std::initializer_list<const std::vector<SecondCase>*> tables)
{
  Walker walker;
  for (const std::vector<SecondCase>* table : tables) {
    for (const SecondCase& c : *table) {
      SCOPED_TRACE(c.name);
      ConstrainedPointEx start = PointOf(host, c.start);
      ConstrainedPointEx end = PointOf(host, c.end);
      end.point.meshId = kStrip;
      walker.app = host.App();
      walker.plane = AlongStrip();
      walker.start = &start;
      walker.end = &end;
      walker.startKind = c.start.kind;
      walker.endKind = c.end.kind;
      EXPECT_EQ(walker.Walk(), c.walked);
      ASSERT_NE(walker.current, nullptr);
      if (c.currentSize != kAnySize) {
        EXPECT_EQ(walker.current->size(), c.currentSize);
      }
      EXPECT_EQ(walker.current->empty() ? -1 : int(walker.current->back().point.kind), c.lastKind);
      if (c.atOnce) {
        EXPECT_EQ(walker.pointsA.size() + walker.pointsB.size(), walker.current->size());
      }
    }
  }
}

const twVec3f kInFace3(4.0f / 3, 2.0f / 3, 0);
const twVec3f kInFace2(1.0f + 2.0f / 3, 1.0f / 3, 0);
const twVec3f kInFace6(3.7f, 0.4f, 0);
const twVec3f kInFace0(0.7f, 0.3f, 0);
const twVec3f kBeyondStrip(6, 0.5f, 0);

// Cells every start-end walker of the second family answers alike, nearly
// all of them settled by the start-end check at once.  A free start is
// vertex `a` with a free end; otherwise it fails.
const std::vector<SecondCase> kSettledAtOnce = {
    {"free, vertex", {0, 1}, {1, 1}, false, 0, -1, true},
    {"free, edge", {0, 1}, {2, 1, 7}, false, 0, -1, true},
    {"free, face", {0, 1}, {3, 3}, false, 0, -1, true},
    {"vertex, itself", {1, 1}, {1, 1}, true, 0, -1, true},
    {"vertex, vertex of a face around it", {1, 1}, {1, 7}, true, 1, 1, true},
    {"vertex, edge of a face around it", {1, 1}, {2, 2, 7}, true, 1, 2, true},
    {"vertex, face around it", {1, 1}, {3, 3}, true, 1, 3, true},
    {"vertex, face apart", {1, 1}, {3, 6}, true, 5, 3, false},
    {"edge, vertex of its faces", {2, 1, 7}, {1, 6}, true, 1, 1, true},
    {"edge, edge of its faces", {2, 1, 7}, {2, 2, 7}, true, 1, 2, true},
    {"edge, its face", {2, 1, 7}, {3, 2}, true, 1, 3, true},
    {"face, free inside", {3, 3}, {0, 0, 0, kInFace3}, true, 1, 3, true},
    {"face, its vertex", {3, 3}, {1, 6}, true, 1, 1, true},
    {"face, its edge", {3, 3}, {2, 6, 7}, true, 1, 2, true},
    {"face, itself", {3, 3}, {3, 3}, true, 1, 3, true},
};

// Cells that StartEndSwitch2, its flexible-end twin and SeedClosestPoint
// answer alike, most of them by walking the plane to the end.
const std::vector<SecondCase> kStartEndAlike = {
    {"free, free: from vertex 1 into face 2", {0, 1}, {0, 0, 0, kInFace2}, true, 1, 3, true},
    {"vertex, free in a face around it", {1, 1}, {0, 0, 0, kInFace0}, true, 1, 3, true},
    {"vertex, free beyond", {1, 1}, {0, 0, 0, kInFace6}, true, 5, 3, false},
    {"vertex, edge apart", {1, 1}, {2, 3, 9}, true, 4, 2, false},
    {"edge, free in one of its faces", {2, 1, 7}, {0, 0, 0, kInFace2}, true, 1, 3, true},
    {"edge, vertex apart", {2, 1, 7}, {1, 9}, true, 4, 1, false},
    {"edge, edge apart", {2, 1, 7}, {2, 3, 9}, true, 4, 2, false},
    {"face, vertex apart", {3, 3}, {1, 9}, true, 5, 1, false},
};

// Cells the two plain start-end walkers (StartEndSwitch2 and its
// flexible-end twin) answer alike.
const std::vector<SecondCase> kPlainStartEndAlike = {
    {"edge, free beyond front B", {2, 1, 7}, {0, 0, 0, kInFace0}, true, 2, 3, false},
    {"edge, face apart", {2, 1, 7}, {3, 6}, true, 5, 3, false},
    {"face, free beyond", {3, 3}, {0, 0, 0, kInFace6}, true, 6, 3, false},
    {"face, face apart", {3, 3}, {3, 6}, true, 6, 3, false},
};

TEST_F(WalkerSwitchTest, StartEndSwitch2AnswersEveryCellOfItsTable)
{
  const std::vector<SecondCase> cases = {
      {"free, free: from vertex 1, walked", {0, 1}, {0, 0, 0, kInFace6}, true, 5, 3, false},
      {"vertex, vertex apart", {1, 1}, {1, 9}, true, 4, 1, false},
      // Both fronts start equally near; front B (the face holding the
      // directed edge 1-7) walks first, away from the target: the distance
      // rises and the walk fails.  Towards its side ("edge, free beyond
      // front B") it succeeds.
      {"edge, free beyond front A", {2, 1, 7}, {0, 0, 0, kInFace6}, false, 1, 2, false},
      // Front A runs off the strip's end; front B then moves away: the
      // distance rises.
      {"face, free off the strip: the distance rises", {3, 3}, {0, 0, 0, kBeyondStrip}, false, 2, 2, false},
      {"face, edge apart", {3, 3}, {2, 3, 9}, true, 5, 2, false},
      // The hole beyond a boundary end edge is no end face: the front
      // leaving the strip is finished, the other walks to the edge's face.
      {"face, boundary edge: its face only", {3, 6}, {2, 0, 1}, true, 7, 2, false},
  };
  RunSecondTable<StartEndSwitch2>(host, {&kSettledAtOnce, &kStartEndAlike, &kPlainStartEndAlike, &cases});
}

TEST_F(WalkerSwitchTest, StartEndSwitchFlexAbleEndAnswersEveryCellOfItsTable)
{
  const std::vector<SecondCase> cases = {
      // Vertices 0 and 2 share the hole beyond the bottom edges with 1.
      {"vertex, vertex on the hole around it", {1, 1}, {1, 4}, true, 1, 1, true},
      {"face, boundary edge apart: met in its face", {3, 3}, {2, 4, 9}, true, 6, 2, false},
      // The hole beyond a boundary end edge is one of its entries: a front
      // leaving the strip anywhere on that hole meets it.
      {"face, boundary edge: met on the hole", {3, 6}, {2, 0, 1}, true, 2, 2, true},
  };
  RunSecondTable<StartEndSwitchFlexAbleEnd>(host, {&kSettledAtOnce, &kStartEndAlike, &kPlainStartEndAlike, &cases});
}

TEST_F(WalkerSwitchTest, SeedClosestPointAnswersEveryCellOfItsTable)
{
  // StartEndSwitch2's table; a start in a face walks the plane through the
  // start and the end, and towards a free end a rising distance starts the
  // descent instead of failing.
  const std::vector<SecondCase> cases = {
      {"vertex, vertex apart", {1, 1}, {1, 9}, true, 4, 1, false},
      {"edge, free beyond front A: the descent finds it", {2, 1, 7}, {0, 0, 0, kInFace6}, true, kAnySize, 3, false},
      // Front B walks first, away from the end face: towards an end face
      // a rising distance fails the run.
      {"edge, face apart: front B moves away", {2, 1, 7}, {3, 6}, false, 1, 2, false},
      {"face, free beyond", {3, 3}, {0, 0, 0, kInFace6}, true, kAnySize, 3, false},
      // Off the strip's end: the descent ends on the end edge 4-9.
      {"face, free off the strip", {3, 3}, {0, 0, 0, kBeyondStrip}, true, kAnySize, 2, false},
      {"face, edge apart", {3, 3}, {2, 3, 9}, true, kAnySize, 2, false},
      {"face, face apart", {3, 3}, {3, 6}, true, kAnySize, 3, false},
  };
  RunSecondTable<SeedClosestPoint>(host, {&kSettledAtOnce, &kStartEndAlike, &cases});
}

TEST_F(WalkerSwitchTest, SeedClosestPointMultiTryAnswersEveryCellOfItsTable)
{
  // Towards a free end only a start face is searched (with its first
  // ring), and nothing walks; towards an end vertex or edge the first step
  // that does not meet it fails.
  const std::vector<SecondCase> cases = {
      {"free, free: no face to search", {0, 1}, {0, 0, 0, kInFace2}, false, 0, -1, true},
      {"vertex, free: no face to search", {1, 1}, {0, 0, 0, kInFace0}, false, 0, -1, true},
      {"vertex, vertex apart: the first step fails", {1, 1}, {1, 9}, false, 2, 2, false},
      {"vertex, edge apart: the first step fails", {1, 1}, {2, 3, 9}, false, 2, 2, false},
      {"edge, free: no face to search", {2, 1, 7}, {0, 0, 0, kInFace2}, false, 0, -1, true},
      {"edge, vertex apart: the first step fails", {2, 1, 7}, {1, 9}, false, 1, 2, false},
      {"edge, edge apart: the first step fails", {2, 1, 7}, {2, 3, 9}, false, 1, 2, false},
      {"edge, face apart: front B moves away", {2, 1, 7}, {3, 6}, false, 1, 2, false},
      {"face, free in its first ring", {3, 3}, {0, 0, 0, kInFace2}, true, 1, 3, true},
      {"face, free beyond: nothing walks", {3, 3}, {0, 0, 0, kInFace6}, false, 0, -1, true},
      {"face, vertex apart: the first step fails", {3, 3}, {1, 9}, false, 2, 2, false},
      {"face, edge apart: the first step fails", {3, 3}, {2, 3, 9}, false, 2, 2, false},
      {"face, face apart", {3, 3}, {3, 6}, true, 6, 3, false},
  };
  RunSecondTable<SeedClosestPointMultiTry>(host, {&kSettledAtOnce, &cases});
}

TEST_F(WalkerSwitchTest, SecondFamilyFailsAtKindsOutsideTheTable)
{
  ConstrainedPointEx start = host.FacePoint(kStrip, 3);
  ConstrainedPointEx end = host.FacePoint(kStrip, 6);
  StartEndSwitch2 walker;
  walker.app = host.App();
  walker.plane = AlongStrip();
  walker.start = &start;
  walker.end = &end;
  for (const auto& [s, e] : {std::pair{-1, 3}, {4, 3}, {3, -1}, {3, 4}}) {
    SCOPED_TRACE(std::to_string(s) + ", " + std::to_string(e));
    // A walk first, so that a run that decodes nothing cannot hand its
    // crossings on as if they were its own.
    walker.startKind = walker.endKind = 3;
    ASSERT_TRUE(walker.Walk());
    ASSERT_FALSE(walker.current->empty());
    walker.startKind = s;
    walker.endKind = e;
    EXPECT_FALSE(walker.Walk());
    EXPECT_TRUE(walker.pointsA.empty());
    EXPECT_TRUE(walker.pointsB.empty());
    EXPECT_TRUE(walker.current == nullptr || walker.current->empty());
  }
}

TEST_F(WalkerSwitchTest, SecondFamilyTiesAdvanceFrontB)
{
  twDoubleSwitchConstrainedPoint2 walker;
  walker.faceA = 1;
  walker.faceB = 2;
  struct Tie {
    const char* name;
    double a, b;
    bool finishedA, finishedB;
    int front;
  };
  const Tie ties[] = {
      {"equal values: B", 1, 1, false, false, 1},
      {"A lower: A", 0.5, 1, false, false, 0},
      {"B lower: B", 1, 0.5, false, false, 1},
      {"B finished: A", 2, 1, false, true, 0},
      {"A finished: B", 0, 1, true, false, 1},
  };
  for (const Tie& t : ties) {
    SCOPED_TRACE(t.name);
    walker.valueA = t.a;
    walker.valueB = t.b;
    walker.finishedA = t.finishedA;
    walker.finishedB = t.finishedB;
    walker.ChooseFront();
    EXPECT_EQ(walker.front, t.front);
    EXPECT_EQ(walker.face, t.front == 0 ? 1 : 2);
    EXPECT_EQ(walker.current, t.front == 0 ? &walker.pointsA : &walker.pointsB);
  }
}

TEST_F(WalkerSwitchTest, WalkTowardEndHeadsForTheEndInsideEachFace)
{
  // The plane runs along the strip, but after the start step the walk
  // towards the end heads straight for it from the last crossing made: it
  // reaches face 6 on one line through the end.
  ConstrainedPointEx start = host.FacePoint(kStrip, 3);
  ConstrainedPointEx end = WalkerHost::FreePoint(kInFace6);
  StartEndSwitch2 walker;
  walker.app = host.App();
  walker.plane = AlongStrip();
  walker.start = &start;
  walker.end = &end;
  walker.startKind = 3;
  walker.endKind = 0;
  ASSERT_TRUE(walker.WalkTowardEnd());
  ASSERT_GE(walker.current->size(), 2u);
  EXPECT_EQ(walker.current->back().point.element, 6);
  const twVec3f to = kInFace6;
  const Points& walked = *walker.current;
  ASSERT_GE(walked.size(), 4u);
  const twVec3f dir = (to - PositionOf(walked[1])).Normalized();
  for (size_t k = 1; k + 1 < walked.size(); ++k) {
    ExpectConsistentEdgePoint(strip, walked[k]);
    const twVec3f d = PositionOf(walked[k]) - to;
    EXPECT_NEAR((d - dir * d.Dot(dir)).Length(), 0.0f, 1e-4f) << "crossing " << k;
  }
  // Plane-following would have stayed on y = 0.5.
  EXPECT_GT(std::fabs(PositionOf(walked[2]).y - 0.5f), 0.01f);
}

TEST_F(WalkerSwitchTest, ACrossingStepWithoutAnExitEndsTheRun)
{
  // A plane that meets face 3 on two edges and leaves it into face 2,
  // where it meets nothing but the entry edge (it touches corner 7 only).
  ConstrainedPointEx start = host.FacePoint(kStrip, 3);
  ConstrainedPointEx end = host.FacePoint(kStrip, 6);
  StartEndSwitch2 walker;
  walker.app = host.App();
  walker.plane = PlaneAt({2, 1, 0}, {1, 1, 0});  // x + y = 3 through vertex 7
  walker.start = &start;
  walker.end = &end;
  walker.startKind = 3;
  walker.endKind = 3;
  EXPECT_FALSE(walker.Walk());
}

TEST_F(WalkerSwitchTest, AStartVertexMissingFromItsFaceFailsAndLeavesTheRepairForLater)
{
  // The fan of vertex 1 names face 7, which does not hold it.
  strip->staleFans[1] = {0, 7, 2, 3};
  twTriSet* faces = strip->GetTriSet();
  auto holeIds = [&] {
    std::vector<int> ids;
    int hole = -1;
    for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
      ids.push_back(hole);
    return ids;
  };
  const std::vector<int> holesBefore = holeIds();
  const int facesBefore = faces->GetNumElements();
  const std::vector<int> neighboursBefore(faces->GetFaceNeighbours(0), faces->GetFaceNeighbours(0) + 3);
  ConstrainedPointEx start = host.VertexPoint(kStrip, 1);
  ConstrainedPointEx end = host.FacePoint(kStrip, 6);

  StartEndSwitch2 second;
  second.app = host.App();
  second.plane = AlongStrip();
  second.start = &start;
  second.end = &end;
  second.startKind = 1;
  second.endKind = 3;
  EXPECT_FALSE(second.Walk());
  EXPECT_EQ(holeIds(), holesBefore);
  EXPECT_EQ(faces->GetNumElements(), facesBefore);
  EXPECT_EQ(std::vector<int>(faces->GetFaceNeighbours(0), faces->GetFaceNeighbours(0) + 3), neighboursBefore);
  EXPECT_TRUE(strip->IsRepairPending());

  // The first family likewise.
  strip->staleFans[1] = {0, 6};
  Points result;
  StartEndSwitch first;
  first.app = host.App();
  first.start = &start;
  first.end = &end;
  first.startKind = 1;
  first.endKind = 3;
  first.result = &result;
  EXPECT_FALSE(first.Walk(AlongStrip()));
  EXPECT_EQ(holeIds(), holesBefore);
  EXPECT_TRUE(strip->IsRepairPending());
}

TEST_F(WalkerSwitchTest, AStartEdgeOnTheBoundaryWalksOnlyIntoItsOneFace)
{
  // Edge (0, 5) is the strip's left end: the side holding the directed
  // edge 0-5 is the hole, so front B is finished at once; front A walks to
  // the end face.
  ConstrainedPointEx start = host.EdgePoint(kStrip, 0, 5, 0.5f);
  ConstrainedPointEx end = host.FacePoint(kStrip, 6);
  StartEndSwitch2 walker;
  walker.app = host.App();
  walker.plane = AlongStrip();
  walker.start = &start;
  walker.end = &end;
  walker.startKind = 2;
  walker.endKind = 3;
  ASSERT_TRUE(walker.Walk());
  EXPECT_TRUE(walker.finishedB);
  EXPECT_TRUE(walker.pointsB.empty());
  EXPECT_EQ(walker.current, &walker.pointsA);
  EXPECT_EQ(walker.pointsA.back().point.element, 6);
}

}  // namespace

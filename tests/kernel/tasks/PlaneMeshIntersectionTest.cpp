// The plane-mesh intersection task (0x2007) through the real task manager
// on the plain kernel host, operation by operation, on an open tube (a
// cylinder without caps), a flat grid and a coarse sphere; and the mesh's
// own surface-point moves, which ask the task for its walk.
//
// The grid is MeshShapes::Grid(n): unit squares from the origin, vertex
// (i, j) = j (n + 1) + i, square k = j n + i made of faces 2k (a, b, d),
// below its rising diagonal, and 2k + 1 (a, d, c) above it.

#include "MeshFixture.h"
#include "TaskHost.h"
#include "TaskTestHelpers.h"
#include "WalkerShapes.h"
#include "twCurve.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataPlaneMeshIntersection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kPlaneWalk = twTaskDataPlaneMeshIntersection::kTaskId;
using twTypeCode::kMeshes;
// Used for the first two corner weights of a face point, it leaves 1 - 2/3 = 1/3 for the third, so
// the point is the face's centroid.
constexpr float kThird = 1.0f / 3.0f;

using PlaneWalkRecord = twTaskDataPlaneMeshIntersection;
using Points = std::vector<ConstrainedPointEx>;

twVec3d At(const ConstrainedPointEx& p) { return {p.position[0], p.position[1], p.position[2]}; }

// Sums the segments between point indices from and to, both included, and does not close a loop.
// It reads points[to], so to must be a valid index; from equal to to gives 0.
double PolylineLength(const Points& points, size_t from, size_t to)
{
  double length = 0.0;
  for (size_t i = from; i < to; ++i)
    length += (At(points[i + 1]) - At(points[i])).Length();
  return length;
}

// Holds one host per test and remembers the mesh added last. The point builders below read that
// mesh and stamp its index into their points, so a test calls Add before them, and points for an
// earlier mesh have to be built before the next Add.
class PlaneMeshIntersectionTest : public ::testing::Test {
protected:
  // moreModules: modules beside the kernel (the test curve manager).
  explicit PlaneMeshIntersectionTest(const std::vector<std::string>& moreModules = {}) : host(64, 64, moreModules) {}

  void SetUp() override { ASSERT_TRUE(host.Started()); }

  // Creates the mesh at the given manager index and makes it the current one. The shape is written
  // first, because topology, normals and bounding box are all worked out from its vertices and
  // faces.
  twTriMesh* Add(const MeshShape& shape, int index = 0)
  {
    twTriMesh* mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
    shape.WriteTo(*mesh->GetPointSetSlot(0), *mesh->GetTriSet());
    mesh->BuildTopology(1, 0, 100);
    mesh->UpdateNormals(false, false, false);
    mesh->ResetBoundingBox();
    meshIndex = index;
    this->mesh = mesh;
    return mesh;
  }

  // Asks the host for a record of this task and sets its operation code. The Held takes over the
  // reference, so tests do not release it themselves.
  Held<PlaneWalkRecord> New(int operation)
  {
    twTaskData* record = host.NewRecord(kPlaneWalk);
    auto* typed = dynamic_cast<PlaneWalkRecord*>(record);
    // A record of another type can't be handed out through the typed holder, so its reference is
    // given back here and the holder comes back empty.
    if (!typed && record)
      record->Release();
    if (typed)
      typed->opCode = operation;
    return Held<PlaneWalkRecord>(typed);
  }

  twVec3f Corner(int face, int k)
  {
    const int* t = mesh->GetTriSet()->GetFaceVertices(face);
    return *mesh->GetPointSetSlot(0)->GetPoint(t[k]);
  }

  // Builds a point inside a face from two corner weights: u for corner 0, v for corner 1, the
  // remainder for corner 2. On face 0 of a grid, with corners (0, 0), (1, 0), (1, 1), u = 0.2 and
  // v = 0.5 give 0.5 (1, 0) + 0.3 (1, 1) = (0.8, 0.3). Surface reference and position are both
  // filled in, so they agree.
  ConstrainedPointEx FacePoint(int face, float u = kThird, float v = kThird)
  {
    ConstrainedPointEx p;
    p.point.kind = 3;
    p.point.meshId = meshIndex;
    p.point.element = face;
    p.point.face = {u, v};
    const twVec3f at = u * Corner(face, 0) + v * Corner(face, 1) + (1.0f - u - v) * Corner(face, 2);
    p.position[0] = at.x, p.position[1] = at.y, p.position[2] = at.z;
    return p;
  }

  // A point of kind 1 refers to a vertex by its index; the position is copied from point set slot
  // 0, without any transform.
  ConstrainedPointEx VertexPoint(int vertex)
  {
    ConstrainedPointEx p;
    p.point.kind = 1;
    p.point.meshId = meshIndex;
    p.point.element = vertex;
    const twVec3f at = *mesh->GetPointSetSlot(0)->GetPoint(vertex);
    p.position[0] = at.x, p.position[1] = at.y, p.position[2] = at.z;
    return p;
  }

  // The point carries a position but names no face, edge or vertex; the mesh index is still set,
  // so the task is told which mesh it belongs to.
  ConstrainedPointEx FreePoint(const twVec3f& at)
  {
    ConstrainedPointEx p;
    p.point = ConstrainedPoint::Explicit(at);
    p.point.meshId = meshIndex;
    p.position[0] = at.x, p.position[1] = at.y, p.position[2] = at.z;
    return p;
  }

  // Where a surface point lies, as the mesh evaluates it.
  twVec3d Evaluate(const ConstrainedPoint& p)
  {
    twVec3f at;
    // This expectation does not stop the test: a failed evaluation is recorded and the caller's
    // comparison still runs.
    EXPECT_TRUE(mesh->GetSurfacePointPosition(p, at, 0));
    return twVec3d(at);
  }

  bool Run(PlaneWalkRecord& record) { return host.Run(kPlaneWalk, &record); }

  TaskHost host;
  twTriMesh* mesh = nullptr;
  int meshIndex = 0;
};

// Compares by straight distance, not per coordinate, so one tolerance covers the three axes
// together.
void ExpectWithin(const twVec3d& a, const twVec3d& b, double tolerance = 1e-4)
{
  EXPECT_LT((a - b).Length(), tolerance) << "(" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// Positions must match exactly, without tolerance, because the tests use this to recognise a point
// that was copied through unchanged. Face weights and the second vertex of an edge are not
// compared.
bool Same(const ConstrainedPointEx& a, const ConstrainedPointEx& b)
{
  return a.point.kind == b.point.kind && a.point.meshId == b.point.meshId && a.point.element == b.point.element &&
         At(a) == At(b);
}

// --- Operation 4: cross sections ------------------------------------------------------------------

TEST_F(PlaneMeshIntersectionTest, ACrossSectionOfATubeClosesRoundItsAxis)
{
  constexpr float r = 2.0f;
  constexpr int segments = 24;
  Add(WalkerShapes::Cylinder(r, 3, segments, 3));
  auto record = New(4);
  record->start = FacePoint(2 * (segments + 5));
  // The normal is the tube's axis, so the section is a level ring at the height of the start.
  record->plane = twPlane3d(At(record->start), twVec3d(0, 0, 1));
  // An arbitrary marker: a run that makes no curve must leave it as it is.
  record->curveIndex = 42;
  ASSERT_TRUE(Run(*record));

  const Points& loop = record->result;
  ASSERT_GE(loop.size(), size_t(segments));
  EXPECT_TRUE(Same(loop.front(), record->start));
  for (const ConstrainedPointEx& p : loop)
    EXPECT_NEAR(p.position[2], record->start.position[2], 1e-5);
  // Every crossing lies on a chord of the tube's polygon, so the loop is
  // that polygon's perimeter, within the chord error of 2 pi r.
  const double length = PolylineLength(loop, 0, loop.size() - 1) + (At(loop.back()) - At(loop.front())).Length();
  // The perimeter of a regular polygon with 24 corners on radius 2 is 2 * 24 * 2 * sin(pi / 24),
  // about 12.5305, against 12.5664 for the circle. The loop has to match the smaller figure.
  const double polygon = 2.0 * segments * r * std::sin(std::numbers::pi / segments);
  EXPECT_NEAR(length, polygon, 1e-4);
  EXPECT_LE(2.0 * std::numbers::pi * r - length, 2.0 * std::numbers::pi * r - polygon + 1e-4);
  EXPECT_EQ(record->curveIndex, 42) << "no curve manager: no curve";

  // The curve step has no curve manager to ask: it answers false and the
  // polyline stays.
  record->createCurve = true;
  EXPECT_FALSE(Run(*record));
  EXPECT_EQ(record->result.size(), loop.size());
  // The failed curve step must not overwrite the index either.
  EXPECT_EQ(record->curveIndex, 42);
}

TEST_F(PlaneMeshIntersectionTest, ACrossSectionOfAnOpenGridRunsFromBoundaryToBoundaryAndFails)
{
  constexpr int n = 6;
  Add(MeshShapes::Grid(n));
  auto record = New(4);
  // Square 2 n + 3 = 15 lies at (3, 2), so the walk starts at (3.667, 2.333), well inside the
  // grid, and both fronts have faces to cross before they reach the border.
  record->start = FacePoint(2 * (2 * n + 3));
  const twVec3d normal = twVec3d(1.0, 0.3, 0.0).Normalized();
  record->plane = twPlane3d(At(record->start), normal);
  // False means here that the section did not close, not that nothing was found: the points
  // gathered up to the border stay in result and are checked below.
  EXPECT_FALSE(Run(*record));

  const Points& line = record->result;
  ASSERT_GE(line.size(), size_t(3));
  // A point is on the border when x or y is 0 or n, within rounding; the other coordinate needs no
  // check, as the points come from the mesh itself.
  const auto onBoundary = [&](const ConstrainedPointEx& p) {
    return std::fabs(p.position[0]) < 1e-5 || std::fabs(p.position[0] - n) < 1e-5 ||
           std::fabs(p.position[1]) < 1e-5 || std::fabs(p.position[1] - n) < 1e-5;
  };
  EXPECT_TRUE(onBoundary(line.front()));
  EXPECT_TRUE(onBoundary(line.back()));
  // Reversed front A, the start, front B: one straight run along the plane.
  const twVec3d along = normal.Cross(twVec3d(0, 0, 1));
  int starts = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    EXPECT_NEAR(record->plane.SignedDistance(At(line[i])), 0.0, 1e-5);
    starts += Same(line[i], record->start) ? 1 : 0;
    if (i > 0) {
      // Both factors are measured along the same direction, so the product is positive when a step
      // runs the same way as the whole line. The check holds for either orientation of the line
      // and fails on a backward step or a repeated point.
      EXPECT_GT((At(line[i]) - At(line[i - 1])).Dot(along) * (At(line.back()) - At(line.front())).Dot(along), 0.0)
          << "point " << i;
    }
  }
  // Both fronts leave from the start, so a careless join would hold it twice, or not at all.
  EXPECT_EQ(starts, 1);
}

// --- Operations 5 and 6: sections of a length -------------------------------------------------------

class SectionOfLengthTest : public PlaneMeshIntersectionTest {
protected:
  // A face near the equator and the great circle through it and the
  // poles.
  Held<PlaneWalkRecord> Section(int operation, float length)
  {
    Add(WalkerShapes::Sphere(1, 24, 12));
    auto record = New(operation);
    record->start = FacePoint(24 + 2 * (24 * 4 + 3));
    const twVec3d s = At(record->start);
    // The normal is perpendicular to both s and the z axis, so the plane through s also holds the
    // origin and the poles. This needs a start off the z axis, where the cross product would be
    // zero.
    record->plane = twPlane3d(s, s.Cross(twVec3d(0, 0, 1)).Normalized());
    record->length = length;
    return record;
  }

  // Finds where the two halves meet. Points before the index belong to one half, stored from its
  // far end towards the start; points after it belong to the other.
  size_t StartIndex(const PlaneWalkRecord& record)
  {
    for (size_t i = 0; i < record.result.size(); ++i)
      if (Same(record.result[i], record.start))
        return i;
    // A fatal assertion can't be used in a function that returns a value, so the failure is
    // recorded and index 0 is returned; the callers' assertions on the index then end the test.
    ADD_FAILURE() << "the start is not in the section";
    return 0;
  }
};

TEST_F(SectionOfLengthTest, EachHalfEndsAtTheLengthAlongTheSurface)
{
  constexpr float length = 0.8f;
  auto record = Section(5, length);
  ASSERT_TRUE(Run(*record));
  const Points& line = record->result;
  const size_t s = StartIndex(*record);
  // With the next line this asks for at least two points beyond the start on both sides, so the
  // cut at the length lies past the first edge crossing.
  ASSERT_GT(s, size_t(1));
  ASSERT_LT(s + 2, line.size());
  // Operation 5 measures along the section itself, so the segments of a half add up to the length.
  EXPECT_NEAR(PolylineLength(line, 0, s), length, 1e-4);
  EXPECT_NEAR(PolylineLength(line, s, line.size() - 1), length, 1e-4);
  // The ends were moved back onto the surface as face points.
  EXPECT_EQ(line.front().point.kind, 3);
  EXPECT_EQ(line.back().point.kind, 3);
  // The surface reference and the stored position are separate data; moving an end has to update
  // both to the same place.
  ExpectWithin(Evaluate(line.front().point), At(line.front()));
  ExpectWithin(Evaluate(line.back().point), At(line.back()));
}

TEST_F(SectionOfLengthTest, EachHalfEndsOnTheSphereOfTheLengthInSpace)
{
  constexpr float length = 0.8f;
  auto record = Section(6, length);
  ASSERT_TRUE(Run(*record));
  const Points& line = record->result;
  const size_t s = StartIndex(*record);
  ASSERT_GT(s, size_t(1));
  ASSERT_LT(s + 2, line.size());
  // Operation 6 measures the straight distance from the start. On a unit sphere a chord of 0.8
  // spans an arc of 2 asin(0.4), about 0.823, so a half cut by path length would miss this
  // tolerance.
  EXPECT_NEAR((At(line.front()) - At(record->start)).Length(), length, 1e-4);
  EXPECT_NEAR((At(line.back()) - At(record->start)).Length(), length, 1e-4);
  ExpectWithin(Evaluate(line.front().point), At(line.front()));
  ExpectWithin(Evaluate(line.back().point), At(line.back()));
}

TEST_F(SectionOfLengthTest, LengthZeroKeepsTheFirstCrossingOfEachHalf)
{
  for (int operation : {5, 6}) {
    SCOPED_TRACE(operation);
    // Section adds its sphere at index 0 on each pass, so the host is emptied before the second
    // one.
    host.Clear();
    auto record = Section(operation, 0.0f);
    ASSERT_TRUE(Run(*record));
    const Points& line = record->result;
    // One crossing from each half with the start between them: a half is never cut back to
    // nothing.
    ASSERT_EQ(line.size(), size_t(3));
    EXPECT_TRUE(Same(line[1], record->start));
    for (const ConstrainedPointEx* end : {&line.front(), &line.back()}) {
      // An unmoved crossing of an edge of the start face.
      EXPECT_EQ(end->point.kind, 2);
      // An edge point names its edge by two vertices, element and edge.vertex. Counting how many
      // corners of the start face are among them gives 2 just when the edge belongs to that face.
      int corners = 0;
      const int* t = mesh->GetTriSet()->GetFaceVertices(record->start.point.element);
      for (int k = 0; k < 3; ++k)
        corners += (t[k] == end->point.element || t[k] == end->point.edge.vertex) ? 1 : 0;
      EXPECT_EQ(corners, 2);
      EXPECT_NEAR(record->plane.SignedDistance(At(*end)), 0.0, 1e-5);
    }
  }
}

TEST_F(PlaneMeshIntersectionTest, TheHalvesJoinTheSameWayRoundTheSurfaceNormal)
{
  // On a grid with normals up, a plane y = const with normal n: the section
  // runs along t with (t x n) . up > 0, whichever front walked which way.
  constexpr int n = 6;
  Add(MeshShapes::Grid(n));
  const struct {
    const char* name;
    twVec3d planeNormal;
    double runsAlongX;
  } cases[] = {{"normal +y: along +x", {0, 1, 0}, 1.0}, {"normal -y: along -x", {0, -1, 0}, -1.0}};
  for (const auto& c : cases) {
    for (int operation : {5, 6}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(operation);
      auto record = New(operation);
      // Face 29 is the upper half of square (2, 2), with its centroid at (2.333, 2.667).
      record->start = FacePoint(2 * (2 * n + 2) + 1);
      record->plane = twPlane3d(At(record->start), c.planeNormal);
      // The halves reach x = 0.833 and x = 3.833, still inside the grid, so the section spans 3 in
      // x and neither front meets the border. On a flat grid operations 5 and 6 measure the same
      // thing.
      record->length = 1.5f;
      ASSERT_TRUE(Run(*record));
      const Points& line = record->result;
      ASSERT_GE(line.size(), size_t(3));
      EXPECT_GT((At(line.back()) - At(line.front())).x * c.runsAlongX, 2.9);
      // Each step must keep the direction of the whole section; a half that was joined without
      // being reversed would step backwards.
      for (size_t i = 1; i < line.size(); ++i)
        EXPECT_GT((At(line[i]) - At(line[i - 1])).x * c.runsAlongX, 0.0) << i;
    }
  }
}

// --- Operation 7: where a ray meets the surface -----------------------------------------------------

TEST_F(PlaneMeshIntersectionTest, ARayIsFollowedToTheFaceItMeets)
{
  constexpr int n = 6;
  Add(MeshShapes::Grid(n));
  const struct {
    const char* name;
    double x, y;
    int face;
  } cases[] = {
      {"the start face", 0.7, 0.2, 0},
      {"across the mesh", 4.3, 5.6, 2 * (5 * n + 4) + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = New(7);
    // The walk starts from face 0 in both cases, so the second one has to cross the grid to reach
    // its face.
    record->start = FacePoint(0);
    record->ray = twLine3d::FromPointAndDirection({c.x, c.y, 3.0}, {0.0, 0.0, -1.0});
    ASSERT_TRUE(Run(*record));
    EXPECT_EQ(record->end.point.kind, 3);
    EXPECT_EQ(record->end.point.element, c.face);
    ExpectWithin(At(record->end), {c.x, c.y, 0.0});
    ExpectWithin(Evaluate(record->end.point), {c.x, c.y, 0.0});
  }

  // A hidden face counts as missing when asked: the ray meets nothing.
  const int far = cases[1].face;
  mesh->GetTriSet()->SetElementHidden(far, true);
  for (bool skipHidden : {false, true}) {
    SCOPED_TRACE(skipHidden ? "hidden faces skipped" : "hidden faces walked");
    auto record = New(7);
    record->start = FacePoint(0);
    record->skipHiddenFaces = skipHidden;
    record->ray = twLine3d::FromPointAndDirection({cases[1].x, cases[1].y, 3.0}, {0.0, 0.0, -1.0});
    // The same ray and start succeed or fail by the flag alone, which shows that hiding a face
    // does not by itself stop the walk from landing on it.
    EXPECT_EQ(Run(*record), !skipHidden);
    EXPECT_EQ(record->end.point.element == far, !skipHidden);
  }
}

// --- Operations 8 and 9: the point nearest to a target ----------------------------------------------

TEST_F(PlaneMeshIntersectionTest, TheNearestPointToATargetOffTheMeshIsOnItsBorder)
{
  constexpr int n = 6;
  Add(MeshShapes::Grid(n));
  // The target lies 3 units beyond the border x = 6. Vertex (6, 3) is nearest, but the edge from
  // (6, 3) to (6, 4) passes nearer still, at (6, 3.3).
  const twVec3f target(9.0f, 3.3f, 0.0f);

  auto closest = New(8);
  closest->start = FacePoint(2 * (2 * n + 1));
  // The end is both input and output: the target goes in and the point found on the mesh replaces
  // it.
  closest->end = FreePoint(target);
  ASSERT_TRUE(Run(*closest));
  // Nearest vertex (6, 3); the border edge up from it holds a nearer point.
  EXPECT_EQ(closest->end.point.kind, 2);
  ExpectWithin(At(closest->end), {6.0, 3.3, 0.0});
  ExpectWithin(Evaluate(closest->end.point), {6.0, 3.3, 0.0});
  ASSERT_FALSE(closest->walkerPoints.empty());
  EXPECT_TRUE(Same(closest->walkerPoints.back(), closest->end));

  // From a face, the many-try seed searches the start face's ring, finds
  // no face under the target, leaves the nearest centroid of that ring in
  // end and fails.
  auto multi = New(9);
  multi->start = closest->start;
  multi->end = FreePoint(target);
  EXPECT_FALSE(Run(*multi));
  // Although the run failed, end no longer holds the free target but a face point with centroid
  // weights, so a caller that still needs the target must keep its own copy.
  EXPECT_EQ(multi->end.point.kind, 3);
  EXPECT_NEAR(multi->end.point.face.u, 0.33333f, 1e-5);
  EXPECT_NEAR(multi->end.point.face.v, 0.33333f, 1e-5);
  EXPECT_GE(multi->end.point.element, 0);
}

TEST_F(PlaneMeshIntersectionTest, CoincidentPointsGiveNoSectionPlane)
{
  Add(MeshShapes::Grid(4));
  for (int operation : {3, 8, 9}) {
    SCOPED_TRACE(operation);
    auto record = New(operation);
    record->start = FacePoint(5);
    record->end = record->start;
    // A single planted point shows whether a walk touched the list: it must still be there after
    // the refusal.
    record->walkerPoints = {record->start};
    EXPECT_FALSE(Run(*record));
    EXPECT_TRUE(record->result.empty());
    EXPECT_EQ(record->walkerPoints.size(), size_t(1)) << "no walk ran";
  }
}

// --- Operation 0: the first walker family -----------------------------------------------------------

TEST_F(PlaneMeshIntersectionTest, StartToEndFinishesAtOnceWhereStartAndEndMeet)
{
  constexpr int n = 4;
  Add(MeshShapes::Grid(n));
  // Face 0 is (0, 1, 6): corners (0, 0), (1, 0), (1, 1).
  const struct {
    const char* name;
    ConstrainedPointEx start, end;
    size_t length;
    int lastKind;
  } cases[] = {
      {"end face is the start face", FacePoint(0), FacePoint(0, 0.2f, 0.5f), 2, 3},
      {"a free end over the start face", FacePoint(0), FreePoint({0.8f, 0.3f, 0.0f}), 2, 3},
      {"end vertex at a corner of the start face", FacePoint(0), VertexPoint(6), 1, 3},
      {"start vertex at a corner of the end face", VertexPoint(1), FacePoint(0), 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = New(0);
    record->start = c.start;
    record->end = c.end;
    // The plane passes through the start but misses the end (0.8, 0.3) by about 0.006, so the
    // first two cases also show that an end in the start face is taken as given and not moved into
    // the plane.
    record->plane = twPlane3d(At(c.start), twVec3d(0.3, 1.0, 0.0).Normalized());
    ASSERT_TRUE(Run(*record));
    ASSERT_EQ(record->result.size(), c.length);
    EXPECT_TRUE(Same(record->result.front(), c.start));
    EXPECT_EQ(record->result.back().point.kind, c.lastKind);
    if (c.length == 2) {
      EXPECT_EQ(record->result.back().point.element, 0);
      ExpectWithin(At(record->result.back()), At(c.end));
      ExpectWithin(Evaluate(record->result.back().point), At(c.end));
    }
  }
}

TEST_F(PlaneMeshIntersectionTest, StartToEndCrossesTheMeshInThePlane)
{
  constexpr int n = 6;
  Add(MeshShapes::Grid(n));
  for (int operation : {0, 1, 2}) {
    SCOPED_TRACE(operation);
    auto record = New(operation);
    record->start = FacePoint(0);
    // Face 59 is the upper half of square (5, 4), with its centroid at (5.333, 4.667), so the path
    // runs across most of the grid.
    record->end = FacePoint(2 * (4 * n + 5) + 1);
    const twVec3d s = At(record->start), e = At(record->end);
    // Crossing the path with z gives an upright plane through both points, so the section from s
    // to e is the straight line between them.
    record->plane = twPlane3d(s, (e - s).Cross(twVec3d(0, 0, 1)).Normalized());
    ASSERT_TRUE(Run(*record));
    const Points& line = record->result;
    ASSERT_GE(line.size(), size_t(4));
    EXPECT_TRUE(Same(line.front(), record->start));
    EXPECT_EQ(line.back().point.element, record->end.point.element);
    ExpectWithin(At(line.back()), e);
    for (const ConstrainedPointEx& p : line)
      EXPECT_NEAR(record->plane.SignedDistance(At(p)), 0.0, 1e-5);
    // On a flat grid the path is as long as the straight distance only if it never turns back.
    EXPECT_NEAR(PolylineLength(line, 0, line.size() - 1), (e - s).Length(), 1e-4);
    if (operation != 0) {
      // Operations 1 and 2 keep their walk in walkerPoints, one point shorter than the finished
      // line.
      EXPECT_EQ(record->walkerPoints.size() + 1, line.size());
    }
  }
}

// --- Requests it refuses, and what the record keeps -------------------------------------------------

TEST_F(PlaneMeshIntersectionTest, UnknownCodesAndForeignRecordsAnswerFalse)
{
  Add(MeshShapes::Grid(4));
  // The codes used in these tests run from 0 to 9, so -1 and 10 are the nearest values outside
  // them.
  for (int operation : {-1, 10, 1000}) {
    SCOPED_TRACE(operation);
    auto record = New(operation);
    record->start = FacePoint(0);
    record->end = FacePoint(9);
    // Result is filled beforehand to show that a refused request still clears old points.
    record->result = {record->start};
    EXPECT_FALSE(Run(*record));
    EXPECT_TRUE(record->result.empty());
  }
  twTaskData* other = host.NewRecord(0xC);
  ASSERT_NE(other, nullptr);
  // Code 4 is valid for this task, so the refusal can come only from the type of the record.
  other->opCode = 4;
  EXPECT_FALSE(host.Run(kPlaneWalk, other));
  other->Release();
}

TEST_F(PlaneMeshIntersectionTest, ACopyKeepsItsWalkerPointsWhenTheTaskRunsAgain)
{
  constexpr int n = 6;
  Add(MeshShapes::Grid(n));
  auto record = New(1);
  record->start = FacePoint(0);
  record->end = FacePoint(2 * (3 * n + 3));
  const twVec3d s = At(record->start);
  record->plane = twPlane3d(s, (At(record->end) - s).Cross(twVec3d(0, 0, 1)).Normalized());
  ASSERT_TRUE(Run(*record));
  ASSERT_FALSE(record->walkerPoints.empty());

  // A background run works on such a copy; the next request reuses the
  // task's walker.
  twTaskData* copy = host.NewRecord(kPlaneWalk);
  host.Tasks()->CopyTaskData(kPlaneWalk, record.get(), copy);
  auto* kept = dynamic_cast<PlaneWalkRecord*>(copy);
  ASSERT_NE(kept, nullptr);
  // A copy by value, taken before the second run, to compare against afterwards.
  const Points before = kept->walkerPoints;
  ASSERT_EQ(before.size(), record->walkerPoints.size());

  // Another end gives another path. If the copied record shared storage with the task's walker,
  // its points would change during this run.
  record->end = FacePoint(2 * (5 * n + 1) + 1);
  record->plane = twPlane3d(s, (At(record->end) - s).Cross(twVec3d(0, 0, 1)).Normalized());
  ASSERT_TRUE(Run(*record));
  ASSERT_EQ(kept->walkerPoints.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(Same(kept->walkerPoints[i], before[i])) << i;
  // This record came straight from the host and sits in no holder, so it is released by hand.
  copy->Release();
}

// --- The mesh's surface-point moves ----------------------------------------------------------------

TEST_F(PlaneMeshIntersectionTest, TheMeshMovesASurfacePointOverAFarFaceByTheWalk)
{
  constexpr int n = 6;
  Add(MeshShapes::Grid(n));
  ConstrainedPoint p = FacePoint(0).point;
  // The target floats 0.5 above the grid, over square (3 n + 4) = 22. There 0.7 is above 0.4, so
  // the upper face 45 is expected, with the point dropped to z = 0.
  const twVec3f target(4.4f, 3.7f, 0.5f);
  ASSERT_TRUE(mesh->MoveSurfacePoint(&p, &target, false));
  EXPECT_EQ(p.kind, 3);
  EXPECT_EQ(p.element, 2 * (3 * n + 4) + 1);
  ExpectWithin(Evaluate(p), {4.4, 3.7, 0.0});

  // Moved, the mesh walks in its own coordinates all the same.
  twXformf moved;
  moved(1, 3) = 3.0f;
  mesh->SetTransform(0, moved.m);
  ConstrainedPoint q = FacePoint(0).point;
  ASSERT_TRUE(mesh->MoveSurfacePoint(&q, &target, false));
  EXPECT_EQ(q.element, p.element);
  // A default transform is put back so that the last case starts from an unmoved mesh.
  twXformf still;
  mesh->SetTransform(0, still.m);

  // A start with no face around it cannot walk: the point stays.
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // The new vertex is used by no face. It is added after the topology was built and leaves the
  // numbers of the grid's vertices as they were.
  const int lone = vertices->AddElement();
  vertices->SetPointXYZ(lone, 10.0f, 10.0f, 0.0f);
  ConstrainedPoint alone = VertexPoint(lone).point;
  EXPECT_FALSE(mesh->MoveSurfacePoint(&alone, &target, false));
  EXPECT_EQ(alone.kind, 1);
  EXPECT_EQ(alone.element, lone);
}

TEST_F(PlaneMeshIntersectionTest, TheMeshFindsTheSurfacePointOnALineByTheWalk)
{
  constexpr int n = 6;
  Add(MeshShapes::Grid(n));
  // A candidate whose walk cannot start is passed over for the next.
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const int lone = vertices->AddElement();
  vertices->SetPointXYZ(lone, -50.0f, -50.0f, 0.0f);
  // The order matters: the lone vertex comes first, so success shows that the search went on to
  // the second candidate.
  const std::vector<ConstrainedPointEx> candidates = {VertexPoint(lone), FacePoint(0)};
  const twVec3f down(0.0f, 0.0f, -1.0f);

  ConstrainedPoint out{};
  const twVec3f point(5.2f, 1.9f, 2.0f);
  ASSERT_TRUE(mesh->FindSurfacePointOnLine(candidates, &out, &point, &down, false, false));
  EXPECT_EQ(out.kind, 3);
  // (5.2, 1.9) lies in square (5, 1), number 11, above the diagonal, which gives face 23.
  EXPECT_EQ(out.element, 2 * (1 * n + 5) + 1);
  ExpectWithin(Evaluate(out), {5.2, 1.9, 0.0});

  // A line beside the mesh: no candidate reaches it; the fallback gives
  // the face round the nearest vertex whose centroid is nearest, and fails.
  const twVec3f beside(9.0f, 9.5f, 2.0f);
  ConstrainedPoint missed = FacePoint(3).point;
  const ConstrainedPoint before = missed;
  // The fifth argument switches the fallback on. Both calls answer false, so the answer does not
  // tell a caller whether out was written.
  EXPECT_FALSE(mesh->FindSurfacePointOnLine(candidates, &missed, &beside, &down, false, false));
  EXPECT_EQ(missed.element, before.element) << "nothing written without the fallback";
  EXPECT_FALSE(mesh->FindSurfacePointOnLine(candidates, &missed, &beside, &down, true, false));
  EXPECT_EQ(missed.kind, 3);
  // The nearest vertex to (9, 9.5) is the corner (6, 6), shared by faces 70 and 71. Their
  // centroids (5.667, 5.333) and (5.333, 5.667) lie at squared distances of about 28.5 and 28.1,
  // so face 71 wins.
  EXPECT_EQ(missed.element, 2 * (n * n - 1) + 1);
  EXPECT_FLOAT_EQ(missed.face.u, 0.33333334f);
  EXPECT_FLOAT_EQ(missed.face.v, 0.33333334f);
}

// --- Reuse of the walkers ----------------------------------------------------------------------------

TEST_F(PlaneMeshIntersectionTest, AStartFaceSearchFindingNothingAfterARunOnAnotherMeshFails)
{
  // A walk towards a face of mesh 0 leaves the many-try walker on faces of
  // mesh 0, whatever it finds.
  Add(MeshShapes::Grid(6), 0);
  auto walked = New(9);
  walked->start = FacePoint(0);
  walked->end = FacePoint(2 * (4 * 6 + 4));
  // The answer is ignored on purpose: this run is here for the state it leaves in the walker.
  Run(*walked);

  // On mesh 1 the start face's ring holds no face under the target: the
  // walk must not carry on from mesh 0's faces.
  Add(MeshShapes::Grid(6), 1);
  auto missing = New(9);
  missing->start = FacePoint(0);
  // This target lies over face 56, the same number the first walk was aimed at on mesh 0. Faces
  // left over from that walk could therefore pass for a find on mesh 1.
  missing->end = FreePoint({4.5f, 4.4f, 0.0f});
  EXPECT_FALSE(Run(*missing));
  EXPECT_TRUE(missing->walkerPoints.empty());
}

// --- The curve of a section, with the test curve manager --------------------------------------------

class PlaneMeshCurveTest : public PlaneMeshIntersectionTest {
protected:
  PlaneMeshCurveTest() : PlaneMeshIntersectionTest({TW_TEST_CURVES_PLUGIN}) {}

  void SetUp() override
  {
    PlaneMeshIntersectionTest::SetUp();
    curves = host.Database()->GetCurveMgr();
    ASSERT_NE(curves, nullptr);
  }

  twCurveMgr* curves = nullptr;
};

TEST_F(PlaneMeshCurveTest, AClosedSectionBecomesACurveThatEndsWhereItStarts)
{
  constexpr int segments = 16;
  Add(WalkerShapes::Cylinder(1.0f, 2, segments, 2));
  auto record = New(4);
  record->start = FacePoint(2 * (segments + 3));
  record->plane = twPlane3d(At(record->start), twVec3d(0, 0, 1));
  record->createCurve = true;
  // A marker no curve has: the lookup below succeeds only if the run has replaced it.
  record->curveIndex = -7;
  ASSERT_TRUE(Run(*record));
  twCurve* curve = curves->GetCurve(record->curveIndex);
  ASSERT_NE(curve, nullptr);
  EXPECT_TRUE(curve->IsVisible());
  const Points& loop = record->result;
  // The chain has one record more than the loop, because the polyline does not repeat its start,
  // while the curve needs a closing record at the end.
  ASSERT_EQ(curve->GetChainCount(), int(loop.size()) + 1);
  ConstrainedPointEx first, last, inner;
  ASSERT_TRUE(curve->GetChainRecord(0, &first));
  ASSERT_TRUE(curve->GetChainRecord(curve->GetChainCount() - 1, &last));
  ASSERT_TRUE(curve->GetChainRecord(3, &inner));
  EXPECT_EQ(first.point.kind, twCurve::kEndNodeKind);
  EXPECT_EQ(last.point.kind, twCurve::kEndNodeKind);
  // Both end records name the same node, which is what makes the curve closed; parameters 0 and 1
  // lead to it as well.
  EXPECT_EQ(first.point.element, last.point.element);
  EXPECT_EQ(curve->GetParameterNode(0.0), first.point.element);
  EXPECT_EQ(curve->GetParameterNode(1.0), first.point.element);
  // Away from the ends the chain keeps the section's points at the same indices.
  EXPECT_TRUE(Same(inner, loop[3]));
}

TEST_F(PlaneMeshCurveTest, AnOpenSectionBecomesAHiddenCurveBetweenTwoNodes)
{
  constexpr int n = 6;
  Add(MeshShapes::Grid(n));
  for (int operation : {4, 5}) {
    SCOPED_TRACE(operation);
    auto record = New(operation);
    record->start = FacePoint(2 * (2 * n + 3));
    record->plane = twPlane3d(At(record->start), twVec3d(0.2, 1.0, 0.0).Normalized());
    // The length matters to operation 5; operation 4 runs on to the border.
    record->length = 2.0f;
    record->createCurve = true;
    record->curveVisible = false;
    const int before = record->curveIndex;
    // For operation 4 the open section alone would answer false; with createCurve set, the answer
    // is that of the curve step.
    ASSERT_TRUE(Run(*record)) << "the curve step answers";
    EXPECT_NE(record->curveIndex, before);
    twCurve* curve = curves->GetCurve(record->curveIndex);
    ASSERT_NE(curve, nullptr);
    EXPECT_FALSE(curve->IsVisible());
    // An open section gets no closing record: its first and last points become the two end nodes,
    // so the counts are equal.
    ASSERT_EQ(curve->GetChainCount(), int(record->result.size()));
    ConstrainedPointEx first, last;
    ASSERT_TRUE(curve->GetChainRecord(0, &first));
    ASSERT_TRUE(curve->GetChainRecord(curve->GetChainCount() - 1, &last));
    EXPECT_EQ(first.point.kind, twCurve::kEndNodeKind);
    EXPECT_EQ(last.point.kind, twCurve::kEndNodeKind);
    EXPECT_NE(first.point.element, last.point.element);
    EXPECT_EQ(curve->GetParameterNode(0.0), first.point.element);
    EXPECT_EQ(curve->GetParameterNode(1.0), last.point.element);
  }
}

}  // namespace

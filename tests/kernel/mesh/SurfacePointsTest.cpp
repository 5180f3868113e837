// Surface points on a mesh: evaluation of each kind (validity, position,
// normals), moving a face point within its face, and the closest-point
// searches around the nearest vertex.
//
// Most cases run on Grid(2) in z = 0: vertex (x, y) has index 3y + x, and
// cell (x, y) holds the faces 2(2y + x) = (a, a+1, a+4) and 2(2y + x) + 1 =
// (a, a+4, a+3) with a = 3y + x.

#include "GeomTestSupport.h"
#include "MeshFixture.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

ConstrainedPoint Vertex(int v)
{
  ConstrainedPoint p{};
  p.kind = 1;
  p.element = v;
  return p;
}

ConstrainedPoint Edge(int a, int b, float t)
{
  ConstrainedPoint p{};
  p.kind = 2;
  p.element = a;
  p.edge = {b, t};
  return p;
}

ConstrainedPoint Face(int f, float u, float v)
{
  ConstrainedPoint p{};
  p.kind = 3;
  p.element = f;
  p.face = {u, v};
  return p;
}

ConstrainedPoint Explicit(float x, float y, float z) { return ConstrainedPoint::Explicit({x, y, z}); }

ConstrainedPoint Kind(uint8_t kind)
{
  ConstrainedPoint p{};
  p.kind = kind;
  return p;
}

class SurfacePointsTest : public ::testing::Test {
protected:
  SurfacePointsTest() : mesh(kernel.Make(MeshShapes::Grid(2))) {}

  twPointSet* Vertices() { return mesh->GetPointSetSlot(0); }
  // Tilts vertex v's normal so that blends of normals are told apart from
  // a copy of one of them.
  void SetNormal(int v, const twVec3f& n) { Vertices()->SetNormal(v, &n); }

  MeshKernel kernel;
  std::unique_ptr<twTriMeshImpl> mesh;
};

TEST_F(SurfacePointsTest, EachKindEvaluatesWhereItsElementsSay)
{
  // Face 0 is (0, 1, 4): (0,0), (1,0), (1,1).
  struct Case {
    const char* name;
    ConstrainedPoint point;
    twVec3f position;
  };
  const Case cases[] = {
      {"vertex", Vertex(4), {1, 1, 0}},
      {"edge at t = 1 is its first vertex", Edge(0, 4, 1.0f), {0, 0, 0}},
      {"edge at t = 0 is its second vertex", Edge(0, 4, 0.0f), {1, 1, 0}},
      {"edge at t = 0.25", Edge(0, 4, 0.25f), {0.75f, 0.75f, 0}},
      {"face at u = 1 is corner 0", Face(0, 1.0f, 0.0f), {0, 0, 0}},
      {"face at v = 1 is corner 1", Face(0, 0.0f, 1.0f), {1, 0, 0}},
      {"face at u = v = 0 is corner 2", Face(0, 0.0f, 0.0f), {1, 1, 0}},
      {"face interior", Face(0, 0.5f, 0.25f), {0.5f, 0.25f, 0}},
      {"explicit keeps its own position", Explicit(7, -2, 3.5f), {7, -2, 3.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(mesh->IsSurfacePointValid(c.point));
    twVec3f p(9, 9, 9);
    EXPECT_TRUE(mesh->GetSurfacePointPosition(c.point, p, 0));
    ExpectNear(p, c.position);
  }
}

TEST_F(SurfacePointsTest, PointsOnMissingElementsOrOfUnknownKindFailEverywhere)
{
  Vertices()->DeleteElement(8);  // corner (2, 2); its faces stay as they were
  mesh->GetTriSet()->DeleteElement(2);
  struct Case {
    const char* name;
    ConstrainedPoint point;
  };
  const Case cases[] = {
      {"deleted vertex", Vertex(8)},
      {"vertex beyond the set", Vertex(1000)},
      {"negative vertex", Vertex(-3)},
      {"edge with a deleted second vertex", Edge(4, 8, 0.5f)},
      {"edge with a deleted first vertex", Edge(8, 4, 0.5f)},
      {"deleted face", Face(2, 0.3f, 0.3f)},
      {"face beyond the set", Face(99, 0.3f, 0.3f)},
      {"no point", Kind(255)},
      {"unknown kind", Kind(7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(mesh->IsSurfacePointValid(c.point));
    twVec3f p(9, 9, 9);
    EXPECT_FALSE(mesh->GetSurfacePointPosition(c.point, p, 0));
    EXPECT_EQ(p, twVec3f(0, 0, 0));
    twVec3f n(9, 9, 9);
    EXPECT_FALSE(mesh->GetSurfacePointNormal(c.point, n));
    EXPECT_EQ(n, twVec3f(1, 0, 0));
    n = twVec3f(9, 9, 9);
    EXPECT_FALSE(mesh->GetSurfacePointRawNormal(c.point, n));
    EXPECT_EQ(n, twVec3f(1, 0, 0));
  }
}

TEST_F(SurfacePointsTest, AnExplicitPositionHasNoNormal)
{
  twVec3f n;
  EXPECT_FALSE(mesh->GetSurfacePointNormal(Explicit(0, 0, 0), n));
  EXPECT_EQ(n, twVec3f(1, 0, 0));
  EXPECT_FALSE(mesh->GetSurfacePointRawNormal(Explicit(0, 0, 0), n));
}

TEST_F(SurfacePointsTest, SecondPositionsAreReadOnlyWhenAskedForAndPresent)
{
  twVec3f p;
  EXPECT_FALSE(mesh->GetSurfacePointPosition(Vertex(4), p, 1)) << "no attribute 28 yet";
  Vertices()->CreateAttribute(28);
  Vertices()->GetAttributeArrayVec3f(28)[4] = twVec3f(5, 6, 7);
  Vertices()->GetAttributeArrayVec3f(28)[0] = twVec3f(1, 2, 3);
  EXPECT_TRUE(mesh->GetSurfacePointPosition(Vertex(4), p, 1));
  EXPECT_EQ(p, twVec3f(5, 6, 7));
  EXPECT_TRUE(mesh->GetSurfacePointPosition(Edge(0, 4, 0.5f), p, 1));
  ExpectNear(p, {3, 4, 5});
  EXPECT_TRUE(mesh->GetSurfacePointPosition(Vertex(4), p, 2)) << "any other value reads the positions";
  EXPECT_EQ(p, twVec3f(1, 1, 0));
}

TEST_F(SurfacePointsTest, NormalsBlendTheVertexNormals)
{
  // Face 0 is (0, 1, 4).
  SetNormal(0, {1, 0, 0});
  SetNormal(1, {0, 1, 0});
  SetNormal(4, {0, 0, 2});
  struct Case {
    const char* name;
    ConstrainedPoint point;
    twVec3f normal;
    twVec3f raw;
  };
  const float r = 1.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {"vertex", Vertex(4), {0, 0, 1}, {0, 0, 2}},
      {"edge: the second end plus t times the difference", Edge(0, 1, 0.5f), {r, r, 0}, {0.5f, 0.5f, 0}},
      {"edge at t = 0", Edge(0, 4, 0.0f), {0, 0, 1}, {0, 0, 2}},
      {"face: weighted, then normalised; raw sums the corners unweighted", Face(0, 0.5f, 0.5f), {r, r, 0},
       {1, 1, 2}},
      {"face at corner 2", Face(0, 0.0f, 0.0f), {0, 0, 1}, {1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twVec3f n;
    EXPECT_TRUE(mesh->GetSurfacePointNormal(c.point, n));
    ExpectNear(n, c.normal);
    EXPECT_TRUE(mesh->GetSurfacePointRawNormal(c.point, n));
    ExpectNear(n, c.raw);
  }
}

TEST_F(SurfacePointsTest, MovingAFacePointWithinItsFaceChangesOnlyItsWeights)
{
  ConstrainedPoint p = Face(0, 1.0f, 0.0f);
  p.meshId = mesh->GetIndex();
  const twVec3f above(0.75f, 0.25f, 3.0f);  // over face 0 = (0,0), (1,0), (1,1)
  ASSERT_TRUE(mesh->MoveSurfacePoint(&p, &above, false));
  EXPECT_EQ(p.kind, 3);
  EXPECT_EQ(p.element, 0);
  EXPECT_EQ(p.meshId, mesh->GetIndex());
  twVec3f at;
  ASSERT_TRUE(mesh->GetSurfacePointPosition(p, at, 0));
  ExpectNear(at, {0.75f, 0.25f, 0});
}

TEST_F(SurfacePointsTest, AMoveThatWouldLeaveTheFaceFailsAndKeepsThePoint)
{
  // Leaving the face needs the plane-mesh walk, which no module offers
  // here; nor does a point on a face that is gone move.
  const ConstrainedPoint start = Face(0, 0.2f, 0.3f);
  for (const twVec3f target : {twVec3f(0.25f, 0.75f, 0), twVec3f(5, 5, 0)}) {
    ConstrainedPoint p = start;
    EXPECT_FALSE(mesh->MoveSurfacePoint(&p, &target, false));
    EXPECT_EQ(std::memcmp(&p, &start, sizeof p), 0);
  }
  for (const ConstrainedPoint& other : {Vertex(4), Edge(0, 4, 0.5f)}) {
    ConstrainedPoint p = other;
    const twVec3f target(1, 1, 0);
    EXPECT_FALSE(mesh->MoveSurfacePoint(&p, &target, false));
  }
  mesh->GetTriSet()->DeleteElement(0);
  ConstrainedPoint p = start;
  const twVec3f over(0.75f, 0.25f, 0);
  EXPECT_FALSE(mesh->MoveSurfacePoint(&p, &over, false));
}

TEST_F(SurfacePointsTest, FindSurfacePointTriesCandidatesThenTheFacesOfTheClosestVertex)
{
  ConstrainedPoint out = Kind(77);
  const twVec3f inside(1.7f, 0.3f, 0.5f);  // over face 2 = (1, 2, 5)
  EXPECT_FALSE(mesh->FindSurfacePoint({}, &out, &inside, false, false));
  EXPECT_EQ(out.kind, 77) << "no candidate, no fallback: out untouched";

  ConstrainedPointEx candidate;
  candidate.point = Face(2, 0.3f, 0.3f);
  candidate.point.meshId = mesh->GetIndex();
  ASSERT_TRUE(mesh->FindSurfacePoint({candidate}, &out, &inside, false, false));
  EXPECT_EQ(out.element, 2);

  // A candidate of mesh -1 is skipped; the fallback finds face 2 around
  // the closest vertex (2, 0).
  candidate.point.meshId = -1;
  ASSERT_TRUE(mesh->FindSurfacePoint({candidate}, &out, &inside, true, false));
  EXPECT_EQ(out.kind, 3);
  EXPECT_EQ(out.meshId, mesh->GetIndex());
  EXPECT_EQ(out.element, 2);
  twVec3f at;
  ASSERT_TRUE(mesh->GetSurfacePointPosition(out, at, 0));
  ExpectNear(at, {1.7f, 0.3f, 0});
}

TEST_F(SurfacePointsTest, ATargetBesideTheMeshGetsTheNearestCentroidAndFails)
{
  // Beyond corner (2, 2) = vertex 8, whose only face is 7 = (4, 8, 7).
  const twVec3f far(40, 50, 0);
  ConstrainedPoint out = Kind(77);
  EXPECT_FALSE(mesh->FindSurfacePoint({}, &out, &far, true, false));
  EXPECT_EQ(out.kind, 3);
  EXPECT_EQ(out.element, 7);
  EXPECT_EQ(out.face.u, 0.33333334f);
  EXPECT_EQ(out.face.v, 0.33333334f);
}

TEST_F(SurfacePointsTest, ClosestSurfacePointLiesInTheFaceUnderTheQuery)
{
  const twVec3f above(0.3f, 0.8f, 0.4f);  // over face 1 = (0, 4, 3)
  const ConstrainedPoint p = mesh->GetClosestSurfacePoint(&above, 10.0f, false);
  ASSERT_EQ(p.kind, 3);
  EXPECT_EQ(p.meshId, mesh->GetIndex());
  EXPECT_EQ(p.element, 1);
  twVec3f at;
  ASSERT_TRUE(mesh->GetSurfacePointPosition(p, at, 0));
  ExpectNear(at, {0.3f, 0.8f, 0});

  EXPECT_EQ(mesh->GetClosestSurfacePoint(&above, 0.1f, false).kind, 255) << "no vertex that near";
}

TEST_F(SurfacePointsTest, HiddenFacesAndVerticesAreSkippedWhenAsked)
{
  // Over face 1; the closest vertex 3 = (0, 1) has the faces 1, 4 and 5.
  const twVec3f above(0.3f, 0.8f, 0.4f);
  mesh->GetTriSet()->SetElementFlagBit(1, 2);
  ConstrainedPoint p = mesh->GetClosestSurfacePoint(&above, 10.0f, true);
  EXPECT_EQ(p.kind, 1) << "the query lies over none of the faces left: the vertex answers";
  EXPECT_EQ(p.element, 3);
  p = mesh->GetClosestSurfacePoint(&above, 10.0f, false);
  EXPECT_EQ(p.element, 1) << "without skipping the hidden face still counts";
}

TEST_F(SurfacePointsTest, ClosestByNormalSearchesTheLineOnlyFromAVertexFacingTheSameWay)
{
  for (int v = 0; v < 9; ++v)
    SetNormal(v, {0, 0, 1});
  const twVec3f above(0.3f, 0.8f, 0.4f);
  // Facing the same way: the search along the line needs the plane-mesh
  // walk, which no module offers, so the answer is the vertex itself.
  const twVec3f up(0, 0, 1);
  ConstrainedPoint p = mesh->GetClosestSurfacePointByNormal(&above, &up, 10.0f, false);
  EXPECT_EQ(p.kind, 1);
  EXPECT_EQ(p.meshId, mesh->GetIndex());
  EXPECT_EQ(p.element, 3);
  // Facing away: no vertex passes the normal test, so the plain closest
  // vertex and the plain search give the face under the query.
  const twVec3f down(0, 0, -1);
  p = mesh->GetClosestSurfacePointByNormal(&above, &down, 10.0f, false);
  EXPECT_EQ(p.kind, 3);
  EXPECT_EQ(p.element, 1);
  EXPECT_EQ(mesh->GetClosestSurfacePointByNormal(&above, &down, 0.1f, false).kind, 255);
}

TEST_F(SurfacePointsTest, WithoutThePlaneWalkTheLineSearchFindsNothing)
{
  ConstrainedPointEx candidate;
  candidate.point = Face(1, 0.3f, 0.3f);
  const twVec3f point(0.3f, 0.8f, 0.4f);
  const twVec3f direction(0, 0, -1);
  ConstrainedPoint out = Kind(77);
  EXPECT_FALSE(mesh->FindSurfacePointOnLine({candidate}, &out, &point, &direction, true, false));
  EXPECT_EQ(out.kind, 77);
}

TEST_F(SurfacePointsTest, ConstrainedNormalsNeedTheConstraints)
{
  // A mesh whose vertices stand on no other mesh has nothing to follow.
  EXPECT_FALSE(mesh->UpdateConstrainedNormals());
}

}  // namespace

// Constrained meshes on a tilted ground: a 6 x 6 grid in the plane
// z = 0.2 x + 0.1 y (mesh 1 of a real mesh manager), and constrained
// meshes (kind 0x1A000000) whose vertices keep surface points on it.  The
// database manager evaluates surface points through the mesh they name, as
// the kernel's does.  Covered: projecting vertices onto the ground (first
// pass, retry rounds, what is refused), putting one vertex back from its
// neighbours (twHoleSmoother::ProjectVertexToConstraint), the position
// smoother on a constrained mesh, and ring normals at surface points.

#include "MeshFixture.h"
#include "MeshTopologyChecker.h"
#include "twPointSet.h"
#include "twSmoothHoleNeighborPositionFunc.h"
#include "twSurfaceMgrImpl.h"
#include "twTriSet.h"
#include "twTriSetImpl.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using twTypeCode::kPointSets;
using twTypeCode::kMeshes;
using twTypeCode::kConstrainedMeshes;
constexpr int kGround = 1;
constexpr int kGroundCells = 6;
constexpr float kNear = 1e-4f;

float GroundHeight(float x, float y) { return 0.2f * x + 0.1f * y; }

// The orthogonal projection onto the ground's plane.
twVec3f OntoGround(const twVec3f& p)
{
  const twVec3f n(-0.2f, -0.1f, 1.0f);
  return p - n * ((p.z - GroundHeight(p.x, p.y)) / n.LengthSquared());
}

ConstrainedPoint NoPointOn(int mesh)
{
  ConstrainedPoint p;
  p.kind = 255;
  p.meshId = mesh;
  return p;
}

// The face point of the ground under (x, y): each cell's faces are
// (a, b, d) below its diagonal and (a, d, c) above it.
ConstrainedPoint GroundPointAt(float x, float y)
{
  const int cx = static_cast<int>(std::floor(x));
  const int cy = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(cx);
  const float fy = y - static_cast<float>(cy);
  ConstrainedPoint p;
  p.kind = 3;
  p.meshId = kGround;
  p.element = 2 * (cy * kGroundCells + cx) + (fx >= fy ? 0 : 1);
  p.face = fx >= fy ? ConstrainedPoint::FaceCoords{1.0f - fx, fx - fy} : ConstrainedPoint::FaceCoords{1.0f - fy, fx};
  return p;
}

// Evaluates surface points through the mesh they name; vertex points may
// be refused, so that a vertex whose closest point falls back to a vertex
// of the ground fails the first pass of a projection.
class SurfaceDataBase : public FakeDataBaseMgr {
public:
  twSurfaceMgr* meshes = nullptr;
  bool refuseVertexPoints = false;

  twSurfaceMgr* GetSurfaceMgr() override { return meshes; }
  bool GetPickPosition(const ConstrainedPoint* p, float out[3], int posAttr, bool) override
  {
    twVec3f at;
    if (!p || p->kind == 255 || (refuseVertexPoints && p->kind == 1))
      return false;
    if (p->kind == 0) {
      at = p->ExplicitPosition();
    } else {
      twTriMesh* mesh = meshes ? meshes->GetMesh(p->meshId) : nullptr;
      if (!mesh || !mesh->GetSurfacePointPosition(*p, at, posAttr))
        return false;
    }
    out[0] = at.x;
    out[1] = at.y;
    out[2] = at.z;
    return true;
  }

  bool Evaluate(const ConstrainedPoint& p, twVec3f& out)
  {
    float at[3];
    if (!GetPickPosition(&p, at, 0, true))
      return false;
    out = twVec3f(at[0], at[1], at[2]);
    return true;
  }
};

bool CloseTo(const twVec3f& a, const twVec3f& b, float tolerance = kNear) { return (a - b).Length() <= tolerance; }

class ConstraintTest : public ::testing::Test {
protected:
  ConstraintTest()
  {
    database.UseObjectMgr(kPointSets, &kernel.points);
    database.UseObjectMgr(kMeshes, &manager);
    database.meshes = &manager;
    kernel.app.dataBaseMgr = &database;
    manager.SetApp(&kernel.app);
    manager.SetTypeCode(kMeshes);

    MeshShape ground = MeshShapes::Grid(kGroundCells);
    for (twVec3f& p : ground.points)
      p.z = GroundHeight(p.x, p.y);
    Add(kGround, ground, kMeshes);
  }

  // The manager lets go of its meshes while the point-set manager still
  // holds their vertex sets.
  ~ConstraintTest() override
  {
    manager.Clear();
    kernel.app.dataBaseMgr = &kernel.database;
  }

  twTriMeshImpl* Add(int index, const MeshShape& shape, int kind)
  {
    auto* mesh = dynamic_cast<twTriMeshImpl*>(manager.CreateMesh(index, kind, nullptr, nullptr));
    shape.WriteTo(*mesh->VertexSet(), *mesh->GetTriSet());
    mesh->BuildTopology(1, 0, 100);
    return mesh;
  }

  // An n x n grid over the ground from (x0, y0), `lift` above it, each
  // vertex tied to the ground point under it; without normals the
  // projection searches by position alone.
  twTriMeshImpl* AddConstrainedGrid(int index, int n, float x0, float y0, float lift = 0.0f, bool tied = true)
  {
    MeshShape shape = MeshShapes::Grid(n);
    for (twVec3f& p : shape.points) {
      p.x += x0;
      p.y += y0;
      p.z = GroundHeight(p.x, p.y) + lift;
    }
    twTriMeshImpl* mesh = Add(index, shape, kConstrainedMeshes);
    twPointSet* vertices = mesh->VertexSet();
    vertices->DeleteAttribute(58);
    vertices->CreateAttribute(32);
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      const twVec3f& p = *vertices->GetPoint(v);
      const ConstrainedPoint c = tied ? GroundPointAt(p.x, p.y) : NoPointOn(kGround);
      vertices->SetAttr32Value(v, &c);
    }
    return mesh;
  }

  static void Lift(twPointSet* vertices, int v, float dz)
  {
    twVec3f p = *vertices->GetPoint(v);
    p.z += dz;
    vertices->SetPointV(v, &p);
  }

  static std::vector<twVec3f> Positions(twTriMeshImpl& mesh)
  {
    std::vector<twVec3f> out;
    for (int v = 0; v < mesh.VertexSet()->GetNumElements(); ++v)
      out.push_back(*mesh.VertexSet()->GetPoint(v));
    return out;
  }

  // The vertex stands on its surface point of the ground, and so on the
  // ground's plane.
  ::testing::AssertionResult StandsOnGround(twTriMeshImpl& mesh, int v)
  {
    const ConstrainedPoint& c = *mesh.VertexSet()->GetAttr32Value(v);
    const twVec3f p = *mesh.VertexSet()->GetPoint(v);
    twVec3f at;
    if (c.meshId != kGround || !database.Evaluate(c, at))
      return ::testing::AssertionFailure() << "vertex " << v << " has no point on the ground (kind "
                                           << int(c.kind) << ", mesh " << c.meshId << ")";
    if (!CloseTo(at, p) || std::fabs(p.z - GroundHeight(p.x, p.y)) > kNear)
      return ::testing::AssertionFailure() << "vertex " << v << " at (" << p.x << ", " << p.y << ", " << p.z
                                           << ") is off its point (" << at.x << ", " << at.y << ", " << at.z << ")";
    return ::testing::AssertionSuccess();
  }

  MeshKernel kernel;
  SurfaceDataBase database;
  twSurfaceMgrImpl manager;
};

// --- Projection -----------------------------------------------------------------------------------

TEST_F(ConstraintTest, ProjectionPutsTheVerticesOnTheClosestPointOfTheGround)
{
  twTriMeshImpl* mesh = AddConstrainedGrid(2, 3, 2.3f, 2.2f, 0.5f, false);
  twPointSet* vertices = mesh->VertexSet();
  const int far = 15;
  Lift(vertices, far, 1000.0f);
  const std::vector<twVec3f> before = Positions(*mesh);

  // Only the vertices asked for move; an index that is no vertex is passed over.
  EXPECT_TRUE(mesh->ProjectVerticesToConstraint({5, 99}));
  EXPECT_TRUE(StandsOnGround(*mesh, 5));
  for (int v = 0; v < 16; ++v) {
    if (v != 5) {
      EXPECT_EQ(*vertices->GetPoint(v), before[v]) << v;
    }
  }

  std::set<int> all;
  for (int v = 0; v < 16; ++v)
    all.insert(v);
  EXPECT_TRUE(mesh->ProjectVerticesToConstraint(all));
  for (int v = 0; v < 16; ++v) {
    EXPECT_TRUE(StandsOnGround(*mesh, v));
    if (v != far) {
      EXPECT_TRUE(CloseTo(*vertices->GetPoint(v), OntoGround(before[v]))) << v;
      EXPECT_EQ(vertices->GetAttr32Value(v)->kind, 3) << v;
    }
  }
  // The search is not bounded: the far vertex comes down onto the ground.
  EXPECT_LT(vertices->GetPoint(far)->z, 2.0f);
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST_F(ConstraintTest, ProjectionWithNormalsKeepsEveryVertexOnTheGround)
{
  twTriMeshImpl* mesh = AddConstrainedGrid(2, 3, 2.3f, 2.2f, 0.5f, false);
  mesh->UpdateNormals(false, false, false);
  ASSERT_TRUE(mesh->VertexSet()->HasNormals(0));
  std::set<int> all;
  for (int v = 0; v < 16; ++v)
    all.insert(v);
  EXPECT_TRUE(mesh->ProjectVerticesToConstraint(all));
  for (int v = 0; v < 16; ++v)
    EXPECT_TRUE(StandsOnGround(*mesh, v));
}

// A vertex whose own point does not evaluate is placed from neighbours that
// are placed: the ring next to them in the first round, the next ring in
// the round after.  A group with no placed neighbour at all stays as it was.
TEST_F(ConstraintTest, FailedVerticesArePlacedFromTheirNeighboursRingByRing)
{
  MeshShape shape = MeshShapes::Grid(3);
  for (twVec3f& p : shape.points) {
    p.x += 2.3f;
    p.y += 2.2f;
    p.z = GroundHeight(p.x, p.y) + 0.5f;
  }
  shape.points.insert(shape.points.end(), {{2.0f, 2.0f, 900.0f}, {3.0f, 2.0f, 900.0f}, {2.0f, 3.0f, 900.0f}});
  shape.faces.push_back({16, 17, 18});
  twTriMeshImpl* mesh = Add(2, shape, kConstrainedMeshes);
  twPointSet* vertices = mesh->VertexSet();
  vertices->DeleteAttribute(58);
  vertices->CreateAttribute(32);
  const ConstrainedPoint none = NoPointOn(kGround);
  for (int v = 0; v < 19; ++v)
    vertices->SetAttr32Value(v, &none);
  // Far above the ground the closest point is a ground vertex, which does
  // not evaluate: vertex 5 and its whole ring fail the first pass.
  database.refuseVertexPoints = true;
  for (const int v : {0, 1, 4, 5, 6, 9, 10})
    Lift(vertices, v, 1000.0f);
  const std::vector<twVec3f> before = Positions(*mesh);

  std::set<int> all;
  for (int v = 0; v < 19; ++v)
    all.insert(v);
  EXPECT_TRUE(mesh->ProjectVerticesToConstraint(all));
  for (int v = 0; v < 16; ++v) {
    EXPECT_TRUE(StandsOnGround(*mesh, v));
    EXPECT_EQ(vertices->GetAttr32Value(v)->kind, 3) << v;
  }
  for (int v = 16; v < 19; ++v) {
    EXPECT_EQ(*vertices->GetPoint(v), before[v]) << "island vertex " << v;
    EXPECT_EQ(vertices->GetAttr32Value(v)->kind, 255) << "island vertex " << v;
  }
}

// A strip two vertices high whose columns 1 to 12 fail the first pass:
// each round places one more column from the one before, nine rounds at
// most, so the last three columns stay where they were.
TEST_F(ConstraintTest, PlacingFromNeighboursStopsAfterNineRounds)
{
  constexpr int kColumns = 13;
  MeshShape strip;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < kColumns; ++x) {
      const float px = 1.0f + 0.4f * float(x), py = 2.2f + 0.5f * float(y);
      strip.points.emplace_back(px, py, GroundHeight(px, py) + (x == 0 ? 0.5f : 1000.0f));
    }
  for (int x = 0; x + 1 < kColumns; ++x) {
    const int a = x, b = x + 1, c = x + kColumns, d = c + 1;
    strip.faces.push_back({a, b, d});
    strip.faces.push_back({a, d, c});
  }
  twTriMeshImpl* mesh = Add(2, strip, kConstrainedMeshes);
  twPointSet* vertices = mesh->VertexSet();
  vertices->DeleteAttribute(58);
  vertices->CreateAttribute(32);
  const ConstrainedPoint none = NoPointOn(kGround);
  std::set<int> all;
  for (int v = 0; v < 2 * kColumns; ++v) {
    vertices->SetAttr32Value(v, &none);
    all.insert(v);
  }
  database.refuseVertexPoints = true;
  const std::vector<twVec3f> before = Positions(*mesh);

  EXPECT_TRUE(mesh->ProjectVerticesToConstraint(all));
  for (int v = 0; v < 2 * kColumns; ++v) {
    const int column = v % kColumns;
    if (column <= 9) {
      EXPECT_TRUE(StandsOnGround(*mesh, v)) << "column " << column;
    } else {
      EXPECT_EQ(*vertices->GetPoint(v), before[v]) << "column " << column;
      EXPECT_EQ(vertices->GetAttr32Value(v)->kind, 255) << "column " << column;
    }
  }
}

TEST_F(ConstraintTest, ProjectionRefusesMeshesWithoutAConstraintAndIgnoresMissingGrounds)
{
  struct Row {
    const char* label;
    std::function<void(twTriMeshImpl&)> prepare;
    bool answer;
  };
  const Row rows[] = {
      {"no attribute 32", [](twTriMeshImpl& m) { m.VertexSet()->DeleteAttribute(32); }, false},
      {"ground not in the manager",
       [](twTriMeshImpl& m) {
         for (int v = 0; v < m.VertexSet()->GetNumElements(); ++v)
           m.VertexSet()->GetAttr32Value(v)->meshId = 7;
       },
       true},
      {"first vertex names no mesh", [](twTriMeshImpl& m) { m.VertexSet()->GetAttr32Value(0)->meshId = -1; }, true},
      {"no mesh manager", [this](twTriMeshImpl&) { database.meshes = nullptr; }, true},
  };
  int index = 2;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    database.meshes = &manager;
    twTriMeshImpl* mesh = AddConstrainedGrid(index++, 2, 2.3f, 2.2f, 0.5f);
    row.prepare(*mesh);
    const std::vector<twVec3f> before = Positions(*mesh);
    EXPECT_EQ(mesh->ProjectVerticesToConstraint({0, 1, 2, 3, 4}), row.answer);
    EXPECT_EQ(Positions(*mesh), before);
  }
  database.meshes = &manager;
}

// --- One vertex back onto the ground ----------------------------------------------------------------

// Vertex 5 of a 3 x 3 grid on the ground, lifted off it: its neighbours
// with a closed fan are 6, 9 and 10, and the search starts from their points;
// the ground and the kind of point come from 10, the larger.
TEST_F(ConstraintTest, ProjectVertexToConstraintSearchesFromTheInteriorNeighbours)
{
  struct Row {
    const char* label;
    std::function<void(twPointSet&)> prepare;
    bool moves;
  };
  const Row rows[] = {
      {"interior neighbours on the ground", [](twPointSet&) {}, true},
      {"largest neighbour has an explicit point",
       [](twPointSet& vs) {
         ConstrainedPoint c;
         c.kind = 0;
         c.meshId = kGround;
         vs.SetAttr32Value(10, &c);
       },
       false},
      {"largest neighbour names a missing mesh", [](twPointSet& vs) { vs.GetAttr32Value(10)->meshId = 7; }, false},
      {"mesh without surface points", [](twPointSet& vs) { vs.DeleteAttribute(32); }, false},
  };
  int index = 2;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    twTriMeshImpl* mesh = AddConstrainedGrid(index++, 3, 2.3f, 2.2f);
    twPointSet* vertices = mesh->VertexSet();
    Lift(vertices, 5, 0.4f);
    row.prepare(*vertices);
    const std::vector<twVec3f> before = Positions(*mesh);

    twSmoothHoleNeighborPositionFunc f;
    f.app = &kernel.app;
    f.mesh = mesh;
    f.vertexSet = vertices;
    f.faceSet = mesh->GetTriSet();
    f.Begin();
    EXPECT_EQ(f.constrained, vertices->HasAttribute(32));
    f.ProjectVertexToConstraint(5);

    if (row.moves) {
      EXPECT_TRUE(CloseTo(*vertices->GetPoint(5), OntoGround(before[5])));
      EXPECT_EQ(vertices->GetAttr32Value(5)->kind, 3);
      EXPECT_TRUE(StandsOnGround(*mesh, 5));
    } else {
      EXPECT_EQ(Positions(*mesh), before);
    }
  }
}

TEST_F(ConstraintTest, ProjectVertexToConstraintLeavesAVertexAmongBoundaryVerticesAlone)
{
  twTriMeshImpl* mesh = AddConstrainedGrid(2, 2, 2.3f, 2.2f);
  twPointSet* vertices = mesh->VertexSet();
  Lift(vertices, 4, 0.4f);
  const std::vector<twVec3f> before = Positions(*mesh);
  const ConstrainedPoint point = *vertices->GetAttr32Value(4);

  twSmoothHoleNeighborPositionFunc f;
  f.app = &kernel.app;
  f.mesh = mesh;
  f.vertexSet = vertices;
  f.faceSet = mesh->GetTriSet();
  f.Begin();
  f.ProjectVertexToConstraint(4);
  EXPECT_EQ(Positions(*mesh), before);
  EXPECT_EQ(vertices->GetAttr32Value(4)->element, point.element);
}

// --- The position smoother on a constrained mesh ----------------------------------------------------

// A 5 x 5 grid on the ground without cell (2, 2); everything but the hole's
// boundary is lifted off the ground.  The rings behind the boundary are
// smoothed and put back onto the ground; the boundary and what lies beyond
// the rings stay where they were.
TEST_F(ConstraintTest, PositionSmoothingKeepsAConstrainedMeshOnItsGround)
{
  MeshShape shape = MeshShapes::Grid(5);
  shape.faces.erase(shape.faces.begin() + 2 * (2 * 5 + 2), shape.faces.begin() + 2 * (2 * 5 + 2) + 2);
  for (twVec3f& p : shape.points) {
    p.x += 0.3f;
    p.y += 0.2f;
    p.z = GroundHeight(p.x, p.y);
  }
  twTriMeshImpl* mesh = Add(2, shape, kConstrainedMeshes);
  twPointSet* vertices = mesh->VertexSet();
  vertices->CreateAttribute(32);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const ConstrainedPoint c = GroundPointAt(vertices->GetPoint(v)->x, vertices->GetPoint(v)->y);
    vertices->SetAttr32Value(v, &c);
  }
  const std::set<int> boundary = {2 * 6 + 2, 2 * 6 + 3, 3 * 6 + 2, 3 * 6 + 3};
  int hole = 0;
  for (const auto& [id, record] : mesh->FaceSet()->Holes())
    if (std::set<int>(record.vertices.begin(), record.vertices.end()) == boundary)
      hole = static_cast<int>(id);
  ASSERT_LT(hole, 0);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (!boundary.count(v))
      Lift(vertices, v, 0.05f * static_cast<float>(1 + v % 5));
  for (const int v : {0, 2 * 6 + 2})
    vertices->SetElementLocked(v, true);
  std::set<int> reach = boundary;
  mesh->GrowVertexSet(reach, 1);
  const std::vector<twVec3f> before = Positions(*mesh);

  twSmoothHoleNeighborPositionFunc f;
  f.app = &kernel.app;
  f.mesh = mesh;
  f.vertexSet = vertices;
  f.faceSet = mesh->GetTriSet();
  f.rings = 1;
  f.Begin();
  EXPECT_TRUE(f.constrained);
  EXPECT_EQ(f.surfaceMgr, &manager);
  f.Apply(hole);

  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    if (boundary.count(v) || !reach.count(v))
      EXPECT_EQ(*vertices->GetPoint(v), before[v]) << v;
    else
      EXPECT_TRUE(StandsOnGround(*mesh, v));
  }
  std::set<int> locked;
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (vertices->IsElementLocked(v))
      locked.insert(v);
  EXPECT_EQ(locked, (std::set<int>{0, 2 * 6 + 2}));
  EXPECT_TRUE(CheckTopology(*mesh));
}

// --- Ring normals -----------------------------------------------------------------------------------

// A 4 x 4 grid (vertex (x, y) is 5 y + x; face 10 is (6, 7, 12)) whose
// vertex normals all differ, so that the sum names the vertices it took.
TEST_F(ConstraintTest, RingNormalsAverageTheVertexNormalsAroundThePoint)
{
  twTriMeshImpl* mesh = Add(2, MeshShapes::Grid(4), kMeshes);
  twPointSet* vertices = mesh->VertexSet();
  for (int v = 0; v < 25; ++v) {
    const twVec3f n(std::cos(float(v)), std::sin(1.7f * float(v)), 0.3f + 0.05f * float(v));
    vertices->SetNormal(v, &n);
  }
  const auto expected = [&](const std::set<int>& around) {
    twVec3f sum(0.0f, 0.0f, 0.0f);
    for (const int v : around)
      sum += vertices->GetNormal(v, 0);
    return sum.Normalized();
  };
  const auto point = [](int kind, int element, int other = 0) {
    ConstrainedPoint p;
    p.kind = static_cast<uint8_t>(kind);
    p.meshId = 1;
    p.element = element;
    if (kind == 2)
      p.edge = {other, 0.25f};
    else
      p.face = {0.2f, 0.3f};
    return p;
  };
  struct Row {
    const char* label;
    ConstrainedPoint p;
    int rings;
    std::set<int> around;
  };
  const Row rows[] = {
      {"face, rings 0: its corners", point(3, 10), 0, {6, 7, 12}},
      {"face, rings 1", point(3, 10), 1, {0, 1, 2, 5, 6, 7, 8, 11, 12, 13, 17, 18}},
      {"edge, rings 0: its ends", point(2, 6, 7), 0, {6, 7}},
      {"edge, rings 1: both ends grown", point(2, 6, 7), 1, {0, 1, 2, 5, 6, 7, 8, 11, 12, 13}},
      {"vertex: one ring whatever the rings", point(1, 12), 3, {6, 7, 11, 12, 13, 17, 18}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    twVec3f out;
    EXPECT_TRUE(mesh->GetSurfacePointAverageNormal(row.p, out, row.rings));
    EXPECT_TRUE(CloseTo(out, expected(row.around), 1e-6f))
        << "(" << out.x << ", " << out.y << ", " << out.z << ")";
  }

  // Normals that cancel give the z axis.
  for (const int v : {6, 7, 11, 12, 13, 17, 18}) {
    const twVec3f zero(0.0f, 0.0f, 0.0f);
    vertices->SetNormal(v, &zero);
  }
  twVec3f out;
  EXPECT_TRUE(mesh->GetSurfacePointAverageNormal(point(1, 12), out, 0));
  EXPECT_EQ(out, twVec3f(0.0f, 0.0f, 1.0f));

  // Points that name nothing of the mesh: (1, 0, 0) and false.
  mesh->GetTriSet()->DeleteElement(10);
  const Row refused[] = {
      {"deleted face", point(3, 10), 0, {}},
      {"face beyond the set", point(3, 99), 0, {}},
      {"vertex beyond the set", point(1, 99), 0, {}},
      {"edge to no vertex", point(2, 6, -4), 0, {}},
      {"explicit position", point(0, 0x3F800000), 0, {}},
      {"no point", point(255, 0), 0, {}},
  };
  for (const Row& row : refused) {
    SCOPED_TRACE(row.label);
    EXPECT_FALSE(mesh->GetSurfacePointAverageNormal(row.p, out, row.rings));
    EXPECT_EQ(out, twVec3f(1.0f, 0.0f, 0.0f));
  }
}

}  // namespace

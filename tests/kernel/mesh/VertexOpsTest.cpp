// Relaxing single vertices towards their ring, and re-averaging normals.
//
// Most cases use Grid(2): vertices 0..8 at (x, y) = (v mod 3, v div 3),
// centre vertex 4 with ring 1, 5, 8, 7, 3, 0 (the cell diagonals run 0-4-8),
// every other vertex on the boundary.

#include "GeomTestSupport.h"
#include "MeshFixture.h"
#include "MeshTestHelpers.h"
#include "MeshTopologyChecker.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

using MeshPtr = std::unique_ptr<twTriMeshImpl>;

constexpr int kLockedBit = 1;

// Grid(2) with its centre vertex moved to `centre`.
MeshPtr GridWithCentreAt(MeshKernel& kernel, const twVec3f& centre)
{
  MeshShape shape = MeshShapes::Grid(2);
  shape.points[4] = centre;
  return kernel.Make(shape);
}

// Both faces of every cell of Grid(n) form a quad.
void PairAllCells(twTriMeshImpl& mesh, int n)
{
  for (int cell = 0; cell < n * n; ++cell)
    mesh.FaceSet()->SetQuadPartners(2 * cell, 2 * cell + 1);
}

// The step limit factor comes from the application's long flag 0x2F000.
class StepLimitApp : public FakeApp {
public:
  int32_t limit = 0;
  int32_t GetLongFlag(int id) override { return id == 0x2F000 ? limit : 0; }
};

// A database that evaluates every surface point to one position.
class EvaluatingDataBase : public FakeDataBaseMgr {
public:
  bool GetPickPosition(const ConstrainedPoint*, float out[3], int, bool) override
  {
    out[0] = out[1] = out[2] = 7.0f;
    return true;
  }
};

// --- Positions --------------------------------------------------------------------------------------

TEST(ApplyVertexOperationTest, WeightMovesTowardsTheRingAverage)
{
  struct Case {
    unsigned mode;
    float weight;
    twVec3f expected;
  };
  // Without quads the quad ring is the ring, and the quad grid falls back
  // to it; modes above 8 do nothing.
  const Case cases[] = {
      {0, 0.0f, {1.0f, 1.0f, 1.0f}}, {0, 0.5f, {1.0f, 1.0f, 0.5f}}, {0, 1.0f, {1.0f, 1.0f, 0.0f}},
      {2, 0.0f, {1.0f, 1.0f, 1.0f}}, {2, 1.0f, {1.0f, 1.0f, 0.0f}}, {3, 1.0f, {1.0f, 1.0f, 0.0f}},
      {6, 1.0f, {1.0f, 1.0f, 0.0f}}, {7, 1.0f, {1.0f, 1.0f, 0.0f}}, {8, 1.0f, {1.0f, 1.0f, 0.0f}},
      {9, 1.0f, {1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", weight " << c.weight);
    MeshKernel kernel;
    MeshPtr mesh = GridWithCentreAt(kernel, {1.0f, 1.0f, 1.0f});
    mesh->ApplyVertexOperation(0, {4}, c.weight, c.mode);
    ExpectNear(Position(*mesh, 4), c.expected);
    ExpectNear(Position(*mesh, 1), {1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(CheckTopology(*mesh));
  }
}

TEST(ApplyVertexOperationTest, LockedVertexMovesOnlyInTheQuadGridMode)
{
  for (unsigned mode = 0; mode <= 8; ++mode) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    MeshKernel kernel;
    MeshPtr mesh = GridWithCentreAt(kernel, {1.0f, 1.0f, 1.0f});
    mesh->VertexSet()->SetElementFlagBit(4, kLockedBit);
    // Mode 1 needs two selected neighbours to move at all.
    mesh->VertexSet()->SelectElement(1, false);
    mesh->VertexSet()->SelectElement(7, false);
    mesh->ApplyVertexOperation(0, {4}, 1.0f, mode);
    ExpectNear(Position(*mesh, 4), mode == 8 ? twVec3f(1.0f, 1.0f, 0.0f) : twVec3f(1.0f, 1.0f, 1.0f));
    // The single-vertex form leaves a locked vertex alone in every mode.
    mesh->ApplyVertexOperationAt(0, 4, 1.0f, mode, true);
    ExpectNear(Position(*mesh, 4), mode == 8 ? twVec3f(1.0f, 1.0f, 0.0f) : twVec3f(1.0f, 1.0f, 1.0f));
  }
}

TEST(ApplyVertexOperationTest, SelectedRingNeedsTwoSelectedNeighbours)
{
  struct Case {
    const char* name;
    std::set<int> selected;
    twVec3f expected;
  };
  const Case cases[] = {
      {"none", {}, {1.0f, 1.0f, 1.0f}},
      {"one", {1}, {1.0f, 1.0f, 1.0f}},
      {"two across", {1, 7}, {1.0f, 1.0f, 0.0f}},
      {"two beside", {1, 5}, {1.5f, 0.5f, 0.0f}},
      {"a selected non-neighbour does not count", {1, 2}, {1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    MeshPtr mesh = GridWithCentreAt(kernel, {1.0f, 1.0f, 1.0f});
    for (int v : c.selected)
      mesh->VertexSet()->SelectElement(v, false);
    mesh->ApplyVertexOperation(0, {4}, 1.0f, 1);
    ExpectNear(Position(*mesh, 4), c.expected);
  }
}

TEST(ApplyVertexOperationTest, QuadGridSettlesWhereItsLinesCross)
{
  struct Case {
    const char* name;
    bool pairCornerCell;
    twVec3f expected;
  };
  // Vertex 5 pulled out to (2.5, 1): the two lines through 4 span 2 (1-7)
  // and 2.5 (3-5), and each pair's midpoint is weighted by the other span.
  // Without the quad of cell (0, 0) the diagonal 0-4 is a fifth quad edge,
  // and the mean of the eight quad-ring vertices is taken instead.
  const Case cases[] = {
      {"four quad edges", true, {10.0f / 9.0f, 1.0f, 0.0f}},
      {"five quad edges", false, {8.5f / 8.0f, 1.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    MeshShape shape = MeshShapes::Grid(2);
    shape.points[4] = {1.0f, 1.0f, 0.7f};
    shape.points[5] = {2.5f, 1.0f, 0.0f};
    MeshPtr mesh = kernel.Make(shape);
    PairAllCells(*mesh, 2);
    if (!c.pairCornerCell) {
      mesh->FaceSet()->ClearQuadLink(0);
      mesh->FaceSet()->ClearQuadLink(1);
    }
    mesh->ApplyVertexOperation(0, {4}, 1.0f, 8);
    ExpectNear(Position(*mesh, 4), c.expected);
  }
}

TEST(ApplyVertexOperationTest, NormalsFollowTheMoveInModesZeroToThreeAndEight)
{
  for (unsigned mode : {0u, 1u, 2u, 3u, 6u, 7u, 8u}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    MeshKernel kernel;
    MeshPtr mesh = GridWithCentreAt(kernel, {1.3f, 1.0f, 0.5f});
    twPointSet* vertices = mesh->VertexSet();
    vertices->SelectElement(1, false);
    vertices->SelectElement(7, false);
    // A stale normal, which only an update replaces.
    const twVec3f before(1.0f, 0.0f, 0.0f);
    vertices->SetNormal(4, &before);
    mesh->ApplyVertexOperation(0, {4}, 1.0f, mode);
    ASSERT_NEAR(Position(*mesh, 4).z, 0.0f, 1e-6f);
    const bool updated = mode <= 3 || mode == 8;
    ExpectNear(vertices->GetNormal(4, 0), updated ? twVec3f(0.0f, 0.0f, 1.0f) : before);
  }
}

TEST(ApplyVertexOperationTest, StepLimitDropsLongMoves)
{
  struct Case {
    int limit;
    float bump;
    bool moves;
  };
  // Tolerance 0.5 and k = 1 take moves shorter than 0.25; k = 0 takes all.
  const Case cases[] = {{1, 0.2f, true}, {1, 0.3f, false}, {0, 0.3f, true}, {2, 0.9f, true}, {2, 1.1f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.limit << ", move " << c.bump);
    MeshKernel kernel;
    StepLimitApp app;
    app.dataBaseMgr = &kernel.database;
    app.limit = c.limit;
    MeshPtr mesh = GridWithCentreAt(kernel, {1.0f, 1.0f, c.bump});
    mesh->SetApp(&app);
    mesh->SetTolerance(0.5f);
    mesh->ApplyVertexOperation(0, {4}, 1.0f, 0);
    EXPECT_NEAR(Position(*mesh, 4).z, c.moves ? 0.0f : c.bump, 1e-6f);
  }
}

// --- Normals ----------------------------------------------------------------------------------------

TEST(ApplyVertexOperationTest, RingNormalIsTheMeanOfTheNeighbourNormals)
{
  struct Case {
    const char* name;
    unsigned mode;
    bool cancelling;
    twVec3f expected;
  };
  const Case cases[] = {
      {"ring", 4, false, twVec3f(1.0f, 1.0f, 0.0f).Normalized()},
      {"quad ring", 5, false, twVec3f(1.0f, 1.0f, 0.0f).Normalized()},
      {"normals that cancel out", 4, true, {0.0f, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    MeshPtr mesh = GridWithCentreAt(kernel, {1.0f, 1.0f, 0.0f});
    twPointSet* vertices = mesh->VertexSet();
    const twVec3f x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), minusX(-1.0f, 0.0f, 0.0f);
    // Ring 1, 5, 8, 7, 3, 0: half of them along x, half along y (or -x).
    for (int v : {1, 8, 3})
      vertices->SetNormal(v, &x);
    for (int v : {5, 7, 0})
      vertices->SetNormal(v, c.cancelling ? &minusX : &y);
    mesh->VertexSet()->SetElementFlagBit(4, kLockedBit);
    mesh->ApplyVertexOperation(0, {4}, 1.0f, c.mode);
    ExpectNear(vertices->GetNormal(4, 0), c.expected);
    ExpectNear(Position(*mesh, 4), {1.0f, 1.0f, 0.0f});
  }
}

// --- One vertex -------------------------------------------------------------------------------------

TEST(ApplyVertexOperationAtTest, BoundaryVertexGoesToTheMidpointOfItsBoundaryNeighbours)
{
  // Vertex 1 (1, 0) of Grid(3) has boundary neighbours 0 and 2 and
  // interior ones 5 and 6; the midpoint is taken whatever the mode.
  for (unsigned mode : {0u, 1u, 2u, 4u, 5u, 8u, 9u}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    MeshKernel kernel;
    MeshShape shape = MeshShapes::Grid(3);
    shape.points[1] = {1.0f, 0.4f, 0.5f};
    MeshPtr mesh = kernel.Make(shape);
    mesh->ApplyVertexOperationAt(0, 1, 0.5f, mode, true);
    ExpectNear(Position(*mesh, 1), {1.0f, 0.2f, 0.25f});
  }
}

TEST(ApplyVertexOperationAtTest, PinchedBoundaryVertexStays)
{
  // Vertex 1 (1, 0) of Grid(2) has three boundary neighbours: 0, 2 and 5.
  MeshKernel kernel;
  MeshShape shape = MeshShapes::Grid(2);
  shape.points[1] = {1.0f, 0.4f, 0.5f};
  MeshPtr mesh = kernel.Make(shape);
  mesh->ApplyVertexOperationAt(0, 1, 1.0f, 0, true);
  ExpectNear(Position(*mesh, 1), {1.0f, 0.4f, 0.5f});
}

TEST(ApplyVertexOperationAtTest, InteriorModesAndTheNormalUpdate)
{
  struct Case {
    unsigned mode;
    bool updateNormals;
    twVec3f position;
    bool normalUpdated;
  };
  // Modes 6 and 7 never update normals; 4 and 5 move nothing; 9 does nothing.
  const Case cases[] = {
      {0, true, {1.0f, 1.0f, 0.0f}, true},   {0, false, {1.0f, 1.0f, 0.0f}, false},
      {2, true, {1.0f, 1.0f, 0.0f}, true},   {6, true, {1.0f, 1.0f, 0.0f}, false},
      {7, true, {1.0f, 1.0f, 0.0f}, false},  {8, true, {1.0f, 1.0f, 0.0f}, true},
      {4, true, {1.3f, 1.0f, 0.5f}, false},  {9, true, {1.3f, 1.0f, 0.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.updateNormals ? ", normals" : ""));
    MeshKernel kernel;
    MeshPtr mesh = GridWithCentreAt(kernel, {1.3f, 1.0f, 0.5f});
    twPointSet* vertices = mesh->VertexSet();
    const twVec3f before(1.0f, 0.0f, 0.0f);
    vertices->SetNormal(4, &before);
    mesh->ApplyVertexOperationAt(0, 4, 1.0f, c.mode, c.updateNormals);
    ExpectNear(Position(*mesh, 4), c.position);
    if (c.mode != 4)
      ExpectNear(vertices->GetNormal(4, 0), c.normalUpdated ? twVec3f(0.0f, 0.0f, 1.0f) : before);
  }
}

// --- Constrained meshes -----------------------------------------------------------------------------

TEST(ApplyVertexOperationTest, ConstrainedVertexWithoutItsMeshReturnsToItsSurfacePoint)
{
  struct Case {
    const char* name;
    bool evaluates;
    twVec3f expected;
  };
  const Case cases[] = {
      {"the old surface point evaluates", true, {7.0f, 7.0f, 7.0f}},
      {"nothing evaluates: the vertex stays", false, {1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    EvaluatingDataBase evaluating;
    evaluating.UseObjectMgr(0x11000000, &kernel.points);
    StepLimitApp app;
    app.dataBaseMgr = c.evaluates ? static_cast<twDataBaseMgr*>(&evaluating) : &kernel.database;
    MeshPtr mesh = GridWithCentreAt(kernel, {1.0f, 1.0f, 1.0f});
    mesh->SetApp(&app);
    twPointSet* vertices = mesh->VertexSet();
    vertices->CreateAttribute(32);
    ConstrainedPoint point;
    point.kind = 3;
    point.meshId = 42;
    point.element = 0;
    vertices->SetAttr32Value(4, &point);
    mesh->ApplyVertexOperation(0, {4}, 1.0f, 0);
    ExpectNear(Position(*mesh, 4), c.expected);
    EXPECT_EQ(vertices->GetAttr32Value(4)->meshId, 42);
  }
}

}  // namespace

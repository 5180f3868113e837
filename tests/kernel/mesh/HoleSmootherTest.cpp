// The position smoother on a hole in the middle of a bumpy 8 x 8 grid:
// what moves (the rings behind the boundary), what stays (the boundary and
// everything beyond the rings), the locks it leaves behind, the walk of the
// mesh against a direct Apply; and the hole curves, which do nothing while
// no curve manager exists.  The smoother on a constrained mesh is tested
// with the other constrained-mesh operations (ConstraintTest).
//
//        x:  2 3 4 5 6
//   y = 5    . . . . .     cells (3,3) and (4,3) are left out: the hole's
//   y = 4    . o o o .     boundary is the six vertices o; the grid's outer
//   y = 3    . o o o .     border is a second hole
//   y = 2    . . . . .

#include "MeshFixture.h"
#include "MeshTopologyChecker.h"
#include "twHole.h"
#include "twPointSet.h"
#include "twSmoothHoleNeighborPositionFunc.h"
#include "twTriSetImpl.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kGrid = 8;
constexpr int kRow = kGrid + 1;
using twTypeCode::kMeshes;

int VertexAt(int x, int y) { return y * kRow + x; }

// A grid whose heights vary without pattern, so that every ring average
// moves its vertex, with the two faces of cells (3,3) and (4,3) left out.
MeshShape BumpyGridWithHole()
{
  MeshShape shape = MeshShapes::Grid(kGrid);
  for (size_t i = 0; i < shape.points.size(); ++i)
    shape.points[i].z = static_cast<float>((i * 7919u) % 13u) * 0.05f;
  std::vector<std::array<int, 3>> kept;
  for (size_t f = 0; f < shape.faces.size(); ++f) {
    const int cell = static_cast<int>(f / 2);
    if (cell != 3 * kGrid + 3 && cell != 3 * kGrid + 4)
      kept.push_back(shape.faces[f]);
  }
  shape.faces = kept;
  return shape;
}

const std::set<int> kBoundary = {VertexAt(3, 3), VertexAt(4, 3), VertexAt(5, 3),
                                 VertexAt(3, 4), VertexAt(4, 4), VertexAt(5, 4)};

std::vector<twVec3f> Positions(twTriMeshImpl& mesh)
{
  std::vector<twVec3f> out;
  twPointSet* vertices = mesh.VertexSet();
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    out.push_back(*vertices->GetPoint(v));
  return out;
}

std::set<int> Locked(twTriMeshImpl& mesh)
{
  std::set<int> out;
  twPointSet* vertices = mesh.VertexSet();
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (vertices->IsElementLocked(v))
      out.insert(v);
  return out;
}

class HoleSmootherTest : public ::testing::Test {
protected:
  HoleSmootherTest() : mesh(kernel.Make(BumpyGridWithHole()))
  {
    for (const auto& [id, record] : mesh->FaceSet()->Holes())
      if (std::set<int>(record.vertices.begin(), record.vertices.end()) == kBoundary)
        hole = static_cast<int>(id);
    before = Positions(*mesh);
  }

  // A smoother filled as a direct caller fills it.
  twSmoothHoleNeighborPositionFunc Smoother(int rings)
  {
    twSmoothHoleNeighborPositionFunc f;
    f.app = &kernel.app;
    f.mesh = mesh.get();
    f.vertexSet = mesh->VertexSet();
    f.faceSet = mesh->GetTriSet();
    f.rings = rings;
    return f;
  }

  // The boundary grown by the rings, as the smoother sees it.
  std::set<int> Reach(int rings)
  {
    std::set<int> reach = kBoundary;
    mesh->GrowVertexSet(reach, rings);
    return reach;
  }

  MeshKernel kernel;
  std::unique_ptr<twTriMeshImpl> mesh;
  int hole = 0;
  std::vector<twVec3f> before;
};

TEST_F(HoleSmootherTest, MovesTheRingsBehindTheBoundaryAndNothingElse)
{
  ASSERT_LT(hole, 0);
  const std::set<int> reach = Reach(2);
  ASSERT_GT(reach.size(), kBoundary.size() + 12);

  twSmoothHoleNeighborPositionFunc f = Smoother(2);
  f.Apply(hole);

  const std::vector<twVec3f> after = Positions(*mesh);
  for (int v = 0; v < static_cast<int>(after.size()); ++v) {
    if (reach.count(v) && !kBoundary.count(v))
      EXPECT_NE(after[v], before[v]) << "ring vertex " << v << " stayed";
    else
      EXPECT_EQ(after[v], before[v]) << "vertex " << v << " moved";
  }
  EXPECT_TRUE(Locked(*mesh).empty());
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST_F(HoleSmootherTest, RingsZeroAndUnknownHolesMoveNothing)
{
  twSmoothHoleNeighborPositionFunc none = Smoother(0);
  none.Apply(hole);
  EXPECT_EQ(Positions(*mesh), before);

  twSmoothHoleNeighborPositionFunc wide = Smoother(3);
  wide.Apply(hole + 100);  // no such record
  wide.Apply(5);           // a face id, not a hole
  EXPECT_EQ(Positions(*mesh), before);
  EXPECT_TRUE(Locked(*mesh).empty());
}

// The boundary is locked only while the smoothing runs; what the user had
// locked before stays locked, and a locked ring vertex is not moved.
TEST_F(HoleSmootherTest, HandsTheUsersLocksBack)
{
  twPointSet* vertices = mesh->VertexSet();
  const int lockedBoundary = VertexAt(4, 3);
  const int lockedRing = VertexAt(4, 2);
  const int lockedFar = VertexAt(0, 0);
  for (const int v : {lockedBoundary, lockedRing, lockedFar})
    vertices->SetElementLocked(v, true);

  for (const int rings : {0, 2}) {
    twSmoothHoleNeighborPositionFunc f = Smoother(rings);
    f.Apply(hole);
    EXPECT_EQ(Locked(*mesh), (std::set<int>{lockedBoundary, lockedRing, lockedFar})) << "rings " << rings;
  }
  EXPECT_EQ(*vertices->GetPoint(lockedRing), before[lockedRing]);
}

// Begin fills the smoother's fields from the application field, which the
// mesh's own walk leaves to the caller; the walk over the selected hole
// then smooths as a direct Apply does, and the walk over every hole keeps
// the grid's outer border fixed too.
TEST_F(HoleSmootherTest, TheWalkOfTheMeshSmoothsAsADirectApply)
{
  std::unique_ptr<twTriMeshImpl> twin = kernel.Make(BumpyGridWithHole());
  const twHole* twinHole = twin->GetTriSet()->GetHole(hole);
  ASSERT_NE(twinHole, nullptr);
  ASSERT_EQ(std::set<int>(twinHole->vertices.begin(), twinHole->vertices.end()), kBoundary);
  twSmoothHoleNeighborPositionFunc direct = Smoother(2);
  direct.mesh = twin.get();
  direct.vertexSet = twin->VertexSet();
  direct.faceSet = twin->GetTriSet();
  direct.Apply(hole);

  twSmoothHoleNeighborPositionFunc walked;
  walked.app = &kernel.app;
  walked.rings = 2;
  mesh->GetTriSet()->SelectHole(hole);
  EXPECT_TRUE(mesh->ForEachHole(&walked, 29, kMeshes, nullptr, 1));
  EXPECT_EQ(walked.database, &kernel.database);
  EXPECT_EQ(walked.surfaceMgr, nullptr);
  EXPECT_FALSE(walked.constrained);
  const std::vector<twVec3f> smoothedOnce = Positions(*mesh);
  EXPECT_EQ(smoothedOnce, Positions(*twin));
  EXPECT_TRUE(Locked(*mesh).empty());

  twSmoothHoleNeighborPositionFunc all;
  all.app = &kernel.app;
  all.rings = 1;
  EXPECT_TRUE(mesh->ForEachHole(&all, 0, kMeshes, nullptr, 1));
  const std::vector<twVec3f> after = Positions(*mesh);
  EXPECT_NE(after, smoothedOnce);
  for (int i = 0; i <= kGrid; ++i)
    for (const int v : {VertexAt(i, 0), VertexAt(i, kGrid), VertexAt(0, i), VertexAt(kGrid, i)})
      EXPECT_EQ(after[v], before[v]) << "outer border vertex " << v;
  for (const int v : kBoundary)
    EXPECT_EQ(after[v], before[v]) << "hole boundary vertex " << v;
  EXPECT_TRUE(Locked(*mesh).empty());
  EXPECT_TRUE(CheckTopology(*mesh));
}

// Without a curve manager there is no curve to build or to follow: the
// hole, its record and the vertices stay as they are.
TEST_F(HoleSmootherTest, HoleCurvesDoNothingWithoutACurveManager)
{
  const twHole record = *mesh->GetTriSet()->GetHole(hole);
  const int holes = mesh->GetTriSet()->GetNumHoles();
  for (const int id : {hole, hole + 100, 3}) {
    mesh->CreateHoleCurve(id);
    mesh->SmoothHoleBoundary(id);
  }
  const twHole* now = mesh->GetTriSet()->GetHole(hole);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->curveObjectId, -1);
  EXPECT_EQ(now->vertices, record.vertices);
  EXPECT_EQ(now->faces, record.faces);
  EXPECT_EQ(mesh->GetTriSet()->GetNumHoles(), holes);
  EXPECT_EQ(Positions(*mesh), before);
  EXPECT_TRUE(CheckTopology(*mesh));

  kernel.app.dataBaseMgr = nullptr;
  mesh->CreateHoleCurve(hole);
  mesh->SmoothHoleBoundary(hole);
  EXPECT_EQ(Positions(*mesh), before);
  kernel.app.dataBaseMgr = &kernel.database;
}

}  // namespace

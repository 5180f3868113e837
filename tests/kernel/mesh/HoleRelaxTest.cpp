// The boundary relaxation and the normal smoothing around a hole, on the
// open box (its top is a hole of four edges at z = 1).

#include "MeshFixture.h"
#include "MeshTopologyChecker.h"
#include "twHole.h"
#include "twPointSet.h"
#include "twRelaxHoleFunc.h"
#include "twSmoothHoleNeighborNormalFunc.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

class HoleRelaxTest : public ::testing::Test {
protected:
  HoleRelaxTest() : mesh(kernel.Make(MeshShapes::OpenBox()))
  {
    hole = static_cast<int>(mesh->FaceSet()->Holes().begin()->first);
    const twHole* record = mesh->GetTriSet()->GetHole(hole);
    loop.assign(record->vertices.begin(), record->vertices.end());
  }

  template <class F>
  void Fill(F& f)
  {
    f.app = &kernel.app;
    f.mesh = mesh.get();
    f.vertexSet = mesh->VertexSet();
    f.faceSet = mesh->GetTriSet();
    f.Begin();
  }

  MeshKernel kernel;
  std::unique_ptr<twTriMeshImpl> mesh;
  int hole = 0;
  std::vector<int> loop;
};

// One pass over the square loop p0 p1 p2 p3, worked by hand on the unit
// square (0,0) (1,0) (1,1) (0,1) in list order: p1 from p0 and p2, p2 from
// the new p1 and p3, then p0 from p3 and the new p1, then p3 from the new
// p2 and p0.  The weights are affine, so the same coordinates hold along
// the box top's own edges p0->p1 and p0->p3.
TEST_F(HoleRelaxTest, RelaxesAKnownLoopInListOrder)
{
  ASSERT_EQ(loop.size(), 4u);
  twPointSet* vertices = mesh->VertexSet();
  const twVec3f origin = *vertices->GetPoint(loop[0]);
  const twVec3f u = *vertices->GetPoint(loop[1]) - origin;
  const twVec3f w = *vertices->GetPoint(loop[3]) - origin;
  const float expected[4][2] = {{0.1875f, 0.3125f}, {0.75f, 0.25f}, {0.6875f, 0.8125f}, {0.21875f, 0.78125f}};

  twRelaxHoleFunc relax;
  Fill(relax);
  relax.Apply(hole);

  for (int k = 0; k < 4; ++k) {
    const twVec3f want = origin + u * expected[k][0] + w * expected[k][1];
    const twVec3f got = *vertices->GetPoint(loop[k]);
    EXPECT_NEAR(got.x, want.x, 1e-6f) << "corner " << k;
    EXPECT_NEAR(got.y, want.y, 1e-6f) << "corner " << k;
    EXPECT_NEAR(got.z, want.z, 1e-6f) << "corner " << k;
  }
  EXPECT_TRUE(CheckTopology(*mesh));

  // Unknown ids and face ids move nothing.
  std::vector<twVec3f> before;
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    before.push_back(*vertices->GetPoint(v));
  relax.Apply(hole == -12345 ? -54321 : -12345);
  relax.Apply(0);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    EXPECT_EQ(*vertices->GetPoint(v), before[v]);
}

// The boundary is locked only while the normals are smoothed: a corner the
// user locked stays locked, the others are free again, and no position
// moves.
TEST_F(HoleRelaxTest, NormalSmoothingHandsTheUsersLocksBack)
{
  twPointSet* vertices = mesh->VertexSet();
  const int userLocked = loop[2];
  vertices->SetElementLocked(userLocked, true);
  std::vector<twVec3f> before;
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    before.push_back(*vertices->GetPoint(v));

  twSmoothHoleNeighborNormalFunc smooth(3);
  Fill(smooth);
  smooth.Apply(hole);

  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    EXPECT_EQ(vertices->IsElementLocked(v), v == userLocked) << "vertex " << v;
    EXPECT_EQ(*vertices->GetPoint(v), before[v]) << "vertex " << v;
  }
  EXPECT_TRUE(CheckTopology(*mesh));
}

}  // namespace

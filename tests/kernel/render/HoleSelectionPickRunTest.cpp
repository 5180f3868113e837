// The hole selection task (0x2018) on the picture a real frame of the mesh
// picking shader left in the real image module, under the real camera of
// an offscreen view: the pick near a corner of a hole reports that hole and
// corner where the camera's window matrix puts it, and a rectangle over
// the faces around the hole selects it.
//
// The scene is RenderScenes' grid (mesh 0) with square 5 (row 1, column 1)
// cut out: one hole of four sides inside the rim.

#include "IndexPicture.h"
#include "PickFixture.h"
#include "RenderHost.h"
#include "RenderScenes.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twPointSet.h"
#include "twShaderDataTriMeshIndex.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshHoleSelection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr int kHoleSelection = 0x2018;
constexpr int kCutSquare = 5;

class HoleSelectionPickRunTest : public PickFixture {
protected:
  void SetUp() override
  {
    PickFixture::SetUp();
    RenderScenes::Grid(host);
    mesh_ = host.meshes()->GetMesh(0);
    ASSERT_NE(mesh_, nullptr);
    mesh_->DeleteFaces({2 * kCutSquare, 2 * kCutSquare + 1}, nullptr, nullptr, false);
    // The rim and the cut square.
    ASSERT_EQ(mesh_->GetTriSet()->GetNumHoles(), 2);
    int hole = -1;
    twTriSet* faces = mesh_->GetTriSet();
    for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
      if (faces->GetHole(hole)->vertices.size() == 4)
        square_ = hole;
    ASSERT_NE(square_, -1);
    record_ = dynamic_cast<twTaskDataMeshHoleSelection*>(Tasks()->CreateTaskData(kHoleSelection));
    ASSERT_NE(record_, nullptr);
    record_->AddRef();
  }

  void TearDown() override
  {
    if (record_)
      record_->Release();
    PickFixture::TearDown();
  }

  twTaskMgr* Tasks() { return host.app().GetTaskMgr(); }
  twCamera* Camera() { return host.app().GetDisplayMgr()->GetActiveCamera(); }

  twVec2d WindowOf(int vertex)
  {
    const twVec3f p = *mesh_->GetPointSetSlot(0)->GetPoint(vertex);
    return ProjectToScreen(Camera()->GetWindowTransform(), twVec3d{p.x, p.y, p.z});
  }

  void AimAt(const twVec2d& cursor, float tolerance)
  {
    record_->pickLeft = cursor.x - 3, record_->pickRight = cursor.x + 3;
    record_->pickTop = cursor.y - 3, record_->pickBottom = cursor.y + 3;
    record_->pickX = cursor.x, record_->pickY = cursor.y;
    record_->pickTolerance = tolerance;
    record_->pickMatrix = Camera()->GetWindowTransform();
  }

  twTriMesh* mesh_ = nullptr;
  int square_ = -1;
  twTaskDataMeshHoleSelection* record_ = nullptr;
};

TEST_F(HoleSelectionPickRunTest, APickBesideEachCornerReportsTheHoleAndThatCorner)
{
  const IndexPicture picture = FreshPicture(twShaderDataTriMeshIndex{}, 0, kMeshChannel);
  ASSERT_TRUE(picture.valid);
  const twHole* hole = mesh_->GetTriSet()->GetHole(square_);
  ASSERT_NE(hole, nullptr);
  const twVec2d centre = (WindowOf(hole->vertices[0]) + WindowOf(hole->vertices[2])) * 0.5;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const int corner = hole->vertices[i];
    const twVec2d at = WindowOf(corner);
    // Two pixels from the corner, away from the hole, over the faces.
    twVec2d away = at - centre;
    away = away * (2.0 / away.Length());
    AimAt(at + away, 6.0f);
    record_->opCode = 6;
    EXPECT_TRUE(Tasks()->RunTask(kHoleSelection, record_));
    EXPECT_EQ(record_->resultMesh, 0);
    EXPECT_EQ(record_->resultHole, square_);
    EXPECT_EQ(record_->resultVertexIndex, i);
    EXPECT_EQ(record_->resultVertex, corner);
    EXPECT_NEAR(record_->resultScreenX, at.x, 1e-6);
    EXPECT_NEAR(record_->resultScreenY, at.y, 1e-6);
    EXPECT_DOUBLE_EQ(record_->resultAngle, mesh_->GetHoleCornerAngle(square_, i, true));
  }
}

TEST_F(HoleSelectionPickRunTest, ARectangleOverTheFacesAroundTheHoleSelectsItAndNotTheRim)
{
  const IndexPicture picture = FreshPicture(twShaderDataTriMeshIndex{}, 0, kMeshChannel);
  ASSERT_TRUE(picture.valid);
  const twHole* hole = mesh_->GetTriSet()->GetHole(square_);
  ASSERT_NE(hole, nullptr);
  const twVec2d a = WindowOf(hole->vertices[0]), c = WindowOf(hole->vertices[2]);
  record_->opCode = 2;
  record_->selectBy = 2;
  // The middle fifth of the square's columns and a few pixels of the
  // faces above and below it; the faces there that border the rim do so
  // far from these pixels.
  const double left = std::min(a.x, c.x), width = std::abs(c.x - a.x);
  record_->pickLeft = left + 0.4 * width, record_->pickRight = left + 0.6 * width;
  record_->pickTop = std::min(a.y, c.y) - 3, record_->pickBottom = std::max(a.y, c.y) + 3;
  EXPECT_TRUE(Tasks()->RunTask(kHoleSelection, record_));
  EXPECT_EQ(mesh_->GetTriSet()->GetSelectedHoles(), std::set<int>{square_});
}

}  // namespace

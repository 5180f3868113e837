// The task tests' view: pick pictures drawn under the fixed front camera
// land where the camera's window transform puts the geometry, and the
// real managers' numbering reads them back.

#include "TaskHost.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twAppImpl.h"
#include "twMat4.h"
#include "twPickIndex.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskHostTest, FrontFacesOfACubeFillItsSquareAndTheCameraAgrees)
{
  TaskHost host(64, 48);
  ASSERT_TRUE(host.Started());
  host.View() = {20.0, 10.0, 5.0};
  twTriMesh* cube = host.AddCube(0);
  ASSERT_NE(cube, nullptr);
  host.DrawMeshPicks(1);
  const std::vector<int32_t> picture = host.Picture(1);
  ASSERT_EQ(picture.size(), 64u * 48u);

  // The unit cube from 0 to 1 covers columns 10..29 and rows 5..24.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 5 && y < 25;
      const int32_t id = picture[static_cast<size_t>(y) * 64 + x];
      ASSERT_EQ(id != -1, inside) << x << "," << y;
      if (inside) {
        int mesh = -1, face = -1;
        ASSERT_TRUE(host.NumberMeshes(1)->FindNumber(id, mesh, face));
        EXPECT_EQ(mesh, 0);
        EXPECT_GT(cube->GetFaceNormal(face).z, 0.5f) << "the face towards the eye wins";
      }
    }

  twCamera* camera = host.App().GetDisplayMgr()->GetActiveCamera();
  ASSERT_NE(camera, nullptr);
  const twVec2d corner = ProjectToScreen(camera->GetWindowTransform(), twVec3d{1.0, 1.0, 1.0});
  EXPECT_DOUBLE_EQ(corner.x, 30.0);
  EXPECT_DOUBLE_EQ(corner.y, 25.0);
  EXPECT_EQ(camera->GetViewDirection().z, -1.0);
}

TEST(TaskHostTest, MovingTheViewMakesThePictureStale)
{
  TaskHost host(32, 32);
  host.AddCube(0);
  host.DrawMeshPicks(1);
  ASSERT_FALSE(host.Picture(1).empty());
  host.View().originX = 3.0;
  EXPECT_TRUE(host.Picture(1).empty());
}

}  // namespace

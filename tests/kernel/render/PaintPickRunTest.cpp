// The clone brush of the paint task (0x2011) on the picture a real frame of
// the mesh picking shader left in the real image module, under the real
// camera of an offscreen view: the brush region is found from the face
// under the centre, and each vertex in it is picked again through the
// triangle-info task at its own screen position.
//
// The scene is RenderScenes' grid (mesh 0) with backup colours that grow
// linearly over the model (red with x, green with y), so that the backup
// colour interpolated on any face at a vertex is the vertex's own.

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
#include "twTaskDataPaintMeshAttribute.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kPaintTask = 0x2011;
constexpr int kColours = 33;

class PaintPickRunTest : public PickFixture {
protected:
  void SetUp() override
  {
    PickFixture::SetUp();
    RenderScenes::Grid(host);
  }

  static TData32 Ramp(const twVec3f& p)
  {
    TData32 c;
    c.rgba = {uint8_t(50.0f * (p.x - RenderScenes::kCorner)), uint8_t(50.0f * (p.y - RenderScenes::kCorner)), 40,
              255};
    return c;
  }
};

TEST_F(PaintPickRunTest, CloneWithEqualAnchorsPaintsEachVertexWithTheBackupUnderItself)
{
  twTriMesh* mesh = host.meshes()->GetMesh(0);
  ASSERT_NE(mesh, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(kColours);
  const int count = vertices->GetNumElements();
  for (int v = 0; v < count; ++v)
    vertices->SetValueTData32(kColours, v, Ramp(*vertices->GetPoint(v)));
  vertices->BackupAttribute(kColours);
  for (int v = 0; v < count; ++v)
    vertices->SetValueTData32(kColours, v, TData32{});

  const IndexPicture picture = FreshPicture(twShaderDataTriMeshIndex{}, 0, kMeshChannel);
  ASSERT_TRUE(picture.valid);

  // The brush: centred a little off the middle vertex, wide enough for the
  // ring of vertices around it and not for the next.
  twCamera* camera = host.app().GetDisplayMgr()->GetActiveCamera();
  ASSERT_NE(camera, nullptr);
  const twMat4d toScreen = camera->GetWindowTransform();
  const twVec2d middle = ProjectToScreen(toScreen, twVec3d{0.0, 0.0, 0.0});
  const twVec2d step = ProjectToScreen(toScreen, twVec3d{RenderScenes::kSize / RenderScenes::kSquares, 0.0, 0.0});
  const double spacing = std::fabs(step.x - middle.x);
  ASSERT_GT(spacing, 4.0);
  const double centreX = middle.x + 0.25, centreY = middle.y + 0.25;
  const double radius = 1.6 * spacing;

  host.app().SetLongFlag(0x24000, 10, false);
  host.app().SetFloatFlag(0x41000, 1.0f, false);
  host.app().SetFloatFlag(0x44000, 0.5f, false);
  host.app().SetFloatFlag(0x44003, float(radius), false);
  twTaskMgr* tasks = host.app().GetTaskMgr();
  auto* record = dynamic_cast<twTaskDataPaintMeshAttribute*>(tasks->CreateTaskData(kPaintTask));
  ASSERT_NE(record, nullptr);
  record->AddRef();
  record->sourceX = record->targetX = 3.0f;
  record->sourceY = record->targetY = 7.0f;
  record->centreX = float(centreX);
  record->centreY = float(centreY);
  EXPECT_TRUE(tasks->RunTask(kPaintTask, record));
  record->Release();

  // Each vertex in the brush takes half the backup colour that the
  // triangle-info task finds at its own screen position; where that pick
  // finds nothing (a ray through a face's very corner can pass beside it)
  // the vertex keeps its colour.
  int inBrush = 0, painted = 0;
  for (int v = 0; v < count; ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    const twVec2d s = ProjectToScreen(toScreen, twVec3d(p));
    const TData32 got = *vertices->GetValueTData32(kColours, v);
    if (std::hypot(s.x - centreX, s.y - centreY) >= radius) {
      EXPECT_EQ(got.word & 0xFFFFFFu, 0u) << v;
      continue;
    }
    ++inBrush;
    auto* info = dynamic_cast<twTaskDataTriangleInfo*>(tasks->CreateTaskData(twTaskDataTriangleInfo::kTaskId));
    ASSERT_NE(info, nullptr);
    info->AddRef();
    info->x = float(s.x);
    info->y = float(s.y);
    info->wantColor = true;
    const bool found = tasks->RunTask(twTaskDataTriangleInfo::kTaskId, info) && info->backupColorValid;
    if (found) {
      ++painted;
      EXPECT_EQ(got.rgba.r, info->backupRed / 2) << v;
      EXPECT_EQ(got.rgba.g, info->backupGreen / 2) << v;
      EXPECT_EQ(got.rgba.b, info->backupBlue / 2) << v;
      const TData32 backup = Ramp(p);
      EXPECT_LE(std::abs(info->backupRed - backup.rgba.r), 1) << v;
      EXPECT_LE(std::abs(info->backupGreen - backup.rgba.g), 1) << v;
    } else {
      EXPECT_EQ(got.word & 0xFFFFFFu, 0u) << v;
    }
    info->Release();
  }
  EXPECT_EQ(inBrush, 9) << "the middle vertex and its ring";
  EXPECT_GT(painted, 0);
}

}  // namespace

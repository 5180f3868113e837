// The triangle and edge picks (0x2000, 0x2001, 0x4000) on frames of a scan
// kept as meshes of their own: each stored as the scanner saw it (the same
// open 3 x 3 grid about the origin) and placed in the scene by its own
// transform under key 0, turned and tipped so that every frame leans its
// own way and lies elsewhere than its stored coordinates.  The real
// picking shader draws them placed; the picks must report the face under
// the pixel and a point, normal, edge point and nearest vertex where the
// frame is seen, not where its stored coordinates lie.

#include "IndexPicture.h"
#include "PickFixture.h"
#include "RenderHost.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twPointSet.h"
#include "twSegment3.h"
#include "twShaderDataTriMeshIndex.h"
#include "twSurfaceMgr.h"
#include "twTaskDataEdgeInfo.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTriangle3d.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace placed_pick_test {

constexpr int kScreenTriangleInfo = 0x2001;
constexpr int kEdgeInfo = 0x4000;
constexpr int kSquares = 3;
constexpr int kFacesPerFrame = 2 * kSquares * kSquares;
constexpr float kFrameSize = 1.2f;

// Turned by `turn` degrees about z, tipped by `tip` degrees about x (the
// tip acts first), then moved by `move`.
twXformf Placement(float turn, float tip, const twVec3f& move)
{
  const float a = turn * 3.14159265f / 180.0f, b = tip * 3.14159265f / 180.0f;
  twXformf turning, tipping;
  turning(0, 0) = std::cos(a), turning(0, 1) = -std::sin(a), turning(1, 0) = std::sin(a), turning(1, 1) = std::cos(a);
  tipping(1, 1) = std::cos(b), tipping(1, 2) = -std::sin(b), tipping(2, 1) = std::sin(b), tipping(2, 2) = std::cos(b);
  twXformf placement = turning * tipping;
  placement(0, 3) = move.x, placement(1, 3) = move.y, placement(2, 3) = move.z;
  return placement;
}

struct Sample {
  int mesh, face;
  twVec3d point;  // placed
};

class PlacedMeshPickRunTest : public PickFixture {
protected:
  void SetUp() override
  {
    PickFixture::SetUp();
    const twXformf placements[] = {Placement(20, 35, {-0.9f, 0.5f, 0.3f}), Placement(-30, -25, {0.8f, 0.6f, -0.4f}),
                                   Placement(45, 15, {0.0f, -0.8f, 0.6f})};
    for (int i = 0; i < 3; ++i) {
      twTriMesh* frame = host.AddGrid(i, {-kFrameSize / 2, -kFrameSize / 2, 0}, kFrameSize, kSquares);
      frame->SetTransform(0, placements[i].m);
      frame->ResetBoundingBox();
    }
  }

  twTriMesh* Mesh(int index) { return host.meshes()->GetMesh(index); }
  twTaskMgr* Tasks() { return host.app().GetTaskMgr(); }
  twCamera* Camera() { return host.app().GetDisplayMgr()->GetActiveCamera(); }

  twXformf PlacementOf(int mesh)
  {
    twXformf m;
    Mesh(mesh)->GetTransform(m.m, 0);
    return m;
  }
  twVec3d Placed(int mesh, int vertex)
  {
    return twVec3d(PlacementOf(mesh).TransformAffinePoint(*Mesh(mesh)->GetPointSetSlot(0)->GetPoint(vertex)));
  }
  twTriangle3d PlacedFace(int mesh, int face)
  {
    const int* v = Mesh(mesh)->GetTriSet()->GetFaceVertices(face);
    return twTriangle3d(Placed(mesh, v[0]), Placed(mesh, v[1]), Placed(mesh, v[2]));
  }

  template <class Record>
  Record* New(int taskId)
  {
    auto* record = dynamic_cast<Record*>(Tasks()->CreateTaskData(taskId));
    if (record)
      record->AddRef();
    return record;
  }

  // Inside every face of every frame, placed: the centroid and points
  // pulled halfway from it towards each corner.
  std::vector<Sample> Samples()
  {
    std::vector<Sample> samples;
    for (int mesh = 0; mesh < 3; ++mesh)
      for (int f = 0; f < kFacesPerFrame; ++f) {
        const twTriangle3d t = PlacedFace(mesh, f);
        const twVec3d centre = t.GetCentroid();
        samples.push_back({mesh, f, centre});
        for (const twVec3d& corner : {t.p0, t.p1, t.p2})
          samples.push_back({mesh, f, centre + (corner - centre) * 0.5});
      }
    return samples;
  }

  twVec2d Window(const twVec3d& p) { return ProjectToScreen(Camera()->GetWindowTransform(), p); }

  // The point falls on the window position and on the placed face, with
  // the weights given.
  void ExpectPlacedOnFace(int mesh, int face, const twVec3d& p, double u, double v, double w, double x, double y)
  {
    const twVec3d rebuilt = PlacedFace(mesh, face).FromBarycentric({u, v, w});
    EXPECT_NEAR((rebuilt - p).Length(), 0.0, 1e-4) << "on the face where it is seen";
    const twVec2d s = Window(p);
    EXPECT_NEAR(s.x, x, 1e-2);
    EXPECT_NEAR(s.y, y, 1e-2);
  }

  // The stored grid faces +z; placed, the normal turns with the frame.
  void ExpectPlacedNormal(int mesh, const twVec3d& n)
  {
    const twVec3d want(PlacementOf(mesh).TransformAffineVector({0, 0, 1}));
    EXPECT_NEAR(n.Length(), 1.0, 1e-5);
    EXPECT_GT(n.Dot(want), 1.0 - 1e-5);
  }
};

TEST_F(PlacedMeshPickRunTest, PlacedFramesArePickedWhereTheyAreSeen)
{
  const IndexPicture picture = FreshPicture(twShaderDataTriMeshIndex{}, 0, kMeshChannel);
  ASSERT_TRUE(picture.valid);
  int checked = 0;
  for (const Sample& sample : Samples()) {
    const auto pixel = host.PixelOf(0, sample.point);
    const int32_t number = picture.At(pixel);
    if (number < 0)
      continue;  // outside the view
    ++checked;
    const int mesh = number / kFacesPerFrame, face = number % kFacesPerFrame;
    const double x = pixel[0] + 0.5, y = pixel[1] + 0.5;
    SCOPED_TRACE(testing::Message() << "pixel " << pixel[0] << "," << pixel[1] << " shows frame " << mesh << " face "
                                    << face);

    for (int task : {twTaskDataTriangleInfo::kTaskId, kScreenTriangleInfo}) {
      SCOPED_TRACE(task);
      auto* record = New<twTaskDataTriangleInfo>(task);
      ASSERT_NE(record, nullptr);
      record->x = float(x), record->y = float(y);
      record->wantVertex = true;
      EXPECT_TRUE(Tasks()->RunTask(task, record));
      EXPECT_TRUE(record->faceHit);
      EXPECT_EQ(record->meshIndex, mesh);
      EXPECT_EQ(record->face, face);
      ExpectPlacedOnFace(mesh, face, record->point, record->u, record->v, record->w, x, y);
      ExpectPlacedNormal(mesh, record->normal);

      // The nearest vertex on the screen, among the frame's vertices
      // (five rings take in the whole small frame), as placed.
      ASSERT_TRUE(record->vertexFound);
      double nearest = 1e20;
      twPointSet* vertices = Mesh(mesh)->GetPointSetSlot(0);
      for (int v = 0; v < vertices->GetNumElements(); ++v) {
        const twVec2d s = Window(Placed(mesh, v));
        nearest = std::min(nearest, (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y));
      }
      const twVec2d found = Window(Placed(mesh, record->vertex));
      EXPECT_NEAR((found.x - x) * (found.x - x) + (found.y - y) * (found.y - y), nearest, 1e-6);
      record->Release();
    }

    auto* edge = New<twTaskDataEdgeInfo>(kEdgeInfo);
    ASSERT_NE(edge, nullptr);
    edge->x = float(x), edge->y = float(y);
    EXPECT_TRUE(Tasks()->RunTask(kEdgeInfo, edge));
    EXPECT_TRUE(edge->hit) << "the ray meets the placed face";
    EXPECT_EQ(edge->meshIndex, mesh);
    EXPECT_EQ(edge->face, face);
    const twVec3d a = Placed(mesh, edge->vertexA), b = Placed(mesh, edge->vertexB);
    const twVec3d onEdge(edge->edgePoint);
    twVec3d closest;
    EXPECT_NEAR(twSegment3d(a, b).ClosestPoint(onEdge, closest), 0.0, 1e-5) << "on the placed edge";
    EXPECT_NEAR((a * edge->t + b * (1.0 - edge->t) - onEdge).Length(), 0.0, 1e-5);
    edge->Release();
  }
  EXPECT_GT(checked, 3 * kFacesPerFrame) << "the frames are in view";
}

// A picture a frame old: the frame has since slid along its own surface
// by half a square, so the face the picture names is no longer the
// one under the pixel.  The walk over the frame finds the face the ray
// meets now, where the frame is now placed.
TEST_F(PlacedMeshPickRunTest, AStalePictureIsWalkedToTheFaceWhereTheFrameIsNowSeen)
{
  const IndexPicture picture = FreshPicture(twShaderDataTriMeshIndex{}, 0, kMeshChannel);
  ASSERT_TRUE(picture.valid);
  const int mesh = 1, face = 8;  // the middle square's lower face
  const twVec3d sample = PlacedFace(mesh, face).GetCentroid();
  const auto pixel = host.PixelOf(0, sample);
  ASSERT_EQ(picture.At(pixel), mesh * kFacesPerFrame + face);

  twXformf slid = PlacementOf(mesh);
  const twVec3f along = slid.TransformAffineVector({kFrameSize / kSquares / 2.0f, 0, 0});
  slid(0, 3) += along.x, slid(1, 3) += along.y, slid(2, 3) += along.z;
  Mesh(mesh)->SetTransform(0, slid.m);

  auto* record = New<twTaskDataTriangleInfo>(twTaskDataTriangleInfo::kTaskId);
  ASSERT_NE(record, nullptr);
  const double x = pixel[0] + 0.5, y = pixel[1] + 0.5;
  record->x = float(x), record->y = float(y);
  EXPECT_TRUE(Tasks()->RunTask(twTaskDataTriangleInfo::kTaskId, record));
  EXPECT_TRUE(record->faceHit);
  EXPECT_EQ(record->meshIndex, mesh);
  EXPECT_NE(record->face, face) << "the frame slid under the pixel";
  ExpectPlacedOnFace(mesh, record->face, record->point, record->u, record->v, record->w, x, y);
  ExpectPlacedNormal(mesh, record->normal);
  record->Release();
}

}  // namespace placed_pick_test

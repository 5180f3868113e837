// The triangle and edge picks (0x2000, 0x2001, 0x4000) on the picture a
// real frame of the mesh picking shader left in the real image module,
// under the real camera of an offscreen view: whatever face the picture
// shows under a pixel is the face the task reports, and the point it gives
// lies on that face, under that pixel.
//
// The scene is RenderScenes' grid with its vertices raised and lowered
// (every face leans its own way), mesh 0, and a small square in front of
// it (mesh 1, two faces at z = 1.5) that hides part of it.

#include "IndexPicture.h"
#include "PickFixture.h"
#include "RenderHost.h"
#include "RenderScenes.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twPointMgr.h"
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

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int kScreenTriangleInfo = 0x2001;
constexpr int kEdgeInfo = 0x4000;
constexpr int kDisplayMode = 0x20081;

struct Sample {
  int mesh, face;
  twVec3d point;
};

class TriangleInfoPickRunTest : public PickFixture {
protected:
  void SetUp() override
  {
    PickFixture::SetUp();
    RenderScenes::Grid(host);
    RenderScenes::Bumps(host);
    host.AddGrid(1, {-0.5f, -0.3f, 1.5f}, 0.9f, 1);
  }

  twTriMesh* Mesh(int index) { return host.meshes()->GetMesh(index); }
  twTaskMgr* Tasks() { return host.app().GetTaskMgr(); }
  twCamera* Camera() { return host.app().GetDisplayMgr()->GetActiveCamera(); }

  template <class Record>
  Record* New(int taskId)
  {
    auto* record = dynamic_cast<Record*>(Tasks()->CreateTaskData(taskId));
    if (record)
      record->AddRef();
    return record;
  }

  // Points inside every face of both meshes: the centroid and points
  // pulled halfway from it towards each corner.
  std::vector<Sample> Samples()
  {
    std::vector<Sample> samples;
    for (int index : {0, 1}) {
      twTriSet* faces = Mesh(index)->GetTriSet();
      for (int f = 0; f < faces->GetNumElements(); ++f) {
        twTriangle3f t;
        if (!Mesh(index)->GetFaceTriangle(f, t, 27))
          continue;
        twTriangle3d triangle;
        triangle = t;
        const twVec3d centre = triangle.GetCentroid();
        samples.push_back({index, f, centre});
        for (const twVec3d& corner : {triangle.p0, triangle.p1, triangle.p2})
          samples.push_back({index, f, centre + (corner - centre) * 0.5});
      }
    }
    return samples;
  }

  // The mesh and face a number of the picture names.
  static std::array<int, 2> Named(int32_t number)
  {
    const int meshFaces = 2 * RenderScenes::kSquares * RenderScenes::kSquares;
    return number < meshFaces ? std::array<int, 2>{0, number} : std::array<int, 2>{1, number - meshFaces};
  }

  // The point lies on the face: its weights rebuild it, and each is a
  // weight of the triangle.
  void ExpectOnFace(int mesh, int face, const twVec3d& p, double u, double v, double w)
  {
    twTriangle3f t;
    ASSERT_TRUE(Mesh(mesh)->GetFaceTriangle(face, t, 27));
    twTriangle3d triangle;
    triangle = t;
    const twVec3d rebuilt = triangle.FromBarycentric({u, v, w});
    EXPECT_NEAR((rebuilt - p).Length(), 0.0, 1e-5);
    for (double weight : {u, v, w}) {
      EXPECT_GE(weight, 0.0);
      EXPECT_LE(weight, 1.0);
    }
    EXPECT_NEAR(u + v + w, 1.0, 1e-9);
  }

  // The point falls on the window position.
  void ExpectUnder(const twVec3d& p, double x, double y)
  {
    const twVec2d s = ProjectToScreen(Camera()->GetWindowTransform(), p);
    EXPECT_NEAR(s.x, x, 1e-3);
    EXPECT_NEAR(s.y, y, 1e-3);
  }
};

TEST_F(TriangleInfoPickRunTest, TheFaceUnderThePixelIsReportedWithAPointOnIt)
{
  const IndexPicture picture = FreshPicture(twShaderDataTriMeshIndex{}, 0, kMeshChannel);
  ASSERT_TRUE(picture.valid);
  int hidden = 0;
  for (const Sample& sample : Samples()) {
    const auto pixel = host.PixelOf(0, sample.point);
    const int32_t number = picture.At(pixel);
    ASSERT_GE(number, 0) << "every sample lies on a drawn face";
    const auto [mesh, face] = Named(number);
    hidden += mesh != sample.mesh;
    const double x = pixel[0] + 0.5, y = pixel[1] + 0.5;
    SCOPED_TRACE(testing::Message() << "pixel " << pixel[0] << "," << pixel[1] << " shows mesh " << mesh << " face "
                                    << face);

    for (int task : {twTaskDataTriangleInfo::kTaskId, kScreenTriangleInfo}) {
      auto* record = New<twTaskDataTriangleInfo>(task);
      ASSERT_NE(record, nullptr);
      record->x = float(x), record->y = float(y);
      EXPECT_TRUE(Tasks()->RunTask(task, record)) << std::hex << task;
      EXPECT_TRUE(record->faceHit);
      EXPECT_EQ(record->meshIndex, mesh);
      EXPECT_EQ(record->face, face);
      ExpectOnFace(mesh, face, record->point, record->u, record->v, record->w);
      ExpectUnder(record->point, x, y);
      EXPECT_NEAR(record->normal.Length(), 1.0, 1e-5);
      record->Release();
    }

    auto* edge = New<twTaskDataEdgeInfo>(kEdgeInfo);
    ASSERT_NE(edge, nullptr);
    edge->x = float(x), edge->y = float(y);
    EXPECT_TRUE(Tasks()->RunTask(kEdgeInfo, edge));
    EXPECT_TRUE(edge->hit);
    EXPECT_EQ(edge->meshIndex, mesh);
    EXPECT_EQ(edge->face, face);
    const int* corners = Mesh(mesh)->GetTriSet()->GetFaceVertices(face);
    bool isSide = false;
    for (int k = 0; k < 3; ++k)
      isSide |= corners[k] == edge->vertexA && corners[(k + 1) % 3] == edge->vertexB;
    EXPECT_TRUE(isSide) << edge->vertexA << "-" << edge->vertexB;
    twPointSet* vertices = Mesh(mesh)->GetPointSetSlot(0);
    const twVec3d a(*vertices->GetPoint(edge->vertexA)), b(*vertices->GetPoint(edge->vertexB));
    const twVec3d onEdge(edge->edgePoint);
    twVec3d closest;
    EXPECT_NEAR(twSegment3d(a, b).ClosestPoint(onEdge, closest), 0.0, 1e-5);
    EXPECT_NEAR((a * edge->t + b * (1.0 - edge->t) - onEdge).Length(), 0.0, 1e-5);
    edge->Release();
  }
  EXPECT_GT(hidden, 0) << "the front square hides part of the grid";
}

TEST_F(TriangleInfoPickRunTest, TheUVLayoutIsPickedWhereThePickingPassDrewIt)
{
  // Layout A: the flat grid's own square mapped onto [0, 1]^2.
  twTriMesh* mesh = Mesh(0);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twPointSet* uvs = host.app().GetDataBaseMgr()->GetPointMgr()->CreatePointSet({500, 0x12000000, nullptr, nullptr});
  ASSERT_NE(uvs, nullptr);
  uvs->SetNumElements(uint32_t(vertices->GetNumElements()));
  uvs->CreateAttribute(352);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    uvs->SetValueVec2f(352, v, twVec2f((p.x - RenderScenes::kCorner) / RenderScenes::kSize,
                                       (p.y - RenderScenes::kCorner) / RenderScenes::kSize));
  }
  uvs->MarkChanged();
  mesh->SetExtraPointSetA(500);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(40);
  auto* corners = static_cast<int*>(faces->GetAttributeData(40));
  for (int f = 0; f < faces->GetNumElements(); ++f)
    std::memcpy(corners + 3 * f, faces->GetFaceVertices(f), 3 * sizeof(int));
  faces->MarkChanged();
  host.app().SetLongFlag(kDisplayMode, 5, false);

  const IndexPicture picture = FreshPicture(twShaderDataTriMeshIndex{}, 0, kMeshChannel);
  ASSERT_TRUE(picture.valid);
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    SCOPED_TRACE(f);
    const twVec3d centre = RenderScenes::FaceCentre(f);
    const twVec3d uv{(centre.x - RenderScenes::kCorner) / RenderScenes::kSize,
                     (centre.y - RenderScenes::kCorner) / RenderScenes::kSize, 0.0};
    const auto pixel = host.PixelOf(0, uv);
    ASSERT_EQ(picture.At(pixel), f);
    auto* record = New<twTaskDataTriangleInfo>(twTaskDataTriangleInfo::kTaskId);
    ASSERT_NE(record, nullptr);
    record->x = float(pixel[0] + 0.5), record->y = float(pixel[1] + 0.5);
    EXPECT_TRUE(Tasks()->RunTask(twTaskDataTriangleInfo::kTaskId, record));
    EXPECT_TRUE(record->faceHit);
    EXPECT_EQ(record->face, f);
    ExpectUnder(record->point, record->x, record->y);
    EXPECT_EQ(record->point.z, 0.0);
    EXPECT_FALSE(record->vertexFound);
    record->wantVertex = true;
    EXPECT_TRUE(Tasks()->RunTask(twTaskDataTriangleInfo::kTaskId, record));
    ASSERT_TRUE(record->vertexFound);
    // One UV point per vertex here: the face stays one that has it.
    EXPECT_GE(faces->GetCornerIndex(record->face, record->vertex), 0);
    EXPECT_EQ(mesh->GetCornerUV(record->face, record->vertex, nullptr), record->vertex);
    record->Release();
  }
  host.app().SetLongFlag(kDisplayMode, 0, false);
}

}  // namespace

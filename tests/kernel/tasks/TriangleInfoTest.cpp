// The triangle and edge picks (0x2000, 0x2001, 0x4000) through the real
// task manager, on pick pictures of the real managers' numbering under the
// fixed front camera: a model point (x, y, z) shows at window position
// origin + pixelsPerUnit * (x, y), and nearer means larger z.
//
// The grids are n x n squares of side s from the origin, vertex (i, j) =
// j (n + 1) + i, square k = j n + i made of faces 2k (a, b, d) and 2k + 1
// (a, d, c) with a = (i, j), b = (i + 1, j), c = (i, j + 1), d = (i + 1, j + 1).

#include "TaskHost.h"
#include "TaskTestHelpers.h"
#include "twApp.h"
#include "twAppImpl.h"
#include "twPickIndex.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataEdgeInfo.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kTriangleInfo = 0x2000;
constexpr int kScreenTriangleInfo = 0x2001;
constexpr int kEdgeInfo = 0x4000;
constexpr int kDisplayMode = 0x20081;
using twTypeCode::kMeshes;
using twTypeCode::kConstrainedMeshes;

using Height = std::function<float(float, float)>;

class TriangleInfoTest : public ::testing::Test {
protected:
  TriangleInfoTest() : host(64, 64) { host.View() = {10.0, 2.0, 2.0}; }

  void SetUp() override { ASSERT_TRUE(host.Started()); }

  twTriMesh* AddMesh(int index, const std::vector<twVec3f>& points, const std::vector<std::array<int, 3>>& faces,
                     int kind = kMeshes)
  {
    twTriMesh* mesh = host.Meshes()->CreateMesh(index, kind, nullptr, nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(27);
    for (const twVec3f& p : points)
      vertices->SetPointXYZ(vertices->AddElement(), p.x, p.y, p.z);
    twTriSet* set = mesh->GetTriSet();
    set->CreateAttribute(27);
    for (const auto& f : faces)
      set->SetFaceVertices(set->AddElement(), f.data());
    mesh->BuildTopology(1, 0, 100);
    mesh->ResetBoundingBox();
    return mesh;
  }

  twTriMesh* Grid(int index, int n, float size, const Height& height = {}, int kind = kMeshes)
  {
    std::vector<twVec3f> points;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const float x = size * float(i), y = size * float(j);
        points.push_back({x, y, height ? height(x, y) : 0.0f});
      }
    std::vector<std::array<int, 3>> faces;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
        faces.push_back({a, b, d});
        faces.push_back({a, d, c});
      }
    return AddMesh(index, points, faces, kind);
  }

  template <class Record>
  Held<Record> New(int taskId)
  {
    twTaskData* record = host.NewRecord(taskId);
    auto* typed = dynamic_cast<Record*>(record);
    if (!typed && record)
      record->Release();
    return Held<Record>(typed);
  }

  Held<twTaskDataTriangleInfo> Triangle(int taskId, double x, double y)
  {
    auto record = New<twTaskDataTriangleInfo>(taskId);
    record->x = float(x), record->y = float(y);
    return record;
  }
  Held<twTaskDataEdgeInfo> Edge(double x, double y)
  {
    auto record = New<twTaskDataEdgeInfo>(kEdgeInfo);
    record->x = float(x), record->y = float(y);
    return record;
  }

  // Window position of a model point.
  twVec3d OnScreen(double x, double y)
  {
    const TaskViewSettings& v = host.View();
    return {v.originX + v.pixelsPerUnit * x, v.originY + v.pixelsPerUnit * y, 0.0};
  }
  twVec3d ToModel(double sx, double sy)
  {
    const TaskViewSettings& v = host.View();
    return {(sx - v.originX) / v.pixelsPerUnit, (sy - v.originY) / v.pixelsPerUnit, 0.0};
  }

  // A picture that shows `face` of `mesh` at the one pixel (x, y) only.
  void ShowFaceAt(int mesh, int face, int x, int y, int channel = 1, int mode = 0)
  {
    const int first = host.NumberMeshes(channel, mode)->FirstNumbers().at(mesh);
    std::vector<int32_t> picture(size_t(host.Width()) * host.Height(), -1);
    picture[size_t(y) * host.Width() + x] = first + face;
    host.ShowPicture(channel, picture);
  }

  static void DropAdjacency(twTriMesh* mesh)
  {
    mesh->GetPointSetSlot(0)->DeleteAttribute(97);
    mesh->GetTriSet()->DeleteAttribute(28);
  }

  static twVec3d Position(twTriMesh* mesh, int v) { return twVec3d(*mesh->GetPointSetSlot(0)->GetPoint(v)); }

  TaskHost host;
};

void ExpectNear(const twVec3d& a, const twVec3d& b, double tolerance = 1e-5)
{
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// --- The pick ------------------------------------------------------------------------------------

TEST_F(TriangleInfoTest, APositionCountsOnlyInsideTheView)
{
  // One square over the whole view.
  host.View() = {10.0, 0.0, 0.0};
  Grid(0, 1, 6.4f);
  host.DrawMeshPicks(1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    float x, y;
    bool inside;
  } cases[] = {
      {"left column", 0.0f, 20.5f, true},       {"bottom row", 20.5f, 0.0f, true},
      {"last column", 63.9f, 20.5f, true},      {"x = width", 64.0f, 20.5f, false},
      {"y = height", 20.5f, 64.0f, false},      {"just left of the view", -0.25f, 20.5f, false},
      {"no number", nan, 20.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int task : {kTriangleInfo, kScreenTriangleInfo}) {
      auto record = Triangle(task, c.x, c.y);
      EXPECT_EQ(host.Run(task, record.get()), c.inside) << std::hex << task;
      EXPECT_EQ(record->hit, c.inside);
      EXPECT_EQ(record->faceHit, c.inside);
    }
    auto edge = Edge(c.x, c.y);
    EXPECT_EQ(host.Run(kEdgeInfo, edge.get()), c.inside);
    EXPECT_EQ(edge->hit, c.inside);
  }
}

TEST_F(TriangleInfoTest, NothingUnderThePositionPicksNothing)
{
  // Mesh 1 lies right of mesh 0, with a gap between them.
  Grid(0, 2, 1.0f);
  twPointSet* moved = Grid(1, 2, 1.0f)->GetPointSetSlot(0);
  for (int v = 0; v < moved->GetNumElements(); ++v) {
    const twVec3f p = *moved->GetPoint(v);
    moved->SetPointXYZ(v, p.x + 3.0f, p.y, p.z);
  }
  host.DrawMeshPicks(1);
  const int total = host.NumberMeshes(1)->Total();
  const twVec3d onMesh0 = OnScreen(0.75, 0.25), beside = OnScreen(2.5, 0.5);

  const struct {
    const char* name;
    std::function<void()> prepare;
    twVec3d at;
  } cases[] = {
      {"empty pixel", [] {}, beside},
      {"number at the limit",
       [&] {
         std::vector<int32_t> picture = host.Picture(1);
         picture[size_t(onMesh0.y) * host.Width() + size_t(onMesh0.x)] = total;
         host.ShowPicture(1, picture);
       },
       onMesh0},
      {"stale picture", [&] { host.DropPictures(); }, onMesh0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    for (int task : {kTriangleInfo, kScreenTriangleInfo}) {
      auto record = Triangle(task, c.at.x, c.at.y);
      record->hit = record->faceHit = true;
      record->wantVertex = true;
      EXPECT_FALSE(host.Run(task, record.get()));
      EXPECT_FALSE(record->hit);
      EXPECT_FALSE(record->faceHit);
    }
    auto edge = Edge(c.at.x, c.at.y);
    edge->hit = true;
    EXPECT_FALSE(host.Run(kEdgeInfo, edge.get()));
    EXPECT_FALSE(edge->hit);
  }
}

TEST_F(TriangleInfoTest, AMeshOrFaceDeletedSinceThePictureWasDrawnShowsAsEmpty)
{
  Grid(0, 1, 1.0f);
  twPointSet* moved = Grid(1, 1, 1.0f)->GetPointSetSlot(0);
  for (int v = 0; v < moved->GetNumElements(); ++v) {
    const twVec3f p = *moved->GetPoint(v);
    moved->SetPointXYZ(v, p.x + 2.0f, p.y, p.z);
  }
  host.DrawMeshPicks(1);
  // The deletion makes the pictures stale; the same picture shown again
  // still names the deleted mesh.
  const std::vector<int32_t> picture = host.Picture(1);
  ASSERT_TRUE(host.Meshes()->DeleteObject(1, false));
  host.ShowPicture(1, picture);

  const twVec3d gone = OnScreen(2.75, 0.25);
  auto record = Triangle(kTriangleInfo, gone.x, gone.y);
  record->wantVertex = true;
  EXPECT_FALSE(host.Run(kTriangleInfo, record.get()));
  EXPECT_FALSE(record->hit);
  auto edge = Edge(gone.x, gone.y);
  EXPECT_FALSE(host.Run(kEdgeInfo, edge.get()));

  const twVec3d kept = OnScreen(0.75, 0.25);
  auto other = Triangle(kTriangleInfo, kept.x, kept.y);
  EXPECT_TRUE(host.Run(kTriangleInfo, other.get()));
  EXPECT_EQ(other->meshIndex, 0);

  // A face deleted since counts the same.
  ASSERT_TRUE(host.Meshes()->GetMesh(0)->GetTriSet()->DeleteElement(other->face));
  for (int task : {kTriangleInfo, kScreenTriangleInfo}) {
    auto again = Triangle(task, kept.x, kept.y);
    EXPECT_FALSE(host.Run(task, again.get()));
  }
  auto deletedFace = Edge(kept.x, kept.y);
  EXPECT_FALSE(host.Run(kEdgeInfo, deletedFace.get()));
}

TEST_F(TriangleInfoTest, ARecordOfAnotherClassIsRefused)
{
  Grid(0, 1, 2.0f);
  host.DrawMeshPicks(1);
  const twVec3d at = OnScreen(1.5, 0.5);
  auto edge = Edge(at.x, at.y);
  EXPECT_FALSE(host.Run(kTriangleInfo, edge.get()));
  EXPECT_FALSE(host.Run(kScreenTriangleInfo, edge.get()));
  EXPECT_FALSE(edge->hit);
  auto triangle = Triangle(kTriangleInfo, at.x, at.y);
  EXPECT_FALSE(host.Run(kEdgeInfo, triangle.get()));
  EXPECT_FALSE(triangle->hit);
  // Copies between the two kinds of record copy nothing.
  edge->x = 7.0f;
  host.Tasks()->CopyTaskData(kTriangleInfo, edge.get(), triangle.get());
  EXPECT_EQ(triangle->x, float(at.x));
}

TEST_F(TriangleInfoTest, TheTwoTrianglePicksShareOneDefaultAndOnlyTheFirstStartsFromIt)
{
  twTaskMgr* tasks = host.Tasks();
  auto* defaults = dynamic_cast<twTaskDataTriangleInfo*>(tasks->GetDefaultTaskData(kTriangleInfo));
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(tasks->GetDefaultTaskData(kScreenTriangleInfo), defaults);
  EXPECT_EQ(defaults->targetKind, kMeshes);
  EXPECT_EQ(defaults->positionAttribute, 27);
  defaults->wantColor = true;
  defaults->opCode = 3;
  auto first = New<twTaskDataTriangleInfo>(kTriangleInfo);
  auto second = New<twTaskDataTriangleInfo>(kScreenTriangleInfo);
  EXPECT_TRUE(first->wantColor);
  EXPECT_EQ(first->opCode, 3);
  EXPECT_EQ(first->refCount, 1) << "a copy of the default starts unshared";
  EXPECT_FALSE(second->wantColor);
  defaults->wantColor = false;
  defaults->opCode = 0;

  auto* edgeDefaults = dynamic_cast<twTaskDataEdgeInfo*>(tasks->GetDefaultTaskData(kEdgeInfo));
  ASSERT_NE(edgeDefaults, nullptr);
  edgeDefaults->x = 12.0f;
  auto edge = New<twTaskDataEdgeInfo>(kEdgeInfo);
  EXPECT_EQ(edge->x, 12.0f);
  EXPECT_EQ(edge->targetKind, kMeshes);
  edgeDefaults->x = 0.0f;
}

// --- 0x2000 in 3-D -------------------------------------------------------------------------------

TEST_F(TriangleInfoTest, TheRayFindsThePointOnATiltedFace)
{
  twTriMesh* mesh = Grid(3, 2, 1.5f, [](float x, float y) { return 0.25f * x + 0.1f * y; });
  host.DrawMeshPicks(1);
  const twVec3d at{28.5, 7.5, 0.0};
  auto record = Triangle(kTriangleInfo, at.x, at.y);
  ASSERT_TRUE(host.Run(kTriangleInfo, record.get()));
  EXPECT_TRUE(record->hit);
  EXPECT_TRUE(record->faceHit);
  EXPECT_EQ(record->meshIndex, 3);
  // Model (2.65, 0.55): square (1, 0), below its diagonal.
  EXPECT_EQ(record->face, 2);
  const twVec3d model = ToModel(at.x, at.y);
  ExpectNear(record->point, {model.x, model.y, 0.25 * model.x + 0.1 * model.y});
  ExpectNear(record->normal, twVec3d(-0.25, -0.1, 1.0).Normalized());
  EXPECT_NEAR(record->u + record->v + record->w, 1.0, 1e-9);
  const int* v = mesh->GetTriSet()->GetFaceVertices(record->face);
  ExpectNear(Position(mesh, v[0]) * record->u + Position(mesh, v[1]) * record->v + Position(mesh, v[2]) * record->w,
             record->point);

  // The screen-space pick agrees where the view is orthographic.
  auto screen = Triangle(kScreenTriangleInfo, at.x, at.y);
  ASSERT_TRUE(host.Run(kScreenTriangleInfo, screen.get()));
  EXPECT_EQ(screen->face, record->face);
  ExpectNear(screen->point, record->point);
  EXPECT_NEAR(screen->u, record->u, 1e-6);
  EXPECT_NEAR(screen->v, record->v, 1e-6);
}

TEST_F(TriangleInfoTest, ARayThatMissesThePickedFaceWalksToTheFaceItMeets)
{
  // The picture names face 0 where face 7 lies (a frame-old picture).
  twTriMesh* mesh = Grid(0, 2, 1.0f);
  const twVec3d at = OnScreen(1.25, 1.75);
  ShowFaceAt(0, 0, int(at.x), int(at.y));
  for (bool wantVertex : {false, true}) {
    SCOPED_TRACE(wantVertex ? "want vertex" : "plain");
    auto record = Triangle(kTriangleInfo, at.x, at.y);
    record->wantVertex = wantVertex;
    ASSERT_TRUE(host.Run(kTriangleInfo, record.get()));
    EXPECT_TRUE(record->hit);
    EXPECT_TRUE(record->faceHit);
    EXPECT_EQ(record->face, 7);
    const twVec3d model = ToModel(at.x, at.y);
    ExpectNear(record->point, {model.x, model.y, 0.0});
    EXPECT_NEAR(record->u + record->v + record->w, 1.0, 1e-6);
    const int* v = mesh->GetTriSet()->GetFaceVertices(record->face);
    ExpectNear(Position(mesh, v[0]) * record->u + Position(mesh, v[1]) * record->v +
                   Position(mesh, v[2]) * record->w,
               record->point);
    EXPECT_EQ(record->vertexFound, wantVertex);
  }

  // Without adjacency there is no walk: the nearest vertex is still given
  // when asked for, from the picked face's corners.
  DropAdjacency(mesh);
  auto plain = Triangle(kTriangleInfo, at.x, at.y);
  EXPECT_FALSE(host.Run(kTriangleInfo, plain.get()));
  EXPECT_FALSE(plain->hit);
  auto record = Triangle(kTriangleInfo, at.x, at.y);
  record->wantVertex = true;
  EXPECT_TRUE(host.Run(kTriangleInfo, record.get()));
  EXPECT_TRUE(record->hit);
  EXPECT_FALSE(record->faceHit);
  EXPECT_EQ(record->face, 0);
  ASSERT_TRUE(record->vertexFound);
  EXPECT_EQ(record->vertex, 4) << "(1, 1) is the corner of face 0 nearest to (1.25, 1.75)";
  EXPECT_FALSE(mesh->GetPointSetSlot(0)->HasAttribute(97)) << "a pick leaves the mesh as it was";
}

TEST_F(TriangleInfoTest, TheWalkTowardsTheRayReadsThePositionsThePickReads)
{
  // A second position set, the grid moved 0.6 along x: read there, the
  // point under (1.25, 1.75) lies in the upper triangle of cell (0, 1).
  twTriMesh* mesh = Grid(0, 2, 1.0f);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(28);
  const twVec3f* first = vertices->GetAttributeArrayVec3f(27);
  twVec3f* second = vertices->GetAttributeArrayVec3f(28);
  ASSERT_TRUE(first && second);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    second[v] = first[v] + twVec3f(0.6f, 0.0f, 0.0f);
  const twVec3d at = OnScreen(1.25, 1.75);
  ShowFaceAt(0, 0, int(at.x), int(at.y));
  auto record = Triangle(kTriangleInfo, at.x, at.y);
  record->positionAttribute = 28;
  ASSERT_TRUE(host.Run(kTriangleInfo, record.get()));
  EXPECT_TRUE(record->faceHit);
  EXPECT_EQ(record->face, 5);
  const twVec3d model = ToModel(at.x, at.y);
  ExpectNear(record->point, {model.x, model.y, 0.0});
}

TEST_F(TriangleInfoTest, TheNearestVertexIsSoughtFiveRingsAround)
{
  // A vertex pulled behind the grid so that it shows right beside the
  // position: it wins when it lies within five rings of the picked face.
  const struct {
    const char* name;
    int column;
    bool wins;
  } cases[] = {{"five rings away", 6, true}, {"six rings away", 7, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.Clear();
    twTriMesh* mesh = Grid(0, 8, 0.5f);
    const int pulled = c.column;  // vertex (column, 0)
    mesh->GetPointSetSlot(0)->SetPointXYZ(pulled, 0.36f, 0.12f, -5.0f);
    host.DrawMeshPicks(1);
    const twVec3d at = OnScreen(0.35, 0.1);
    auto record = Triangle(kTriangleInfo, at.x, at.y);
    record->wantVertex = true;
    ASSERT_TRUE(host.Run(kTriangleInfo, record.get()));
    ASSERT_EQ(record->face, 0);
    ASSERT_TRUE(record->vertexFound);
    EXPECT_EQ(record->vertex, c.wins ? pulled : 1);

    // Kinds without ring growth take the face's corners only.
    auto composite = Triangle(kTriangleInfo, at.x, at.y);
    composite->targetKind = 0x14000000;
    composite->wantVertex = true;
    host.DrawMeshPicks(3);
    ASSERT_TRUE(host.Run(kTriangleInfo, composite.get()));
    EXPECT_EQ(composite->vertex, 1);
  }
}

// --- 0x2001 --------------------------------------------------------------------------------------

TEST_F(TriangleInfoTest, TheScreenPickGivesAPointOnAFaceSeenEdgeOn)
{
  // A wall in the plane y = 1: on the screen it is the segment from x = 0
  // to x = 4 of row 1, so the picture can only name it by hand.
  twTriMesh* mesh = AddMesh(0, {{0, 1, 0}, {4, 1, 0}, {2, 1, -3}}, {{0, 1, 2}});
  const twVec3d at = OnScreen(1.0, 1.0);
  ShowFaceAt(0, 0, int(at.x), int(at.y));
  auto record = Triangle(kScreenTriangleInfo, at.x + 0.5, at.y);
  ASSERT_TRUE(host.Run(kScreenTriangleInfo, record.get()));
  EXPECT_TRUE(record->hit);
  EXPECT_TRUE(record->faceHit);
  EXPECT_EQ(record->face, 0);
  EXPECT_NEAR(record->u + record->v + record->w, 1.0, 1e-9);
  for (double weight : {record->u, record->v, record->w}) {
    EXPECT_GE(weight, 0.0);
    EXPECT_LE(weight, 1.0);
  }
  EXPECT_NEAR(record->point.y, 1.0, 1e-6);
  EXPECT_NEAR(record->point.x, 1.05, 1e-6) << "the position's column on the wall";
  EXPECT_TRUE(mesh->IsPointInFace(0, twVec3f(record->point), 27));
  ExpectNear(record->normal, {0, 1, 0});

  // The ray runs along the wall and cannot meet it.
  auto ray = Triangle(kTriangleInfo, at.x + 0.5, at.y);
  EXPECT_FALSE(host.Run(kTriangleInfo, ray.get()));
}

// --- Values at the point -------------------------------------------------------------------------

TEST_F(TriangleInfoTest, ColourAndTextureCoordinatesAreBlendedAtThePoint)
{
  twTriMesh* mesh = Grid(0, 1, 2.0f);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(33);
  auto* rgba = static_cast<uint8_t*>(vertices->GetAttributeData(33));
  const uint8_t colours[4][3] = {{200, 0, 0}, {0, 0, 200}, {0, 255, 0}, {10, 20, 30}};
  for (int v = 0; v < 4; ++v)
    for (int k = 0; k < 3; ++k)
      rgba[4 * v + k] = colours[v][k];
  vertices->CreateAttribute(352);
  for (int v = 0; v < 4; ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    vertices->SetValueVec2f(352, v, twVec2f(p.x / 2.0f, 0.25f + p.y / 4.0f));
  }
  host.DrawMeshPicks(1);

  // Halfway along the bottom edge, (200, 0, 0) to (0, 0, 200).
  const twVec3d half = OnScreen(1.0, 0.0);
  auto record = Triangle(kTriangleInfo, half.x, half.y);
  record->wantColor = true;
  ASSERT_TRUE(host.Run(kTriangleInfo, record.get()));
  ASSERT_TRUE(record->colorValid);
  EXPECT_FALSE(record->backupColorValid) << "the colours have no backup";
  EXPECT_EQ(record->colorRed, 100);
  EXPECT_EQ(record->colorGreen, 0);
  EXPECT_EQ(record->colorBlue, 100);

  // A general point: each byte the weighted sum, truncated.
  const twVec3d at = OnScreen(1.3, 0.6);
  auto blend = Triangle(kTriangleInfo, at.x, at.y);
  blend->wantColor = blend->wantUV = true;
  ASSERT_TRUE(host.Run(kTriangleInfo, blend.get()));
  const int* v = mesh->GetTriSet()->GetFaceVertices(blend->face);
  const double w[3] = {blend->u, blend->v, blend->w};
  uint8_t expected[3];
  for (int k = 0; k < 3; ++k)
    expected[k] = uint8_t(w[0] * colours[v[0]][k] + w[1] * colours[v[1]][k] + w[2] * colours[v[2]][k]);
  EXPECT_EQ(blend->colorRed, expected[0]);
  EXPECT_EQ(blend->colorGreen, expected[1]);
  EXPECT_EQ(blend->colorBlue, expected[2]);
  ASSERT_TRUE(blend->uvValid);
  const twVec3d model = ToModel(at.x, at.y);
  EXPECT_NEAR(blend->uvU, model.x / 2.0, 1e-6);
  EXPECT_NEAR(blend->uvV, 0.25 + model.y / 4.0, 1e-6);

  // With a backup the colours before the edit come too.
  vertices->BackupAttribute(33);
  for (int v2 = 0; v2 < 4; ++v2)
    rgba[4 * v2] = rgba[4 * v2 + 1] = rgba[4 * v2 + 2] = 50;
  auto backup = Triangle(kTriangleInfo, at.x, at.y);
  backup->wantColor = true;
  ASSERT_TRUE(host.Run(kTriangleInfo, backup.get()));
  ASSERT_TRUE(backup->colorValid);
  ASSERT_TRUE(backup->backupColorValid);
  EXPECT_EQ(backup->colorRed, 50);
  EXPECT_EQ(backup->colorBlue, 50);
  EXPECT_EQ(backup->backupRed, expected[0]);
  EXPECT_EQ(backup->backupGreen, expected[1]);
  EXPECT_EQ(backup->backupBlue, expected[2]);

  // Without the attributes nothing claims to be valid, whatever an earlier
  // run left in the record.
  vertices->DeleteAttribute(33);
  vertices->DeleteAttribute(352);
  backup->wantUV = true;
  ASSERT_TRUE(host.Run(kTriangleInfo, backup.get()));
  EXPECT_FALSE(backup->colorValid);
  EXPECT_FALSE(backup->backupColorValid);
  EXPECT_FALSE(backup->uvValid);
}

// --- UV layouts ----------------------------------------------------------------------------------

// One corner-UV family, so that the layout cases run on A and on B.
struct Family {
  const char* name;
  int mode;
  int uvAttribute;
  int cornerAttribute;
  void (twPolySurface::*setExtra)(int);
  int (twTriMesh::*cornerUV)(int, int, twVec2f*);
};
const Family kFamilies[] = {
    {"set A", 5, 352, 40, &twPolySurface::SetExtraPointSetA, &twTriMesh::GetCornerUV},
    {"set B", 6, 474, 41, &twPolySurface::SetExtraPointSetB, &twTriMesh::GetCornerUV2},
};

class TriangleInfoLayoutTest : public TriangleInfoTest {
protected:
  // A 2 x 2 grid of unit squares whose left column keeps its position as
  // its layout, and whose right column has its own UV points (a seam runs
  // down the middle), laid one unit left and 0.05 down: its corner at
  // vertex (2, 1) lands at (0.95, 0.95), inside the left column's layout.
  twTriMesh* SeamedLayout(const Family& family)
  {
    twTriMesh* mesh = Grid(0, 2, 1.0f);
    twPointSet* uvs = host.Points()->CreatePointSet({100, kMeshes, nullptr, nullptr});
    uvs->SetNumElements(9 + 6);
    uvs->CreateAttribute(family.uvAttribute);
    for (int v = 0; v < 9; ++v)
      uvs->SetValueVec2f(family.uvAttribute, v, twVec2f(float(v % 3), float(v / 3)));
    // Right copies of the vertices of columns 1 and 2: 9 + 2 j + (i - 1).
    for (int j = 0; j < 3; ++j)
      for (int i = 1; i < 3; ++i)
        uvs->SetValueVec2f(family.uvAttribute, 9 + 2 * j + (i - 1), twVec2f(float(i) - 1.05f, float(j) - 0.05f));
    (mesh->*family.setExtra)(100);
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(family.cornerAttribute);
    auto* corners = static_cast<int*>(faces->GetAttributeData(family.cornerAttribute));
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      const int* v = faces->GetFaceVertices(f);
      const bool right = (f / 2) % 2 == 1;
      for (int c = 0; c < 3; ++c)
        corners[3 * f + c] = right ? 9 + 2 * (v[c] / 3) + (v[c] % 3 - 1) : v[c];
    }
    host.App().SetLongFlag(kDisplayMode, family.mode, false);
    return mesh;
  }
};

TEST_F(TriangleInfoLayoutTest, TheLayoutIsPickedFlatAndTheNearestUVPointMovesTheFace)
{
  host.View() = {50.0, 5.0, 5.0};
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.name);
    host.Clear();
    twTriMesh* mesh = SeamedLayout(family);
    // (0.9, 0.5) of the layout: inside face 0, (0, 0) (1, 0) (1, 1).
    const twVec3d at = OnScreen(0.9, 0.5);
    ShowFaceAt(0, 0, int(at.x), int(at.y));
    auto record = Triangle(kTriangleInfo, at.x + 0.5, at.y + 0.5);
    ASSERT_TRUE(host.Run(kTriangleInfo, record.get()));
    EXPECT_TRUE(record->faceHit);
    const twVec3d model = ToModel(at.x + 0.5, at.y + 0.5);
    ExpectNear(record->point, {model.x, model.y, 0.0});
    ExpectNear(record->normal, {0, 0, 1});
    EXPECT_NEAR(record->u * 0 + record->v * 1 + record->w * 1, model.x, 1e-6);
    EXPECT_NEAR(record->v * 0 + record->w * 1, model.y, 1e-6);
    EXPECT_EQ(record->face, 0);
    EXPECT_FALSE(record->vertexFound);

    // Asked for the nearest vertex: the right column's UV point of vertex 5
    // (2, 1) lies nearer than face 0's own corners, and the face becomes one
    // of the right column's faces whose corner is that point.
    auto nearest = Triangle(kTriangleInfo, at.x + 0.5, at.y + 0.5);
    nearest->wantVertex = true;
    ASSERT_TRUE(host.Run(kTriangleInfo, nearest.get()));
    ASSERT_TRUE(nearest->vertexFound);
    EXPECT_EQ(nearest->vertex, 9 + 2 * 1 + 1);
    EXPECT_TRUE((std::set<int>{2, 3, 6}.count(nearest->face))) << nearest->face;
    EXPECT_EQ((mesh->*family.cornerUV)(nearest->face, 5, nullptr), nearest->vertex);
    EXPECT_DOUBLE_EQ(nearest->u, record->u) << "the point stays where the ray met face 0";

    // A display mode without a flat layout, and a mesh without the family.
    host.App().SetLongFlag(kDisplayMode, 3, false);
    auto other = Triangle(kTriangleInfo, at.x + 0.5, at.y + 0.5);
    EXPECT_FALSE(host.Run(kTriangleInfo, other.get()));
    EXPECT_FALSE(other->hit);
    EXPECT_EQ(other->face, 0) << "the pick itself is reported";
    host.App().SetLongFlag(kDisplayMode, family.mode == 5 ? 6 : 5, false);
    auto missing = Triangle(kTriangleInfo, at.x + 0.5, at.y + 0.5);
    EXPECT_FALSE(host.Run(kTriangleInfo, missing.get()));
    EXPECT_FALSE(missing->hit);
  }
  host.App().SetLongFlag(kDisplayMode, 0, false);
}

// --- Constrained meshes --------------------------------------------------------------------------

TEST_F(TriangleInfoTest, ConstrainedMeshesArePickedOnTheirOwnLayer)
{
  Grid(2, 1, 2.0f, {}, kConstrainedMeshes);
  host.DrawMeshPicks(2, 1);
  const twVec3d at = OnScreen(1.5, 0.5);
  auto record = Triangle(kTriangleInfo, at.x, at.y);
  record->targetKind = kConstrainedMeshes;
  ASSERT_TRUE(host.Run(kTriangleInfo, record.get()));
  EXPECT_EQ(record->meshIndex, 2);
  EXPECT_EQ(record->face, 0);
  auto edge = Edge(at.x, at.y);
  edge->targetKind = kConstrainedMeshes;
  EXPECT_TRUE(host.Run(kEdgeInfo, edge.get()));
  EXPECT_TRUE(edge->hit);
  // Plain meshes look at layer 1, which shows nothing.
  auto plain = Triangle(kTriangleInfo, at.x, at.y);
  EXPECT_FALSE(host.Run(kTriangleInfo, plain.get()));
}

// --- 0x4000 --------------------------------------------------------------------------------------

TEST_F(TriangleInfoTest, TheEdgeNearestToTheSurfacePointIsReported)
{
  twTriMesh* mesh = Grid(0, 2, 1.0f);
  host.DrawMeshPicks(1);
  // Inside face 2 (1, 2, 5) of square (1, 0), nearest its edge (2, 5).
  const twVec3d at = OnScreen(1.9, 0.55);
  auto edge = Edge(at.x, at.y);
  ASSERT_TRUE(host.Run(kEdgeInfo, edge.get()));
  ASSERT_TRUE(edge->hit);
  EXPECT_EQ(edge->face, 2);
  EXPECT_EQ(edge->meshIndex, 0);
  EXPECT_EQ(edge->vertexA, 2);
  EXPECT_EQ(edge->vertexB, 5);
  ExpectNear(twVec3d(edge->edgePoint), {2.0, 0.55, 0.0});
  const twVec3d blended = Position(mesh, 2) * edge->t + Position(mesh, 5) * (1.0 - edge->t);
  ExpectNear(blended, twVec3d(edge->edgePoint));
  EXPECT_NEAR(edge->t, 0.45, 1e-6);
  // A boundary edge: the face on one side, the hole on the other.
  int sides[2];
  ASSERT_TRUE(mesh->FindEdgeFaces(2, 5, sides));
  EXPECT_EQ(edge->faceA, sides[0]);
  EXPECT_EQ(edge->faceB, sides[1]);
  EXPECT_EQ(std::set<int>({edge->faceA, edge->faceB}).count(2), 1u);

  // An inner edge: the two faces that share it.
  const twVec3d inner = OnScreen(1.5, 0.3);
  auto shared = Edge(inner.x, inner.y);
  ASSERT_TRUE(host.Run(kEdgeInfo, shared.get()));
  ASSERT_TRUE(shared->hit);
  EXPECT_EQ(shared->face, 2);
  EXPECT_EQ(std::set<int>({shared->vertexA, shared->vertexB}), (std::set<int>{1, 5}));
  EXPECT_EQ(std::set<int>({shared->faceA, shared->faceB}), (std::set<int>{2, 3}));
}

TEST_F(TriangleInfoTest, AQuadHalfNeverReportsItsDiagonal)
{
  // A point on the diagonal of the square: a plain triangle gives the
  // diagonal, a quad half one of the quad's sides.
  for (bool quad : {false, true}) {
    SCOPED_TRACE(quad ? "quad" : "two triangles");
    host.Clear();
    twTriMesh* mesh = Grid(0, 1, 2.0f);
    if (quad) {
      ASSERT_TRUE(mesh->MakeQuad(1, 0));
    }
    host.DrawMeshPicks(1);
    for (const twVec3d& model : {twVec3d(1.0, 1.0, 0), twVec3d(0.6, 0.6, 0), twVec3d(1.5, 1.5, 0)}) {
      const twVec3d at = OnScreen(model.x, model.y);
      auto edge = Edge(at.x, at.y);
      ASSERT_TRUE(host.Run(kEdgeInfo, edge.get()));
      ASSERT_TRUE(edge->hit);
      const bool diagonal = std::set<int>({edge->vertexA, edge->vertexB}) == std::set<int>({0, 3});
      EXPECT_EQ(diagonal, !quad) << model.x;
      EXPECT_FALSE(mesh->IsQuadDiagonal(edge->vertexA, edge->vertexB));
      const twVec3d blended =
          Position(mesh, edge->vertexA) * edge->t + Position(mesh, edge->vertexB) * (1.0 - edge->t);
      ExpectNear(blended, twVec3d(edge->edgePoint));
    }
  }
}

TEST_F(TriangleInfoTest, AnEdgePickThatMissesTheFaceAnswersTrueWithoutAnEdge)
{
  // A frame-old picture naming face 0 over face 3, and a face whose edge
  // has collapsed (two corners in one place).
  Grid(0, 1, 2.0f);
  AddMesh(1, {{4, 0, 0}, {4, 0, 0}, {5, 1, 0}}, {{0, 1, 2}});
  const struct {
    const char* name;
    int mesh, face;
    twVec3d model;
  } cases[] = {{"face missed", 0, 0, {0.5, 1.5, 0}}, {"collapsed edge", 1, 0, {4.5, 0.5, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const twVec3d at = OnScreen(c.model.x, c.model.y);
    ShowFaceAt(c.mesh, c.face, int(at.x), int(at.y));
    auto edge = Edge(at.x, at.y);
    edge->t = 0.25f;
    EXPECT_TRUE(host.Run(kEdgeInfo, edge.get()));
    EXPECT_FALSE(edge->hit);
    EXPECT_EQ(edge->t, 0.25f) << "the outputs keep what they held";
  }
}

}  // namespace

// The mesh selection task through the task manager, on pick pictures drawn
// under the fixed front camera: visible and through-the-model selection on
// a closed sphere, growth held to one component, rectangles in any corner
// order and partly outside the view, the lasso's end rules, the brushes
// (quad partners, weights, a centre at the picture's edge), the operation
// and shape cells that answer without selecting, and the whole-selection
// operations.

#include "TaskHost.h"
#include "TaskTestHelpers.h"
#include "twAppImpl.h"
#include "twBasicObject.h"
#include "twPickIndex.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <array>
#include <initializer_list>
#include <list>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

// The same id makes the request record and runs it, so the record's class always fits the task.
constexpr int kTask = 0x2002;
using twTypeCode::kMeshes;
using twTypeCode::kConstrainedMeshes;
// These settings live in the host's application and not in the request, so a value set for one
// request still holds for the next one in the same test.
constexpr int kVisibleOnlyFlag = 0x10D02;
constexpr int kSphereRadiusFlag = 0x44002;
constexpr int kCircleRadiusFlag = 0x44003;
// Has to stay equal to the number in GetAttr31Value and SetAttr31Value, through which the tests
// read and write the same field.
constexpr int kWeight = 31;

// --- Meshes built through the mesh interfaces ----------------------------------------------------

struct Shape {
  std::vector<twVec3f> points;
  std::vector<std::array<int, 3>> faces;

  // The returned position is what faces refer to, and after Make it serves as the vertex id in the
  // mesh.
  int Point(const twVec3f& p)
  {
    points.push_back(p);
    return static_cast<int>(points.size()) - 1;
  }

  // A triangle turned so that its normal points away from `inside`.
  void Outward(int a, int b, int c, const twVec3f& inside)
  {
    // The winding is judged by the face's centroid as seen from `inside`, so it suits convex
    // bodies around that point. A dot product of exactly zero leaves the order as given.
    const twVec3f n = (points[b] - points[a]).Cross(points[c] - points[a]);
    const twVec3f centroid = (points[a] + points[b] + points[c]) * (1.0f / 3.0f);
    if (n.Dot(centroid - inside) < 0.0f)
      std::swap(b, c);
    faces.push_back({a, b, c});
  }

  // A closed sphere with its poles on the y axis, so that the front (+z)
  // half is made of ordinary quads.
  void Sphere(const twVec3f& centre, float radius, int stacks, int slices)
  {
    // The poles are single points outside the rings; a ring there would have radius zero and
    // repeat one place. The total is 2 + (stacks - 1) * slices points: 12 stacks and 24 slices
    // give 266 points and 528 faces.
    const int top = Point(centre + twVec3f{0.0f, radius, 0.0f});
    const int first = static_cast<int>(points.size());
    for (int i = 1; i < stacks; ++i)
      for (int j = 0; j < slices; ++j) {
        const double theta = std::numbers::pi * i / stacks, phi = 2.0 * std::numbers::pi * j / slices;
        Point(centre + twVec3f{float(radius * std::sin(theta) * std::cos(phi)), float(radius * std::cos(theta)),
                               float(radius * std::sin(theta) * std::sin(phi))});
      }
    const int bottom = Point(centre - twVec3f{0.0f, radius, 0.0f});
    // Rings count from 1, as ring 0 would be the pole. The remainder on j makes the last slice
    // reuse the first column's points, so the seam is closed.
    auto ring = [&](int i, int j) { return first + (i - 1) * slices + (j % slices); };
    for (int j = 0; j < slices; ++j) {
      Outward(top, ring(1, j), ring(1, j + 1), centre);
      for (int i = 1; i + 1 < stacks; ++i) {
        Outward(ring(i, j), ring(i, j + 1), ring(i + 1, j + 1), centre);
        Outward(ring(i, j), ring(i + 1, j + 1), ring(i + 1, j), centre);
      }
      Outward(bottom, ring(stacks - 1, j + 1), ring(stacks - 1, j), centre);
    }
  }

  // A flat square grid facing the eye (+z): nx by ny cells of `step`
  // from (x, y), two triangles per cell, the first of each cell at an even
  // index from the grid's first face.
  void Grid(float x, float y, float z, int nx, int ny, float step)
  {
    // Indices start from the points already present, so a second call adds a separate component
    // that shares no vertex with the first, even where both cover the same place.
    const int first = static_cast<int>(points.size());
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
        Point({x + step * i, y + step * j, z});
    auto at = [&](int i, int j) { return first + j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
  }
};

twTriMesh* Make(TaskHost& host, int index, const Shape& shape, int kind = kMeshes)
{
  // The order matters: vertices before the faces that name them, and the topology and the bounding
  // box only once both are complete. The tests take vertex and face ids to be positions in the
  // shape.
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kind, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // Attribute 27 is created before positions are written; Centroid passes the same number to read
  // a triangle's corners.
  vertices->CreateAttribute(27);
  for (const twVec3f& p : shape.points)
    vertices->SetPointXYZ(vertices->AddElement(), p.x, p.y, p.z);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(27);
  for (const auto& f : shape.faces)
    faces->SetFaceVertices(faces->AddElement(), f.data());
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  return mesh;
}

std::set<int> Live(twIndexedSet& set, bool selectedOnly)
{
  // The element count includes slots no longer in use, so deleted elements have to be skipped
  // here. Hidden elements are still in use and do appear in the result.
  std::set<int> out;
  for (int i = 0; i < set.GetNumElements(); ++i)
    if (set.IsElementUsed(i) && (!selectedOnly || set.IsElementSelected(i)))
      out.insert(i);
  return out;
}
std::set<int> SelectedFaces(twTriMesh* mesh) { return Live(*mesh->GetTriSet(), true); }
std::set<int> AllFaces(twTriMesh* mesh) { return Live(*mesh->GetTriSet(), false); }
std::set<int> SelectedVertices(twTriMesh* mesh) { return Live(*mesh->GetPointSetSlot(0), true); }

twVec3f Centroid(twTriMesh* mesh, int face)
{
  twTriangle3f t;
  mesh->GetFaceTriangle(face, t, 27);
  return (t.p0 + t.p1 + t.p2) * (1.0f / 3.0f);
}

// One request record, one reference held.
class Request {
public:
  Request(TaskHost& host, int operation, int shape = 0) : host_(host)
  {
    // If the record is of another class, record_ stays null and Run answers false. The setters and
    // the arrow operator do not check for that.
    record_ = dynamic_cast<twTaskDataMeshSelection*>(host.NewRecord(kTask));
    if (record_) {
      record_->opCode = operation;
      record_->shape = shape;
    }
  }
  ~Request()
  {
    if (record_)
      record_->Release();
  }
  // A copy would release the same single reference a second time.
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  twTaskDataMeshSelection* operator->() { return record_; }
  twTaskDataMeshSelection* Get() { return record_; }
  // Returns the request itself so that calls can be chained. Corners are stored as given,
  // unordered, because ordering and clipping them is the task's job.
  Request& Rect(float x0, float y0, float x1, float y1)
  {
    record_->x0 = x0, record_->y0 = y0, record_->x1 = x1, record_->y1 = y1;
    return *this;
  }
  // Brushes read their centre from the first corner. This overwrites an earlier Rect completely,
  // since the second corner is set to zero.
  Request& At(float x, float y) { return Rect(x, y, 0.0f, 0.0f); }
  bool Run() { return record_ && host_.Run(kTask, record_); }

private:
  TaskHost& host_;
  twTaskDataMeshSelection* record_ = nullptr;
};

class MeshSelectionTest : public ::testing::Test {
protected:
  void SetVisibleOnly(bool on) { host.App().SetBooleanFlag(kVisibleOnlyFlag, on, false); }
  void SetFloat(int flag, float value) { host.App().SetFloatFlag(flag, value, false); }
  bool Selected(int index) { return host.Meshes()->IsObjectSelected(index); }

  // The face a pixel of the picture shows, -1 for the background.
  int FaceAt(int x, int y)
  {
    // The picture is stored row by row, Width() numbers to a row. A pixel outside it makes at()
    // throw instead of reading a neighbour.
    const std::vector<int32_t> picture = host.Picture(1);
    const int32_t id = picture.at(static_cast<size_t>(y) * host.Width() + x);
    int mesh = -1, face = -1;
    // A number that no longer resolves to a face also counts as background. The mesh index is
    // dropped, so the result is clear only while the picture shows a single mesh.
    if (id == -1 || !host.NumberMeshes(1)->FindNumber(id, mesh, face))
      return -1;
    return face;
  }

  // Pixel columns and rows run from 0 to 63. With the view left as it is, one model unit covers
  // one pixel.
  TaskHost host{64, 64};
};

// --- Visible against through the model -----------------------------------------------------------

TEST_F(MeshSelectionTest, RectangleOnAClosedSphereReachesTheBackOnlyThroughTheModelOrAroundTheOutline)
{
  // Radius 20 pixels around the view's centre.
  host.View() = {20.0, 32.0, 32.0};
  // The outline runs from pixel 12 to 52 in both directions. The small rectangle, 24 to 40, is the
  // model square from -0.4 to 0.4, since (24 - 32) / 20 = -0.4; the large one, 2 to 62, holds the
  // whole sphere.
  Shape shape;
  shape.Sphere({0.0f, 0.0f, 0.0f}, 1.0f, 12, 24);
  twTriMesh* sphere = Make(host, 1, shape);
  // The picture has to be drawn after the view is set and the mesh built, because visible
  // selection reads its pixels.
  host.DrawMeshPicks(1);

  struct Case {
    const char* name;
    bool visibleOnly;
    float x0, y0, x1, y1;
    bool backFaces;
    bool everything;
  };
  const Case cases[] = {
      {"inside the outline, visible", true, 24.0f, 24.0f, 40.0f, 40.0f, false, false},
      {"inside the outline, through", false, 24.0f, 24.0f, 40.0f, 40.0f, true, false},
      {"around the outline, visible", true, 2.0f, 2.0f, 62.0f, 62.0f, true, true},
      {"around the outline, through", false, 2.0f, 2.0f, 62.0f, 62.0f, true, true},
  };
  for (const Case& c : cases) {
    SetVisibleOnly(c.visibleOnly);
    // Operation 5 replaces the face selection, so no case inherits the faces of the one before.
    Request request(host, 5, 0);
    request.Rect(c.x0, c.y0, c.x1, c.y1);
    ASSERT_TRUE(request.Run()) << c.name;
    const std::set<int> selected = SelectedFaces(sphere);
    bool front = false, back = false;
    for (int f : selected) {
      const twVec3f centroid = Centroid(sphere, f);
      // Faces with a centroid between -0.5 and 0.5 are near the outline and count for neither
      // side, so a face seen edge-on cannot decide a case.
      front |= centroid.z > 0.5f;
      back |= centroid.z < -0.5f;
    }
    EXPECT_TRUE(front) << c.name;
    EXPECT_EQ(back, c.backFaces) << c.name;
    EXPECT_EQ(selected == AllFaces(sphere), c.everything) << c.name;
  }
}

TEST_F(MeshSelectionTest, GrowthStaysOnTheComponentItStartedOn)
{
  // Component A (z = 1) hides component B (z = 0) of the same mesh.
  host.View() = {10.0, 10.0, 10.0};
  Shape shape;
  shape.Grid(0.0f, 0.0f, 1.0f, 4, 4, 1.0f);
  // Component A is added first and so owns faces 0 to 31, two for each of its 16 cells.
  const int facesOfA = static_cast<int>(shape.faces.size());
  shape.Grid(0.0f, 0.0f, 0.0f, 4, 4, 1.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  host.DrawMeshPicks(1);
  std::set<int> componentA;
  for (int f = 0; f < facesOfA; ++f)
    componentA.insert(f);
  SetVisibleOnly(true);
  // Both radii reach far beyond the two grids, so only connectivity can stop the growth.
  SetFloat(kSphereRadiusFlag, 100.0f);
  SetFloat(kCircleRadiusFlag, 500.0f);

  struct Case {
    const char* name;
    int shape;
    int operation;
  };
  for (const Case& c : {Case{"visible rectangle", 0, 5}, Case{"visible lasso", 2, 5}, Case{"circle brush", 1, 5},
                        Case{"sphere at the pick", 3, 5}, Case{"sphere at a seed", 4, 5}}) {
    Request request(host, c.operation, c.shape);
    // Every request carries the data of all five shapes, and each shape picks out its own. The two
    // shapes that start at a pixel get a centre in place of the rectangle.
    request.Rect(0.0f, 0.0f, 63.0f, 63.0f);
    if (c.shape == 1 || c.shape == 3)
      request.At(30.5f, 30.5f);
    request->lassoPolygon = {{1.0f, 1.0f}, {62.0f, 1.0f}, {62.0f, 62.0f}, {1.0f, 62.0f}};
    request->seedKind = 3, request->seedMesh = 1, request->seedElement = 0;
    // Halfway between the layers at z = 0 and z = 1, so distance favours neither and cannot be why
    // B stays out.
    request->centre = {2.0f, 2.0f, 0.5f};
    ASSERT_TRUE(request.Run()) << c.name;
    EXPECT_EQ(SelectedFaces(mesh), componentA) << c.name;
  }
}

TEST_F(MeshSelectionTest, VisibleRectangleOverMeshesThatAlternateAlongEveryRowTakesBoth)
{
  // Upright strips 4 pixels wide, of mesh 1 and mesh 2 in turn, so that
  // every row of the picture switches between the meshes again and again.
  Shape first, second;
  // Strip s covers columns 4s to 4s + 4 and rows 0 to 32. Even strips go to mesh 1 and odd ones to
  // mesh 2, so each mesh gets four separate strips of 64 faces.
  for (int strip = 0; strip < 8; ++strip)
    (strip % 2 ? second : first).Grid(4.0f * float(strip), 0.0f, 0.0f, 2, 16, 2.0f);
  twTriMesh* one = Make(host, 1, first);
  twTriMesh* two = Make(host, 2, second);
  host.DrawMeshPicks(1);
  SetVisibleOnly(true);

  Request request(host, 5, 0);
  // Reaches past the strips on the right and at the far end of the rows, so every face of both
  // meshes should be taken.
  request.Rect(0.0f, 0.0f, 63.0f, 40.0f);
  ASSERT_TRUE(request.Run());
  EXPECT_EQ(SelectedFaces(one), AllFaces(one));
  EXPECT_EQ(SelectedFaces(two), AllFaces(two));
}

// --- Rectangles ----------------------------------------------------------------------------------

TEST_F(MeshSelectionTest, RectangleCornersInAnyOrderAndPartlyOutsideTheViewSelectTheClippedRectangle)
{
  // A grid over the whole view, one pixel per model unit.
  Shape shape;
  // The grid runs from -8 to 72 and so sticks out of the 64-pixel view on all sides. Without
  // clipping, the through-the-model runs would also collect vertices beyond the border.
  shape.Grid(-8.0f, -8.0f, 0.0f, 40, 40, 2.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  host.DrawMeshPicks(1);

  for (bool visibleOnly : {true, false}) {
    SetVisibleOnly(visibleOnly);
    // The lambda returns a set, so it has to use EXPECT_TRUE: the ASSERT macros return without a
    // value and compile only in void functions.
    auto select = [&](float x0, float y0, float x1, float y1) {
      Request request(host, 5, 0);
      request.Rect(x0, y0, x1, y1);
      EXPECT_TRUE(request.Run());
      return SelectedFaces(mesh);
    };
    // The reference for the next two checks, which swap both corners and then only their y values.
    // It must not be empty, or equal results would prove nothing.
    const std::set<int> ordered = select(10.0f, 12.0f, 30.0f, 20.0f);
    ASSERT_FALSE(ordered.empty());
    EXPECT_EQ(select(30.0f, 20.0f, 10.0f, 12.0f), ordered) << visibleOnly;
    EXPECT_EQ(select(10.0f, 20.0f, 30.0f, 12.0f), ordered) << visibleOnly;

    // The same rectangle as the two that follow once those are cut at pixel 0.
    const std::set<int> clipped = select(0.0f, 0.0f, 20.0f, 20.0f);
    EXPECT_EQ(select(-500.0f, -30.0f, 20.0f, 20.0f), clipped) << visibleOnly;
    EXPECT_EQ(select(20.0f, 20.0f, -1e9f, -1e9f), clipped) << visibleOnly;
    // Wholly outside: nothing, and no walk over the far-off pixels.
    EXPECT_TRUE(select(1e9f, 1e9f, 2e9f, 2e9f).empty()) << visibleOnly;
  }
}

TEST_F(MeshSelectionTest, ObjectsByRectangleAndLasso)
{
  // Two unit cubes ten pixels wide: mesh 1 on columns 5-14, mesh 2 on 25-34.
  host.View() = {10.0, 5.0, 5.0};
  host.AddCube(1);
  host.AddCube(2, kMeshes, 1.0f, 2.0f);
  host.DrawMeshPicks(1);

  // Operation 3 adds to the object selection. The rectangle ends at column 20, ahead of mesh 2 at
  // column 25.
  Request add(host, 3, 0);
  add.Rect(0.0f, 0.0f, 20.0f, 20.0f);
  ASSERT_TRUE(add.Run());
  EXPECT_TRUE(Selected(1));
  EXPECT_FALSE(Selected(2));

  // Operation 2 replaces, so mesh 1 has to go as mesh 2 comes. The corners are given in reverse on
  // purpose.
  Request replace(host, 2, 0);
  replace.Rect(40.0f, 40.0f, 24.0f, 24.0f);
  ASSERT_TRUE(replace.Run());
  EXPECT_FALSE(Selected(1));
  EXPECT_TRUE(Selected(2));

  // Operation 1 removes, here with shape 2, the lasso.
  Request remove(host, 1, 2);
  remove->lassoPolygon = {{20.0f, 20.0f}, {50.0f, 20.0f}, {50.0f, 50.0f}, {20.0f, 50.0f}};
  ASSERT_TRUE(remove.Run());
  EXPECT_FALSE(Selected(2));

  // Selected directly so that there is something to lose: a replacing rectangle over empty
  // background must still clear the old selection and answer true.
  host.Meshes()->SelectObject(1, false);
  Request replaceWithNothing(host, 2, 0);
  replaceWithNothing.Rect(50.0f, 50.0f, 60.0f, 60.0f);
  ASSERT_TRUE(replaceWithNothing.Run());
  EXPECT_TRUE(host.Meshes()->GetSelectionList()->empty());
}

// --- Lasso ---------------------------------------------------------------------------------------

TEST_F(MeshSelectionTest, LassoSpanEndsAreInsideForPixelsAndOutsideForProjectedVertices)
{
  // Mesh 2 covers pixel columns 25-34.  A lasso whose left side runs down
  // column 34 holds that column's pixels (visible) but not a vertex there.
  host.View() = {10.0, 5.0, 5.0};
  host.AddCube(1);
  host.AddCube(2, kMeshes, 1.0f, 2.0f);
  host.DrawMeshPicks(1);
  struct Case {
    const char* name;
    float left;
    bool selected;
  };
  for (const Case& c : {Case{"end on the object's last column", 34.0f, true},
                        Case{"end just past it", 35.0f, false}}) {
    // Operation 3 only adds, so mesh 2 from the first case would otherwise still be selected in
    // the second.
    host.Meshes()->ClearSelection();
    Request request(host, 3, 2);
    // With the left side at 34 the lasso shares one column with mesh 2, whose last column is 34;
    // at 35 it shares none.
    request->lassoPolygon = {{c.left, 0.0f}, {60.0f, 0.0f}, {60.0f, 60.0f}, {c.left, 60.0f}};
    ASSERT_TRUE(request.Run()) << c.name;
    EXPECT_EQ(Selected(2), c.selected) << c.name;
    EXPECT_FALSE(Selected(1)) << c.name;
  }

  // Through the model: vertices on columns 10, 12, 14 ... (a grid of
  // 2-pixel cells).  A lasso from column 10 to 12 has both ends on
  // vertices and nothing strictly between them; 9 to 13 holds two columns.
  host.Meshes()->Clear();
  // One pixel per unit with no offset, so a vertex at x = 10 projects exactly onto column 10.
  host.View() = {1.0, 0.0, 0.0};
  Shape shape;
  shape.Grid(0.0f, 0.0f, 0.0f, 30, 30, 2.0f);
  twTriMesh* grid = Make(host, 1, shape);
  host.DrawMeshPicks(1);
  struct ThroughCase {
    const char* name;
    bool visibleOnly;
    float left, right;
    bool any;
  };
  // The first and third cases use the same lasso: columns 10 to 12 hold pixels to read, but no
  // vertex strictly inside. Only the visible flag differs, and so does the answer.
  for (const ThroughCase& c : {ThroughCase{"through, ends on vertices", false, 10.0f, 12.0f, false},
                               ThroughCase{"through, vertices between the ends", false, 9.0f, 13.0f, true},
                               ThroughCase{"visible, ends on vertices", true, 10.0f, 12.0f, true}}) {
    SetVisibleOnly(c.visibleOnly);
    Request request(host, 5, 2);
    request->lassoPolygon = {{c.left, 20.0f}, {c.right, 20.0f}, {c.right, 40.0f}, {c.left, 40.0f}};
    ASSERT_TRUE(request.Run()) << c.name;
    EXPECT_EQ(!SelectedFaces(grid).empty(), c.any) << c.name;
  }
}

TEST_F(MeshSelectionTest, LassoReachesEveryRowOfATallView)
{
  // Much taller than the fixture's 64 rows, so a lasso table of limited height would miss the rows
  // used here.
  host.Resize(16, 2100);
  host.View() = {1.0, 0.0, 0.0};
  Shape shape;
  // Covers x from 2 to 14 and y from 2060 to 2096, which lies wholly inside the lasso of 0 to 15
  // by 2050 to 2099.
  shape.Grid(2.0f, 2060.0f, 0.0f, 6, 18, 2.0f);
  twTriMesh* grid = Make(host, 1, shape);
  host.DrawMeshPicks(1);
  const std::vector<twVec2f> lasso = {{0.0f, 2050.0f}, {15.0f, 2050.0f}, {15.0f, 2099.0f}, {0.0f, 2099.0f}};
  for (bool visibleOnly : {true, false}) {
    SetVisibleOnly(visibleOnly);
    Request request(host, 5, 2);
    request->lassoPolygon = lasso;
    ASSERT_TRUE(request.Run());
    EXPECT_EQ(SelectedFaces(grid), AllFaces(grid)) << visibleOnly;
  }
  // The object path is tried with the same polygon, as it has to reach these rows too.
  Request objects(host, 3, 2);
  objects->lassoPolygon = lasso;
  ASSERT_TRUE(objects.Run());
  EXPECT_TRUE(Selected(1));
}

// --- Brushes -------------------------------------------------------------------------------------

TEST_F(MeshSelectionTest, ReplacingOnTheBackgroundClearsFacesAndWeights)
{
  host.View() = {4.0, 0.0, 0.0};
  Shape shape;
  // On screen the grid covers pixels 4 to 20, so the brush at (60, 60) meets only background.
  shape.Grid(1.0f, 1.0f, 0.0f, 4, 4, 1.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  host.DrawMeshPicks(1);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(kWeight);
  // One weight and one selected face are the old state that the replacing stroke has to remove,
  // although it picks nothing.
  vertices->SetAttr31Value(3, 0.75f);
  mesh->GetTriSet()->SelectElement(2, false);

  Request request(host, 5, 1);
  request.At(60.0f, 60.0f);
  // A pick of the background is a valid request and not a failure, so the answer is true.
  EXPECT_TRUE(request.Run());
  EXPECT_TRUE(SelectedFaces(mesh).empty());
  EXPECT_EQ(vertices->GetAttr31Value(3), 0.0f);
}

TEST_F(MeshSelectionTest, CircleBrushModesOneThreeAndFourTakeThePickedQuadOnly)
{
  host.View() = {8.0, 0.0, 0.0};
  Shape shape;
  shape.Grid(0.0f, 0.0f, 0.0f, 8, 8, 1.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  twTriSet* faces = mesh->GetTriSet();
  // Grid pushes the two triangles of a cell one after the other, so an even face and the next odd
  // one form a quad.
  for (int f = 0; f < faces->GetNumElements(); f += 2)
    faces->SetQuadPartners(f, f + 1);
  host.DrawMeshPicks(1);
  // Pixel (30, 30) lies in cell (3, 3), whose faces are 54 and 55. Its centre is on the cell's
  // diagonal, so either may be drawn.
  const int picked = FaceAt(30, 30);
  ASSERT_GE(picked, 0);
  // Clearing and setting the lowest bit gives both faces of the pair, whichever was picked: 54 and
  // 55 both lead to {54, 55}.
  const std::set<int> quad = {picked & ~1, picked | 1};

  for (int brushMode : {1, 3, 4}) {
    Request request(host, 5, 1);
    request.At(30.5f, 30.5f);
    request->brushMode = brushMode;
    ASSERT_TRUE(request.Run()) << brushMode;
    EXPECT_EQ(SelectedFaces(mesh), quad) << brushMode;
  }

  // The other modes grow over the circle, the weighted one painting too.
  std::set<int> grown;
  // Mode 0 has to come first, because it fills the reference the others are compared with. The
  // weighted mode 2 has to come last, because the check after the loop reads the weights it
  // painted.
  for (int brushMode : {0, 5, -1, 2}) {
    Request request(host, 5, 1);
    request.At(30.5f, 30.5f);
    request->brushMode = brushMode;
    // Only mode 2 needs the profile; a full one is given to all so that the modes differ in
    // nothing else.
    request->weightProfile.assign(twTaskDataMeshSelection::kProfileSize, 1.0f);
    ASSERT_TRUE(request.Run()) << brushMode;
    if (brushMode == 0)
      grown = SelectedFaces(mesh);
    EXPECT_EQ(SelectedFaces(mesh), grown) << brushMode;
  }
  EXPECT_GT(grown.size(), quad.size());
  // The profile is 1 throughout, so a corner of the picked face must carry exactly that weight.
  EXPECT_EQ(mesh->GetPointSetSlot(0)->GetAttr31Value(mesh->GetTriSet()->GetFaceVertices(picked)[0]), 1.0f);
}

TEST_F(MeshSelectionTest, SphereAtASeedStartsFromTheSeedsFaces)
{
  // Vertex (i, j) of the 8 x 8 grid is 9j + i.
  Shape shape;
  shape.Grid(0.0f, 0.0f, 0.0f, 8, 8, 1.0f);
  // No pick picture is drawn in this test: shape 4 starts from the seed named in the record, not
  // from a pixel.
  twTriMesh* mesh = Make(host, 1, shape);
  // Finds the expected faces from the shape's own lists, independently of the mesh topology that
  // the task uses.
  auto facesWith = [&](std::initializer_list<int> vertices) {
    std::set<int> out;
    for (size_t f = 0; f < shape.faces.size(); ++f) {
      bool all = true;
      for (int v : vertices)
        all &= std::find(shape.faces[f].begin(), shape.faces[f].end(), v) != shape.faces[f].end();
      if (all)
        out.insert(static_cast<int>(f));
    }
    return out;
  };

  struct Case {
    const char* name;
    int kind, mesh, element, element2;
    std::set<int> expected;
  };
  // Vertex 40 is (4, 4) and 41 is (5, 4), as 9 * 4 + 4 = 40. Vertices 0 and 40 both exist but
  // share no edge. A seed that names nothing has to give an empty selection.
  const std::vector<Case> cases = {
      {"vertex", 1, 1, 40, 0, facesWith({40})},
      {"inner edge", 2, 1, 40, 41, facesWith({40, 41})},
      {"edge in either order", 2, 1, 41, 40, facesWith({40, 41})},
      {"boundary edge", 2, 1, 0, 1, facesWith({0, 1})},
      {"no such edge", 2, 1, 0, 40, {}},
      {"face", 3, 1, 17, 0, {17}},
      {"negative face", 3, 1, -1, 0, {}},
      {"face past the end", 3, 1, 9999, 0, {}},
      {"vertex past the end", 1, 1, 9999, 0, {}},
      {"absent mesh", 3, 7, 17, 0, {}},
  };
  // Brush mode 3 takes no vertices: the seed faces are the selection.
  for (const Case& c : cases) {
    Request request(host, 5, 4);
    request->brushMode = 3;
    request->seedKind = static_cast<uint8_t>(c.kind);
    request->seedMesh = c.mesh, request->seedElement = c.element, request->seedElement2 = c.element2;
    // Even a seed that does not exist answers true: its kind is valid, and the replacing operation
    // has cleared the old faces.
    ASSERT_TRUE(request.Run()) << c.name;
    EXPECT_EQ(SelectedFaces(mesh), c.expected) << c.name;
  }
  // Guards the helper: an inner vertex of such a grid touches six triangles, so a different count
  // would make the table above meaningless.
  ASSERT_EQ(facesWith({40}).size(), 6u);

  // The sphere's modes: containment for 0, 1, 5 and negative ones, the
  // weighted add (2) and subtract (4) take the same faces here.
  SetFloat(kSphereRadiusFlag, 1.5f);
  // Filled by mode 0, which therefore has to stay first in the list.
  std::set<int> region;
  for (int brushMode : {0, 1, 5, -1, 2, 4}) {
    Request request(host, 5, 4);
    request->brushMode = brushMode;
    request->seedKind = 3, request->seedMesh = 1, request->seedElement = 17;
    // The centre is on the seed face itself, so growth starts inside the sphere.
    request->centre = Centroid(mesh, 17);
    request->weightProfile.assign(twTaskDataMeshSelection::kProfileSize, 1.0f);
    ASSERT_TRUE(request.Run()) << brushMode;
    if (brushMode == 0)
      region = SelectedFaces(mesh);
    EXPECT_EQ(SelectedFaces(mesh), region) << brushMode;
  }
  EXPECT_GT(region.size(), 6u);

  // Deselecting by seed leaves the rest.
  Request all(host, 14);
  ASSERT_TRUE(all.Run());
  // Operation 4 takes faces away. Brush mode 3 keeps it to the seed face, although the sphere
  // radius is still 1.5 from the loop above.
  Request deselect(host, 4, 4);
  deselect->brushMode = 3;
  deselect->seedKind = 3, deselect->seedMesh = 1, deselect->seedElement = 17;
  ASSERT_TRUE(deselect.Run());
  std::set<int> rest = AllFaces(mesh);
  rest.erase(17);
  EXPECT_EQ(SelectedFaces(mesh), rest);
}

TEST_F(MeshSelectionTest, WeightedSphereBrushesRaiseAndLowerThroughTheTask)
{
  host.View() = {4.0, 32.0, 32.0};
  Shape shape;
  shape.Grid(-4.0f, -4.0f, 0.0f, 8, 8, 1.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  host.DrawMeshPicks(1);
  // Grid vertices lie at distances 0, 1, 1.41 and then 2 from the origin, so 1.5 takes in exactly
  // nine, with none near the border where rounding could decide.
  SetFloat(kSphereRadiusFlag, 1.5f);
  SetFloat(kWeightScaleFlag, 0.5f);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // Measures from the origin, while the brush below leaves the record's centre as it was created.
  auto inside = [&](int v) { return vertices->GetPoint(v)->Length() < 1.5f; };

  auto brush = [&](int brushMode, float level, bool scaled) {
    // Operation 6 adds and keeps existing weights. The steps below need that, since each builds on
    // the one before; operation 5 would start each from zero.
    Request request(host, 6, 3);
    request.At(32.5f, 32.5f);
    request->brushMode = brushMode;
    request->useWeightScale = scaled;
    request->weightProfile.assign(twTaskDataMeshSelection::kProfileSize, level);
    return request.Run();
  };
  struct Step {
    const char* name;
    int brushMode;
    float level;
    bool scaled;
    float expected;
  };
  // The order is part of the test. The weight goes 0.75 * 0.5 = 0.375, then 0.75, stays 0.75
  // against 0.25, falls to 0.75 - 0.5 = 0.25 and stops at 0 instead of -0.25.
  const Step steps[] = {
      {"raise, scaled by the flag", 2, 0.75f, true, 0.375f},
      {"raise to the profile", 2, 0.75f, false, 0.75f},
      {"a raise never lowers", 2, 0.25f, false, 0.75f},
      {"lower by the profile", 4, 0.5f, false, 0.25f},
      {"lowering stops at zero", 4, 0.5f, false, 0.0f},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(brush(s.brushMode, s.level, s.scaled)) << s.name;
    ASSERT_TRUE(vertices->HasAttribute(kWeight)) << s.name;
    // Exact comparison is fine, as all these levels are sums of powers of two. Vertices outside
    // have to stay at zero in every step.
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      EXPECT_EQ(vertices->GetAttr31Value(v), inside(v) ? s.expected : 0.0f) << s.name << " vertex " << v;
  }
  EXPECT_FALSE(SelectedFaces(mesh).empty());
}

// Each replacing step zeroes the weights the step before wrote, however
// the field was written in between: by the brush alone, through the set's
// accessor, through its array, by a restore of its backup.
TEST_F(MeshSelectionTest, ReplacingBrushStepsLeaveOnlyTheirOwnWeightsWhoeverWroteBefore)
{
  host.View() = {4.0, 32.0, 32.0};
  Shape shape;
  shape.Grid(-4.0f, -4.0f, 0.0f, 8, 8, 1.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  host.DrawMeshPicks(1);
  SetFloat(kSphereRadiusFlag, 1.5f);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // The last vertex is the grid corner (4, 4), beyond the reach of every brush position used here.
  // A weight left on it can only come from another writer.
  const int far = vertices->GetNumElements() - 1;
  ASSERT_GT(vertices->GetPoint(far)->Length(), 4.0f);

  // Replaces and then checks the whole field, not just the brush's region, so any leftover weight
  // shows. ASSERT leaves only this lambda, and the caller goes on.
  auto step = [&](const twVec3f& centre) {
    Request request(host, 5, 3);
    request.At(32.5f, 32.5f);
    request->brushMode = 2;
    request->centre = centre;
    request->weightProfile.assign(twTaskDataMeshSelection::kProfileSize, 0.75f);
    ASSERT_TRUE(request.Run());
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      ASSERT_EQ(vertices->GetAttr31Value(v), (*vertices->GetPoint(v) - centre).Length() < 1.5f ? 0.75f : 0.0f)
          << "vertex " << v;
  };
  struct Writer {
    const char* name;
    std::function<void()> write;
  };
  const Writer writers[] = {
      {"the brush alone", [] {}},
      {"the accessor", [&] { vertices->SetAttr31Value(far, 0.5f); }},
      {"the array, marked changed",
       [&] {
         // Writing into the array bypasses the set's accessor, so the change has to be announced
         // separately.
         vertices->GetAttributeArrayFloat(kWeight)[far] = 0.5f;
         vertices->MarkChanged();
       }},
      {"a restored backup",
       [&] {
         vertices->SetAttr31Value(far, 0.5f);
         vertices->BackupAttribute(kWeight);
         vertices->SetAttr31Value(far, 0.0f);
         // This step makes the brush the latest writer before the restore brings back a field with
         // 0.5 on the far vertex. The next replacing step then has to clear weights that it did
         // not write last.
         step({0.0f, 0.0f, 0.0f});
         vertices->RestoreAttribute(kWeight);
         vertices->DeleteAttributeBackup(kWeight);
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    // Puts known brush weights in the field before the other writer acts.
    step({0.0f, 0.0f, 0.0f});
    w.write();
    step({1.0f, 0.0f, 0.0f});
    // The two moves overlap only in part: vertex (2, 0) is 1 away from the first centre but about
    // 3.2 from this one, so its weight has to return to zero.
    step({-1.0f, 1.0f, 0.0f});
  }
}

TEST_F(MeshSelectionTest, BrushCentreAtThePictureEdgeReadsInsideOrNothing)
{
  Shape shape;
  // Reaches from -2 to 66 and so fills the whole picture. An empty result can then only come from
  // the centre's position, not from background under it.
  shape.Grid(-2.0f, -2.0f, 0.0f, 34, 34, 2.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  host.DrawMeshPicks(1);
  SetFloat(kCircleRadiusFlag, 3.0f);
  struct Case {
    const char* name;
    float x, y;
    bool selects;
  };
  // A centre belongs to the pixel it falls in: 63.9 is still column 63, while 64.0 is outside.
  // Small negative values must not be cut to pixel 0, as plain conversion to int would do with
  // -0.5 and -0.01.
  const Case cases[] = {
      {"last column", 63.9f, 10.0f, true},
      {"just past the last column", 64.0f, 10.0f, false},
      {"left of column 0", -0.5f, 10.0f, false},
      {"first row", 10.0f, 0.0f, true},
      {"below row 0", 10.0f, -0.01f, false},
      {"far outside", 1e9f, -1e9f, false},
  };
  for (const Case& c : cases) {
    Request request(host, 5, 1);
    request.At(c.x, c.y);
    // A centre outside the picture is answered with true and an empty selection, not refused.
    ASSERT_TRUE(request.Run()) << c.name;
    EXPECT_EQ(!SelectedFaces(mesh).empty(), c.selects) << c.name;
  }
}

// --- Cells that answer without selecting ---------------------------------------------------------

TEST_F(MeshSelectionTest, OperationAndShapeCellsWithoutASelection)
{
  host.View() = {8.0, 0.0, 0.0};
  Shape shape;
  shape.Grid(0.0f, 0.0f, 0.0f, 8, 8, 1.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  host.DrawMeshPicks(1);
  // One face, one vertex and the object are selected beforehand, so that both a wrongly added and
  // a wrongly cleared element would show.
  mesh->GetTriSet()->SelectElement(5, false);
  mesh->GetPointSetSlot(0)->SelectElement(7, false);
  host.Meshes()->SelectObject(1, false);
  const std::set<int> faces = SelectedFaces(mesh), vertices = SelectedVertices(mesh);

  struct Case {
    int operation;
    int shape;
    bool result;
  };
  // The first row holds pairs that are accepted but take nothing. The second pairs shape 4 with
  // operations that do not support it or lack a seed. The rest are shape or operation codes
  // outside the supported ones.
  const Case cases[] = {
      {1, 1, true},  {3, 1, true},  {1, 3, true},  {3, 3, true},  {10, 1, true}, {12, 1, true},
      {1, 4, false}, {3, 4, false}, {10, 4, false}, {12, 4, false}, {4, 4, false}, {6, 4, false},
      {3, 5, false}, {6, 5, false}, {12, 5, false}, {6, -1, false},
      {0, 0, false}, {7, 0, false}, {8, 0, false}, {9, 0, false}, {15, 0, false}, {19, 0, false},
      {20, 0, false}, {25, 0, false}, {-1, 0, false},
  };
  for (const Case& c : cases) {
    Request request(host, c.operation, c.shape);
    // Covers the whole grid, so a cell that did select by rectangle would change the sets.
    request.Rect(0.0f, 0.0f, 63.0f, 63.0f);
    request->seedKind = 255;  // the default; shape 4 needs a seed
    EXPECT_EQ(request.Run(), c.result) << "operation " << c.operation << " shape " << c.shape;
    EXPECT_EQ(SelectedFaces(mesh), faces) << "operation " << c.operation << " shape " << c.shape;
    EXPECT_EQ(SelectedVertices(mesh), vertices) << "operation " << c.operation << " shape " << c.shape;
    EXPECT_TRUE(Selected(1)) << "operation " << c.operation << " shape " << c.shape;
  }

  // The composite-surface kinds: no module offers their manager or their
  // picture layer, so what needs either does nothing.
  for (int kind : {0x18000000, 0x19000000}) {
    // Whole-selection operations answer true with nothing to work on, while picking by rectangle
    // or lasso answers false. Mesh 1 has to stay selected even after the clearing operation 21,
    // which was aimed at another kind.
    for (const Case& c : {Case{21, 0, true}, Case{13, 0, true}, Case{17, 0, true}, Case{2, 0, false},
                          Case{3, 2, false}}) {
      Request request(host, c.operation, c.shape);
      request->targetKind = kind;
      request.Rect(0.0f, 0.0f, 63.0f, 63.0f);
      // A complete lasso, so the refusal of shape 2 cannot be put down to a missing polygon.
      request->lassoPolygon = {{0.0f, 0.0f}, {60.0f, 0.0f}, {60.0f, 60.0f}};
      EXPECT_EQ(request.Run(), c.result) << "operation " << c.operation << " kind " << kind;
      EXPECT_TRUE(Selected(1)) << "operation " << c.operation << " kind " << kind;
    }
  }

  // Seeds of kinds 1-3 and no other.
  for (int kind : {0, 4, 255}) {
    Request request(host, 6, 4);
    // The seed mesh exists, which leaves the seed's kind as the only ground for refusal.
    request->seedKind = static_cast<uint8_t>(kind), request->seedMesh = 1;
    EXPECT_FALSE(request.Run()) << kind;
  }
}

TEST_F(MeshSelectionTest, RequestsWithoutWhatTheyNeedAreRefusedAfterTheClearingStep)
{
  host.View() = {8.0, 0.0, 0.0};
  Shape shape;
  shape.Grid(0.0f, 0.0f, 0.0f, 8, 8, 1.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  host.DrawMeshPicks(1);
  SetVisibleOnly(false);

  struct Case {
    const char* name;
    int operation, shape, brushMode;
    std::vector<twVec2f> lasso;
    size_t profile;
  };
  // Each row lacks just one thing its shape needs: a usable polygon for the lasso or a full
  // profile for the weighted modes. Profiles of 0, 16 and 1023 entries all have to count as too
  // short.
  const std::vector<Case> cases = {
      {"faces by lasso without a lasso", 5, 2, 0, {}, 0},
      {"faces by a one-point lasso", 5, 2, 0, {{3.0f, 3.0f}}, 0},
      {"vertices by lasso without a lasso", 11, 2, 0, {}, 0},
      {"objects by lasso without a lasso", 2, 2, 0, {}, 0},
      {"weighted circle without a profile", 5, 1, 2, {}, 0},
      {"weighted circle with a short profile", 5, 1, 2, {}, 1023},
      {"raising sphere with a short profile", 5, 3, 2, {}, 16},
      {"lowering sphere without a profile", 5, 3, 4, {}, 0},
      {"lowering vertex sphere without a profile", 11, 3, 4, {}, 0},
  };
  for (const Case& c : cases) {
    // Selected again for each case, because the replacing operation of the case before may have
    // cleared it.
    mesh->GetTriSet()->SelectElement(3, false);
    mesh->GetPointSetSlot(0)->SelectElement(4, false);
    host.Meshes()->SelectObject(1, false);
    Request request(host, c.operation, c.shape);
    request.At(30.5f, 30.5f);
    request->brushMode = c.brushMode;
    request->lassoPolygon = c.lasso;
    request->weightProfile.assign(c.profile, 1.0f);
    request->seedKind = 3, request->seedMesh = 1;
    EXPECT_FALSE(request.Run()) << c.name;
    // The replacing operations cleared their level before looking at the shape.
    if (c.operation == 5) {
      // False therefore does not mean untouched: a refused replacing request still loses the old
      // selection, and callers cannot count on it being kept.
      EXPECT_TRUE(SelectedFaces(mesh).empty()) << c.name;
    } else if (c.operation == 11) {
      EXPECT_TRUE(SelectedVertices(mesh).empty()) << c.name;
    } else if (c.operation == 2) {
      EXPECT_FALSE(Selected(1)) << c.name;
    }
  }

  // A record of another class.
  twTaskData* foreign = host.NewRecord(0xC);
  if (foreign) {
    // Operation 22 would clear the faces if the task went by the code alone, so face 3 staying
    // selected shows that the record's class is checked first.
    foreign->opCode = 22;
    mesh->GetTriSet()->SelectElement(3, false);
    EXPECT_FALSE(host.Run(kTask, foreign));
    EXPECT_FALSE(SelectedFaces(mesh).empty());
    foreign->Release();
  }
}

TEST_F(MeshSelectionTest, PicksOfNoObjectOrOfAGoneMeshReadAsBackground)
{
  host.View() = {8.0, 0.0, 0.0};
  Shape shape;
  shape.Grid(0.0f, 0.0f, 0.0f, 4, 4, 1.0f);
  Make(host, 1, shape);
  twTriMesh* second = Make(host, 2, shape);
  // Both meshes have the same shape at the same place, so the picture can show only one of them at
  // each pixel.
  host.DrawMeshPicks(1);
  // The picture as drawn, mesh 1 in front; then mesh 1 goes.
  std::vector<int32_t> picture = host.Picture(1);
  ASSERT_EQ(picture.size(), 64u * 64u);
  // The saved picture still holds the numbers of mesh 1, which now lead to no mesh.
  host.Meshes()->DeleteObject(1, false);
  // Numbers far past every channel's range on the first row.
  for (size_t i = 0; i < 64; ++i)
    picture[i] = 0x7FFFFFF0 - static_cast<int32_t>(i);
  // Shown instead of drawn again, because a new drawing would hold valid numbers for mesh 2 only.
  host.ShowPicture(1, picture);

  SetVisibleOnly(true);
  for (int shapeCode : {0, 1, 3}) {
    Request request(host, 6, shapeCode);
    // The rectangle meets both kinds of stale pixel: the huge numbers on row 0 and mesh 1's
    // numbers above it. The brushes are moved to row 0, where the huge ones are.
    request.Rect(0.0f, 0.0f, 63.0f, 63.0f);
    if (shapeCode != 0)
      request.At(2.5f, 0.5f);
    EXPECT_TRUE(request.Run()) << shapeCode;
  }
  EXPECT_TRUE(SelectedFaces(second).empty()) << "mesh 2 is hidden behind mesh 1's picture";
  Request objects(host, 3, 0);
  objects.Rect(0.0f, 0.0f, 63.0f, 63.0f);
  EXPECT_TRUE(objects.Run());
  EXPECT_TRUE(host.Meshes()->GetSelectionList()->empty());

  // A face deleted since the picture was drawn reads as the background.
  host.DrawMeshPicks(1);
  // Saved before the deletion, so that it still names the face about to go.
  const std::vector<int32_t> drawn = host.Picture(1);
  const int face = FaceAt(4, 4);
  ASSERT_GE(face, 0);
  ASSERT_TRUE(second->GetTriSet()->DeleteElement(face));
  host.ShowPicture(1, drawn);
  for (int shapeCode : {0, 1, 3}) {
    // Operation 6 only adds, so each shape starts from an empty selection.
    second->GetTriSet()->ClearElementSelection();
    Request request(host, 6, shapeCode);
    // Both corners are the same pixel, the one that shows the deleted face.
    request.Rect(4.0f, 4.0f, 4.0f, 4.0f);
    if (shapeCode != 0)
      request.At(4.5f, 4.5f);
    EXPECT_TRUE(request.Run()) << shapeCode;
    EXPECT_TRUE(SelectedFaces(second).empty()) << shapeCode;
  }
}

TEST_F(MeshSelectionTest, ACopiedRecordOwnsItsLassoAndProfile)
{
  host.View() = {8.0, 0.0, 0.0};
  Shape shape;
  shape.Grid(0.0f, 0.0f, 0.0f, 4, 4, 1.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  host.DrawMeshPicks(1);
  SetVisibleOnly(false);

  // Made on the heap so that it can be destroyed before the copy is used.
  auto* original = new Request(host, 5, 2);
  (*original)->lassoPolygon = {{0.0f, 0.0f}, {60.0f, 0.0f}, {60.0f, 60.0f}, {0.0f, 60.0f}};
  (*original)->weightProfile.assign(twTaskDataMeshSelection::kProfileSize, 0.5f);
  (*original)->idSet = {4, 9};
  // New records start from the record's own defaults, not the default
  // record's.
  auto* defaults = dynamic_cast<twTaskDataMeshSelection*>(host.Tasks()->GetDefaultTaskData(kTask));
  ASSERT_NE(defaults, nullptr);
  // Changes the task's shared default record, so that a new record copying it would show 3 instead
  // of 0.
  defaults->shape = 3;
  twTaskData* fresh = host.NewRecord(kTask);
  const auto* freshSelection = dynamic_cast<twTaskDataMeshSelection*>(fresh);
  ASSERT_NE(freshSelection, nullptr);
  EXPECT_EQ(freshSelection->shape, 0);
  EXPECT_EQ(freshSelection->seedKind, 255);
  EXPECT_EQ(freshSelection->targetKind, kMeshes);
  fresh->Release();
  // Put back so that later users of the shared record do not see the change.
  defaults->shape = 0;

  // Created with operation 0 and shape 0, so everything that makes the later run succeed has to
  // come from the copy.
  Request copy(host, 0, 0);
  host.Tasks()->CopyTaskData(kTask, original->Get(), copy.Get());
  // Destroyed before the checks: a copy that merely pointed at the original's lasso, profile or id
  // set would now refer to released memory.
  delete original;

  EXPECT_EQ(copy->opCode, 5);
  EXPECT_EQ(copy->lassoPolygon.size(), 4u);
  EXPECT_EQ(copy->weightProfile.size(), twTaskDataMeshSelection::kProfileSize);
  EXPECT_EQ(copy->idSet, (std::set<int32_t>{4, 9}));
  ASSERT_TRUE(copy.Run());
  // Running the copy shows that the polygon is usable and not just the right size. The lasso
  // reaches to pixel 60, and the grid only to 32.
  EXPECT_EQ(SelectedFaces(mesh), AllFaces(mesh));
}

TEST_F(MeshSelectionTest, DeselectingTakesAwayWhatSelectingAdds)
{
  host.View() = {4.0, 32.0, 32.0};
  Shape shape;
  // On screen the grid covers pixels 8 to 56, well beyond every region used below, so each
  // selection leaves some elements out.
  shape.Grid(-6.0f, -6.0f, 0.0f, 12, 12, 1.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  host.DrawMeshPicks(1);
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  SetFloat(kSphereRadiusFlag, 2.5f);

  struct Case {
    const char* name;
    bool onFaces;
    int shape;
    bool visibleOnly;
  };
  const Case cases[] = {
      {"faces, visible rectangle", true, 0, true},  {"faces, rectangle through", true, 0, false},
      {"faces, visible lasso", true, 2, true},      {"faces, lasso through", true, 2, false},
      {"faces, circle", true, 1, true},             {"faces, sphere at the pick", true, 3, true},
      {"vertices, rectangle", false, 0, true},      {"vertices, lasso", false, 2, false},
      {"vertices, sphere at the pick", false, 3, true},
  };
  for (const Case& c : cases) {
    SetVisibleOnly(c.visibleOnly);
    // The two branches have different derived types; casting one to the common base gives the
    // conditional expression a single type.
    twIndexedSet& set = c.onFaces ? static_cast<twIndexedSet&>(*faces) : *vertices;
    auto run = [&](int operation) {
      Request request(host, operation, c.shape);
      request.Rect(20.0f, 22.0f, 41.0f, 37.0f);
      if (c.shape == 1 || c.shape == 3)
        request.At(30.5f, 33.5f);
      // The sides are slanted, so the lasso's limits differ from row to row, unlike the
      // rectangle's.
      request->lassoPolygon = {{20.0f, 22.0f}, {41.0f, 25.0f}, {38.0f, 40.0f}, {24.0f, 33.0f}};
      request->centre = {-0.3f, 0.4f, 0.0f};
      return request.Run();
    };
    set.ClearElementSelection();
    ASSERT_TRUE(run(c.onFaces ? 6 : 12)) << c.name;
    // What adding selected becomes the measure for removing, so the test needs no expected lists
    // of its own.
    const std::set<int> added = Live(set, true);
    ASSERT_FALSE(added.empty()) << c.name;
    // The region has to be a true part of the mesh; if it took everything, the rest would be empty
    // and a plain clear would pass too.
    ASSERT_NE(added, Live(set, false)) << c.name;

    for (int i : Live(set, false))
      set.SelectElement(i, false);
    // Uses the same region on a full selection, so exactly the elements added before must go. The
    // pairs are 6 and 4 for faces, 12 and 10 for vertices.
    ASSERT_TRUE(run(c.onFaces ? 4 : 10)) << c.name;
    std::set<int> rest = Live(set, false);
    for (int i : added)
      rest.erase(i);
    EXPECT_EQ(Live(set, true), rest) << c.name;
  }
}

// --- Whole selections ----------------------------------------------------------------------------

TEST_F(MeshSelectionTest, SelectingAllFacesLeavesHiddenFacesOut)
{
  Shape shape;
  shape.Grid(0.0f, 0.0f, 0.0f, 3, 3, 1.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  // A hidden face is still in use, so AllFaces returns it and the expected set has to drop it by
  // hand.
  mesh->GetTriSet()->SetElementHidden(4, true);
  mesh->GetPointSetSlot(0)->SetElementHidden(2, true);

  Request faces(host, 14);
  ASSERT_TRUE(faces.Run());
  std::set<int> expected = AllFaces(mesh);
  expected.erase(4);
  EXPECT_EQ(SelectedFaces(mesh), expected);

  Request vertices(host, 16);
  ASSERT_TRUE(vertices.Run());
  std::set<int> expectedVertices = Live(*mesh->GetPointSetSlot(0), false);
  expectedVertices.erase(2);
  EXPECT_EQ(SelectedVertices(mesh), expectedVertices);
}

TEST_F(MeshSelectionTest, SelectingAllObjectsTakesVisibleSelectableMeshesOfTheKind)
{
  Shape shape;
  shape.Grid(0.0f, 0.0f, 0.0f, 1, 1, 1.0f);
  Make(host, 1, shape);
  Make(host, 2, shape)->SetVisible(false, false);
  Make(host, 3, shape)->SetSelectable(false, false);
  Make(host, 4, shape, kConstrainedMeshes);

  Request all(host, 13);
  ASSERT_TRUE(all.Run());
  // Meshes 2, 3 and 4 each fail one condition alone: hidden, not selectable, of another kind.
  EXPECT_EQ(*host.Meshes()->GetSelectionList(), std::list<int>{1});

  Request clear(host, 21);
  ASSERT_TRUE(clear.Run());
  EXPECT_TRUE(host.Meshes()->GetSelectionList()->empty());

  // Inverting an empty selection must apply the same conditions as selecting all, so it again
  // gives only mesh 1.
  Request invert(host, 17);
  ASSERT_TRUE(invert.Run());
  EXPECT_EQ(*host.Meshes()->GetSelectionList(), std::list<int>{1});
}

// No manager is registered under the constrained meshes' own kind: they
// live in the mesh manager, where selecting all and inverting must find
// them (Ctrl+A and Ctrl+I of the tools of that kind).
TEST_F(MeshSelectionTest, SelectingAllAndInvertingReachTheConstrainedMeshes)
{
  Shape shape;
  shape.Grid(0.0f, 0.0f, 0.0f, 1, 1, 1.0f);
  Make(host, 1, shape);
  Make(host, 2, shape, kConstrainedMeshes);
  Make(host, 3, shape, kConstrainedMeshes)->SetVisible(false, false);
  auto run = [&](int operation) {
    Request request(host, operation);
    request->targetKind = kConstrainedMeshes;
    return request.Run();
  };

  ASSERT_TRUE(run(13));
  // Mesh 1 is of the plain kind and mesh 3 is hidden, which leaves only mesh 2.
  EXPECT_EQ(*host.Meshes()->GetSelectionList(), std::list<int>{2});

  ASSERT_TRUE(run(21));
  // The plain mesh is selected directly, so that inverting for the constrained kind starts with a
  // mesh of the other kind selected.
  host.Meshes()->SelectObject(1, false);
  ASSERT_TRUE(run(17));
  EXPECT_EQ(*host.Meshes()->GetSelectionList(), std::list<int>{2})
      << "the plain mesh went, the visible constrained came";
}

TEST_F(MeshSelectionTest, WholeSelectionOperations)
{
  Shape shape;
  shape.Grid(0.0f, 0.0f, 0.0f, 2, 2, 1.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);

  // Restores one known state before each operation: face 1, vertex 2 with weight 0.5, and edge
  // 0-1. Each level is cleared first, because the operations leave the other levels as they were.
  auto prepare = [&] {
    faces->ClearElementSelection();
    faces->SelectElement(1, false);
    vertices->ClearElementSelection();
    vertices->SelectElement(2, false);
    vertices->CreateAttribute(kWeight);
    vertices->SetAttr31Value(2, 0.5f);
    mesh->ClearSelectedEdges();
    mesh->AddSelectedEdge(0, 1);
  };
  auto edges = [&] {
    std::set<twEdgeKey> out;
    mesh->GetSelectedEdges(out);
    return out.size();
  };

  prepare();
  Request invert(host, 18);
  ASSERT_TRUE(invert.Run());
  std::set<int> inverted = AllFaces(mesh);
  inverted.erase(1);
  EXPECT_EQ(SelectedFaces(mesh), inverted);

  prepare();
  Request clearFaces(host, 22);
  ASSERT_TRUE(clearFaces.Run());
  EXPECT_TRUE(SelectedFaces(mesh).empty());
  // Clearing the faces also zeroes the weights, while the vertex and edge selections stay.
  EXPECT_EQ(vertices->GetAttr31Value(2), 0.0f);
  EXPECT_EQ(SelectedVertices(mesh), std::set<int>{2});
  EXPECT_EQ(edges(), 1u);

  prepare();
  Request clearEdges(host, 23);
  ASSERT_TRUE(clearEdges.Run());
  // Only the edges go; the face selection must survive.
  EXPECT_EQ(edges(), 0u);
  EXPECT_EQ(SelectedFaces(mesh), std::set<int>{1});

  prepare();
  Request clearVertices(host, 24);
  ASSERT_TRUE(clearVertices.Run());
  EXPECT_TRUE(SelectedVertices(mesh).empty());
  EXPECT_EQ(SelectedFaces(mesh), std::set<int>{1});
  // Clearing the vertex selection leaves the weights alone, unlike clearing the faces.
  EXPECT_EQ(vertices->GetAttr31Value(2), 0.5f);
}

// Requests that pass through a tool of no kind of its own (the camera
// tools) carry "any kind": the mesh walks then cover both mesh kinds.
TEST_F(MeshSelectionTest, AnyKindCoversPlainAndConstrainedMeshes)
{
  // The pattern has its top bit set and does not fit a positive int, so it is written as unsigned
  // and cast to the record's signed kind.
  constexpr int kAnyKind = static_cast<int>(0xFF000000u);
  host.View() = {8.0, 0.0, 0.0};
  Shape shape;
  shape.Grid(0.0f, 0.0f, 0.0f, 2, 2, 1.0f);
  twTriMesh* plain = Make(host, 1, shape);
  twTriMesh* constrained = Make(host, 2, shape, kConstrainedMeshes);
  auto run = [&](int operation, int shapeCode = 0) {
    Request request(host, operation, shapeCode);
    request->targetKind = kAnyKind;
    request.Rect(0.0f, 0.0f, 63.0f, 63.0f);
    return request.Run();
  };

  ASSERT_TRUE(run(14));
  EXPECT_EQ(SelectedFaces(plain), AllFaces(plain));
  EXPECT_EQ(SelectedFaces(constrained), AllFaces(constrained));
  ASSERT_TRUE(run(22));
  EXPECT_TRUE(SelectedFaces(plain).empty());
  EXPECT_TRUE(SelectedFaces(constrained).empty());

  // No picture is drawn in this test, and the two meshes lie in the same place. Only selection
  // through the model can reach both by rectangle.
  SetVisibleOnly(false);
  ASSERT_TRUE(run(6, 0));
  EXPECT_EQ(SelectedFaces(plain), AllFaces(plain));
  EXPECT_EQ(SelectedFaces(constrained), AllFaces(constrained));

  ASSERT_TRUE(run(16));
  EXPECT_EQ(SelectedVertices(constrained), Live(*constrained->GetPointSetSlot(0), false));
  ASSERT_TRUE(run(24));
  EXPECT_TRUE(SelectedVertices(plain).empty());

  ASSERT_TRUE(run(13));
  // For objects too the wildcard takes in both kinds, here in the order of their indices.
  EXPECT_EQ(*host.Meshes()->GetSelectionList(), (std::list<int>{1, 2}));
}

TEST_F(MeshSelectionTest, VerticesByRectangleAndSphere)
{
  host.View() = {4.0, 32.0, 32.0};
  Shape shape;
  shape.Grid(-4.0f, -4.0f, 0.0f, 8, 8, 1.0f);
  twTriMesh* mesh = Make(host, 1, shape);
  host.DrawMeshPicks(1);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // The limit is inclusive, so within(2) is a block of 5 by 5 vertices and within(1) one of 3 by
  // 3.
  auto within = [&](float limit) {
    std::set<int> out;
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      if (std::fabs(vertices->GetPoint(v)->x) <= limit && std::fabs(vertices->GetPoint(v)->y) <= limit)
        out.insert(v);
    return out;
  };

  // Model [-2, 2] square = screen 24-40.
  Request add(host, 12, 0);
  add.Rect(24.0f, 24.0f, 40.0f, 40.0f);
  ASSERT_TRUE(add.Run());
  // Vertices at -2 and 2 project exactly onto the rectangle's sides at 24 and 40 and are expected
  // in the result, unlike vertices on the ends of a lasso span.
  EXPECT_EQ(SelectedVertices(mesh), within(2.0f));
  EXPECT_TRUE(SelectedFaces(mesh).empty());

  Request remove(host, 10, 0);
  // Pixels 28 to 36 are the model square from -1 to 1, which leaves a ring of 25 - 9 = 16
  // vertices.
  remove.Rect(28.0f, 28.0f, 36.0f, 36.0f);
  ASSERT_TRUE(remove.Run());
  std::set<int> ring = within(2.0f);
  for (int v : within(1.0f))
    ring.erase(v);
  EXPECT_EQ(SelectedVertices(mesh), ring);

  // Lies between the distances 1 and 1.41, so the sphere holds the middle vertex and its four
  // direct neighbours. Operation 11 replaces, so the ring from before has to vanish.
  SetFloat(kSphereRadiusFlag, 1.1f);
  Request sphere(host, 11, 3);
  sphere.At(32.5f, 32.5f);
  ASSERT_TRUE(sphere.Run());
  std::set<int> near;
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (vertices->GetPoint(v)->Length() <= 1.1f)
      near.insert(v);
  EXPECT_EQ(SelectedVertices(mesh), near);
}

}  // namespace

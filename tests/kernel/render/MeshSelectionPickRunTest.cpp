// The mesh selection task on the picture a real frame of the mesh picking
// shader left in the real image module, under the real camera of an
// offscreen view: rectangles, lassos and the circle brush read the real
// numbering, rows counted from the bottom as the picture keeps them.
//
// The scene is RenderScenes' grid: 4 x 4 squares of two faces each, square
// 5 (faces 10 and 11) at [-0.8, 0] x [-0.8, 0].  A shape strictly inside
// square 5 holds no vertex: the visible variants take the two faces the
// picture shows there, the variants through the model take nothing.

#include "PickFixture.h"
#include "RenderHost.h"
#include "RenderScenes.h"
#include "twApp.h"
#include "twShaderDataTriMeshIndex.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr int kTask = 0x2002;
constexpr int kVisibleOnlyFlag = 0x10D02;
constexpr int kCircleRadiusFlag = 0x44003;

class MeshSelectionPickRunTest : public PickFixture {
protected:
  void SetUp() override
  {
    PickFixture::SetUp();
    RenderScenes::Grid(host);
    const IndexPicture picture = FreshPicture(twShaderDataTriMeshIndex{}, 0, 1);
    ASSERT_TRUE(picture.valid);
  }

  // Window position (rows from the bottom) of a model point on the grid's
  // plane: the middle of the pixel it falls on.
  twVec2f Screen(float x, float y)
  {
    const auto [px, py] = host.PixelOf(0, {x, y, 0.0});
    return {px + 0.5f, py + 0.5f};
  }

  bool Run(int operation, int shape, const twVec2f& a, const twVec2f& b = {},
           const std::vector<twVec2f>& lasso = {}, int brushMode = 0)
  {
    twTaskMgr* tasks = host.app().GetTaskMgr();
    auto* record = dynamic_cast<twTaskDataMeshSelection*>(tasks->CreateTaskData(kTask));
    if (!record)
      return false;
    record->AddRef();
    record->opCode = operation;
    record->shape = shape;
    record->x0 = a.x, record->y0 = a.y, record->x1 = b.x, record->y1 = b.y;
    record->lassoPolygon = lasso;
    record->brushMode = brushMode;
    const bool result = tasks->RunTask(kTask, record);
    record->Release();
    return result;
  }

  std::set<int> SelectedFaces()
  {
    std::set<int> out;
    twTriSet* faces = RenderScenes::Mesh(host)->GetTriSet();
    for (int f = 0; f < faces->GetNumElements(); ++f)
      if (faces->IsElementUsed(f) && faces->IsElementSelected(f))
        out.insert(f);
    return out;
  }

  static std::set<int> AllFaces()
  {
    std::set<int> out;
    for (int f = 0; f < 2 * RenderScenes::kSquares * RenderScenes::kSquares; ++f)
      out.insert(f);
    return out;
  }

  std::vector<twVec2f> Square(float x0, float y0, float x1, float y1)
  {
    return {Screen(x0, y0), Screen(x1, y0), Screen(x1, y1), Screen(x0, y1)};
  }
};

TEST_F(MeshSelectionPickRunTest, RectangleAndLassoInsideOneSquareAndAroundTheGrid)
{
  struct Case {
    const char* name;
    int shape;
    bool visibleOnly;
    bool around;
    std::set<int> expected;
  };
  const std::vector<Case> cases = {
      {"rectangle inside square 5, visible", 0, true, false, {10, 11}},
      {"rectangle inside square 5, through", 0, false, false, {}},
      {"lasso inside square 5, visible", 2, true, false, {10, 11}},
      {"lasso inside square 5, through", 2, false, false, {}},
      {"rectangle around the grid, visible", 0, true, true, AllFaces()},
      {"rectangle around the grid, through", 0, false, true, AllFaces()},
      {"lasso around the grid, visible", 2, true, true, AllFaces()},
      {"lasso around the grid, through", 2, false, true, AllFaces()},
  };
  for (const Case& c : cases) {
    host.app().SetBooleanFlag(kVisibleOnlyFlag, c.visibleOnly, false);
    const float lo = c.around ? -1.9f : -0.65f, hi = c.around ? 1.9f : -0.15f;
    ASSERT_TRUE(Run(5, c.shape, Screen(lo, lo), Screen(hi, hi), Square(lo, lo, hi, hi))) << c.name;
    EXPECT_EQ(SelectedFaces(), c.expected) << c.name;
  }
}

TEST_F(MeshSelectionPickRunTest, CircleBrushAtAFaceCentre)
{
  const twVec3d centre = RenderScenes::FaceCentre(10);
  const twVec2f at = Screen(float(centre.x), float(centre.y));
  ASSERT_TRUE(Run(5, 1, at, {}, {}, 1));
  EXPECT_EQ(SelectedFaces(), std::set<int>{10});

  // A circle wider than the grid grows over all of it.
  host.app().SetFloatFlag(kCircleRadiusFlag, 400.0f, false);
  ASSERT_TRUE(Run(5, 1, at));
  EXPECT_EQ(SelectedFaces(), AllFaces());

  // Off the grid: the background.
  ASSERT_TRUE(Run(5, 1, Screen(-1.9f, 1.9f)));
  EXPECT_TRUE(SelectedFaces().empty());
}

TEST_F(MeshSelectionPickRunTest, ObjectsByRectangleAndLasso)
{
  twSurfaceMgr* meshes = host.meshes();
  ASSERT_TRUE(Run(3, 0, Screen(-0.6f, -0.6f), Screen(-0.3f, -0.3f)));
  EXPECT_TRUE(meshes->IsObjectSelected(0));
  ASSERT_TRUE(Run(2, 2, {}, {}, Square(1.7f, 1.7f, 1.95f, 1.95f)));
  EXPECT_FALSE(meshes->IsObjectSelected(0));
  ASSERT_TRUE(Run(3, 2, {}, {}, Square(1.0f, 1.0f, 1.95f, 1.95f)));
  EXPECT_TRUE(meshes->IsObjectSelected(0));
}

}  // namespace

// The point-cloud selection and point-info tasks on the point pick picture
// that a real frame of twKernel's point picking shader left in the real
// image module, under the head-on camera of an offscreen EGL view: the
// shapes read from the picture select what the frame showed, and the
// shapes through the model project with the camera the frame set up.

#include "PickFixture.h"
#include "RenderHost.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twShaderDataPointCloudIndex.h"
#include "twTaskData.h"
#include "twTaskDataPointCloudSelection.h"
#include "twTaskDataPointInfo.h"
#include "twTaskMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <set>
#include <vector>

namespace {

constexpr int kPointInfo = 0x1000;
constexpr int kSelection = 0x1001;

using Selection = twTaskDataPointCloudSelection;
using Points = std::set<int>;

class PointTaskPickRunTest : public PickFixture {
protected:
  void SetUp() override
  {
    PickFixture::SetUp();
    if (HasFatalFailure())
      return;
    tasks = host.app().GetTaskMgr();
    points = host.app().GetDataBaseMgr()->GetPointMgr();
    ASSERT_NE(tasks, nullptr);
    ASSERT_NE(points, nullptr);
  }

  // Points on the centres of pixels (x, y) .. (x + n - 1, y) at depth z.
  twPointSet* Row(int index, int x, int y, int n, float z)
  {
    std::vector<twVec3f> positions;
    for (int i = 0; i < n; ++i)
      positions.push_back(RenderHost::PixelCentre(x + i, y, z));
    return host.AddCloud(index, positions);
  }

  // Runs the selection on a fresh record, after the frame, while the
  // view's context still holds the frame's camera (as a tool's request
  // runs between frames).
  bool Select(int mode, int shape, const std::function<void(Selection&)>& fill)
  {
    twTaskData* data = tasks->CreateTaskData(kSelection);
    auto* selection = dynamic_cast<Selection*>(data);
    if (!selection)
      return false;
    data->AddRef();
    selection->selectionMode = mode;
    selection->opCode = shape;
    fill(*selection);
    const bool answer = tasks->RunTask(kSelection, selection);
    data->Release();
    return answer;
  }

  static Points Selected(twPointSet* cloud)
  {
    return {cloud->GetSelectedElements()->begin(), cloud->GetSelectedElements()->end()};
  }

  twTaskMgr* tasks = nullptr;
  twPointMgr* points = nullptr;
  twShaderDataPointCloudIndex record;
};

TEST_F(PointTaskPickRunTest, SelectionsReadThePictureAFrameDrewAndTheCameraItSetUp)
{
  // Ten points on pixels 20-29 of row 40; five more in front of the first
  // five, which they hide.
  twPointSet* back = Row(1, 20, 40, 10, 0.0f);
  twPointSet* front = Row(2, 20, 40, 5, 0.5f);
  const IndexPicture picture = FreshPicture(record, 0, kPointChannel);
  ASSERT_TRUE(picture.valid);
  ASSERT_EQ(picture.At({22, 40}), 10 + 2);
  ASSERT_EQ(picture.At({27, 40}), 7);

  const std::vector<twVec2f> square = {{22.0f, 35.0f}, {28.0f, 35.0f}, {28.0f, 45.0f}, {22.0f, 45.0f}};
  struct Case {
    const char* name;
    int mode, shape;
    std::function<void(Selection&)> fill;
    Points back, front;
  };
  const Case cases[] = {
      {"rectangle in the picture", 5, 5, [](Selection& r) { r.x0 = 20, r.y0 = 40, r.x1 = 26, r.y1 = 40; },
       {5, 6}, {0, 1, 2, 3, 4}},
      {"rectangle through the model", 5, 0, [](Selection& r) { r.x0 = 20, r.y0 = 40, r.x1 = 26.9, r.y1 = 41; },
       {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4}},
      {"circle in the picture", 5, 6, [](Selection& r) { r.x0 = 27, r.y0 = 40, r.radius = 2.5f; },
       {5, 6, 7, 8, 9}, {}},
      {"circle through the model", 5, 1, [](Selection& r) { r.x0 = 27.5, r.y0 = 40.5, r.radius = 1.5f; },
       {6, 7, 8}, {}},
      {"lasso in the picture", 5, 7, [&](Selection& r) { r.lasso = square; }, {5, 6, 7}, {3, 4}},
      {"lasso through the model", 5, 2, [&](Selection& r) { r.lasso = square; }, {3, 4, 5, 6, 7}, {3, 4}},
      {"everything the view shows", 14, 0, [](Selection&) {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    back->ClearElementSelection();
    front->ClearElementSelection();
    ASSERT_TRUE(Select(c.mode, c.shape, c.fill)) << c.name;
    if (c.mode == 14) {
      // Mode 14 adds what shows: the hidden half of the back row stays out.
      EXPECT_EQ(Selected(back), (Points{5, 6, 7, 8, 9})) << c.name;
      EXPECT_EQ(Selected(front), c.front) << c.name;
      continue;
    }
    EXPECT_EQ(Selected(back), c.back) << c.name;
    EXPECT_EQ(Selected(front), c.front) << c.name;
  }

  ASSERT_TRUE(Select(2, 0, [](Selection& r) { r.x0 = 25, r.y0 = 38, r.x1 = 40, r.y1 = 42; }));
  EXPECT_EQ(*points->GetSelectionList(), std::list<int>{1});
}

TEST_F(PointTaskPickRunTest, PointInfoFindsTheFirstShownPointOfTheNearestRing)
{
  Row(1, 20, 40, 10, 0.0f);
  Row(2, 20, 40, 5, 0.5f);
  ASSERT_TRUE(FreshPicture(record, 0, kPointChannel).valid);
  struct Case {
    double x, y;
    bool found;
    int cloud, point, column;
  };
  const Case cases[] = {
      {22.3, 40.6, true, 2, 2, 22},
      // Ring 3 reaches row 40 from column 26 on, scanned column by column.
      {29.5, 43.5, true, 1, 6, 26},
      {26.5, 46.5, false, -1, -1, 0},
  };
  for (const Case& c : cases) {
    twTaskData* data = tasks->CreateTaskData(kPointInfo);
    auto* info = dynamic_cast<twTaskDataPointInfo*>(data);
    ASSERT_NE(info, nullptr);
    data->AddRef();
    info->x = c.x;
    info->y = c.y;
    EXPECT_EQ(tasks->RunTask(kPointInfo, info), c.found) << c.x << ", " << c.y;
    EXPECT_EQ(info->pointSet, c.cloud) << c.x << ", " << c.y;
    EXPECT_EQ(info->point, c.point) << c.x << ", " << c.y;
    if (c.found) {
      const twVec3f p = RenderHost::PixelCentre(c.column, 40, c.cloud == 2 ? 0.5f : 0.0f);
      EXPECT_FLOAT_EQ(float(info->position[0]), p.x);
      EXPECT_FLOAT_EQ(float(info->position[1]), p.y);
      EXPECT_FLOAT_EQ(float(info->position[2]), p.z);
    }
    data->Release();
  }
}

}  // namespace

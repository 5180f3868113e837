// The point-cloud tasks (point info 0x1000, selection 0x1001, deletion
// 0x1002) run through the real task manager on clouds made by the real
// point-set manager, under the fixed front camera: a point (x, y, z) lies
// at screen position (x, y), and the point pick picture is drawn from the
// clouds as they are when DrawPointPicks is called.

#include "TaskHost.h"
#include "TaskTestHelpers.h"

#include "twApp.h"
#include "twAppImpl.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twTaskData.h"
#include "twTaskDataPointCloudDelete.h"
#include "twTaskDataPointCloudSelection.h"
#include "twTaskDataPointInfo.h"
#include "twTaskMgr.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks what the three tasks answer and what they leave behind in clouds, selections and records.
// A test builds clouds with Cloud or Row, draws the pick picture if the request reads it, then
// sends a filled FreshRecord through host.Run by way of Select or Delete. State carries over from
// one step to the next: the points selected in a cloud, the manager's list of selected clouds, the
// application flags and the picture last drawn or shown. The order of calls therefore matters, and
// many steps start from the selection the step before them left.
constexpr int kPointInfo = 0x1000;
constexpr int kSelection = 0x1001;
constexpr int kDelete = 0x1002;
using twTypeCode::kPointSets;
// Read by the shapes that go through the model: with the value 2 a cloud that has scan grid
// attributes is tested at its grid place, with 0 or 1 at its 3-D position.
constexpr int kScreenPositionFlag = 0x2007D;
// Receives the reference point of the cloud that a mode 2 request selects.
constexpr int kScanCentreFlag = 0x6F000;

using Selection = twTaskDataPointCloudSelection;
using PointIndices = std::set<int>;

// A held reference to a fresh record of the task, given back at the end.
template <class Record>
class FreshRecord {
public:
  // Record must be the class the host makes for taskId. The accessors below cast to it on each
  // use, and the cast gives null for another class.
  FreshRecord(TaskHost& host, int taskId) : record_(host.NewRecord(taskId)) {}
  ~FreshRecord()
  {
    // The reference is given back through the base pointer, so this works whatever class Record
    // names.
    if (record_)
      record_->Release();
  }
  // A copy would release the same reference a second time, so the holder can be neither copied nor
  // assigned.
  FreshRecord(const FreshRecord&) = delete;
  FreshRecord& operator=(const FreshRecord&) = delete;
  Record* operator->() { return dynamic_cast<Record*>(record_); }
  Record& operator*() { return *dynamic_cast<Record*>(record_); }
  // Hands out the base pointer without a cast, as host.Run and CopyTaskData take it. The holder
  // keeps its reference, so the pointer must not be used after the holder's scope ends.
  twTaskData* get() { return record_; }

private:
  twTaskData* record_;
};

// GoogleTest builds a new fixture for each test, so each one begins with its own 64 x 64 host and
// makes the clouds it needs.
class PointCloudTasksTest : public ::testing::Test {
protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test goes on to use a host
  // that did not start.
  void SetUp() override { ASSERT_TRUE(host.Started()); }

  // Makes a cloud whose element i is positions[i]; expected index sets rely on that numbering. The
  // pointer returned is not released by the tests, and it must not be used once the cloud itself
  // has been deleted.
  twPointSet* Cloud(int index, const std::vector<twVec3f>& positions)
  {
    twPointSet* cloud = host.Points()->CreatePointSet({index, kPointSets, nullptr, nullptr});
    cloud->CreateAttribute(27);
    cloud->SetNumElements(static_cast<uint32_t>(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i)
      cloud->SetPointXYZ(static_cast<int>(i), positions[i].x, positions[i].y, positions[i].z);
    // Comes after the coordinates are written, so the change is announced for the finished
    // positions.
    cloud->MarkChanged();
    return cloud;
  }

  // A row of points one pixel apart from (x, y), on pixel centres.
  twPointSet* Row(int index, int x, int y, int n, float z = 0.0f)
  {
    // Element i lands in column x + i. A row begun at x = 0 has element numbers equal to its
    // columns, so expected sets can be read as columns; Row(2, 5, 5, 4) puts elements 0 to 3 in
    // columns 5 to 8.
    std::vector<twVec3f> positions;
    for (int i = 0; i < n; ++i)
      positions.push_back({x + i + 0.5f, y + 0.5f, z});
    return Cloud(index, positions);
  }

  // Runs one selection request and returns the task's answer. Modes that work without a shape are
  // called with shape 0 and no fill. In the shape tests, 0, 1 and 2 are rectangle, circle and
  // lasso through the model, and 5, 6 and 7 the same three in the picture.
  bool Select(int mode, int shape, const std::function<void(Selection&)>& fill = {})
  {
    FreshRecord<Selection> record(host, kSelection);
    record->selectionMode = mode;
    record->opCode = shape;
    // An empty std::function would throw if called, so a request without geometry leaves the
    // record's own values in place. The fill runs last and could also override the mode or shape.
    if (fill)
      fill(*record);
    return host.Run(kSelection, record.get());
  }

  // Operation 0 deletes the selected clouds, 1 the cloud named by objectIndex and 2 the selected
  // points. The tests pass an index for operation 1 alone.
  bool Delete(int operation, int objectIndex = 0)
  {
    FreshRecord<twTaskDataPointCloudDelete> record(host, kDelete);
    record->opCode = operation;
    record->objectIndex = objectIndex;
    return host.Run(kDelete, record.get());
  }

  // Copies the selection into an ordered set, so a result kept in a variable stays as it was when
  // a later request changes the cloud.
  static PointIndices Selected(twPointSet* cloud)
  {
    const twElementSet& selected = *cloud->GetSelectedElements();
    return {selected.begin(), selected.end()};
  }
  // Also a copy, but a list: comparisons check the order in which clouds joined the selection as
  // well as which ones are in it.
  std::list<int> SelectedClouds() { return *host.Points()->GetSelectionList(); }

  TaskHost host{64, 64};
};

// The corners are captured by value, so the function returned can sit in a table of cases and run
// long after this call.
std::function<void(Selection&)> Rectangle(double x0, double y0, double x1, double y1)
{
  return [=](Selection& r) {
    r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
  };
}

// The centre travels in x0 and y0, the fields that hold a corner for a rectangle.
std::function<void(Selection&)> Circle(double x, double y, float radius)
{
  return [=](Selection& r) {
    r.x0 = x, r.y0 = y, r.radius = radius;
  };
}

std::function<void(Selection&)> Lasso(std::vector<twVec2f> points)
{
  return [points](Selection& r) { r.lasso = points; };
}

// --- Point info -------------------------------------------------------------------------------------

TEST_F(PointCloudTasksTest, PointInfoSearchesFourPixelsAroundThePosition)
{
  // Cloud 1 and the first point of cloud 2 lie beyond reach of the positions searched. The right
  // answer is then cloud 2, point 1, which a search that returned the first cloud or the first
  // point would not give.
  Cloud(1, {{40.5f, 40.5f, 0.0f}});
  Cloud(2, {{9.0f, 9.0f, 0.0f}, {20.5f, 20.5f, 0.0f}});
  host.DrawPointPicks();

  // Inside this test the name Row means this struct and hides the fixture's method.
  struct Row {
    const char* name;
    double x, y;
    bool found;
  };
  // The position is cut down to its pixel: (20.9, 20.1) is pixel (20, 20), where the point was
  // drawn. Rings are square, so a pixel's ring is the larger of its two offsets. (16.2, 16.9) is
  // pixel (16, 16), offsets 4 and 4, and is still reached although it is about 5.7 pixels away in
  // a straight line; 25.5 is column 25, offset 5, and is not.
  const Row rows[] = {
      {"on the pixel", 20.9, 20.1, true},
      {"ring 4 across", 24.5, 20.5, true},
      {"ring 4 on the diagonal", 16.2, 16.9, true},
      {"ring 5", 25.5, 20.5, false},
      {"ring 5 below", 20.5, 15.5, false},
  };
  for (const Row& row : rows) {
    // A new record for each row keeps the check after a miss meaningful: a reused one would still
    // hold the cloud found by the row before.
    FreshRecord<twTaskDataPointInfo> record(host, kPointInfo);
    record->x = row.x;
    record->y = row.y;
    EXPECT_EQ(host.Run(kPointInfo, record.get()), row.found) << row.name;
    if (!row.found) {
      EXPECT_EQ(record->pointSet, -1) << row.name << ": the record is left as it was";
      continue;
    }
    EXPECT_EQ(record->pointSet, 2) << row.name;
    EXPECT_EQ(record->point, 1) << row.name;
    // The position reported is the point's own, not the one searched from.
    EXPECT_DOUBLE_EQ(record->position[0], 20.5) << row.name;
    EXPECT_DOUBLE_EQ(record->position[1], 20.5) << row.name;
    EXPECT_DOUBLE_EQ(record->position[2], 0.0) << row.name;
  }
}

TEST_F(PointCloudTasksTest, PointInfoOutsideTheViewOrWithoutAPictureFindsNothing)
{
  Cloud(1, {{0.5f, 0.5f, 0.0f}, {63.5f, 63.5f, 0.0f}});
  // These positions lie within four pixels of a corner point, so a miss can only come from the
  // bounds test. Cutting -0.5 or -0.01 towards zero gives pixel 0, inside the view, so the test
  // has to see the value before it is cut.
  const std::pair<double, double> outside[] = {{-0.5, 0.5}, {64.0, 63.0}, {63.0, 64.0}, {0.5, -0.01}};
  FreshRecord<twTaskDataPointInfo> record(host, kPointInfo);
  record->x = 0.5;
  record->y = 0.5;
  EXPECT_FALSE(host.Run(kPointInfo, record.get())) << "no picture yet";

  host.DrawPointPicks();
  for (const auto& [x, y] : outside) {
    record->x = x;
    record->y = y;
    EXPECT_FALSE(host.Run(kPointInfo, record.get())) << x << ", " << y;
  }
  // The last position row and column that still count: 63.9 falls in pixel 63, where point 1 lies.
  record->x = 63.9;
  record->y = 63.9;
  ASSERT_TRUE(host.Run(kPointInfo, record.get()));
  EXPECT_EQ(record->point, 1);
}

TEST_F(PointCloudTasksTest, PointInfoPassesOverPointsGoneSinceThePictureWasDrawn)
{
  // The nearer candidates vanish after the picture: a deleted cloud, a
  // deleted point and a number no cloud owns read as empty pixels, and the
  // search goes on outwards.
  Cloud(1, {{20.5f, 20.5f, 0.0f}});
  twPointSet* second = Cloud(2, {{21.5f, 20.5f, 0.0f}, {23.5f, 20.5f, 0.0f}, {20.5f, 40.5f, 0.0f}});
  host.DrawPointPicks();
  // A deletion makes the picture stale; shown again, it is the picture of
  // a view not yet redrawn.  One pixel holds a number past every cloud's.
  std::vector<int32_t> picture = host.Picture(0);
  // Row 21, column 20 of the 64-wide picture. With cloud 1 in the centre pixel and the deleted
  // point in column 21, both ring 0 and ring 1 now hold only numbers that lead nowhere.
  picture[21 * 64 + 20] = 999;
  ASSERT_TRUE(host.Points()->DeleteObject(1, false));
  ASSERT_TRUE(second->DeleteElement(0));
  host.ShowPicture(0, picture);

  FreshRecord<twTaskDataPointInfo> record(host, kPointInfo);
  record->x = 20.5;
  record->y = 20.5;
  ASSERT_TRUE(host.Run(kPointInfo, record.get()));
  EXPECT_EQ(record->pointSet, 2);
  // Point 1 lies in column 23, three rings out, and keeps its number although point 0 of its cloud
  // is deleted.
  EXPECT_EQ(record->point, 1);
}

// --- Boundaries of the shapes -------------------------------------------------------------------------

TEST_F(PointCloudTasksTest, ShapesKeepTheirEdgeRulesThroughTheModelAndInThePicture)
{
  // Points on pixel centres along row 20 (x = column + 0.5) and on the
  // exact coordinates the shapes' edges pass through.
  twPointSet* row = Row(1, 0, 20, 40);
  twPointSet* exact =
      Cloud(2, {{10.0f, 5.0f, 0.0f}, {30.0f, 5.0f, 0.0f}, {25.0f, 50.0f, 0.0f}, {24.9f, 50.0f, 0.0f}});
  host.DrawPointPicks();
  // The lasso's square covers columns 10 to 20 in rows 10 to 30; a span
  // end is never inside.
  const std::vector<twVec2f> square = {{10.0f, 10.0f}, {20.0f, 10.0f}, {20.0f, 30.0f}, {10.0f, 30.0f}};

  // Expected selections are given for both clouds, so a shape that takes too much from the cloud
  // it is not aimed at fails as well.
  struct Case {
    const char* name;
    int shape;
    std::function<void(Selection&)> fill;
    PointIndices row, exact;
  };
  // Model shapes compare coordinates. The circle round (20, 50) with radius 5 leaves out x = 25,
  // at distance 5, and takes 24.9. Picture shapes compare whole pixels: round column 10 with
  // radius 3, columns 7 and 13 are at distance 3 and stay out. The lasso counts in pixels both
  // ways, so the point at 10.5 is left out although it lies inside the square: its column 10 is
  // the span's end.
  const Case cases[] = {
      {"rectangle through the model: both edges in", 0, Rectangle(10.0, 5.0, 30.0, 5.0), {}, {0, 1}},
      {"rectangle through the model: centres inside", 0, Rectangle(9.5, 19.0, 12.5, 21.0), {9, 10, 11, 12}, {}},
      {"circle through the model: rim out", 1, Circle(20.0, 50.0, 5.0f), {}, {3}},
      {"lasso through the model: span ends out", 2, Lasso(square), {11, 12, 13, 14, 15, 16, 17, 18, 19}, {}},
      {"rectangle in the picture: both edge pixels in", 5, Rectangle(10.0, 20.0, 13.0, 20.0), {10, 11, 12, 13}, {}},
      {"circle in the picture: rim pixel out", 6, Circle(10.0, 20.0, 3.0f), {8, 9, 10, 11, 12}, {}},
      {"lasso in the picture: span ends out", 7, Lasso(square), {11, 12, 13, 14, 15, 16, 17, 18, 19}, {}},
  };
  for (const Case& c : cases) {
    // Mode 5 replaces the selection, so each case is judged without what the case before it
    // selected.
    ASSERT_TRUE(Select(5, c.shape, c.fill)) << c.name;
    EXPECT_EQ(Selected(row), c.row) << c.name;
    EXPECT_EQ(Selected(exact), c.exact) << c.name;
  }
}

TEST_F(PointCloudTasksTest, TheLassoReachesEveryRowOfATallView)
{
  // The size is set before the picture is drawn, so that the picture has all 2100 rows.
  host.Resize(32, 2100);
  twPointSet* cloud = Cloud(1, {{10.5f, 2080.5f, 0.0f}, {10.5f, 2040.5f, 0.0f}, {10.5f, 2095.5f, 0.0f}});
  host.DrawPointPicks();
  // Rows 2080 and 2040 lie inside the square and row 2095 below its last row 2090. A span table
  // that ended before row 2080 would lose point 0 and could still keep point 1.
  const std::vector<twVec2f> square = {{5.0f, 2030.0f}, {20.0f, 2030.0f}, {20.0f, 2090.0f}, {5.0f, 2090.0f}};
  for (const int shape : {2, 7}) {
    ASSERT_TRUE(Select(5, shape, Lasso(square))) << shape;
    EXPECT_EQ(Selected(cloud), (PointIndices{0, 1})) << shape;
  }
}

TEST_F(PointCloudTasksTest, ReversedRectangleCornersSelectTheSamePoints)
{
  twPointSet* cloud = Row(1, 0, 10, 30);
  host.DrawPointPicks();
  for (const int shape : {0, 5}) {
    // Through the model 4.5, 5.5 and 6.5 lie between 4.0 and 6.9; in the picture 6.9 becomes
    // column 6. Both ways give points 4, 5 and 6.
    ASSERT_TRUE(Select(5, shape, Rectangle(4.0, 8.0, 6.9, 12.0)));
    const PointIndices forward = Selected(cloud);
    ASSERT_TRUE(Select(5, shape, Rectangle(6.9, 12.0, 4.0, 8.0)));
    EXPECT_EQ(Selected(cloud), forward) << "shape " << shape;
    // Naming the set guards against two empty results, which would also be equal.
    EXPECT_EQ(forward, (PointIndices{4, 5, 6})) << "shape " << shape;
  }
}

TEST_F(PointCloudTasksTest, ThroughTheModelReachesHiddenPointsAndThePictureOnlyTheNearest)
{
  // Cloud 2 lies in front of cloud 1 on the same pixels.
  twPointSet* back = Row(1, 5, 5, 4, -1.0f);
  twPointSet* front = Row(2, 5, 5, 4, 1.0f);
  host.DrawPointPicks();
  // Mode 6 adds to the selection, which is empty here. The next request uses mode 5, so the back
  // cloud loses its points instead of keeping them from this step.
  ASSERT_TRUE(Select(6, 0, Rectangle(0, 0, 20, 20)));
  EXPECT_EQ(Selected(back), (PointIndices{0, 1, 2, 3}));
  EXPECT_EQ(Selected(front), (PointIndices{0, 1, 2, 3}));
  ASSERT_TRUE(Select(5, 5, Rectangle(0, 0, 20, 20)));
  EXPECT_TRUE(Selected(back).empty());
  EXPECT_EQ(Selected(front), (PointIndices{0, 1, 2, 3}));
  // Clears the points first; otherwise the front cloud would still be selected from the picture
  // rectangle and mode 14 could pass by doing nothing.
  ASSERT_TRUE(Select(8, 0));
  ASSERT_TRUE(Select(14, 0));
  EXPECT_TRUE(Selected(back).empty()) << "mode 14 selects what the view shows";
  EXPECT_EQ(Selected(front), (PointIndices{0, 1, 2, 3}));
}

TEST_F(PointCloudTasksTest, ThroughTheModelWalksEverySlotOfACloudWithDeletedPoints)
{
  // Six slots, the first two deleted: the live points sit in slots 2-5,
  // beyond the live count of four.
  twPointSet* cloud = Row(1, 10, 10, 6);
  ASSERT_TRUE(cloud->DeleteElement(0));
  ASSERT_TRUE(cloud->DeleteElement(1));
  // No picture is drawn in this test: shapes through the model work from the clouds alone.
  ASSERT_TRUE(Select(6, 0, Rectangle(0, 0, 40, 40)));
  EXPECT_EQ(Selected(cloud), (PointIndices{2, 3, 4, 5}));
  ASSERT_TRUE(Select(8, 0));
  // Slots 4 and 5 lie 1 and 0 from the centre and slot 3 lies 2 away. A walk that stopped at the
  // live count of four would end at slot 3 and find nothing here.
  ASSERT_TRUE(Select(6, 1, Circle(15.5, 10.5, 1.5f)));
  EXPECT_EQ(Selected(cloud), (PointIndices{4, 5}));
}

// --- Point selection modes ------------------------------------------------------------------------------

TEST_F(PointCloudTasksTest, Mode5ClearsEveryCloudEvenWhenTheShapeHitsNothing)
{
  twPointSet* a = Row(1, 0, 10, 5);
  twPointSet* b = Row(2, 0, 30, 5);
  b->SetVisible(false, false);
  host.DrawPointPicks();
  for (const int shape : {0, 1, 2, 5, 6, 7}) {
    // Selected anew for each shape, because the request before has just cleared both clouds.
    a->SelectElement(1, false);
    b->SelectElement(2, false);
    // One fill gives geometry for all six shapes, as each reads its own fields: rectangle corners,
    // centre and radius, or lasso. All of it lies well away from rows 10 and 30.
    ASSERT_TRUE(Select(5, shape, [](Selection& r) {
      r.x0 = 50, r.y0 = 50, r.x1 = 60, r.y1 = 60, r.radius = 3.0f;
      r.lasso = {{50.0f, 50.0f}, {60.0f, 50.0f}, {60.0f, 60.0f}};
    })) << "shape " << shape;
    EXPECT_TRUE(Selected(a).empty()) << "shape " << shape;
    EXPECT_TRUE(Selected(b).empty()) << "shape " << shape << ": hidden clouds too";
  }
}

TEST_F(PointCloudTasksTest, Modes4And6DeselectAndAddKeepingTheRest)
{
  twPointSet* cloud = Row(1, 0, 10, 8);
  cloud->SetElementHidden(6, true);
  host.DrawPointPicks();
  // Takes 0.5, 1.5 and 2.5, as 3.5 is beyond the edge at 3. The picture rectangle then adds
  // columns 5 to 7 apart from the hidden point 6, and the first three stay selected.
  ASSERT_TRUE(Select(6, 0, Rectangle(0, 0, 3, 20)));
  ASSERT_TRUE(Select(6, 5, Rectangle(5, 0, 7, 20)));
  EXPECT_EQ(Selected(cloud), (PointIndices{0, 1, 2, 5, 7})) << "hidden points are not selected";
  // The neighbours of point 1 lie at distance 1, outside the radius of 0.9, so a single point is
  // deselected.
  ASSERT_TRUE(Select(4, 1, Circle(1.5, 10.5, 0.9f)));
  EXPECT_EQ(Selected(cloud), (PointIndices{0, 2, 5, 7}));
}

TEST_F(PointCloudTasksTest, Mode16SelectsEverySecondLivePoint)
{
  twPointSet* plain = Row(1, 0, 10, 5);
  twPointSet* holes = Row(2, 0, 20, 7);
  ASSERT_TRUE(holes->DeleteElement(1));
  ASSERT_TRUE(holes->DeleteElement(4));
  twPointSet* hidden = Row(3, 0, 30, 3);
  hidden->SetVisible(false, false);
  hidden->SelectElement(1, false);
  // Point 1 is not among those mode 16 takes, so its absence afterwards shows that the mode
  // replaces a visible cloud's selection.
  plain->SelectElement(1, false);
  ASSERT_TRUE(Select(16, 0));
  EXPECT_EQ(Selected(plain), (PointIndices{0, 2, 4}));
  // Live points 0, 2, 3, 5, 6.
  EXPECT_EQ(Selected(holes), (PointIndices{0, 3, 6}));
  EXPECT_EQ(Selected(hidden), (PointIndices{1})) << "invisible clouds are left alone";
}

TEST_F(PointCloudTasksTest, CirclesAtThePictureEdgeReadTheirInsidePart)
{
  twPointSet* cloud = Row(1, 0, 30, 8);
  twPointSet* corner = Cloud(2, {{63.5f, 63.5f, 0.0f}, {62.5f, 63.5f, 0.0f}});
  host.DrawPointPicks();
  struct Case {
    const char* name;
    double x, y;
    float radius;
    PointIndices row, corner;
  };
  // Distances run from the centre to whole pixel coordinates, even when the centre is outside.
  // From -3, columns 0 and 1 are 3 and 4 away and column 2 is exactly 5, so out. From (64, 64),
  // pixels (63, 63) and (62, 63) are about 1.41 and 2.24 away, both under 2.5. A circle that
  // misses the picture altogether still answers true.
  const Case cases[] = {
      {"centre on column 0", 0.0, 30.0, 5.0f, {0, 1, 2, 3, 4}, {}},
      {"centre left of the picture", -3.0, 30.0, 5.0f, {0, 1}, {}},
      {"centre beyond the far corner", 64.0, 64.0, 2.5f, {}, {0, 1}},
      {"all outside", -20.0, 30.0, 5.0f, {}, {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Select(5, 6, Circle(c.x, c.y, c.radius))) << c.name;
    EXPECT_EQ(Selected(cloud), c.row) << c.name;
    EXPECT_EQ(Selected(corner), c.corner) << c.name;
  }
}

TEST_F(PointCloudTasksTest, ShownCircleAndLassoSkipPointsFacingAway)
{
  twPointSet* cloud = Row(1, 10, 10, 4);
  cloud->CreateAttribute(58);
  // The camera looks down -z: a normal along -z faces away from it.
  const twVec3f towards{0, 0, 1}, away{0, 0, -1}, edgeOn{1, 0, 0};
  cloud->SetNormal(0, &towards);
  cloud->SetNormal(1, &away);
  cloud->SetNormal(2, &edgeOn);
  cloud->SetNormal(3, &away);
  host.DrawPointPicks();
  // All four columns, 10 to 13, lie well within the radius, so the normals alone decide which
  // points are left out.
  ASSERT_TRUE(Select(5, 6, Circle(12.0, 10.0, 5.0f)));
  EXPECT_EQ(Selected(cloud), (PointIndices{0, 2}));
  ASSERT_TRUE(Select(5, 7, Lasso({{0.0f, 0.0f}, {40.0f, 0.0f}, {40.0f, 40.0f}, {0.0f, 40.0f}})));
  EXPECT_EQ(Selected(cloud), (PointIndices{0, 2}));
  ASSERT_TRUE(Select(5, 5, Rectangle(0, 0, 40, 40)));
  EXPECT_EQ(Selected(cloud), (PointIndices{0, 1, 2, 3})) << "the rectangle does not look at normals";
}

TEST_F(PointCloudTasksTest, LassoRequestsWithoutALassoAndUnknownShapesAnswerFalse)
{
  twPointSet* cloud = Row(1, 0, 10, 5);
  cloud->SelectElement(0, false);
  host.DrawPointPicks();
  struct Case {
    int mode, shape;
    bool answer;
  };
  // A true answer does not mean that something was selected: mode 5 with shape 3 answers true and
  // leaves the selection alone. Equally, the refused mode 5 requests must not clear first, so
  // point 0 has to survive them too.
  const Case cases[] = {{5, 2, false}, {5, 7, false}, {5, 4, false}, {5, 8, false}, {5, -1, false},
                        {5, 3, true},  {2, 1, true},  {2, 3, true},  {2, 4, false}, {15, 0, true},
                        {0, 0, false}, {17, 0, false}};
  for (const Case& c : cases) {
    // No fill is passed, so the lasso is empty; that is what makes shapes 2 and 7 fail here.
    EXPECT_EQ(Select(c.mode, c.shape), c.answer) << "mode " << c.mode << ", shape " << c.shape;
    EXPECT_EQ(Selected(cloud), PointIndices{0}) << "mode " << c.mode << ", shape " << c.shape;
    EXPECT_TRUE(SelectedClouds().empty());
  }
}

TEST_F(PointCloudTasksTest, ShapesOfThePictureNeedOne)
{
  twPointSet* cloud = Row(1, 0, 10, 5);
  cloud->SelectElement(0, false);
  // The geometry covers the cloud, so the missing picture is the one reason to refuse. The refusal
  // has to come before mode 5 clears anything, which the check on point 0 shows.
  for (const int shape : {5, 6, 7})
    EXPECT_FALSE(Select(5, shape, [](Selection& r) {
      r.x1 = r.y1 = 60, r.radius = 10;
      r.lasso = {{0, 0}, {60, 0}, {60, 60}};
    })) << shape;
  EXPECT_FALSE(Select(14, 0));
  // For whole clouds, shape 0 reads the picture, unlike shape 0 in the point modes, which goes
  // through the model.
  EXPECT_FALSE(Select(2, 0, Rectangle(0, 0, 60, 60)));
  EXPECT_EQ(Selected(cloud), PointIndices{0});
  EXPECT_TRUE(SelectedClouds().empty());
}

TEST_F(PointCloudTasksTest, ScanGridPositionsPlacePointsWhenTheFlagSaysSo)
{
  // 3-D positions far from where the grid puts the points.
  twPointSet* byGrid39 = Row(1, 40, 40, 2);
  twPointSet* byGrid40 = Row(2, 40, 50, 2);
  byGrid39->CreateAttribute(39);
  byGrid40->CreateAttribute(40);
  // Both say: scan line 5, places 7 and 8 (x = line, y = place).
  for (int i = 0; i < 2; ++i) {
    byGrid39->SetValueULong(39, i, (5u << 16) | uint32_t(7 + i));
    byGrid40->SetValueULong(40, i, (uint32_t(7 + i) << 16) | 5u);
  }
  // Has neither attribute, so it is tested at its 3-D position (5.5, 7.5) whatever the flag says,
  // and it is selected in each case.
  twPointSet* noGrid = Row(3, 5, 7, 1);
  struct Case {
    const char* name;
    int flag;
    PointIndices grid39, grid40, plain;
  };
  const Case cases[] = {
      {"flag 2: grid positions", 2, {0, 1}, {0, 1}, {0}},
      {"flag 0: 3-D positions", 0, {}, {}, {0}},
      {"flag 1 acts as 0", 1, {}, {}, {0}},
  };
  for (const Case& c : cases) {
    host.App().SetLongFlag(kScreenPositionFlag, c.flag, false);
    for (const int shape : {0, 1, 2}) {
      // The grid places (5, 7) and (5, 8) and the plain point at (5.5, 7.5) lie inside all three
      // shapes: the farthest is about 1.58 from the circle's centre, within its radius of 3. The
      // 3-D positions from (40, 40) on lie outside them all.
      ASSERT_TRUE(Select(5, shape, [](Selection& r) {
        r.x0 = 4.5, r.y0 = 6.5, r.x1 = 6.0, r.y1 = 9.0, r.radius = 3.0f;
        r.lasso = {{3.0f, 5.0f}, {8.0f, 5.0f}, {8.0f, 11.0f}, {3.0f, 11.0f}};
      })) << c.name;
      EXPECT_EQ(Selected(byGrid39), c.grid39) << c.name << ", shape " << shape;
      EXPECT_EQ(Selected(byGrid40), c.grid40) << c.name << ", shape " << shape;
      EXPECT_EQ(Selected(noGrid), c.plain) << c.name << ", shape " << shape;
    }
  }
}

// --- Whole clouds -----------------------------------------------------------------------------------------

TEST_F(PointCloudTasksTest, CloudsInThePictureRectangleAndTheScanCentre)
{
  Row(1, 0, 10, 3);
  twPointSet* b = Row(2, 20, 10, 3);
  Row(3, 40, 10, 3);
  const twVec3f centre{1.0f, 2.0f, 3.0f};
  b->SetReferencePointA(&centre);
  host.DrawPointPicks();

  // Cloud 3 is outside the next rectangle. It stays first in the list because mode 3 adds and
  // appends what it finds.
  host.Points()->SelectObject(3, false);
  ASSERT_TRUE(Select(3, 0, Rectangle(0, 0, 25, 20)));
  EXPECT_EQ(SelectedClouds(), (std::list<int>{3, 1, 2}));
  // Mode 2 drops the earlier selection, leaving cloud 2 alone, and its reference point is what the
  // scan centre flag must hold afterwards.
  ASSERT_TRUE(Select(2, 0, Rectangle(19, 0, 30, 20)));
  EXPECT_EQ(SelectedClouds(), (std::list<int>{2}));
  const twVec3f flag = host.App().GetVec3fFlag(kScanCentreFlag);
  EXPECT_EQ(flag.x, 1.0f);
  EXPECT_EQ(flag.y, 2.0f);
  EXPECT_EQ(flag.z, 3.0f);
  // Cloud 2 is already selected and keeps its place, with clouds 1 and 3 after it. Mode 1 then
  // takes away cloud 3, the one cloud in columns 38 to 45.
  ASSERT_TRUE(Select(3, 0, Rectangle(0, 0, 63, 63)));
  ASSERT_TRUE(Select(1, 0, Rectangle(38, 9, 45, 11)));
  EXPECT_EQ(SelectedClouds(), (std::list<int>{2, 1}));
}

TEST_F(PointCloudTasksTest, ALassoOverCloudsSelectsNothingAndAnswersFalse)
{
  Row(1, 10, 10, 3);
  host.DrawPointPicks();
  // The triangle does cover points of the cloud and a picture exists, so the answer is false
  // because modes 1 to 3 refuse this shape, not because nothing was hit.
  for (const int mode : {1, 2, 3})
    EXPECT_FALSE(Select(mode, 2, Lasso({{0.0f, 0.0f}, {40.0f, 0.0f}, {40.0f, 40.0f}}))) << mode;
  EXPECT_TRUE(SelectedClouds().empty());
}

TEST_F(PointCloudTasksTest, SceneWideModes)
{
  // Clouds 1-4: 2 locked, 3 invisible; 1 and 2 are linked, and 3 and 4.
  std::vector<twPointSet*> clouds = {nullptr};
  // The null already in the vector takes place 0, so clouds[k] is the cloud with index k.
  for (int k = 1; k <= 4; ++k)
    clouds.push_back(Row(k, 0, 10 * k, 4));
  clouds[2]->SetLocked(true, false);
  clouds[3]->SetVisible(false, false);
  // A link is kept in both clouds, so each pair takes two calls.
  clouds[1]->AddId(2);
  clouds[2]->AddId(1);
  clouds[4]->AddId(3);
  clouds[3]->AddId(4);
  twPointMgr* points = host.Points();

  // The cloud modes here run as a chain. Mode 12 takes the visible clouds, locked or not; 7
  // empties the list so that 13 shows the locked cloud alone; 9 turns {2} into the other visible
  // clouds.
  ASSERT_TRUE(Select(12, 0));
  EXPECT_EQ(SelectedClouds(), (std::list<int>{1, 2, 4}));
  ASSERT_TRUE(Select(7, 0));
  EXPECT_TRUE(SelectedClouds().empty());
  ASSERT_TRUE(Select(13, 0));
  EXPECT_EQ(SelectedClouds(), (std::list<int>{2}));
  ASSERT_TRUE(Select(9, 0));
  EXPECT_EQ(SelectedClouds(), (std::list<int>{1, 4})) << "only visible clouds are inverted";
  // Adds the partners of clouds 1 and 4 behind them. Cloud 3 joins although it is invisible, so
  // following links does not look at visibility.
  ASSERT_TRUE(Select(11, 0));
  EXPECT_EQ(SelectedClouds(), (std::list<int>{1, 4, 2, 3}));
  points->ClearSelection();

  clouds[1]->SelectElement(0, false);
  clouds[3]->SelectElement(0, false);
  // Mode 10 inverts point by point: cloud 1 loses point 0 and gains the rest, and cloud 2, with
  // nothing selected, becomes wholly selected although it is locked.
  ASSERT_TRUE(Select(10, 0));
  EXPECT_EQ(Selected(clouds[1]), (PointIndices{1, 2, 3}));
  EXPECT_EQ(Selected(clouds[2]), (PointIndices{0, 1, 2, 3}));
  EXPECT_EQ(Selected(clouds[3]), (PointIndices{0})) << "invisible clouds are not inverted";
  ASSERT_TRUE(Select(8, 0));
  for (int k = 1; k <= 4; ++k)
    EXPECT_TRUE(Selected(clouds[k]).empty()) << "mode 8 clears every cloud, cloud " << k;
}

TEST_F(PointCloudTasksTest, PicksOfADeletedCloudSelectNothing)
{
  Row(1, 0, 10, 5);
  host.DrawPointPicks();
  const std::vector<int32_t> picture = host.Picture(0);
  // Deleted so that RestoreDeletedObjects can bring it back. The old picture is shown again
  // afterwards, so its pixels name points of a cloud the manager no longer lists.
  ASSERT_TRUE(host.Points()->DeleteObject(1, true));
  host.ShowPicture(0, picture);
  EXPECT_TRUE(Select(6, 5, Rectangle(0, 0, 63, 63)));
  EXPECT_TRUE(Select(14, 0));
  EXPECT_TRUE(Select(3, 0, Rectangle(0, 0, 63, 63)));
  EXPECT_TRUE(SelectedClouds().empty());
  host.Points()->RestoreDeletedObjects();
  ASSERT_NE(host.Points()->GetPointSet(1), nullptr);
  // The requests above answered true; the restored cloud shows that they did not mark points in
  // the trash either.
  EXPECT_TRUE(Selected(host.Points()->GetPointSet(1)).empty());
}

// --- Records ------------------------------------------------------------------------------------------------

TEST_F(PointCloudTasksTest, RecordsAreFreshCopiesOwnTheirLassoAndOtherClassesAreRefused)
{
  twTaskMgr* tasks = host.Tasks();
  auto* defaults = dynamic_cast<Selection*>(tasks->GetDefaultTaskData(kSelection));
  ASSERT_NE(defaults, nullptr);
  // A value that a new record would not have by itself, so a copy from the default record would
  // show up. It is set back to 0 afterwards.
  defaults->selectionMode = 12;
  FreshRecord<Selection> fresh(host, kSelection);
  EXPECT_EQ(fresh->selectionMode, 0) << "not copied from the default record";
  EXPECT_EQ(fresh->targetKind, -1);
  defaults->selectionMode = 0;

  FreshRecord<Selection> copy(host, kSelection);
  {
    // The source is released at the end of this block, before the copy is read, so the copy needs
    // a lasso of its own.
    FreshRecord<Selection> source(host, kSelection);
    source->opCode = 7;
    source->selectionMode = 5;
    source->lasso = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    tasks->CopyTaskData(kSelection, source.get(), copy.get());
  }
  EXPECT_EQ(copy->opCode, 7);
  EXPECT_EQ(copy->selectionMode, 5);
  ASSERT_EQ(copy->lasso.size(), 2u);
  EXPECT_EQ(copy->lasso[1].y, 4.0f);

  FreshRecord<twTaskDataPointInfo> info(host, kPointInfo);
  FreshRecord<twTaskDataPointCloudDelete> remove(host, kDelete);
  EXPECT_EQ(remove->targetKind, -1);
  // Each task is handed a live record that belongs to another task and has to refuse it by its
  // class.
  EXPECT_FALSE(host.Run(kSelection, info.get()));
  EXPECT_FALSE(host.Run(kPointInfo, remove.get()));
  EXPECT_FALSE(host.Run(kDelete, info.get()));
}

// --- Deletion -----------------------------------------------------------------------------------------------

TEST_F(PointCloudTasksTest, DeletingSelectedCloudsUndoesTheirLinksOnBothSides)
{
  struct Case {
    const char* name;
    bool destroy;
    bool restorable;
  };
  // Both sides of every link: 1-3, 2-3 and 2-4; clouds 1 and 2 go.
  const Case cases[] = {{"kept in the trash", false, true}, {"destroyed", true, false}};
  for (const Case& c : cases) {
    host.Clear();
    // Empties the trash between passes, so the restore in the second pass cannot bring back clouds
    // 1 and 2 from the first.
    host.Points()->PurgeDeletedObjects();
    twPointSet* a = Row(1, 0, 10, 3);
    twPointSet* b = Row(2, 0, 20, 3);
    twPointSet* partner = Row(3, 0, 30, 3);
    twPointSet* other = Row(4, 0, 40, 3);
    a->AddId(3);
    b->AddId(3);
    b->AddId(4);
    partner->AddId(1);
    partner->AddId(2);
    other->AddId(2);
    // The partners carry an index besides their links, and losing their links must empty that list
    // as well.
    partner->AddIndex(9);
    other->AddIndex(9);
    host.Points()->SelectObject(1, false);
    host.Points()->SelectObject(2, false);
    // Decides where operation 0 sends the clouds: false keeps them in the trash, true destroys
    // them beyond restoring.
    host.App().SetBooleanFlag(kDestroyFlag, c.destroy, false);

    ASSERT_TRUE(Delete(0)) << c.name;
    EXPECT_EQ(host.Points()->GetPointSet(1), nullptr) << c.name;
    EXPECT_EQ(host.Points()->GetPointSet(2), nullptr) << c.name;
    EXPECT_TRUE(partner->GetIds()->empty()) << c.name;
    EXPECT_TRUE(other->GetIds()->empty()) << c.name;
    EXPECT_TRUE(partner->GetIndices()->empty()) << c.name;
    EXPECT_TRUE(other->GetIndices()->empty()) << c.name;
    host.Points()->RestoreDeletedObjects();
    if (c.restorable) {
      ASSERT_NE(host.Points()->GetPointSet(1), nullptr);
      EXPECT_TRUE(host.Points()->GetPointSet(1)->GetIds()->empty()) << "the deleted side forgot its partners too";
      EXPECT_TRUE(host.Points()->GetPointSet(2)->GetIds()->empty());
    } else {
      EXPECT_EQ(host.Points()->GetPointSet(1), nullptr);
    }
  }
  // Put back so that a later deletion goes to the trash again.
  host.App().SetBooleanFlag(kDestroyFlag, false, false);
}

TEST_F(PointCloudTasksTest, DeletingOneCloudByIndex)
{
  Row(1, 0, 10, 3);
  Row(2, 0, 20, 3);
  for (const bool destroy : {false, true}) {
    host.App().SetBooleanFlag(kDestroyFlag, destroy, false);
    // Cloud 1 goes first, to the trash, then cloud 2 with the flag set. The restore at the end has
    // to return the first and not the second.
    ASSERT_TRUE(Delete(1, destroy ? 2 : 1));
  }
  host.App().SetBooleanFlag(kDestroyFlag, false, false);
  EXPECT_EQ(host.PointSetCount(), 0);
  host.Points()->RestoreDeletedObjects();
  EXPECT_NE(host.Points()->GetPointSet(1), nullptr);
  EXPECT_EQ(host.Points()->GetPointSet(2), nullptr);
}

TEST_F(PointCloudTasksTest, DeletingSelectedPointsLeavesEveryCloudCompact)
{
  twPointSet* a = Row(1, 0, 10, 5);
  twPointSet* hidden = Row(2, 0, 20, 4);
  hidden->SetVisible(false, false);
  // A hole from before the request: compacting has to close it too, not just the gaps left by the
  // selected points.
  ASSERT_TRUE(a->DeleteElement(4));
  a->SelectElement(1, false);
  a->SelectElement(3, false);
  hidden->SelectElement(0, false);

  ASSERT_TRUE(Delete(2));
  // Of five points, 4 was already gone and 1 and 3 were selected, so old points 0 and 2 remain and
  // are renumbered 0 and 1. The count is asserted first because the reads below rely on both being
  // there.
  ASSERT_EQ(a->GetNumElements(), 2);
  EXPECT_FALSE(a->HasDeletedElements(0));
  EXPECT_EQ(a->GetNumSelectedElements(), 0);
  EXPECT_EQ(a->GetPoint(0)->x, 0.5f);
  EXPECT_EQ(a->GetPoint(1)->x, 2.5f);
  EXPECT_EQ(a->GetIndexMap(), nullptr);
  twBox3f box;
  a->GetBoundingBox(box, 0);
  EXPECT_EQ(box.max.x, 2.5f) << "the box shrinks to the points left";
  ASSERT_EQ(hidden->GetNumElements(), 3) << "invisible clouds too";
  EXPECT_EQ(hidden->GetPoint(0)->x, 1.5f);

  // Operations outside 0 to 2 are refused.
  EXPECT_FALSE(Delete(3));
  EXPECT_FALSE(Delete(-1));
}

}  // namespace

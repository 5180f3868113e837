// The plane section task (0x5001) with the test curve manager beside
// twMesh: single sections and series of parallel and rotated planes traced
// into curves, and what the task does without a curve manager.

#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "TaskHost.h"
#include "twAppImpl.h"
#include "twCurve.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPlaneSectionCurve.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <vector>

namespace {

// Runs the plane section task against meshes of known shape and reads the resulting curves back as
// plain point lists, so that the geometry itself can be checked. A test adds a mesh to the host,
// fills in a task record, runs it, releases it, and then compares centroids, plane distances or
// half-plane angles with values worked out by hand. Curves pile up in the host's curve manager for
// the length of a test, so tests that run the task several times compare against the earlier
// count. The last test uses a host without a curve manager and checks that the mesh stays
// untouched.
constexpr int kSectionTask = 0x5001;
constexpr int kSectionedMesh = 1;

// The mesh task host with the test curve manager; meshes can be placed
// off the origin.
class SectionHost : public MeshTaskHost {
public:
  SectionHost() : MeshTaskHost({TW_TEST_CURVES_PLUGIN}) {}

  // The shape is taken by value, so the shift moves a private copy before the base class builds
  // the mesh. This overload hides the base AddMesh, which is why the call below is qualified.
  twTriMesh* AddMesh(int index, MeshShape shape, const twVec3f& shift = {0, 0, 0}, bool select = true)
  {
    for (twVec3f& p : shape.points)
      p = p + shift;
    return MeshTaskHost::AddMesh(index, shape, select);
  }
};

using Polyline = std::vector<twVec3f>;

// Copies the curves out in the manager's iteration order. A curve without readable points still
// adds an empty polyline, so the size of the result counts curves rather than traced points.
std::vector<Polyline> Curves(twCurveMgr* curves)
{
  std::vector<Polyline> out;
  int index = 0;
  for (bool more = curves->GetFirstObjectIndex(&index); more; more = curves->GetNextObjectIndex(&index)) {
    twCurve* curve = curves->GetCurve(index);
    // Continuing still runs the loop's GetNextObjectIndex step, so an index without a curve is
    // passed over and the walk goes on.
    if (!curve)
      continue;
    Polyline line;
    ConstrainedPointEx p;
    for (int i = 0; i < curve->GetChainCount(); ++i)
      if (curve->GetChainRecord(i, &p))
        line.emplace_back(p.position[0], p.position[1], p.position[2]);
    out.push_back(line);
  }
  return out;
}

twVec3f Centroid(const Polyline& line)
{
  twVec3f sum(0, 0, 0);
  for (const twVec3f& p : line)
    sum = sum + p;
  // An empty line gives the origin instead of a division by zero.
  return line.empty() ? sum : sum * (1.0f / float(line.size()));
}

// The half-plane about the z axis a curve lies in, in whole degrees
// [0, 360); -1 when its points do not share one.
int HalfPlaneDegrees(const Polyline& line)
{
  const twVec3f c = Centroid(line);
  const double a = std::atan2(double(c.y), double(c.x)) * 180.0 / std::numbers::pi;
  // atan2 answers in -180 to 180, so adding 360 before the modulo brings both ends into range: -90
  // becomes 270, while -180 and 180 both become 180.
  const int degrees = (static_cast<int>(std::lround(a)) + 360) % 360;
  // The check uses the unrounded angle, so rounding to whole degrees does not count against the
  // tolerance. The expression below is a point's distance from the vertical plane through the z
  // axis at that angle.
  const double r = a * std::numbers::pi / 180.0;
  for (const twVec3f& p : line)
    if (std::fabs(-std::sin(r) * p.x + std::cos(r) * p.y) > 1e-3)
      return -1;
  return degrees;
}

// Holds one host per test along with pointers obtained through it, which are usable only while
// that host lives. A failed assertion in SetUp keeps the test body from running, so tests use
// curves and refreshes without checking them again.
class SectionCurveTaskTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Started());
    curves = host.Database()->GetCurveMgr();
    ASSERT_NE(curves, nullptr);
    // The export is looked up by name and cast, so the compiler cannot check its signature; it has
    // to stay in step with the plugin by hand.
    refreshes = reinterpret_cast<int (*)()>(host.ModuleExport("twTestCurves.so", "TestCurveRefreshes"));
    ASSERT_NE(refreshes, nullptr);
  }

  // The caller has to release the record. GoogleTest's ASSERT macros need a function returning
  // void, so a failure here is only recorded and null is returned; callers must test for it before
  // use.
  twTaskDataPlaneSectionCurve* Record()
  {
    auto* record = dynamic_cast<twTaskDataPlaneSectionCurve*>(host.NewRecord(kSectionTask));
    EXPECT_NE(record, nullptr);
    return record;
  }

  bool Run(twTaskDataPlaneSectionCurve* record) { return host.Run(kSectionTask, record); }

  // A series along or about an axis.
  twTaskDataPlaneSectionCurve* Series(int op, int axis, double step, float start, float end)
  {
    // Fields not set here, such as plane and scope, keep the values the new record came with.
    twTaskDataPlaneSectionCurve* record = Record();
    if (record) {
      record->opCode = op;
      record->axis = axis;
      record->step = step;
      record->start = start;
      record->end = end;
    }
    return record;
  }

  SectionHost host;
  twCurveMgr* curves = nullptr;
  int (*refreshes)() = nullptr;
};

TEST_F(SectionCurveTaskTest, PlaneThroughATorusAxisGivesTwoCurves)
{
  ASSERT_NE(host.AddMesh(kSectionedMesh, MeshTaskShapes::Torus(2.0f, 0.5f, 25, 12)), nullptr);
  twTaskDataPlaneSectionCurve* record = Record();
  ASSERT_NE(record, nullptr);
  record->plane = twPlane3f(twVec3f(0, 0, 0), twVec3f(1, 0, 0));
  // The counter runs on across calls, so only the difference around the run means anything: two
  // curves, two refreshes.
  const int refreshedBefore = refreshes();
  EXPECT_TRUE(Run(record));
  record->Release();

  const std::vector<Polyline> made = Curves(curves);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(refreshes() - refreshedBefore, 2);
  // One circle of the tube on each side of the axis.
  EXPECT_LT(Centroid(made[0]).y * Centroid(made[1]).y, 0.0f);
  for (const Polyline& line : made) {
    ASSERT_GE(line.size(), 6u);
    const twVec3f c(0, Centroid(line).y > 0 ? 2.0f : -2.0f, 0);
    for (const twVec3f& p : line) {
      EXPECT_NEAR(p.x, 0.0f, 1e-4f);
      // The torus is made of flat faces, so its section only approximates a circle of radius 0.5;
      // hence a looser tolerance than for the distance to the plane.
      EXPECT_NEAR((p - c).Length(), 0.5f, 0.05f);
    }
  }
}

TEST_F(SectionCurveTaskTest, ParallelSeriesStopsAtTheEnd)
{
  // Long enough that a plane at 12 would still cut it.
  ASSERT_NE(host.AddMesh(kSectionedMesh, MeshTaskShapes::OpenCylinder(1.0f, 16.0f, 32, 16), {0, 0, -1.25f}), nullptr);
  // From 0 to 10 in steps of 3 the planes lie at 0, 3, 6 and 9. The next would be at 12, past the
  // end, and no extra plane is put at 10 itself.
  twTaskDataPlaneSectionCurve* record = Series(0, 2, 3.0, 0.0f, 10.0f);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(Run(record));
  record->Release();
  EXPECT_EQ(host.App().GetProgressRange(), -1);
  std::map<int, int> perPlane;
  for (const Polyline& line : Curves(curves)) {
    const float z = Centroid(line).z;
    // Flatness is checked before z is rounded into a map key, since rounding alone would hide a
    // tilted or slightly misplaced curve.
    for (const twVec3f& p : line)
      EXPECT_NEAR(p.z, z, 1e-4f);
    ++perPlane[static_cast<int>(std::lround(z))];
  }
  EXPECT_EQ(perPlane, (std::map<int, int>{{0, 1}, {3, 1}, {6, 1}, {9, 1}}));
}

TEST_F(SectionCurveTaskTest, EndBeforeStartIsSwappedInTheRecord)
{
  ASSERT_NE(host.AddMesh(kSectionedMesh, MeshTaskShapes::OpenCylinder(1.0f, 8.0f, 16, 16), {0, 0, -1.25f}), nullptr);
  // The range is given as 5 to 1. The task writes the ordered values back into the record, so
  // start and end are read before the release. Both ends are then cut: 1, 2, 3, 4 and 5.
  twTaskDataPlaneSectionCurve* record = Series(1, 2, 1.0, 5.0f, 1.0f);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(Run(record));
  EXPECT_EQ(record->start, 1.0f);
  EXPECT_EQ(record->end, 5.0f);
  record->Release();
  std::map<int, int> perPlane;
  for (const Polyline& line : Curves(curves))
    ++perPlane[static_cast<int>(std::lround(Centroid(line).z))];
  EXPECT_EQ(perPlane, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
}

TEST_F(SectionCurveTaskTest, NoSeriesCutsTheRecordsPlaneOnce)
{
  ASSERT_NE(host.AddMesh(kSectionedMesh, MeshTaskShapes::OpenCylinder(1.0f, 8.0f, 16, 16), {0, 0, -1.25f}), nullptr);
  struct Row {
    double step;
    float start, end;
  };
  // Step 0, start equal to end, a count of 1: the plane of the record.
  const Row rows[] = {{0.0, 0.0f, 6.0f}, {1.0, 2.0f, 2.0f}, {4.0, 0.0f, 3.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "step " << row.step << " " << row.start << ".." << row.end);
    const std::vector<Polyline> earlier = Curves(curves);
    twTaskDataPlaneSectionCurve* record = Series(2, 2, row.step, row.start, row.end);
    ASSERT_NE(record, nullptr);
    // The height 2.2 matches no start, end or step in the rows, so a curve found there can only
    // come from the record's own plane.
    record->plane = twPlane3f(twVec3f(0, 0, 2.2f), twVec3f(0, 0, 1));
    EXPECT_TRUE(Run(record));
    record->Release();
    const std::vector<Polyline> made = Curves(curves);
    ASSERT_EQ(made.size(), earlier.size() + 1);
    // Relies on the newest curve coming last in the manager's iteration order.
    for (const twVec3f& p : made.back())
      EXPECT_NEAR(p.z, 2.2f, 1e-4f);
  }
}

TEST_F(SectionCurveTaskTest, RotatedSeriesCutsCountPlusOnePlanesOnBothSidesOfTheAxis)
{
  // A torus round the axis: every plane cuts its tube twice, once on each
  // side; planes at 180 and 190 degrees repeat those at 0 and 10.
  ASSERT_NE(host.AddMesh(kSectionedMesh, MeshTaskShapes::Torus(3.0f, 0.5f, 49, 12)), nullptr);
  twTaskDataPlaneSectionCurve* record = Series(2, 2, 10.0, 0.0f, 180.0f);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(Run(record));
  record->Release();
  std::map<int, int> perHalfPlane;
  for (const Polyline& line : Curves(curves))
    ++perHalfPlane[HalfPlaneDegrees(line)];
  std::map<int, int> expected;
  // 180 / 10 gives 19 positions counting both ends, and the rotated series cuts one more, so i
  // runs to 19, at 190 degrees. Each plane adds its own angle and the opposite one: i = 1 adds 10
  // and 190, i = 19 adds 190 and 10. Thus 0, 10, 180 and 190 are expected twice and the other
  // angles once.
  for (int i = 0; i <= 19; ++i) {
    ++expected[(i * 10) % 360];
    ++expected[(i * 10 + 180) % 360];
  }
  EXPECT_EQ(perHalfPlane, expected);
}

TEST_F(SectionCurveTaskTest, RotatedSeriesTracesAMeshBehindTheAxis)
{
  // A torus of its own beside the z axis, on the far side of the base plane's
  // direction: the planes at 170, 180 (twice: 0 and 180) and 190 (10 and 190)
  // degrees reach it.
  ASSERT_NE(host.AddMesh(kSectionedMesh, MeshTaskShapes::Torus(1.0f, 0.3f, 40, 12), {-5.0f, 0, 0}), nullptr);
  twTaskDataPlaneSectionCurve* record = Series(3, 2, 10.0, 0.0f, 180.0f);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(Run(record));
  record->Release();
  std::map<int, int> perHalfPlane;
  for (const Polyline& line : Curves(curves)) {
    const int degrees = HalfPlaneDegrees(line);
    EXPECT_NE(degrees, -1);
    ++perHalfPlane[degrees];
  }
  // The plane through the torus centre cuts two loops; the ones 10 degrees
  // off pass within the ring and cut one.
  EXPECT_EQ(perHalfPlane, (std::map<int, int>{{170, 1}, {180, 4}, {190, 2}}));
}

TEST_F(SectionCurveTaskTest, SingleSectionScopes)
{
  // Mesh 1 selected round the z axis, mesh 2 beside it, hidden and not
  // selected, with Flag0 set.
  ASSERT_NE(host.AddMesh(1, MeshTaskShapes::OpenCylinder(1.0f, 8.0f, 16, 16), {0, 0, -1.25f}), nullptr);
  twTriMesh* beside = host.AddMesh(2, MeshTaskShapes::OpenCylinder(1.0f, 8.0f, 16, 16), {5.0f, 0, -1.25f}, false);
  ASSERT_NE(beside, nullptr);
  // With mesh 2 both hidden and unselected, the rows show that scopes 0 and 2 reach it regardless,
  // while scope 1 leaves it out.
  beside->SetVisible(false, false);
  struct Row {
    const char* name;
    int scope;
    int meshIndex;
    bool limit;
    float extent;
    int onFirst, onSecond;
  };
  const Row rows[] = {
      {"every mesh, hidden ones too", 0, 0, false, 10.0f, 1, 1},
      {"every mesh: the rectangle is ignored", 0, 0, true, 0.5f, 1, 1},
      {"the selected mesh", 1, 0, false, 10.0f, 1, 0},
      {"the selected mesh inside the rectangle", 1, 0, true, 10.0f, 1, 0},
      {"faces reaching out of the rectangle", 1, 0, true, 0.5f, 0, 0},
      {"the mesh by index", 2, 2, false, 10.0f, 0, 1},
      {"an index without a mesh", 2, 9, false, 10.0f, 0, 0},
      {"an unknown scope", 3, 0, false, 10.0f, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t earlier = Curves(curves).size();
    twTaskDataPlaneSectionCurve* record = Record();
    ASSERT_NE(record, nullptr);
    record->scope = row.scope;
    record->meshIndex = row.meshIndex;
    record->limitToRectangle = row.limit;
    record->plane = twPlane3f(twVec3f(0, 0, 2.2f), twVec3f(0, 0, 1));
    // The rectangle spans -extent to extent in the plane. The cylinder has radius 1, so 10
    // encloses the whole section and 0.5 lies entirely inside it, which leaves no curve when the
    // limit applies.
    record->plane.umin = record->plane.vmin = -row.extent;
    record->plane.umax = record->plane.vmax = row.extent;
    // True is expected in the rows that trace nothing as well: a missing mesh or an unknown scope
    // is not reported as a failure.
    EXPECT_TRUE(Run(record));
    record->Release();
    const std::vector<Polyline> made = Curves(curves);
    int onFirst = 0, onSecond = 0;
    // Mesh 1 is centred on x = 0 and mesh 2 on x = 5, so 2.5 tells their curves apart. Only curves
    // added by this row are counted.
    for (size_t i = earlier; i < made.size(); ++i)
      ++(Centroid(made[i]).x < 2.5f ? onFirst : onSecond);
    EXPECT_EQ(onFirst, row.onFirst);
    EXPECT_EQ(onSecond, row.onSecond);
  }
}

TEST_F(SectionCurveTaskTest, RefusalsAndUnknownSeries)
{
  ASSERT_NE(host.AddMesh(kSectionedMesh, MeshTaskShapes::OpenCylinder(1.0f, 8.0f, 16, 16), {0, 0, -1.25f}), nullptr);
  struct Row {
    const char* name;
    int op;
    double step;
    float start, end;
    bool result;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The slice limit rows ask for about 5 / 0.0001 = 50,000 and 180 / 0.001 = 180,000 planes.
  const Row rows[] = {
      {"negative step", 0, -1.0, 0.0f, 5.0f, false},
      {"negative step, end first", 0, -1.0, 5.0f, 0.0f, false},
      {"endless step", 0, inf, 0.0f, 5.0f, false},
      {"no step at all", 0, std::nan(""), 0.0f, 5.0f, false},
      {"more than 10,000 slices", 0, 1e-4, 0.0f, 5.0f, false},
      {"rotated, more than 10,000 slices", 2, 1e-3, 0.0f, 180.0f, false},
      {"unknown series code", 7, 1.0, 0.0f, 5.0f, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twTaskDataPlaneSectionCurve* record = Series(row.op, 2, row.step, row.start, row.end);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Run(record), row.result);
    // A refused run leaves the range as given. The row running from 5 to 0 shows that a bad step
    // is turned down without the ends being swapped.
    EXPECT_EQ(record->start, row.start);
    EXPECT_EQ(record->end, row.end);
    record->Release();
    // No row may leave a curve behind, so the total stays at zero without a count taken
    // beforehand.
    EXPECT_EQ(curves->GetNumObjects(), 0);
  }
  // A record the task's module did not make.
  twTaskDataPlaneSectionCurve foreign;
  foreign.AddRef();
  EXPECT_FALSE(Run(&foreign));
  EXPECT_EQ(curves->GetNumObjects(), 0);
}

// A plain TEST, because the fixture's SetUp insists on a curve manager.
TEST(SectionCurveTaskWithoutCurves, TracesNothingAndAnswersTrue)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  ASSERT_EQ(host.Database()->GetCurveMgr(), nullptr);
  twTriMesh* mesh = host.AddMesh(kSectionedMesh, MeshTaskShapes::OpenCylinder(1.0f, 8.0f, 16, 16));
  ASSERT_NE(mesh, nullptr);
  const std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);
  const int faces = mesh->GetTriSet()->GetNumLiveElements();
  // One parallel and one rotated code, each with a zero step for the single section and a step of
  // 1 for a series.
  for (const int op : {0, 3}) {
    for (const double step : {0.0, 1.0}) {
      auto* record = dynamic_cast<twTaskDataPlaneSectionCurve*>(host.NewRecord(kSectionTask));
      ASSERT_NE(record, nullptr);
      record->opCode = op;
      record->step = step;
      record->start = 5.0f;
      record->end = 1.0f;
      EXPECT_TRUE(host.Run(kSectionTask, record));
      // Nothing to trace, and the progress range is still closed.
      EXPECT_EQ(host.App().GetProgressRange(), -1);
      // The series still orders the record.
      EXPECT_EQ(record->start, step == 0.0 ? 5.0f : 1.0f);
      record->Release();
    }
  }
  EXPECT_EQ(MeshTaskHost::Positions(mesh), before);
  EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), faces);
}

}  // namespace

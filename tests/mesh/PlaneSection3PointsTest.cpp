// The plane section through three points (0x6009 mode 1, 0x6002 mode 2,
// 0xA006 and 0xA007 mode 5) as the desktop program drives it: points placed
// by presses on a unit sphere in the front view, the plane each number of
// points makes, the adoption of a marker near the cursor, the press that
// finds nothing, the parallel move of mode 5 with its curve, the middle
// button by mode, the marker steps of the wheel and the arrow keys, and the
// tool without a marker manager.
//
// No module of the program registers a marker manager, a curve manager or
// the curve deletion task (0x5004): the test module offers the marker
// double and a spy for 0x5004, and the kernel task tests' curve manager
// (twTestCurves) is copied into the root beside it.

#include "DraggerTestTool.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "ScopedEnv.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twCurve.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twPlane3d.h"
#include "twRecordingMarkerMgr.h"
#include "twShaderDataCurveDefault.h"
#include "twSurfaceMgr.h"
#include "twTool.h"
#include "twToolMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace plane_section3_test {

constexpr int kMode1Tool = 0x6009, kMode2Tool = 0x6002, kSectionTool = 0xA006, kSecondSectionTool = 0xA007;
constexpr int kFlagPlaneId = 0x27000;
constexpr int kDeleteCurveTask = 0x5004;
constexpr int kLeftKey = 0x25, kUpKey = 0x26, kRightKey = 0x27, kDownKey = 0x28;
// Lengths in the scene: the sphere's facets keep the surface within this of
// the unit sphere; a plane through points holds them to rounding.
constexpr double kOnPlane = 1e-4;

// A unit sphere at the origin in the front view (x right, y up, the eye on
// +z), selected, so that the tool shows its widget and takes presses.
class SectionScene {
public:
  explicit SectionScene(bool withTestModules = true)
      : host(withTestModules,
             withTestModules ? std::vector<std::pair<std::string, std::string>>{{TW_TEST_CURVES_PLUGIN,
                                                                                  "Plugins/twTestCurves.so"}}
                             : std::vector<std::pair<std::string, std::string>>{})
  {
  }

  bool SetUp(int tool)
  {
    if (!host.Ready())
      return false;
    app = host.App();
    sphere = host.Import("sphere", MeshFixtures::Sphere({0, 0, 0}, 1.0f));
    if (sphere < 0)
      return false;
    if (auto* get = reinterpret_cast<twRecordingMarkerMgr* (*)()>(host.TestModuleSymbol("MeshToolTestMarkers")))
      markers = get();
    app->GetDataBaseMgr()->GetSurfaceMgr()->SelectObject(sphere, false);
    if (!host.SetTool(tool) || !host.SetViewType(MeshToolHost::kFrontView))
      return false;
    oracle = std::make_unique<MeshOracle>(host.Oracle());
    return true;
  }

  // The window pixel over the sphere's front at (x, y).
  twVec2f Pixel(double x, double y) const { return twVec2f(oracle->Window({x, y, 1.0})); }
  void Click(twVec2f at, int modifiers = MeshToolHost::kNone)
  {
    host.Press(MeshToolHost::kLeft, at.x, at.y, modifiers);
    host.Release(MeshToolHost::kLeft, at.x, at.y, modifiers);
  }

  std::vector<int> Markers()
  {
    std::vector<int> out;
    int index = 0;
    for (bool more = markers->GetFirstObjectIndex(&index); more; more = markers->GetNextObjectIndex(&index))
      out.push_back(index);
    return out;
  }
  twVec3d Position(int marker)
  {
    float p[3] = {0, 0, 0};
    EXPECT_TRUE(markers->GetMarkerPosition(p, marker, 0));
    return {p[0], p[1], p[2]};
  }
  twVec3d Normal(int marker)
  {
    float n[3] = {0, 0, 0};
    EXPECT_TRUE(markers->GetMarkerNormal(n, marker, 1, 0));
    return {n[0], n[1], n[2]};
  }

  // The plane the tool edits; false while its id holds none.
  bool Plane(twPlane3d& out)
  {
    twAnalyticSurfaceMgr* analytic = app->GetDataBaseMgr()->GetAnalyticSurfaceMgr();
    const int id = app->GetLongFlag(kFlagPlaneId);
    if (!analytic || !analytic->IsPlane(id))
      return false;
    analytic->GetPlane(id)->GetPlane3d(out);
    return true;
  }
  bool PlaneActive()
  {
    return app->GetDataBaseMgr()->GetAnalyticSurfaceMgr()->IsActive(app->GetLongFlag(kFlagPlaneId));
  }

  twCurveMgr* Curves() { return app->GetDataBaseMgr()->GetCurveMgr(); }
  // The curve made last (the deletion task is a spy: every curve stays).
  int NewestCurve()
  {
    int index = 0, newest = -1;
    for (bool more = Curves()->GetFirstObjectIndex(&index); more; more = Curves()->GetNextObjectIndex(&index))
      newest = std::max(newest, index);
    return newest;
  }
  int CurveCount()
  {
    int index = 0, count = 0;
    for (bool more = Curves()->GetFirstObjectIndex(&index); more; more = Curves()->GetNextObjectIndex(&index))
      ++count;
    return count;
  }
  std::vector<int> DeletedCurves()
  {
    std::vector<int> out;
    for (const MeshToolProbe::Run& run : host.Probe()->RunsOf(kDeleteCurveTask)) {
      EXPECT_EQ(run.opCode, 1);
      out.push_back(run.option);
    }
    return out;
  }
  size_t Draws() { return host.CurveDraws()->Draws().size(); }

  // Declared first: the kernel reads it as it starts.
  ScopedEnv offer{"TW_TEST_MARKER_MANAGER", "1"};
  MeshToolHost host;
  twApp* app = nullptr;
  int sphere = -1;
  twRecordingMarkerMgr* markers = nullptr;
  std::unique_ptr<MeshOracle> oracle;
};

double Distance(const twPlane3d& plane, const twVec3d& p) { return std::fabs(plane.SignedDistance(p)); }

void ExpectUnitNormal(const twVec3d& normal, const twVec3d& expected)
{
  EXPECT_NEAR(normal.x, expected.x, 1e-6);
  EXPECT_NEAR(normal.y, expected.y, 1e-6);
  EXPECT_NEAR(normal.z, expected.z, 1e-6);
}

// --- The plane by the number of points ------------------------------------------------------------

// One point: horizontal through it; two: through both and along the surface
// normal at the first; three: through all three.  Each press on the
// surface places a marker of its own.
class PlaneSection3PointsByTool : public ::testing::TestWithParam<int> {};

std::string ToolName(const ::testing::TestParamInfo<int>& info)
{
  char name[16];
  std::snprintf(name, sizeof name, "Tool%X", info.param);
  return name;
}

TEST_P(PlaneSection3PointsByTool, OneTwoAndThreePointsMakeTheirPlanes)
{
  const int tool = GetParam();
  {
    SectionScene scene;
    ASSERT_TRUE(scene.SetUp(tool));
    ASSERT_NE(scene.markers, nullptr);

    scene.Click(scene.Pixel(-0.4, 0.3));
    std::vector<int> points = scene.Markers();
    ASSERT_EQ(points.size(), 1u);
    const twVec3d p0 = scene.Position(points[0]);
    EXPECT_NEAR(p0.x, -0.4, 0.01);
    EXPECT_NEAR(p0.y, 0.3, 0.01);
    EXPECT_GT(p0.z, 0.8) << "on the front of the sphere";
    twPlane3d plane;
    ASSERT_TRUE(scene.Plane(plane));
    ExpectUnitNormal(plane.normal, {0, 0, 1});
    EXPECT_LT(Distance(plane, p0), kOnPlane);
    EXPECT_TRUE(scene.PlaneActive());

    scene.Click(scene.Pixel(0.4, 0.2));
    points = scene.Markers();
    ASSERT_EQ(points.size(), 2u);
    const twVec3d p1 = scene.Position(points[1]);
    const twVec3d n0 = scene.Normal(points[0]);
    ASSERT_GT(n0.Length(), 0.5);
    ASSERT_TRUE(scene.Plane(plane));
    EXPECT_NEAR(plane.normal.Length(), 1.0, 1e-9);
    EXPECT_LT(Distance(plane, p0), kOnPlane);
    EXPECT_LT(Distance(plane, p1), kOnPlane);
    EXPECT_LT(Distance(plane, p0 + n0), kOnPlane) << "the surface normal at the first point lies in the plane";

    scene.Click(scene.Pixel(0.0, -0.5));
    points = scene.Markers();
    ASSERT_EQ(points.size(), 3u);
    const twVec3d p2 = scene.Position(points[2]);
    ASSERT_TRUE(scene.Plane(plane));
    for (const twVec3d& p : {p0, p1, p2})
      EXPECT_LT(Distance(plane, p), kOnPlane);
    EXPECT_GT(std::fabs(plane.normal.Dot((p1 - p0).Cross(p2 - p0).Normalized())), 1.0 - 1e-9);
    EXPECT_TRUE(scene.PlaneActive());
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PlaneSection3PointsByTool, ::testing::Values(kMode1Tool, kMode2Tool, kSectionTool),
                         ToolName);

// A press within 10 pixels of a marker the tool does not hold (edges
// included) adopts that marker as its next point; farther away the press
// places a marker of its own.  A marker that stands on no surface is not
// dragged.
struct AdoptCase {
  const char* name;
  double offset;  // pixels to the right of the marker
  bool adopted;

  friend void PrintTo(const AdoptCase& c, std::ostream* os) { *os << c.name; }
};

class PlaneSection3PointsAdopt : public ::testing::TestWithParam<AdoptCase> {};

TEST_P(PlaneSection3PointsAdopt, APressNearAForeignMarkerAdoptsIt)
{
  const AdoptCase& c = GetParam();
  {
    SectionScene scene;
    ASSERT_TRUE(scene.SetUp(kMode1Tool));
    ASSERT_NE(scene.markers, nullptr);
    // A free marker (no surface under it) over the sphere's front.
    const twVec3f at(0.2f, 0.1f, 0.97f);
    const float position[3] = {at.x, at.y, at.z}, normal[3] = {0, 0, 1};
    const int foreign = scene.markers->Add(ConstrainedPoint::Explicit(at), position, normal, false, 0x16000000);
    const twVec2d pixel = scene.oracle->Window(twVec3d(at));
    // The press lands no farther than the offset, to the float.
    float x = static_cast<float>(pixel.x + c.offset);
    while (x - pixel.x > c.offset)
      x = std::nextafter(x, -std::numeric_limits<float>::infinity());
    const float y = static_cast<float>(pixel.y);

    scene.host.Press(MeshToolHost::kLeft, x, y);
    const std::vector<int> points = scene.Markers();
    twPlane3d plane;
    ASSERT_TRUE(scene.Plane(plane));
    if (c.adopted) {
      EXPECT_EQ(points, std::vector<int>{foreign});
      EXPECT_NEAR(plane.origin.x, at.x, 1e-6) << "the plane goes through the adopted marker";
      EXPECT_NEAR(plane.origin.y, at.y, 1e-6);
      // The adopted marker is grabbed, but it stands on no surface.
      scene.host.Drag(x + 30, y);
      EXPECT_NEAR(scene.Position(foreign).x, at.x, 1e-6);
    } else {
      ASSERT_EQ(points.size(), 2u);
      EXPECT_NE(points[1], foreign);
      EXPECT_NEAR(plane.origin.x, scene.Position(points[1]).x, 1e-6);
    }
    scene.host.Release(MeshToolHost::kLeft, x, y);
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, PlaneSection3PointsAdopt,
                         ::testing::Values(AdoptCase{"OnTheMarker", 0.0, true}, AdoptCase{"TenPixelsAway", 10.0, true},
                                           AdoptCase{"TenAndAHalfPixelsAway", 10.5, false}),
                         [](const ::testing::TestParamInfo<AdoptCase>& info) { return std::string(info.param.name); });

// With all three points placed, a press away from them changes nothing and
// draws nothing; a press on one grabs it, and a drag moves it over the
// surface with the plane following.
TEST(PlaneSection3Points, WithThreePointsAPressAwayDoesNothingAndOneOnAPointGrabsIt)
{
  SectionScene scene;
  ASSERT_TRUE(scene.SetUp(kMode1Tool));
  ASSERT_NE(scene.markers, nullptr);
  const twVec2f a = scene.Pixel(-0.4, 0.3), b = scene.Pixel(0.4, 0.2), c = scene.Pixel(0.0, -0.5);
  for (const twVec2f& p : {a, b, c})
    scene.Click(p);
  const std::vector<int> points = scene.Markers();
  ASSERT_EQ(points.size(), 3u);
  twPlane3d before;
  ASSERT_TRUE(scene.Plane(before));

  scene.host.CurveDraws()->Clear();
  scene.Click(scene.Pixel(0.3, -0.3));
  EXPECT_EQ(scene.Markers(), points);
  twPlane3d after;
  ASSERT_TRUE(scene.Plane(after));
  EXPECT_TRUE(after == before);
  EXPECT_EQ(scene.Draws(), 0u) << "no redraw";

  // On the second point: grabbed and redrawn; the drag moves it.
  scene.host.Press(MeshToolHost::kLeft, b.x, b.y);
  EXPECT_GT(scene.Draws(), 0u);
  EXPECT_EQ(scene.markers->GetSelectionList()->size(), 1u);
  const twVec2f to = scene.Pixel(0.5, -0.1);
  scene.host.Drag(to.x, to.y);
  scene.host.Release(MeshToolHost::kLeft, to.x, to.y);
  EXPECT_EQ(scene.Markers(), points);
  const twVec3d moved = scene.Position(points[1]);
  EXPECT_NEAR(moved.x, 0.5, 0.01);
  EXPECT_NEAR(moved.y, -0.1, 0.01);
  ASSERT_TRUE(scene.Plane(after));
  for (const int m : points)
    EXPECT_LT(Distance(after, scene.Position(m)), kOnPlane);
  EXPECT_TRUE(scene.markers->GetSelectionList()->empty()) << "the release lets the point go";
}

// --- Mode 5: the section curve ------------------------------------------------------------------

// Each plane of two or three points gets its section curve, the one before
// it deleted.  Shift on the first point and a drag move the plane parallel
// to itself through the first point; the second and third point keep their
// curve parameters on the new curve.
class PlaneSection3PointsSection : public ::testing::TestWithParam<int> {};

TEST_P(PlaneSection3PointsSection, ShiftOnTheFirstPointMovesThePlaneParallelAndThePointsKeepTheirParameters)
{
  const int tool = GetParam();
  {
    SectionScene scene;
    ASSERT_TRUE(scene.SetUp(tool));
    ASSERT_NE(scene.markers, nullptr);
    ASSERT_NE(scene.Curves(), nullptr);
    const twVec2f a = scene.Pixel(-0.3, 0.2), b = scene.Pixel(0.4, 0.3), c = scene.Pixel(0.1, -0.45);
    scene.Click(a);
    EXPECT_EQ(scene.CurveCount(), 0) << "one point makes no curve";
    scene.Click(b);
    const int twoPointCurve = scene.NewestCurve();
    ASSERT_NE(twoPointCurve, -1);
    scene.Click(c);
    const std::vector<int> points = scene.Markers();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(scene.DeletedCurves(), std::vector<int>{twoPointCurve}) << "the two-point curve is replaced";

    // The grab traces the three-point curve again; its normal is the one
    // the parallel move keeps.
    scene.host.Probe()->Clear();
    scene.host.Press(MeshToolHost::kLeft, a.x, a.y, MeshToolHost::kShift);
    twPlane3d grabbed;
    ASSERT_TRUE(scene.Plane(grabbed));
    const int grabCurve = scene.NewestCurve();
    twCurve* curve = scene.Curves()->GetCurve(grabCurve);
    ASSERT_NE(curve, nullptr);
    const double t1 = curve->GetParameterAt(twVec3f(scene.Position(points[1])));
    const double t2 = curve->GetParameterAt(twVec3f(scene.Position(points[2])));
    ASSERT_GT(t1, 0.02);
    ASSERT_LT(t1, 0.98);
    ASSERT_GT(t2, 0.02);
    ASSERT_LT(t2, 0.98);

    // Towards the sphere's rim: the plane, nearly facing the eye, moves
    // back along its normal.
    const twVec2f to = scene.Pixel(-0.7, 0.2);
    scene.host.Drag(to.x, to.y);
    scene.host.Release(MeshToolHost::kLeft, to.x, to.y);

    twPlane3d moved;
    ASSERT_TRUE(scene.Plane(moved));
    ExpectUnitNormal(moved.normal, grabbed.normal);
    const twVec3d p0 = scene.Position(points[0]);
    EXPECT_NEAR(p0.x, -0.7, 0.01) << "the first point followed the drag";
    EXPECT_LT(Distance(moved, p0), kOnPlane);
    EXPECT_GT(Distance(grabbed, p0), 0.1) << "the plane moved";

    const int movedCurve = scene.NewestCurve();
    ASSERT_GT(movedCurve, grabCurve);
    EXPECT_EQ(scene.DeletedCurves().back(), movedCurve - 1) << "each new curve replaces the one before";
    twCurve* fresh = scene.Curves()->GetCurve(movedCurve);
    ASSERT_NE(fresh, nullptr);
    // The points slid along the new curve: in its plane, at their old
    // parameters (the curve's points are a facet apart).
    for (const auto& [marker, t] : {std::pair{points[1], t1}, std::pair{points[2], t2}}) {
      const twVec3d p = scene.Position(marker);
      EXPECT_LT(Distance(moved, p), kOnPlane);
      EXPECT_NEAR(fresh->GetParameterAt(twVec3f(p)), t, 0.03);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothInstances, PlaneSection3PointsSection, ::testing::Values(kSectionTool, kSecondSectionTool),
                         ToolName);

// A parallel move whose new curve runs the other way round: the curve is
// turned (its end node's lists and its parameter map with it) so that the
// second and third point keep their side of the first.  The curve manager
// builds every curve finished during the drag turned round.
TEST(PlaneSection3Points, AParallelMoveOntoACurveRunningTheOtherWayTurnsItRound)
{
  SectionScene scene;
  ASSERT_TRUE(scene.SetUp(kSectionTool));
  ASSERT_NE(scene.markers, nullptr);
  auto* buildReversed =
      reinterpret_cast<void (*)(bool)>(scene.host.ModuleSymbol("Plugins/twTestCurves.so", "SetTestCurvesBuiltReversed"));
  auto* nodeCurves = reinterpret_cast<std::set<int> (*)(twCurveMgr*, int, bool)>(
      scene.host.ModuleSymbol("Plugins/twTestCurves.so", "TestCurveNodeCurves"));
  ASSERT_NE(buildReversed, nullptr);
  ASSERT_NE(nodeCurves, nullptr);
  const twVec2f a = scene.Pixel(-0.3, 0.2);
  for (const twVec2f& p : {a, scene.Pixel(0.4, 0.3), scene.Pixel(0.1, -0.45)})
    scene.Click(p);
  const std::vector<int> points = scene.Markers();
  ASSERT_EQ(points.size(), 3u);
  scene.host.Press(MeshToolHost::kLeft, a.x, a.y, MeshToolHost::kShift);
  twPlane3d grabbed;
  ASSERT_TRUE(scene.Plane(grabbed));
  twCurve* curve = scene.Curves()->GetCurve(scene.NewestCurve());
  ASSERT_NE(curve, nullptr);
  const double t1 = curve->GetParameterAt(twVec3f(scene.Position(points[1])));
  const double t2 = curve->GetParameterAt(twVec3f(scene.Position(points[2])));

  buildReversed(true);
  const twVec2f to = scene.Pixel(-0.7, 0.2);
  scene.host.Drag(to.x, to.y);
  buildReversed(false);
  scene.host.Release(MeshToolHost::kLeft, to.x, to.y);

  const int index = scene.NewestCurve();
  twCurve* fresh = scene.Curves()->GetCurve(index);
  ASSERT_NE(fresh, nullptr);
  const twVec3d p0 = scene.Position(points[0]), p1 = scene.Position(points[1]), p2 = scene.Position(points[2]);
  EXPECT_GT(twPlane3d(p0, p1, p2).normal.Dot(grabbed.normal), 0.0) << "the points keep their order about the first";
  EXPECT_NEAR(fresh->GetParameterAt(twVec3f(p1)), t1, 0.03);
  EXPECT_NEAR(fresh->GetParameterAt(twVec3f(p2)), t2, 0.03);
  // The section is closed: one node starts and ends it, and keeps the
  // curve in both of its lists.
  const int node = fresh->GetParameterNode(0.0);
  ASSERT_NE(node, -1);
  EXPECT_EQ(fresh->GetParameterNode(1.0), node);
  EXPECT_EQ(nodeCurves(scene.Curves(), node, true).count(index), 1u);
  EXPECT_EQ(nodeCurves(scene.Curves(), node, false).count(index), 1u);
}

// The middle button forgets the curve but leaves the curve object; mode 5
// keeps the points and selects their mesh again, modes 1 and 2 delete the
// markers.
TEST_P(PlaneSection3PointsByTool, TheMiddleButtonKeepsThePointsInMode5AndDeletesThemInModes1And2)
{
  const struct {
    int tool;
    bool keepsPoints;
  } c{GetParam(), GetParam() == kSectionTool};
  {
    SectionScene scene;
    ASSERT_TRUE(scene.SetUp(c.tool));
    ASSERT_NE(scene.markers, nullptr);
    const twVec2f a = scene.Pixel(-0.4, 0.3);
    for (const twVec2f& p : {a, scene.Pixel(0.4, 0.2), scene.Pixel(0.0, -0.5)})
      scene.Click(p);
    const std::vector<int> points = scene.Markers();
    ASSERT_EQ(points.size(), 3u);
    // A grab first: in mode 5 it traces the curve the button leaves behind.
    scene.Click(a);
    const int curves = scene.CurveCount();
    scene.host.Probe()->Clear();

    scene.host.Press(MeshToolHost::kMiddle, 5, 5);
    scene.host.Release(MeshToolHost::kMiddle, 5, 5);
    EXPECT_TRUE(scene.DeletedCurves().empty()) << "the last curve stays";
    EXPECT_EQ(scene.CurveCount(), curves);
    if (!c.keepsPoints) {
      EXPECT_TRUE(scene.Markers().empty());
      return;
    }
    EXPECT_EQ(scene.Markers(), points);
    const std::list<int>* selected = scene.app->GetDataBaseMgr()->GetSurfaceMgr()->GetSelectionList();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(*selected, std::list<int>{scene.sphere}) << "the points' mesh is selected again";
  }
}

// --- Entering and leaving ------------------------------------------------------------------------

// Without a selection the first click selects the mesh under it, and the
// selection places the first point there.
TEST(PlaneSection3Points, TheClickThatSelectsTheMeshPlacesTheFirstPoint)
{
  SectionScene scene;
  ASSERT_TRUE(scene.SetUp(kMode1Tool));
  ASSERT_NE(scene.markers, nullptr);
  ASSERT_TRUE(scene.host.SetTool(0));
  ASSERT_TRUE(scene.app->GetDataBaseMgr()->GetSurfaceMgr()->GetSelectionList()->empty());
  ASSERT_TRUE(scene.host.SetTool(kMode1Tool));
  ASSERT_TRUE(scene.host.Frame());

  scene.Click(scene.Pixel(0.3, 0.4));
  EXPECT_EQ(*scene.app->GetDataBaseMgr()->GetSurfaceMgr()->GetSelectionList(), std::list<int>{scene.sphere});
  const std::vector<int> points = scene.Markers();
  ASSERT_EQ(points.size(), 1u);
  const twVec3d p0 = scene.Position(points[0]);
  EXPECT_NEAR(p0.x, 0.3, 0.01);
  EXPECT_NEAR(p0.y, 0.4, 0.01);
  twPlane3d plane;
  ASSERT_TRUE(scene.Plane(plane));
  ExpectUnitNormal(plane.normal, {0, 0, 1});
  EXPECT_LT(Distance(plane, p0), kOnPlane);
}

// Leaving keeps the markers; entering again forgets them, so a press on the
// old first point adopts it as a new first point (one point: the plane
// faces the eye) instead of grabbing it.  Mode 5 clears bool flag 0x10147
// on entering; every exit sets it.
TEST(PlaneSection3Points, LeavingKeepsTheMarkersAndEnteringAgainForgetsThem)
{
  constexpr int kFlagSectionToolOff = 0x10147, kFlagMarkersShown = 0x10143;
  SectionScene scene;
  ASSERT_TRUE(scene.SetUp(kSectionTool));
  ASSERT_NE(scene.markers, nullptr);
  EXPECT_FALSE(scene.app->GetBooleanFlag(kFlagSectionToolOff));
  EXPECT_TRUE(scene.app->GetBooleanFlag(kFlagMarkersShown));
  EXPECT_EQ(scene.markers->GetMode(), 1);
  const twVec2f a = scene.Pixel(-0.4, 0.3);
  for (const twVec2f& p : {a, scene.Pixel(0.4, 0.2), scene.Pixel(0.0, -0.5)})
    scene.Click(p);
  const std::vector<int> points = scene.Markers();
  ASSERT_EQ(points.size(), 3u);

  ASSERT_TRUE(scene.host.SetTool(0));
  EXPECT_TRUE(scene.app->GetBooleanFlag(kFlagSectionToolOff));
  EXPECT_EQ(scene.Markers(), points);

  scene.app->GetDataBaseMgr()->GetSurfaceMgr()->SelectObject(scene.sphere, false);
  ASSERT_TRUE(scene.host.SetTool(kSectionTool));
  ASSERT_TRUE(scene.host.Frame());
  EXPECT_FALSE(scene.app->GetBooleanFlag(kFlagSectionToolOff));
  scene.Click(a);
  EXPECT_EQ(scene.Markers(), points) << "adopted, not placed";
  twPlane3d plane;
  ASSERT_TRUE(scene.Plane(plane));
  ExpectUnitNormal(plane.normal, {0, 0, 1});
  EXPECT_LT(Distance(plane, scene.Position(points[0])), kOnPlane);
}

// The layer list shows the tool's curve from Resume on: its curve record
// names exactly the curve traced last; the middle button empties it.
TEST(PlaneSection3Points, ResumeShowsTheLastCurveThroughTheLayerList)
{
  SectionScene scene;
  ASSERT_TRUE(scene.SetUp(kSectionTool));
  ASSERT_NE(scene.markers, nullptr);
  for (const twVec2f& p : {scene.Pixel(-0.4, 0.3), scene.Pixel(0.4, 0.2), scene.Pixel(0.0, -0.5)})
    scene.Click(p);
  const int last = scene.NewestCurve();
  ASSERT_NE(last, -1);
  twTool* tool = scene.app->GetToolMgr()->GetCurrentTool();
  ASSERT_NE(tool, nullptr);

  // The curve sets the layer list's curve record holds as it is drawn.
  const auto drawnSets = [&] {
    std::vector<std::set<int>> sets;
    for (const auto& [view, record] : scene.host.CurveDraws()->Draws())
      if (const auto& indices = static_cast<const twShaderDataCurveDefault*>(record)->curveIndices)
        sets.push_back(*indices);
    return sets;
  };
  scene.host.CurveDraws()->Clear();
  tool->Suspend();
  tool->Resume();
  scene.host.Pump();
  std::vector<std::set<int>> sets = drawnSets();
  ASSERT_FALSE(sets.empty()) << "the layer list was drawn";
  for (const std::set<int>& set : sets)
    EXPECT_EQ(set, std::set<int>{last});

  scene.host.Press(MeshToolHost::kMiddle, 5, 5);
  scene.host.Release(MeshToolHost::kMiddle, 5, 5);
  scene.host.CurveDraws()->Clear();
  tool->Suspend();
  tool->Resume();
  scene.host.Pump();
  sets = drawnSets();
  ASSERT_FALSE(sets.empty());
  for (const std::set<int>& set : sets)
    EXPECT_TRUE(set.empty());
}

// --- Wheel and keys -----------------------------------------------------------------------------

// The wheel and Up / Down step through the markers and redraw; Left and
// Right, which the plane tool turns the plane with, do nothing here.
TEST(PlaneSection3Points, TheWheelAndUpDownStepTheMarkersAndLeftRightAreSwallowed)
{
  SectionScene scene;
  ASSERT_TRUE(scene.SetUp(kMode1Tool));
  ASSERT_NE(scene.markers, nullptr);
  auto* journal = reinterpret_cast<std::string* (*)()>(scene.host.TestModuleSymbol("MeshToolTestMarkerJournal"))();
  ASSERT_NE(journal, nullptr);
  scene.Click(scene.Pixel(-0.4, 0.3));
  twPlane3d before;
  ASSERT_TRUE(scene.Plane(before));

  const struct {
    const char* name;
    int key;  // 0: the wheel
    int delta;
    const char* stepped;  // journal entry; "" for none
  } kCases[] = {
      {"wheel back", 0, -120, "step:-1 "}, {"wheel forward", 0, 120, "step:1 "}, {"Up", kUpKey, 0, "step:-1 "},
      {"Down", kDownKey, 0, "step:1 "},    {"Left", kLeftKey, 0, ""},          {"Right", kRightKey, 0, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    journal->clear();
    scene.host.CurveDraws()->Clear();
    if (c.key)
      scene.host.KeyStroke(c.key);
    else
      scene.host.Wheel(c.delta);
    EXPECT_EQ(*journal, c.stepped);
    EXPECT_EQ(scene.Draws() > 0, std::string(c.stepped) != "");
    twPlane3d after;
    ASSERT_TRUE(scene.Plane(after));
    EXPECT_TRUE(after == before) << "the plane is not edited";
  }
}

// --- Without the test modules -------------------------------------------------------------------

// The program has no marker manager: presses place nothing and leave the
// plane as it was.
TEST(PlaneSection3Points, WithoutTheTestModules0x6009PlacesNothing)
{
  SectionScene scene(false);
  ASSERT_TRUE(scene.SetUp(kMode1Tool));
  EXPECT_EQ(scene.app->GetDataBaseMgr()->GetMarkerMgr(), nullptr);
  twPlane3d before;
  const bool hadPlane = scene.Plane(before);
  for (const twVec2f& p : {scene.Pixel(-0.4, 0.3), scene.Pixel(0.4, 0.2), scene.Pixel(0.0, -0.5)}) {
    scene.Click(p);
    twPlane3d after;
    ASSERT_EQ(scene.Plane(after), hadPlane);
    if (hadPlane)
      EXPECT_TRUE(after == before);
  }
  scene.host.Press(MeshToolHost::kMiddle, 5, 5);
  scene.host.Release(MeshToolHost::kMiddle, 5, 5);
  EXPECT_TRUE(scene.host.SetTool(0));
}

}  // namespace plane_section3_test

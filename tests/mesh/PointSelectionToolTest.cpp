// The point selection tool as the desktop program drives it: vertex
// rectangles whose operation the modifiers at the release choose, checked
// against the geometric oracle on an imported sphere; presses with Shift or
// Ctrl that start nothing; the constrained-mesh variant keeping to its own
// kind; and the XOR band and hover cross read back from the view, the
// cross also where corner weights tie.  Then the point picker base through
// the test module's subclass: its two lists, the selection it clears, Esc,
// the commands and the surface-point pick.

#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "PointPickerTestTool.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twShaderData.h"
#include "twSurfaceMgr.h"
#include "twTool.h"
#include "twToolMgr.h"
#include "twVirtualKeys.h"
#include "twPointSet.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kPointSelection = 0x3098;
constexpr int kPointSelection19 = 0xB000A;
constexpr int kPointSelectionConstrained = 0xC0002;
constexpr int kTaskTrianglePick = 0x2000;
constexpr int kTaskSurfacePick = 0x2001;
using twTypeCode::kMeshes;

using Expected = MeshOracle::Expected;
using Shape = MeshOracle::Shape;

// A rectangle given by fractions of the sphere's screen radius around its
// centre.
struct Box {
  double x0, y0, x1, y1;
  twVec2d A(const twVec2d& c, double r) const { return {c.x + x0 * r, c.y + y0 * r}; }
  twVec2d B(const twVec2d& c, double r) const { return {c.x + x1 * r, c.y + y1 * r}; }
};

std::vector<twVec2f> StraightPath(const twVec2d& a, const twVec2d& b)
{
  const twVec2d m{(a.x + b.x) / 2, (a.y + b.y) / 2};
  return {twVec2f(a), twVec2f(m), twVec2f(b)};
}

using Changed = MeshToolHost::ChangedPixels;

class PointSelectionTool : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    mesh = host.Import("sphere", MeshFixtures::Sphere({0, 0, 0}, 1.0f));
    ASSERT_GE(mesh, 0);
  }

  // Enters the tool and draws the frame the gestures act on.
  void Enter(int toolId)
  {
    ASSERT_TRUE(host.SetTool(toolId));
    ASSERT_TRUE(host.Frame());
    oracle = std::make_unique<MeshOracle>(host.Oracle());
    centre = oracle->Window({0, 0, 0});
    radius = oracle->Window({1, 0, 0}).x - centre.x;
    ASSERT_GT(radius, 50.0);
  }

  Shape Rect(const Box& box) const { return Shape::Rectangle(box.A(centre, radius), box.B(centre, radius)); }
  Expected Vertices(const Box& box) const { return oracle->Vertices(mesh, Rect(box), true); }
  std::set<int> Selected() const { return oracle->SelectedVertices(mesh); }

  // Press plain, drag, release with the modifiers held at the release.
  void Band(const Box& box, int releaseModifiers)
  {
    const std::vector<twVec2f> path = StraightPath(box.A(centre, radius), box.B(centre, radius));
    host.Press(MeshToolHost::kLeft, path[0].x, path[0].y);
    host.Drag(path[1].x, path[1].y);
    host.Drag(path[2].x, path[2].y);
    host.Release(MeshToolHost::kLeft, path[2].x, path[2].y, releaseModifiers);
  }

  MeshToolHost host;
  int mesh = -1;
  std::unique_ptr<MeshOracle> oracle;
  twVec2d centre;
  double radius = 0.0;
};

TEST_F(PointSelectionTool, TheModifiersAtTheReleaseReplaceAddOrRemoveTheVerticesInTheRectangle)
{
  Enter(kPointSelection);
  const Box a{-0.6, -0.5, 0.1, 0.3}, b{-0.1, -0.2, 0.7, 0.6}, c{-0.3, -0.3, 0.3, 0.3};

  Band(a, MeshToolHost::kNone);
  const Expected afterA = Vertices(a);
  EXPECT_TRUE(MeshOracle::Matches(afterA, Selected())) << "plain replaces";

  Band(b, MeshToolHost::kShift);
  const Expected afterB = Added(afterA, Vertices(b));
  EXPECT_TRUE(MeshOracle::Matches(afterB, Selected())) << "Shift at the release adds";

  Band(c, MeshToolHost::kCtrl);
  const Expected afterC = Removed(afterB, Vertices(c));
  EXPECT_TRUE(MeshOracle::Matches(afterC, Selected())) << "Ctrl at the release removes";

  Band(c, MeshToolHost::kNone);
  EXPECT_TRUE(MeshOracle::Matches(Vertices(c), Selected())) << "plain replaces the whole selection";

  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  EXPECT_TRUE(Selected().empty()) << "leaving the tool clears the vertex selection";
}

TEST_F(PointSelectionTool, APressWithShiftOrCtrlStartsNoRectangle)
{
  Enter(kPointSelection);
  const Box a{-0.5, -0.5, 0.5, 0.5};
  Band(a, MeshToolHost::kNone);
  const std::set<int> before = Selected();
  ASSERT_FALSE(before.empty());

  for (const int modifiers : {MeshToolHost::kShift, MeshToolHost::kCtrl, MeshToolHost::kShift | MeshToolHost::kCtrl}) {
    SCOPED_TRACE(modifiers);
    const std::vector<unsigned char> picture = host.Pixels();
    const std::vector<twVec2f> path = StraightPath(centre, {centre.x + radius * 0.8, centre.y + radius * 0.8});
    MeshToolHost::Held held(modifiers);
    host.Press(MeshToolHost::kLeft, path[0].x, path[0].y);
    host.Drag(path[1].x, path[1].y);
    host.Drag(path[2].x, path[2].y);
    EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0) << "no band is drawn";
    host.Release(MeshToolHost::kLeft, path[2].x, path[2].y);
    EXPECT_EQ(Selected(), before) << "the release selects nothing";
    EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0);
  }
}

// The variant's release selects with its own kind.  Nothing here can show
// that the release ran at all: the vertex selection reads the pick layer of
// its kind, which the tool's list draws for plain meshes only, so even a
// constrained mesh would stay unselected.  What shows is the mend's point:
// the plain sphere under the rectangle is left alone.
TEST_F(PointSelectionTool, TheConstrainedMeshVariantLeavesPlainMeshesAlone)
{
  const Box all{-1.2, -1.2, 1.2, 1.2};
  Enter(kPointSelectionConstrained);
  Band(all, MeshToolHost::kNone);
  EXPECT_TRUE(Selected().empty());

  // The same rectangle with the plain-mesh tool does select.
  Enter(kPointSelection);
  Band(all, MeshToolHost::kNone);
  EXPECT_FALSE(Selected().empty());
  EXPECT_TRUE(MeshOracle::Matches(Vertices(all), Selected()));
}

TEST_F(PointSelectionTool, TheBandIsShownWhileDraggedAndGoneAfterTheRelease)
{
  Enter(kPointSelection);
  const std::vector<unsigned char> picture = host.Pixels();
  // Off the sphere: the selection finds nothing, so nothing is painted.
  const twVec2d a{20, 20}, b{140, 90};
  ASSERT_LT(b.x, centre.x - radius);
  host.Press(MeshToolHost::kLeft, static_cast<float>(a.x), static_cast<float>(a.y));
  host.Drag(80, 60);
  host.Drag(static_cast<float>(b.x), static_cast<float>(b.y));
  const Changed band = MeshToolHost::Changed(picture, host.Pixels());
  EXPECT_NEAR(band.left, a.x, 1.5);
  EXPECT_NEAR(band.right, b.x, 1.5);
  EXPECT_NEAR(band.top, a.y, 1.5);
  EXPECT_NEAR(band.bottom, b.y, 1.5);
  // An outline, not a filled rectangle.
  EXPECT_LT(band.count, 4 * (b.x - a.x + b.y - a.y));
  host.Release(MeshToolHost::kLeft, static_cast<float>(b.x), static_cast<float>(b.y));
  EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0);
  EXPECT_TRUE(Selected().empty());
}

// Every registered variant shows the cross: the hover pick looks at the
// layer the tool's own list draws, whatever kind the tool selects.
class PointSelectionHover : public PointSelectionTool, public ::testing::WithParamInterface<int> {};

TEST_P(PointSelectionHover, TheCrossMarksTheNearestCornerAndLeavesNoTrace)
{
  Enter(GetParam());
  const std::vector<unsigned char> picture = host.Pixels();

  // The visible vertex nearest to the sphere's centre on the screen; the
  // cursor a little inside one of its faces, where that corner weighs most.
  int nearest = -1;
  double best = 1e20;
  const int count = oracle->Mesh(mesh)->GetPointSetSlot(0)->GetNumElements();
  for (int v = 0; v < count; ++v) {
    if (!oracle->Visible(mesh, v))
      continue;
    const twVec2d w = oracle->Window(oracle->Vertex(mesh, v));
    const double d = std::hypot(w.x - centre.x - 15, w.y - centre.y - 15);
    if (d < best) {
      best = d;
      nearest = v;
    }
  }
  ASSERT_GE(nearest, 0);
  const twVec2d corner = oracle->Window(oracle->Vertex(mesh, nearest));
  for (const twVec2d offset : {twVec2d{2, 1}, twVec2d{-1, 2}, twVec2d{-2, -1}, twVec2d{1, -2}}) {
    SCOPED_TRACE(std::to_string(offset.x) + ", " + std::to_string(offset.y));
    host.Move(static_cast<float>(corner.x + offset.x), static_cast<float>(corner.y + offset.y));
    const Changed cross = MeshToolHost::Changed(picture, host.Pixels());
    ASSERT_GT(cross.count, 0);
    EXPECT_NEAR((cross.left + cross.right) / 2.0, corner.x, 1.5);
    EXPECT_NEAR((cross.top + cross.bottom) / 2.0, corner.y, 1.5);
    EXPECT_NEAR(cross.right - cross.left, 20, 3);
  }

  host.Move(5, 5);
  EXPECT_EQ(MeshToolHost::Differences(picture, host.Pixels()), 0) << "off the mesh the cross is gone";
}

INSTANTIATE_TEST_SUITE_P(Tools, PointSelectionHover,
                         ::testing::Values(kPointSelection, kPointSelection19, kPointSelectionConstrained),
                         [](const auto& info) { return "Tool" + std::to_string(info.param); });

// Cursor positions where corner weights tie exactly, at the centre of a
// front view (the ray there is exact): the middle of an edge shared by two
// faces, and a face's centroid.  The largest weight wins and a tie goes to
// the lower corner, so the cross never lands on the corner of the
// smallest weight.
struct TieCase {
  const char* name;
  MeshFixtures::Soup soup;
  twVec3d weights;  // what the pick must report, exactly
  int corner;       // the corner the cross marks

  // Found by gtest through argument-dependent lookup only, so that it
  // never joins another file's PrintTo overloads.
  friend void PrintTo(const TieCase& c, std::ostream* os) { *os << c.name; }
};

MeshFixtures::Soup Diamond(int rotation)
{
  const twVec3f p{-1, 0, 0}, q{1, 0, 0}, r{0, 1, 0}, s{0, -1, 0};
  // Both faces have the shared edge p-q at the same two corner places.
  MeshFixtures::Triangle up{p, q, r}, down{q, p, s};
  std::rotate(up.begin(), up.begin() + (3 - rotation) % 3, up.end());
  std::rotate(down.begin(), down.begin() + (3 - rotation) % 3, down.end());
  return {up, down};
}

MeshFixtures::Soup Centroid()
{
  // The centroid at the origin; the small face below centres the frame
  // there.
  return {{twVec3f{-1, -1, 0}, twVec3f{1, -1, 0}, twVec3f{0, 2, 0}},
          {twVec3f{-0.1f, -2, 0}, twVec3f{0.1f, -2, 0}, twVec3f{0, -1.9f, 0}}};
}

class PointSelectionTie : public ::testing::TestWithParam<TieCase> {
protected:
  MeshToolHost host;
};

TEST_P(PointSelectionTie, TheCrossGoesToTheLowerOfTheTiedCorners)
{
  const TieCase& c = GetParam();
  ASSERT_TRUE(host.Ready());
  const int mesh = host.Import("tie", c.soup);
  ASSERT_GE(mesh, 0);
  ASSERT_TRUE(host.SetTool(kPointSelection));
  ASSERT_TRUE(host.SetViewType(4));
  const MeshOracle oracle = host.Oracle();
  const twVec2d cursor = oracle.Window({0, 0, 0});
  ASSERT_NEAR(cursor.x, MeshToolHost::kWidth / 2.0, 1e-9);
  ASSERT_NEAR(cursor.y, MeshToolHost::kHeight / 2.0, 1e-9);

  // The pick the tool makes there, made once more here: the fixture must
  // give the exact tie, and the cross is read against that face.
  twTaskMgr* tasks = host.App()->GetTaskMgr();
  auto* pick = dynamic_cast<twTaskDataTriangleInfo*>(tasks->CreateTaskData(kTaskTrianglePick));
  ASSERT_NE(pick, nullptr);
  pick->AddRef();
  const twVec2d screen = oracle.Screen({0, 0, 0});
  pick->x = static_cast<float>(screen.x);
  pick->y = static_cast<float>(screen.y);
  const bool hit = tasks->RunTask(kTaskTrianglePick, pick) && pick->faceHit;
  const twVec3d weights{pick->u, pick->v, pick->w};
  const int face = pick->face;
  pick->Release();
  ASSERT_TRUE(hit);
  ASSERT_EQ(weights.x, c.weights.x);
  ASSERT_EQ(weights.y, c.weights.y);
  ASSERT_EQ(weights.z, c.weights.z);

  const int vertex = oracle.Mesh(mesh)->GetTriSet()->GetFaceVertices(face)[c.corner];
  const twVec2d expected = oracle.Window(oracle.Vertex(mesh, vertex));
  const std::vector<unsigned char> picture = host.Pixels();
  host.Move(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
  const Changed cross = MeshToolHost::Changed(picture, host.Pixels());
  ASSERT_GT(cross.count, 0);
  EXPECT_NEAR((cross.left + cross.right) / 2.0, expected.x, 1.5);
  EXPECT_NEAR((cross.top + cross.bottom) / 2.0, expected.y, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Table, PointSelectionTie,
                         ::testing::Values(TieCase{"Edge01", Diamond(0), {0.5, 0.5, 0.0}, 0},
                                           TieCase{"Edge12", Diamond(1), {0.0, 0.5, 0.5}, 1},
                                           TieCase{"Edge02", Diamond(2), {0.5, 0.0, 0.5}, 0},
                                           // 1 - u - v rounds w0 up: corner 0 outweighs the others.
                                           TieCase{"Centroid", Centroid(),
                                                   {1 - 12.0 / 36 - 12.0 / 36, 12.0 / 36, 12.0 / 36}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The point picker base, through the test module's subclass ------------------------------

// The test module's picker tool: its export is looked up in the module the
// probe lives in.
PointPickerTestTool* PointPicker(MeshToolHost& host)
{
  Dl_info info{};
  MeshToolProbe* probe = host.Probe();
  if (!probe || !dladdr(probe, &info) || !info.dli_fname)
    return nullptr;
  void* module = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (!module)
    return nullptr;
  using Fn = PointPickerTestTool* (*)();
  auto* fn = reinterpret_cast<Fn>(dlsym(module, "MeshToolTestPointPicker"));
  dlclose(module);
  return fn ? fn() : nullptr;
}


class PointPickerBase : public PointSelectionTool {
protected:
  void SelectAllMeshes()
  {
    twSurfaceMgr* surfaces = host.App()->GetDataBaseMgr()->GetSurfaceMgr();
    surfaces->SetTraversalFilter(true, true, true);
    surfaces->SelectAllObjects(kMeshes, true);
    ASSERT_FALSE(host.Oracle().SelectedMeshes().empty());
  }
  bool Selected() { return !host.Oracle().SelectedMeshes().empty(); }
  size_t Noted(const char* what) { return host.Probe()->CallsOf(PointPickerTestTool::kToolId, what).size(); }
};

TEST_F(PointPickerBase, BuildsItsListsOnceAndClearsTheObjectSelectionOnEveryEnterAndExit)
{
  twDisplayMgr* display = host.App()->GetDisplayMgr();
  SelectAllMeshes();
  ASSERT_TRUE(host.SetTool(PointPickerTestTool::kToolId));
  PointPickerTestTool* tool = PointPicker(host);
  ASSERT_NE(tool, nullptr);
  const int first = tool->GetFirstList(), second = tool->GetSecondList();
  EXPECT_NE(first, 0x10000006);
  EXPECT_NE(second, -1);
  EXPECT_NE(first, second);
  EXPECT_TRUE(display->HasPass(first));
  EXPECT_TRUE(display->HasPass(second));
  EXPECT_EQ(display->GetRedrawMode(), first);
  EXPECT_FALSE(Selected()) << "Enter clears the object selection";

  // Frame setup, three mesh index records (composite kinds and constrained
  // off), light, clear, grid, two mesh records (constrained off), the
  // composite surfaces (off), curves, markers, the screen axis, the swap.
  const std::vector<std::pair<int, bool>> firstList = {
      {1, true},       {0x30003, false}, {0x30003, false}, {0x30003, true}, {10, true},
      {9, true},       {11, true},       {0x30001, true},  {0x30001, false}, {0x50000, false},
      {0x40001, true}, {0x60000, true},  {2, true},        {8, true}};
  // The same scene kept in an image without being shown, then the markers
  // over it and the frame shown.
  const std::vector<std::pair<int, bool>> secondList = {
      {1, true},       {0x30003, false}, {0x30003, false}, {0x30003, true}, {9, true},
      {10, true},      {11, true},       {0x30001, true},  {0x30001, false}, {0x50000, false},
      {0x40001, true}, {2, true},        {8, true},        {0x60000, true}, {8, true}};
  EXPECT_EQ(MeshToolHost::ListContents(first), firstList);
  EXPECT_EQ(MeshToolHost::ListContents(second), secondList);

  SelectAllMeshes();
  ASSERT_TRUE(host.SetTool(kPointSelection));
  EXPECT_FALSE(Selected()) << "Exit clears the object selection";

  SelectAllMeshes();
  ASSERT_TRUE(host.SetTool(PointPickerTestTool::kToolId));
  EXPECT_FALSE(Selected()) << "a second Enter clears it again";
  EXPECT_EQ(tool->GetFirstList(), first);
  EXPECT_EQ(tool->GetSecondList(), second);
  EXPECT_EQ(MeshToolHost::ListContents(first), firstList);
  EXPECT_EQ(Noted("BeforeBuildLists"), 1u);
  EXPECT_EQ(Noted("AfterBuildLists"), 1u);
}

// A flag changed without a word shows only with the next frame: the press
// draws one, the release none.
TEST_F(PointPickerBase, EscRedrawsEveryViewOnItsPressOnly)
{
  constexpr int kWireFrame = 0x10108;
  twApp* app = host.App();
  ASSERT_TRUE(host.SetTool(PointPickerTestTool::kToolId));
  ASSERT_TRUE(host.Frame());
  const std::vector<unsigned char> before = host.Pixels();
  const bool wire = app->GetBooleanFlag(kWireFrame);
  app->SetBooleanFlag(kWireFrame, !wire, false);
  ASSERT_EQ(MeshToolHost::Differences(before, host.Pixels()), 0);
  host.Key(MeshToolHost::kEscapeKey, true);
  const std::vector<unsigned char> pressed = host.Pixels();
  EXPECT_GT(MeshToolHost::Differences(before, pressed), 0) << "the press draws a frame";
  app->SetBooleanFlag(kWireFrame, wire, false);
  host.Key(MeshToolHost::kEscapeKey, false);
  EXPECT_EQ(MeshToolHost::Differences(pressed, host.Pixels()), 0) << "the release draws none";
}

// Without a marker manager the arrow keys step nothing: every command goes
// to the adaptor's bindings (F4 toggles the wire frame), and no redraw
// step follows.
TEST_F(PointPickerBase, CommandsTheMarkerSteppingLeavesGoToTheAdaptorWithoutARedrawStep)
{
  constexpr int kWireFrame = 0x10108;
  ASSERT_TRUE(host.SetTool(PointPickerTestTool::kToolId));
  twTool* tool = host.App()->GetToolMgr()->GetCurrentTool();
  ASSERT_NE(tool, nullptr);
  const bool wire = host.App()->GetBooleanFlag(kWireFrame);
  for (const int command : {twToolCommand::Up, 38, twToolCommand::Down, 39})
    tool->OnCommand(command, twKeyAction::Down);
  EXPECT_EQ(host.App()->GetBooleanFlag(kWireFrame), wire);
  tool->OnCommand(twToolCommand::F4, twKeyAction::Down);
  EXPECT_NE(host.App()->GetBooleanFlag(kWireFrame), wire) << "the adaptor's F4";
  EXPECT_EQ(Noted("RedrawStep"), 0u);
}

// The surface point under the cursor: a point in a face (kind 3) of the
// mesh the triangle pick found, with its first two weights; a miss writes
// nothing.
TEST_F(PointPickerBase, PicksAPointInAFaceAndLeavesTheRecordAloneOnAMiss)
{
  Enter(PointPickerTestTool::kToolId);
  PointPickerTestTool* tool = PointPicker(host);
  ASSERT_NE(tool, nullptr);
  const twVec2d at = oracle->Screen({0.3, 0.2, 1.0});

  twTaskMgr* tasks = host.App()->GetTaskMgr();
  auto* pick = dynamic_cast<twTaskDataTriangleInfo*>(tasks->CreateTaskData(kTaskSurfacePick));
  ASSERT_NE(pick, nullptr);
  pick->AddRef();
  pick->x = static_cast<float>(at.x);
  pick->y = static_cast<float>(at.y);
  ASSERT_TRUE(tasks->RunTask(kTaskSurfacePick, pick) && pick->faceHit);
  const int face = pick->face;
  const double u = pick->u, v = pick->v;
  pick->Release();

  const PointPickerTestTool::Pick untouched{false, 7, 99, 98, 0.25f, 0.5f};
  const PointPickerTestTool::Pick hit = tool->PickAt(static_cast<float>(at.x), static_cast<float>(at.y), untouched);
  EXPECT_TRUE(hit.hit);
  EXPECT_EQ(hit.kind, 3);
  EXPECT_EQ(hit.meshIndex, mesh);
  EXPECT_EQ(hit.face, face);
  EXPECT_EQ(hit.u, static_cast<float>(u));
  EXPECT_EQ(hit.v, static_cast<float>(v));

  const PointPickerTestTool::Pick miss = tool->PickAt(5, 5, untouched);
  EXPECT_FALSE(miss.hit);
  EXPECT_EQ(miss.kind, untouched.kind);
  EXPECT_EQ(miss.meshIndex, untouched.meshIndex);
  EXPECT_EQ(miss.face, untouched.face);
  EXPECT_EQ(miss.u, untouched.u);
  EXPECT_EQ(miss.v, untouched.v);
}

}  // namespace

// The mesh selection tool (0x3000, and 0xC0000 for constrained meshes)
// through the kernel's input path: boxes select whole meshes by the pixels
// they cover, keys select, hide, report and request, Delete removes the
// selected mesh in the background, and the render lists are built once and
// set up for the tool's kind.  Expected meshes come from the geometric
// oracle and the fixtures, never from the selection task.

#include "MeshTestTool.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twShaderData.h"
#include "twShaderDataContext.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshVisible.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kConstrainedSelectionTool = 0xC0000;
constexpr int kMergeSelectionTool = 0x300A;
using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;

constexpr float kRadius = 1.0f;
const twVec3f kLeftCentre{-1.5f, 0.0f, 0.0f};
const twVec3f kRightCentre{1.5f, 0.0f, 0.0f};

// Volume and area of a closed soup, summed independently of the kernel.
struct Measures {
  double volume = 0.0, area = 0.0;
};
Measures Measure(const MeshFixtures::Soup& soup)
{
  Measures m;
  for (const auto& t : soup) {
    const twVec3d a(t[0].x, t[0].y, t[0].z), b(t[1].x, t[1].y, t[1].z), c(t[2].x, t[2].y, t[2].z);
    m.volume += a.Dot(b.Cross(c)) / 6.0;
    m.area += (b - a).Cross(c - a).Length() / 2.0;
  }
  return m;
}

class SelectionToolTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    leftSoup = MeshFixtures::Sphere(kLeftCentre, kRadius);
    rightSoup = MeshFixtures::Sphere(kRightCentre, kRadius);
    left = host.Import("left", leftSoup);
    right = host.Import("right", rightSoup);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
    ASSERT_TRUE(host.Frame());
    host.Drain();
  }

  twSurfaceMgr* Meshes() { return host.App()->GetDataBaseMgr()->GetSurfaceMgr(); }

  std::set<int> Selected() { return host.Oracle().SelectedMeshes(); }

  void Select(const std::set<int>& meshes)
  {
    Meshes()->ClearSelection();
    for (int m : meshes)
      Meshes()->SelectObject(m, false);
  }

  twVec2d Window(const twVec3f& p) { return host.Oracle().Window({p.x, p.y, p.z}); }

  // Frames the active view has finished.
  uint32_t Frames() { return host.App()->GetDisplayMgr()->GetActiveViewInfo()->frameSerial; }

  int LiveFaces(int mesh) { return Meshes()->GetMesh(mesh)->GetTriSet()->GetNumLiveElements(); }
  int LiveVertices(int mesh) { return Meshes()->GetMesh(mesh)->GetPointSetSlot(0)->GetNumLiveElements(); }

  MeshToolHost host;
  MeshFixtures::Soup leftSoup, rightSoup;
  int left = -1, right = -1;
};

// --- Boxes -------------------------------------------------------------------------------------

enum class BoxPlace { OverLeft, OverBoth, Background, PartlyOutsideOverRight };

struct BoxCase {
  const char* name;
  BoxPlace box;
  int modifiers;
  // Selected before the gesture: 0 none, 1 the left mesh, 2 both, 3 the
  // right mesh.
  int before;

  // Found by gtest through argument-dependent lookup only, so that it
  // never joins another file's PrintTo overloads.
  friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
};

class SelectionToolBoxTest : public SelectionToolTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(SelectionToolBoxTest, TheBoxSelectsTheMeshesItCoversByItsModifiers)
{
  const BoxCase& c = GetParam();
  const std::set<int> before = c.before == 0   ? std::set<int>{}
                               : c.before == 1 ? std::set<int>{left}
                               : c.before == 2 ? std::set<int>{left, right}
                                               : std::set<int>{right};
  Select(before);
  const MeshOracle oracle = host.Oracle();
  const twVec2d l = oracle.Window({kLeftCentre.x, kLeftCentre.y, kLeftCentre.z});
  const twVec2d r = oracle.Window({kRightCentre.x, kRightCentre.y, kRightCentre.z});
  twVec2d a, b;
  switch (c.box) {
    case BoxPlace::OverLeft: a = l - twVec2d(30, 30), b = l + twVec2d(30, 30); break;
    case BoxPlace::OverBoth: a = l - twVec2d(30, 30), b = r + twVec2d(30, 30); break;
    // Above both spheres, well inside the view.
    case BoxPlace::Background: a = {10, 10}, b = {MeshToolHost::kWidth - 10.0, 40}; break;
    // From the right sphere's centre to beyond the view's lower right corner.
    case BoxPlace::PartlyOutsideOverRight:
      a = r, b = {MeshToolHost::kWidth + 200.0, MeshToolHost::kHeight + 200.0};
      break;
  }
  const MeshOracle::Shape shape = MeshOracle::Shape::Rectangle(a, b);
  const MeshOracle::Expected covered = oracle.Meshes(shape);

  host.Gesture(MeshToolHost::kLeft, {{float(a.x), float(a.y)}, {float((a.x + b.x) / 2), float((a.y + b.y) / 2)},
                                     {float(b.x), float(b.y)}},
               c.modifiers);

  MeshOracle::Expected expected;
  if (c.modifiers == MeshToolHost::kShift) {
    expected.in = before;
    expected.in.insert(covered.in.begin(), covered.in.end());
    for (int m : covered.out)
      if (!before.count(m))
        expected.out.insert(m);
  } else if (c.modifiers == MeshToolHost::kCtrl) {
    for (int m : before)
      if (covered.out.count(m))
        expected.in.insert(m);
    expected.out = covered.in;
  } else {
    expected = covered;
  }
  EXPECT_TRUE(MeshOracle::Matches(expected, Selected()));

  // The status line follows a changed selection: the counts of what is
  // selected now.
  const std::vector<twMsg> msgs = host.Drain();
  const std::vector<twMsg> counts = MeshToolHost::Of(msgs, 0, 34);
  const std::set<int> now = Selected();
  if (now != before) {
    ASSERT_FALSE(counts.empty());
    int faces = 0, vertices = 0;
    for (int m : now) {
      faces += LiveFaces(m);
      vertices += LiveVertices(m);
    }
    EXPECT_EQ(counts.back().GetInt(0), static_cast<int>(now.size()));
    EXPECT_EQ(counts.back().GetInt(1), faces);
    EXPECT_EQ(counts.back().GetInt(2), vertices);
    EXPECT_FALSE(MeshToolHost::Of(msgs, 1, now.empty() ? 0 : 54).empty());
  } else {
    EXPECT_TRUE(counts.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SelectionToolBoxTest,
    ::testing::Values(BoxCase{"PlainOverOneMesh", BoxPlace::OverLeft, MeshToolHost::kNone, 2},
                      BoxCase{"PlainOverBoth", BoxPlace::OverBoth, MeshToolHost::kNone, 0},
                      BoxCase{"PlainOverBackgroundClears", BoxPlace::Background, MeshToolHost::kNone, 2},
                      BoxCase{"ShiftOverBackgroundKeeps", BoxPlace::Background, MeshToolHost::kShift, 1},
                      BoxCase{"ShiftAdds", BoxPlace::OverLeft, MeshToolHost::kShift, 3},
                      BoxCase{"CtrlRemoves", BoxPlace::OverLeft, MeshToolHost::kCtrl, 2},
                      BoxCase{"CtrlOverUnselectedChangesNothing", BoxPlace::OverLeft, MeshToolHost::kCtrl, 0},
                      BoxCase{"PartlyOutsideTheView", BoxPlace::PartlyOutsideOverRight, MeshToolHost::kNone, 1}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(SelectionToolTest, AClickWithoutMovingSelectsTheMeshUnderThatPixel)
{
  const twVec2d l = Window(kLeftCentre);
  host.Click(MeshToolHost::kLeft, float(l.x), float(l.y));
  EXPECT_EQ(Selected(), std::set<int>{left});
  EXPECT_EQ(MeshToolHost::Of(host.Drain(), 0, 34).size(), 1u);

  // The same click with Ctrl takes it away again.
  host.Click(MeshToolHost::kLeft, float(l.x), float(l.y), MeshToolHost::kCtrl);
  EXPECT_TRUE(Selected().empty());
  EXPECT_FALSE(MeshToolHost::Of(host.Drain(), 1, 0).empty());
}

// The constrained-mesh variant selects constrained meshes by the pixels of
// their own pick layer and reports a changed selection as the plain tool
// does; a box that changes nothing says nothing.
TEST(ConstrainedSelectionToolTest, TheBoxSelectsConstrainedMeshesAndReportsTheChange)
{
  MeshToolHost host;
  ASSERT_TRUE(host.Ready());
  twSurfaceMgr* meshes = host.App()->GetDataBaseMgr()->GetSurfaceMgr();
  // Built in place: no file format carries the constrained kind.
  const auto make = [&](int index, const MeshFixtures::Soup& soup) {
    twTriMesh* mesh = meshes->CreateMesh(index, kConstrainedMeshes, nullptr, nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twTriSet* faces = mesh->GetTriSet();
    // The positions and the face corners.
    vertices->CreateAttribute(27);
    faces->CreateAttribute(27);
    for (const MeshFixtures::Triangle& t : soup) {
      int corners[3];
      for (int k = 0; k < 3; ++k) {
        corners[k] = vertices->AddElement();
        vertices->SetPointXYZ(corners[k], t[k].x, t[k].y, t[k].z);
      }
      faces->SetFaceVertices(faces->AddElement(), corners);
    }
    mesh->BuildTopology(1, 0, 100);
    mesh->ResetBoundingBox();
  };
  make(1, MeshFixtures::Sphere(kLeftCentre, kRadius));
  make(2, MeshFixtures::Sphere(kRightCentre, kRadius));
  ASSERT_TRUE(host.SetTool(kConstrainedSelectionTool));
  ASSERT_TRUE(host.Frame());
  const MeshOracle oracle = host.Oracle();
  const twVec2d l = oracle.Window({kLeftCentre.x, kLeftCentre.y, kLeftCentre.z});
  const twVec2d r = oracle.Window({kRightCentre.x, kRightCentre.y, kRightCentre.z});
  host.Drain();

  struct Row {
    const char* name;
    twVec2d centre;
    int modifiers;
    std::set<int> after;
  };
  for (const Row& row : {Row{"plain over the left", l, MeshToolHost::kNone, {1}},
                         Row{"Shift adds the right", r, MeshToolHost::kShift, {1, 2}},
                         Row{"Shift again changes nothing", r, MeshToolHost::kShift, {1, 2}},
                         Row{"Ctrl takes the left away", l, MeshToolHost::kCtrl, {2}}}) {
    SCOPED_TRACE(row.name);
    const std::set<int> before = oracle.SelectedMeshes();
    const twVec2d a = row.centre - twVec2d(30, 30), b = row.centre + twVec2d(30, 30);
    host.Gesture(MeshToolHost::kLeft, {{float(a.x), float(a.y)}, {float(b.x), float(b.y)}}, row.modifiers);
    EXPECT_EQ(oracle.SelectedMeshes(), row.after);
    const std::vector<twMsg> counts = MeshToolHost::Of(host.Drain(), 0, 34);
    if (row.after == before) {
      EXPECT_TRUE(counts.empty());
    } else {
      ASSERT_EQ(counts.size(), 1u);
      EXPECT_EQ(counts[0].GetInt(0), static_cast<int>(row.after.size()));
    }
  }
}

// The box band is the first overlay record: whoever erases the overlay
// while the band is shown takes the band away, whichever of the two drew
// it last.
TEST_F(SelectionToolTest, ABandErasedAsTheOverlayLeavesNoTrace)
{
  const int boxTool = MeshTestTool::kFirstToolId + 1;
  MeshTestTool* tool = host.Tool(boxTool);
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(host.SetTool(boxTool));
  ASSERT_TRUE(host.Redraw());
  const std::vector<unsigned char> clean = host.Pixels();
  host.Press(MeshToolHost::kLeft, 100, 100);
  host.Drag(200, 160);
  ASSERT_GT(MeshToolHost::Differences(clean, host.Pixels()), 100) << "the band shows";
  tool->EraseOverlay();
  EXPECT_EQ(MeshToolHost::Differences(clean, host.Pixels()), 0);
  host.Release(MeshToolHost::kLeft, 200, 160);
}

TEST_F(SelectionToolTest, TheMiddleButtonClearsTheObjectSelection)
{
  Select({left, right});
  host.Click(MeshToolHost::kMiddle, 5, 5);
  EXPECT_TRUE(Selected().empty());
  EXPECT_FALSE(MeshToolHost::Of(host.Drain(), 1, 0).empty());
}

// --- Keys --------------------------------------------------------------------------------------

TEST_F(SelectionToolTest, CtrlASelectsEveryMeshAndCtrlIInvertsOnKeyDownOnly)
{
  Select({left});
  {
    MeshToolHost::Held ctrl(MeshToolHost::kCtrl);
    host.Key('A', false);
    EXPECT_EQ(Selected(), std::set<int>{left}) << "key-up";
    host.Key('A', true);
    EXPECT_EQ(Selected(), (std::set<int>{left, right}));
    host.Key('A', false);
  }
  const std::vector<twMsg> counts = MeshToolHost::Of(host.Drain(), 0, 34);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0].GetInt(0), 2);
  EXPECT_EQ(counts[0].GetInt(1), LiveFaces(left) + LiveFaces(right));
  EXPECT_EQ(counts[0].GetInt(2), LiveVertices(left) + LiveVertices(right));

  Select({left});
  host.KeyStroke('I', MeshToolHost::kCtrl);
  EXPECT_EQ(Selected(), std::set<int>{right});
}

TEST_F(SelectionToolTest, KeysWithoutTheirModifierOrOnKeyUpChangeNothing)
{
  Select({left});
  for (int key : {'A', 'I', 'P'})
    host.KeyStroke(key);
  {
    MeshToolHost::Held ctrl(MeshToolHost::kCtrl);
    for (int key : {'A', 'I', 'H', 'X'})
      host.Key(key, false);
  }
  host.Key('H', false);
  EXPECT_EQ(Selected(), std::set<int>{left});
  EXPECT_TRUE(Meshes()->GetMesh(left)->IsVisible());
  EXPECT_TRUE(Meshes()->GetMesh(right)->IsVisible());
  const std::vector<twMsg> msgs = host.Drain();
  EXPECT_TRUE(MeshToolHost::Of(msgs, 0, 34).empty());
  EXPECT_TRUE(MeshToolHost::Of(msgs, 1, 36).empty());
}

TEST_F(SelectionToolTest, HHidesTheSelectedShiftHTheUnselectedAndCtrlHShowsAll)
{
  twTriMesh* l = Meshes()->GetMesh(left);
  twTriMesh* r = Meshes()->GetMesh(right);
  Select({left});
  host.KeyStroke('H');
  EXPECT_FALSE(l->IsVisible());
  EXPECT_TRUE(r->IsVisible());

  host.KeyStroke('H', MeshToolHost::kCtrl);
  EXPECT_TRUE(l->IsVisible());
  EXPECT_TRUE(r->IsVisible());

  host.KeyStroke('H', MeshToolHost::kShift);
  EXPECT_TRUE(l->IsVisible());
  EXPECT_FALSE(r->IsVisible());

  host.KeyStroke('H', MeshToolHost::kCtrl);
  EXPECT_TRUE(r->IsVisible());
}

TEST_F(SelectionToolTest, XReportsVolumeAndAreaOfTheOneSelectedMesh)
{
  Select({left});
  const Measures expected = Measure(leftSoup);
  // Ctrl does not change what the key does.
  for (const int modifiers : {MeshToolHost::kNone, MeshToolHost::kCtrl}) {
    SCOPED_TRACE(modifiers);
    host.KeyStroke('X', modifiers);
    const std::vector<twMsg> values = MeshToolHost::Of(host.Drain(), 1, 36);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0].GetFloat(0), expected.volume, 1e-4 * expected.volume);
    EXPECT_NEAR(values[0].GetFloat(1), expected.area, 1e-4 * expected.area);
  }

  for (const std::set<int>& selection : {std::set<int>{}, std::set<int>{left, right}}) {
    Select(selection);
    host.KeyStroke('X');
    EXPECT_TRUE(MeshToolHost::Of(host.Drain(), 1, 36).empty()) << selection.size() << " selected";
  }
}

TEST_F(SelectionToolTest, QAndRRequestTheQuadAndOrientationTasksWithTheToolsKind)
{
  MeshToolProbe* probe = host.Probe();
  ASSERT_NE(probe, nullptr);
  probe->Clear();
  Select({left});

  host.KeyStroke('Q');
  host.KeyStroke('Q', MeshToolHost::kCtrl);
  host.Key('Q', false);
  const std::vector<MeshToolProbe::Run> quads = probe->RunsOf(0x201B);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].opCode, 0);
  EXPECT_EQ(quads[1].opCode, 1);
  for (const MeshToolProbe::Run& run : quads) {
    EXPECT_EQ(run.targetKind, kMeshes);
    EXPECT_EQ(run.option, 0);
  }

  // R reverses with or without Ctrl.
  host.KeyStroke('R');
  host.KeyStroke('R', MeshToolHost::kCtrl);
  const std::vector<MeshToolProbe::Run> reversals = probe->RunsOf(0x2021);
  ASSERT_EQ(reversals.size(), 2u);
  for (const MeshToolProbe::Run& run : reversals) {
    EXPECT_EQ(run.opCode, 0);
    EXPECT_EQ(run.targetKind, kMeshes);
  }
  // Neither key touches the object selection.
  EXPECT_EQ(Selected(), std::set<int>{left});
}

// --- Delete and exit ---------------------------------------------------------------------------

// The delete runs on the worker; the scene is redrawn only when the tool
// hears of its end (OnTaskDone, delivered by the timer).  Waiting for the
// worker without ticking the timer separates the two.
TEST_F(SelectionToolTest, DeleteRemovesTheSelectedMeshInTheBackground)
{
  const twVec2d l = Window(kLeftCentre);
  const auto leftPixel = [&] {
    const std::vector<unsigned char> pixels = host.Pixels();
    // Rows bottom-up.
    const size_t row = static_cast<size_t>(MeshToolHost::kHeight - 1 - int(l.y));
    const size_t at = (row * MeshToolHost::kWidth + size_t(l.x)) * 3;
    return std::vector<unsigned char>(pixels.begin() + at, pixels.begin() + at + 3);
  };
  ASSERT_TRUE(host.Redraw());
  const std::vector<unsigned char> sphere = leftPixel();
  const uint32_t frame = Frames();

  Select({left});
  host.KeyStroke(MeshToolHost::kDeleteKey);
  ASSERT_TRUE(host.Pump(0));
  EXPECT_EQ(Meshes()->GetMesh(left), nullptr) << "the worker has deleted it";
  EXPECT_EQ(Frames(), frame) << "no frame before the end is delivered";
  EXPECT_EQ(leftPixel(), sphere);

  ASSERT_TRUE(host.Pump());
  EXPECT_GT(Frames(), frame) << "the end redraws the scene";
  EXPECT_NE(leftPixel(), sphere);
  EXPECT_NE(Meshes()->GetMesh(right), nullptr);

  // With nothing selected the request still goes to the worker and ends
  // through the tool: it removes nothing, and its end redraws.
  Select({});
  const uint32_t before = Frames();
  host.KeyStroke(MeshToolHost::kDeleteKey);
  ASSERT_TRUE(host.Pump(0));
  EXPECT_EQ(Frames(), before);
  ASSERT_TRUE(host.Pump());
  EXPECT_GT(Frames(), before);
  EXPECT_NE(Meshes()->GetMesh(right), nullptr);
}

TEST_F(SelectionToolTest, LeavingTheToolClearsTheObjectSelection)
{
  Select({left, right});
  ASSERT_TRUE(host.SetTool(MeshToolHost::kMeasurementTool));
  EXPECT_TRUE(Selected().empty());
}

// --- Render lists ------------------------------------------------------------------------------

std::vector<int> ShaderIds(const twPassList& list)
{
  std::vector<int> ids;
  for (const twShaderData* r : list)
    ids.push_back(r->shaderId);
  return ids;
}

TEST_F(SelectionToolTest, TheMainListIsBuiltOnceAndShownWhileTheToolIsCurrent)
{
  twDisplayMgr* display = host.App()->GetDisplayMgr();
  const int main = display->GetRedrawMode();
  ASSERT_TRUE(display->HasPass(main));
  // Point clouds (0x20000) after the grid, before the meshes.
  const std::vector<int> expected = {1,       0x30003, 9,       0x30003, 9,       0x30003, 9,       0x40000,
                                     9,       10,      11,      0x20000, 0x30001, 9,       0x30001, 0x30001,
                                     0x50000, 0x40001, 0x30005, 0x10009, 0x60000, 2,       0x10004, 8};
  EXPECT_EQ(ShaderIds(*display->GetPassList(main)), expected);

  // Once both tools have been entered, entering them again registers no
  // new list.
  ASSERT_TRUE(host.SetTool(MeshToolHost::kMeasurementTool));
  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  const int next = display->NewPassId();
  ASSERT_TRUE(host.SetTool(MeshToolHost::kMeasurementTool));
  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  EXPECT_EQ(display->NewPassId(), next);
  EXPECT_EQ(display->GetRedrawMode(), main);
}

// The switchable records of the main list, by position: the constrained
// index (1), the plain index (5) and the constrained visible meshes (14).
struct MainRecords {
  twShaderDataTriMeshIndex* constrainedIndex;
  twShaderDataTriMeshIndex* meshIndex;
  twShaderDataTriMeshVisible* constrainedVisible;
};
MainRecords RecordsOf(twPassList& list)
{
  std::vector<twShaderData*> v(list.begin(), list.end());
  return {static_cast<twShaderDataTriMeshIndex*>(v.at(1)), static_cast<twShaderDataTriMeshIndex*>(v.at(5)),
          static_cast<twShaderDataTriMeshVisible*>(v.at(14))};
}

TEST_F(SelectionToolTest, EachKindSetsUpItsRecordsAndFlags)
{
  twApp* app = host.App();
  twDisplayMgr* display = app->GetDisplayMgr();
  MainRecords plain = RecordsOf(*display->GetPassList(display->GetRedrawMode()));
  EXPECT_EQ(plain.constrainedIndex->targetKind, 1);
  EXPECT_FALSE(plain.constrainedIndex->enabled);
  EXPECT_TRUE(plain.meshIndex->enabled);
  EXPECT_FALSE(plain.constrainedVisible->enabled);
  EXPECT_TRUE(app->GetBooleanFlag(0x10105));
  EXPECT_FALSE(app->GetBooleanFlag(0x1012C));

  app->SetBooleanFlag(0x1012D, true, false);
  ASSERT_TRUE(host.SetTool(kConstrainedSelectionTool));
  const int constrainedMain = display->GetRedrawMode();
  twPassList& list = *display->GetPassList(constrainedMain);
  MainRecords constrained = RecordsOf(list);
  EXPECT_TRUE(constrained.constrainedIndex->enabled);
  EXPECT_TRUE(constrained.meshIndex->enabled);
  EXPECT_TRUE(constrained.constrainedVisible->enabled);
  EXPECT_TRUE(app->GetBooleanFlag(0x1012C));
  EXPECT_TRUE(app->GetBooleanFlag(0x10133));
  EXPECT_FALSE(app->GetBooleanFlag(0x1012A));
  // The depth clear between the plain and the constrained meshes follows
  // bool flag 0x1012D.
  std::vector<twShaderData*> v(list.begin(), list.end());
  EXPECT_TRUE(v.at(13)->enabled);

  // On a constrained-mesh tool the plain meshes' index follows 0x10105 and
  // the constrained index stands in for it.
  app->SetBooleanFlag(0x10105, false, true);
  EXPECT_FALSE(constrained.meshIndex->enabled);
  EXPECT_TRUE(constrained.constrainedIndex->enabled);
  app->SetBooleanFlag(0x1012D, false, true);
  EXPECT_FALSE(v.at(13)->enabled);
}

// --- The merge variant -------------------------------------------------------------------------

TEST_F(SelectionToolTest, TheMergeVariantSetsTheToleranceFromTheMeanEdgeLength)
{
  twApp* app = host.App();
  app->SetFloatFlag(0x44011, 2.0f, false);
  host.Drain();
  ASSERT_TRUE(host.SetTool(kMergeSelectionTool));
  const std::vector<twMsg> msgs = host.Drain();
  ASSERT_FALSE(MeshToolHost::Of(msgs, 1, 72).empty());
  EXPECT_EQ(MeshToolHost::Of(msgs, 1, 72).front().GetInt(0), 1);
  const std::vector<twMsg> distance = MeshToolHost::Of(msgs, 1, 3842);
  ASSERT_EQ(distance.size(), 1u);

  // The mean edge length of the two spheres, from the fixtures' edges.
  double sum = 0.0;
  for (const MeshFixtures::Soup* soup : {&leftSoup, &rightSoup}) {
    std::set<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>> edges;
    double length = 0.0;
    for (const auto& t : *soup)
      for (int k = 0; k < 3; ++k) {
        const twVec3f& a = t[k];
        const twVec3f& b = t[(k + 1) % 3];
        auto ka = std::make_tuple(a.x, a.y, a.z), kb = std::make_tuple(b.x, b.y, b.z);
        if (ka == kb)
          continue;
        if (edges.insert(std::minmax(ka, kb)).second)
          length += (b - a).Length();
      }
    sum += length / static_cast<double>(edges.size());
  }
  const double mean = sum / 2.0;
  const double expected = 2.0 * mean;
  EXPECT_NEAR(distance[0].GetFloat(0), expected, 0.05 * expected);

  // Leaving the merge variant clears the object selection as well.
  Select({left, right});
  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  EXPECT_TRUE(Selected().empty());
}

}  // namespace

// The NURBS surface editor (0xB0005) on the patch tools' module: the later
// of two selected surfaces is edited, the widget comes to the picked point
// P(u, v), every drag step asks the surface to move that (u, v) to the
// widget, a pick beside the surface leaves the drag inert, the cursor
// reports position and (u, v), the arrow keys do nothing, and the patch
// report names the last selected patch with a NURBS representation.
// Without the module the editor selects nothing and keeps its widget
// hidden.

#include "PatchScene.h"
#include "twMsg.h"
#include "twToolNURBSSurfaceEditor.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <list>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace nurbs_editor_test {

constexpr int kEditor = 0xB0005;
constexpr int kLeftKey = 0x25, kUpKey = 0x26, kRightKey = 0x27, kDownKey = 0x28;

struct MoveCall {
  float u, v, x, y, z;
};

std::vector<MoveCall> Moves(PatchJournal* journal)
{
  std::vector<MoveCall> out;
  for (const std::string& line : journal->Starting("Move ")) {
    MoveCall m{};
    if (std::sscanf(line.c_str(), "Move %g %g %g %g %g", &m.u, &m.v, &m.x, &m.y, &m.z) == 5)
      out.push_back(m);
  }
  return out;
}

class NURBSEditor : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(scene.Ready());
    journal = scene.Journal();
    surfaces = scene.Surfaces();
    ASSERT_NE(journal, nullptr);
    ASSERT_NE(surfaces, nullptr);
    ASSERT_GE(scene.AddSurface(1, -2.2f, -1.0f, 2.0f, 2.0f), 0);
    ASSERT_GE(scene.AddSurface(2, 0.2f, -1.0f, 2.0f, 2.0f), 0);
    ASSERT_GE(scene.AddSurface(3, -1.0f, 1.3f, 2.0f, 0.8f, false, false), 0);
    ASSERT_TRUE(scene.host.SetTool(kEditor));
    ASSERT_TRUE(scene.host.SetViewType(MeshToolHost::kFrontView));
    editor = scene.Current<twToolNURBSSurfaceEditor>();
    ASSERT_NE(editor, nullptr);
    oracle = std::make_unique<MeshOracle>(scene.host.Oracle());
  }

  twVec2d At(double x, double y) const { return oracle->Window({x, y, 0.0}); }

  // A box from the background above surface 1 to a point inside surface 2
  // takes both, surface 1 first.
  void SelectBoth(const twVec2d& releaseAt)
  {
    const twVec2d from = At(-2.5, 1.2);
    scene.host.Gesture(MeshToolHost::kLeft, {twVec2f(float(from.x), float(from.y)),
                                             twVec2f(float(releaseAt.x), float(releaseAt.y))});
  }

  twVec3d WidgetPosition()
  {
    twVec3d p;
    editor->GetWidget()->GetPosition(&p);
    return p;
  }

  PatchScene scene;
  PatchJournal* journal = nullptr;
  PatchSurfaceMgr* surfaces = nullptr;
  twToolNURBSSurfaceEditor* editor = nullptr;
  std::unique_ptr<MeshOracle> oracle;
};

TEST_F(NURBSEditor, TheLaterOfTwoSelectedSurfacesIsEditedAtThePickedPoint)
{
  const twVec2d release = At(0.9, -0.4);
  SelectBoth(release);
  EXPECT_EQ(surfaces->Selected(), (std::list<int>{1, 2}));
  EXPECT_EQ(editor->EditSurface(), 2);
  // (0.9 - 0.2) / 2 and (-0.4 + 1) / 2, within a pixel or two.
  EXPECT_NEAR(editor->PickU(), 0.35f, 0.02f);
  EXPECT_NEAR(editor->PickV(), 0.30f, 0.02f);
  ASSERT_NE(editor->GetWidgetData(), nullptr);
  EXPECT_TRUE(editor->GetWidgetData()->shown);
  const twVec3f expected = surfaces->NURBS(2)->EvaluatePoint(editor->PickU(), editor->PickV());
  const twVec3d at = WidgetPosition();
  EXPECT_NEAR(at.x, expected.x, 1e-5);
  EXPECT_NEAR(at.y, expected.y, 1e-5);
  EXPECT_NEAR(at.z, expected.z, 1e-5);
  EXPECT_NEAR(at.x, 0.9, 0.05);
}

TEST_F(NURBSEditor, EveryDragStepMovesThePickedParametersToTheWidget)
{
  SelectBoth(At(0.9, -0.4));
  const float u = editor->PickU(), v = editor->PickV();
  ASSERT_NE(u, -1.0f);
  const twVec2d grab = oracle->Window(WidgetPosition());
  journal->Clear();
  scene.host.Press(MeshToolHost::kLeft, float(grab.x), float(grab.y));
  const int steps = 3;
  for (int k = 1; k <= steps; ++k)
    scene.host.Drag(float(grab.x + 12 * k), float(grab.y));
  scene.host.Release(MeshToolHost::kLeft, float(grab.x + 12 * steps), float(grab.y));

  const std::vector<MoveCall> moves = Moves(journal);
  ASSERT_EQ(moves.size(), size_t(steps));
  for (const MoveCall& m : moves) {
    EXPECT_EQ(m.u, u);
    EXPECT_EQ(m.v, v);
  }
  EXPECT_LT(moves[0].x, moves[1].x);
  EXPECT_LT(moves[1].x, moves[2].x);
  EXPECT_NEAR(moves[0].y, -0.4, 0.05);
  // Each move is followed by the refresh of the whole parameter square.
  EXPECT_EQ(journal->Starting("RefreshRect 0 0 1 1").size(), size_t(steps));
  EXPECT_EQ(journal->Starting("RefreshTessellation -1").size(), size_t(steps));
  EXPECT_EQ(journal->Starting("RefreshControlNet -1").size(), size_t(steps));
}

TEST_F(NURBSEditor, APickBesideTheSurfaceKeepsItButTheDragChangesNothing)
{
  SelectBoth(At(0.9, -0.4));
  const twVec3d before = WidgetPosition();
  // Between the two surfaces: only the plane behind them is there.
  const twVec2d beside = At(0.0, -1.6);
  scene.host.Click(MeshToolHost::kLeft, float(beside.x), float(beside.y));
  EXPECT_EQ(editor->EditSurface(), 2);
  EXPECT_EQ(editor->PickU(), -1.0f);
  EXPECT_EQ(editor->PickV(), -1.0f);
  const twVec3d after = WidgetPosition();
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);

  journal->Clear();
  const twVec2d grab = oracle->Window(WidgetPosition());
  scene.host.Gesture(MeshToolHost::kLeft, {twVec2f(float(grab.x), float(grab.y)),
                                           twVec2f(float(grab.x + 15), float(grab.y)),
                                           twVec2f(float(grab.x + 30), float(grab.y))});
  EXPECT_TRUE(Moves(journal).empty());
  EXPECT_FALSE(journal->Starting("RefreshRect").empty()) << "the drag still ran, without a point to move";
}

// A press on the other selected surface finds texture coordinates, but
// of that surface: the edited one keeps its widget and no drag moves it.
TEST_F(NURBSEditor, APickOnAnotherSelectedSurfaceLeavesNothingToDrag)
{
  SelectBoth(At(0.9, -0.4));
  const twVec3d before = WidgetPosition();
  const twVec2d onFirst = At(-1.2, 0.0);
  scene.host.Click(MeshToolHost::kLeft, float(onFirst.x), float(onFirst.y));
  EXPECT_EQ(editor->EditSurface(), 2);
  EXPECT_EQ(editor->PickU(), -1.0f);
  EXPECT_EQ(editor->PickV(), -1.0f);
  const twVec3d after = WidgetPosition();
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);

  journal->Clear();
  const twVec2d grab = oracle->Window(WidgetPosition());
  scene.host.Gesture(MeshToolHost::kLeft, {twVec2f(float(grab.x), float(grab.y)),
                                           twVec2f(float(grab.x + 15), float(grab.y))});
  EXPECT_TRUE(Moves(journal).empty());
}

TEST_F(NURBSEditor, TheCursorReportsPositionAndTextureCoordinatesOnlyWhereThereAreSome)
{
  scene.host.Drain();
  const twVec2d on = At(-1.2, 0.5);
  scene.host.Move(float(on.x), float(on.y));
  const std::vector<twMsg> reports = MeshToolHost::Of(scene.host.Drain(), twMsg::kStatus, 16);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NEAR(reports[0].GetFloat(0), -1.2f, 0.03f);
  EXPECT_NEAR(reports[0].GetFloat(1), 0.5f, 0.03f);
  EXPECT_NEAR(reports[0].GetFloat(2), 0.0f, 1e-4f);
  EXPECT_NEAR(reports[0].GetFloat(3), 0.5f, 0.02f);
  EXPECT_NEAR(reports[0].GetFloat(4), 0.75f, 0.02f);

  struct Place {
    const char* name;
    double x, y;
  };
  for (const Place& p : {Place{"the plane behind", 0.0, -1.6}, Place{"a surface without texture coordinates", 0.0, 1.7}}) {
    SCOPED_TRACE(p.name);
    const twVec2d w = At(p.x, p.y);
    scene.host.Move(float(w.x), float(w.y));
    EXPECT_TRUE(MeshToolHost::Of(scene.host.Drain(), twMsg::kStatus, 16).empty());
  }
}

// No arrow key reaches the manipulator's Left and Right requests or moves
// the widget: nothing chooses a control point to step.
TEST_F(NURBSEditor, TheArrowKeysStepNothing)
{
  SelectBoth(At(0.9, -0.4));
  const twVec3d before = WidgetPosition();
  journal->Clear();
  for (const int key : {kLeftKey, kRightKey, kUpKey, kDownKey})
    scene.host.KeyStroke(key);
  const twVec3d after = WidgetPosition();
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.z, before.z);
  EXPECT_TRUE(journal->Lines().empty());
  EXPECT_EQ(editor->EditSurface(), 2);
}

// Walking the patch selection backwards, the first patch with a NURBS
// representation is reported: degrees, control points and knots.
TEST_F(NURBSEditor, ThePatchReportNamesTheLastSelectedPatchWithANURBS)
{
  PatchMgrDouble* patches = scene.Patches();
  ASSERT_NE(patches, nullptr);
  patches->Add(5, std::make_unique<PlaneNURBS>(journal, twVec3f(0, 0, 0), twVec3f(1, 0, 0), twVec3f(0, 1, 0)));
  patches->Add(6, nullptr);
  patches->Select(5);
  patches->Select(6);
  scene.host.Drain();
  SelectBoth(At(0.9, -0.4));
  const std::vector<twMsg> messages = scene.host.Drain();
  const int expected[6] = {1, 2, PlaneNURBS::kNu, PlaneNURBS::kNv, PlaneNURBS::kNu + 2, PlaneNURBS::kNv + 3};
  for (int k = 0; k < 6; ++k) {
    const std::vector<twMsg> notices = MeshToolHost::Of(messages, twMsg::kNotice, 43 + k);
    ASSERT_FALSE(notices.empty()) << 43 + k;
    EXPECT_EQ(notices.back().GetInt(0), expected[k]) << 43 + k;
  }
}

// The program offers no composite-surface manager: a box over the
// surfaces selects nothing and the widget stays hidden; nothing is
// reported as a patch.
TEST(NURBSEditorWithoutManagers, SelectsNothingAndKeepsTheWidgetHidden)
{
  PatchScene scene(false);
  ASSERT_TRUE(scene.Ready());
  ASSERT_EQ(scene.Surfaces(), nullptr);
  ASSERT_GE(scene.AddSurface(1, -2.2f, -1.0f, 2.0f, 2.0f), 0);
  ASSERT_TRUE(scene.host.SetTool(kEditor));
  ASSERT_TRUE(scene.host.SetViewType(MeshToolHost::kFrontView));
  auto* editor = scene.Current<twToolNURBSSurfaceEditor>();
  ASSERT_NE(editor, nullptr);
  const MeshOracle oracle = scene.host.Oracle();
  const twVec2d from = oracle.Window({-2.5, 1.2, 0.0}), to = oracle.Window({-1.0, -0.4, 0.0});
  scene.host.Drain();
  scene.host.Gesture(MeshToolHost::kLeft, {twVec2f(float(from.x), float(from.y)), twVec2f(float(to.x), float(to.y))});
  EXPECT_EQ(editor->EditSurface(), -1);
  ASSERT_NE(editor->GetWidgetData(), nullptr);
  EXPECT_FALSE(editor->GetWidgetData()->shown);
  const std::vector<twMsg> messages = scene.host.Drain();
  for (int code = 43; code <= 48; ++code)
    EXPECT_TRUE(MeshToolHost::Of(messages, twMsg::kNotice, code).empty()) << code;
  scene.host.Click(MeshToolHost::kLeft, float(to.x), float(to.y));
  EXPECT_FALSE(editor->GetWidgetData()->shown);
  for (const int key : {kLeftKey, kRightKey})
    scene.host.KeyStroke(key);
  EXPECT_EQ(editor->EditSurface(), -1);
}

}  // namespace nurbs_editor_test

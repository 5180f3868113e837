// The mesh selection variants through the kernel: the display flags the
// colour and texture tools switch and hand back, the decimation preview's
// report after a selection gesture (the removed percentage and a face-count
// run of the decimation stand-in on a copy of its default record; then the
// same on the real decimation task, which answers with the count), and the
// crystal request, which answers what its run gave.

#include "MeshFixtures.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDecimateMesh.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twToolMgr.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace selection_variants {

constexpr int kColorOp = 0x3005, kTextureOp = 0x3006, kCrystal = 0x3008, kDecimate = 0x3009;
constexpr int kCrystalTask = 0x1F00, kDecimateTask = 0x2012;
constexpr uint16_t kMsgRemovedPercent = 3841;
constexpr uint16_t kMsgRemainingFaces = 3840;

struct FlagState {
  bool shading, colours, colourEditing, texture, kept;
  long colourDisplay, colourDisplaySub, secondLayer;

  static FlagState Of(twApp* app)
  {
    return {app->GetBooleanFlag(0x10200), app->GetBooleanFlag(0x10201), app->GetBooleanFlag(0x10210),
            app->GetBooleanFlag(0x10149), app->GetBooleanFlag(0x10144), app->GetLongFlag(0x20071),
            app->GetLongFlag(0x20072),     app->GetLongFlag(0x27003)};
  }
  void Set(twApp* app) const
  {
    app->SetBooleanFlag(0x10200, shading, false);
    app->SetBooleanFlag(0x10201, colours, false);
    app->SetBooleanFlag(0x10210, colourEditing, false);
    app->SetBooleanFlag(0x10149, texture, false);
    app->SetBooleanFlag(0x10144, kept, false);
    app->SetLongFlag(0x20071, colourDisplay, false);
    app->SetLongFlag(0x20072, colourDisplaySub, false);
    app->SetLongFlag(0x27003, secondLayer, false);
  }
  friend bool operator==(const FlagState&, const FlagState&) = default;
  friend void PrintTo(const FlagState& s, std::ostream* os)
  {
    *os << "{" << s.shading << s.colours << s.colourEditing << s.texture << s.kept << ", " << s.colourDisplay << ", "
        << s.colourDisplaySub << ", " << s.secondLayer << "}";
  }
};

TEST(SelectionVariants, TheColourAndTextureToolsSwitchTheDisplayAndHandBackWhatTheyKeep)
{
  MeshToolHost host;
  ASSERT_TRUE(host.Ready());
  twApp* app = host.App();
  const struct {
    const char* name;
    int tool;
    FlagState before, inside, after;
  } cases[] = {
      // Colour editing: fixed values both ways, whatever was shown before.
      {"colour, from the defaults", kColorOp, {true, false, false, false, false, 2, 0, 0},
       {false, true, true, false, false, 2, 0, 0}, {true, false, false, false, false, 2, 0, 0}},
      {"colour, from colours shown", kColorOp, {false, true, true, true, true, 1, 3, -1},
       {false, true, true, true, true, 1, 3, -1}, {true, false, false, true, true, 1, 3, -1}},
      // Texture editing: 0x10144 comes back; the rest stays as the entry
      // left it; a negative second layer becomes 0.
      {"texture, flag on, no second layer", kTextureOp, {true, false, false, false, true, 1, 3, -1},
       {true, false, false, true, false, 2, 0, 0}, {true, false, false, true, true, 2, 0, 0}},
      {"texture, flag off, layer 2", kTextureOp, {true, false, false, false, false, 0, 1, 2},
       {true, false, false, true, false, 2, 0, 2}, {true, false, false, true, false, 2, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
    c.before.Set(app);
    ASSERT_TRUE(host.SetTool(c.tool));
    EXPECT_EQ(FlagState::Of(app), c.inside);
    ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
    EXPECT_EQ(FlagState::Of(app), c.after);
  }
}

class DecimatePreviewTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    ASSERT_GE(host.Import("ball", MeshFixtures::Sphere({0.0f, 0.0f, 0.0f}, 1.0f)), 0);
    ASSERT_TRUE(host.SetTool(kDecimate));
    ASSERT_TRUE(host.Frame());
    host.Drain();
    host.Probe()->Clear();
  }

  // A box gesture over the ball (or, with `miss`, over empty background).
  void Box(bool miss)
  {
    const MeshOracle oracle = host.Oracle();
    const twVec2d c = oracle.Window({0.0, 0.0, 0.0});
    const float dx = miss ? 250.0f : 0.0f;
    host.Gesture(MeshToolHost::kLeft, {{float(c.x) - 60 + dx, float(c.y) - 60}, {float(c.x) + dx, float(c.y)},
                                       {float(c.x) + 60 + dx, float(c.y) + 60}});
  }

  MeshToolHost host;
};

TEST_F(DecimatePreviewTest, ASelectedMeshGetsTheRemovedPercentAndAFaceCountRun)
{
  auto* defaults = dynamic_cast<twTaskDataDecimateMesh*>(host.App()->GetTaskMgr()->GetDefaultTaskData(kDecimateTask));
  ASSERT_NE(defaults, nullptr);
  defaults->percent = 25.0f;
  defaults->opCode = 0;
  defaults->scope = 0;

  Box(false);
  ASSERT_FALSE(host.App()->GetDataBaseMgr()->GetSurfaceMgr()->GetSelectionList()->empty());
  // The base reports after the gesture and after the selection run it
  // asked for: each report posts the percentage and runs the count.
  const std::vector<twMsg> removed = MeshToolHost::Of(host.Drain(), 1, kMsgRemovedPercent);
  ASSERT_FALSE(removed.empty());
  for (const twMsg& m : removed)
    EXPECT_EQ(m.GetInt(0), 75);
  const std::vector<MeshToolProbe::Run> runs = host.Probe()->RunsOf(kDecimateTask);
  ASSERT_EQ(runs.size(), removed.size());
  for (const MeshToolProbe::Run& run : runs) {
    EXPECT_EQ(run.opCode, 2);
    EXPECT_EQ(run.option, 1) << "scope: the selected meshes";
    EXPECT_NE(run.record, defaults) << "a copy runs, the default record stays";
  }
  EXPECT_EQ(defaults->opCode, 0);
  EXPECT_EQ(defaults->scope, 0);

  // A box that selects nothing reports the selection only.
  host.Probe()->Clear();
  Box(true);
  EXPECT_TRUE(host.App()->GetDataBaseMgr()->GetSurfaceMgr()->GetSelectionList()->empty());
  EXPECT_TRUE(MeshToolHost::Of(host.Drain(), 1, kMsgRemovedPercent).empty());
  EXPECT_TRUE(host.Probe()->RunsOf(kDecimateTask).empty());
}

TEST(SelectionVariants, TheDecimationPreviewOnTheRealTaskReportsTheRemainingFaces)
{
  // No test module: the decimation task is twAdvMesh's own.
  MeshToolHost host(false, {{TW_ADV_MESH_PLUGIN, "Plugins/twAdvMesh.so"},
                            {TW_MESH_SELECTION_PLUGIN, "Plugins/twMeshSelection.so"}});
  ASSERT_TRUE(host.Ready());
  ASSERT_GE(host.Import("ball", MeshFixtures::Sphere({0.0f, 0.0f, 0.0f}, 1.0f)), 0);
  ASSERT_TRUE(host.SetTool(kDecimate));
  ASSERT_TRUE(host.Frame());
  auto* defaults = dynamic_cast<twTaskDataDecimateMesh*>(host.App()->GetTaskMgr()->GetDefaultTaskData(kDecimateTask));
  ASSERT_NE(defaults, nullptr);
  defaults->percent = 25.0f;
  host.Drain();

  const twVec2d c = host.Oracle().Window({0.0, 0.0, 0.0});
  host.Gesture(MeshToolHost::kLeft, {{float(c.x) - 60, float(c.y) - 60}, {float(c.x), float(c.y)},
                                     {float(c.x) + 60, float(c.y) + 60}});
  // The selection runs in the background; its completion reports.
  ASSERT_TRUE(host.Pump());
  twSurfaceMgr* meshes = host.App()->GetDataBaseMgr()->GetSurfaceMgr();
  ASSERT_FALSE(meshes->GetSelectionList()->empty());
  const int faces = meshes->GetMesh(meshes->GetActiveObjectIndex())->GetTriSet()->GetNumLiveElements();
  ASSERT_GT(faces, 0);

  // Each report: the removed share, then the task's answer for it.
  std::vector<std::pair<int, int>> notices;
  for (const twMsg& m : host.Drain())
    if (m.msgClass == twMsg::kNotice && (m.code == kMsgRemovedPercent || m.code == kMsgRemainingFaces))
      notices.emplace_back(m.code, m.GetInt(0));
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.front(), std::make_pair(int(kMsgRemovedPercent), 75));
  int removed = 0, remaining = 0;
  for (const auto& [code, value] : notices) {
    if (code == kMsgRemovedPercent) {
      ++removed;
      EXPECT_EQ(value, 75);
    } else {
      ++remaining;
      EXPECT_EQ(value, faces / 4);
    }
  }
  EXPECT_EQ(removed, remaining) << "every report runs the count";
  EXPECT_EQ(meshes->GetMesh(meshes->GetActiveObjectIndex())->GetTriSet()->GetNumLiveElements(), faces)
      << "a preview decimates nothing";
}

TEST(SelectionVariants, TheCrystalRequestAnswersWhatItsRunGave)
{
  MeshToolHost host;
  ASSERT_TRUE(host.Ready());
  ASSERT_TRUE(host.SetTool(kCrystal));
  twToolMgr* tools = host.App()->GetToolMgr();
  MeshToolProbe* probe = host.Probe();

  // Without a record nothing runs, and nothing ran is no success.
  probe->Clear();
  EXPECT_FALSE(tools->OnTaskRequest(kCrystalTask, nullptr, true));
  EXPECT_TRUE(probe->RunsOf(kCrystalTask).empty());

  for (const bool result : {true, false}) {
    SCOPED_TRACE(result);
    probe->Clear();
    probe->SetResult(kCrystalTask, result);
    twTaskData* record = host.App()->GetTaskMgr()->CreateTaskData(kCrystalTask);
    ASSERT_NE(record, nullptr);
    record->AddRef();
    record->runMode = 2;
    EXPECT_EQ(tools->OnTaskRequest(kCrystalTask, record, true), result);
    const std::vector<MeshToolProbe::Run> runs = probe->RunsOf(kCrystalTask);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().record, record) << "the caller's record runs";
    record->Release();
  }
}

}  // namespace selection_variants

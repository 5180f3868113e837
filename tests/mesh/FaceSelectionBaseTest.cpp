// The face selection base through the registered face tools, as the
// desktop program drives them: the keys (select all, invert, quads, sharp
// edges) with the counts they report, Delete and Ctrl+Delete, the face
// selection kept between face tools and cleared by other tool families,
// the weight field (attribute 31) that exists only while a tool that keeps
// one is current, hidden meshes included, the requests run on private
// copies answering what their run answered, and a brush stroke that is
// ended when the tool is suspended or left before its release.

#include "FaceBrushTestTool.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "MeshTopologyChecker.h"
#include "ScopedEnv.h"
#include "WeightedBrushTestTool.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskMgr.h"
#include "twTool.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace face_selection_base_test {

constexpr int kFacePicker = 0x3022;
constexpr int kFaceBrush = 0x3023;
constexpr int kBoxVisible = 0x3027;
constexpr int kBoxThrough = 0x302D;
constexpr int kConstrainedBox = 0xC000B;
constexpr int kWeightAttribute = 31;
constexpr int kAltKey = 0x12;
using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;

class FaceSelectionBase : public ::testing::Test {
protected:
  // With the spies the test module watches the deletion task and the
  // three private-copy requests in place of the real tasks; without them
  // the real face feature selection runs.
  explicit FaceSelectionBase(bool spies = false)
      : spies_(spies ? std::make_unique<ScopedEnv>("TW_TEST_FACE_TASK_SPIES", "1") : nullptr),
        host(true, spies ? std::vector<std::pair<std::string, std::string>>{}
                         : std::vector<std::pair<std::string, std::string>>{
                               {TW_MESH_SELECTION_PLUGIN, "Plugins/twMeshSelection.so"}})
  {
  }

  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    sphere = host.Import("sphere", MeshFixtures::Sphere({-1.2f, 0, 0}, 1.0f, 12, 24));
    grid = host.Import("grid", MeshFixtures::Grid({0.6f, -1.0f, 0}, 0.25f, 8, 8, {{3, 3, 2, 2}}));
    ASSERT_GE(sphere, 0);
    ASSERT_GE(grid, 0);
  }

  void Enter(int toolId)
  {
    ASSERT_TRUE(host.SetTool(toolId));
    ASSERT_TRUE(host.Frame());
    oracle = std::make_unique<MeshOracle>(host.Oracle());
  }

  twSurfaceMgr* Surfaces() const { return host.App()->GetDataBaseMgr()->GetSurfaceMgr(); }
  twTriMesh* Mesh(int index) const { return Surfaces()->GetMesh(index); }
  int LiveFaces(int index) const { return Mesh(index)->GetTriSet()->GetNumLiveElements(); }
  std::set<int> Selected(int index) const { return oracle->SelectedFaces(index); }
  int SelectedCount() const { return Surfaces()->CountSelectedFaces(); }

  // A plain box over the left half of the sphere's picture.
  void BoxOverSphere()
  {
    const twVec2d c = oracle->Window({-1.2, 0, 0});
    const double r = oracle->Window({-0.2, 0, 0}).x - c.x;
    host.Gesture(MeshToolHost::kLeft, {twVec2f(c.x - r * 1.2, c.y - r * 0.5), twVec2f(c.x, c.y),
                                       twVec2f(c.x + r * 0.2, c.y + r * 0.5)});
  }

  // The last {0, 32, n} of the messages, -1 for none.
  static int LastCount(const std::vector<twMsg>& messages)
  {
    const std::vector<twMsg> counts = MeshToolHost::Of(messages, 0, 32);
    return counts.empty() ? -1 : counts.back().GetInt(0);
  }

  // A constrained mesh made from the grid, tied to a grid just below it.
  int Constrained()
  {
    const int reference = host.Import("reference", MeshFixtures::Grid({0.4f, -1.2f, -0.1f}, 0.25f, 10, 10));
    return reference < 0 ? -1 : host.BuildConstrainedMesh(grid, reference);
  }

  bool HasWeights(int index) const { return Mesh(index)->GetPointSetSlot(0)->HasAttribute(kWeightAttribute); }
  // The largest weight of the mesh; -1 without the field.
  float MaxWeight(int index) const
  {
    twPointSet* vertices = Mesh(index)->GetPointSetSlot(0);
    const float* w = vertices->GetAttributeArrayFloat(kWeightAttribute);
    if (!w)
      return -1.0f;
    float most = 0.0f;
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      most = std::max(most, w[v]);
    return most;
  }
  void SetWeights(int index, float value) const
  {
    twPointSet* vertices = Mesh(index)->GetPointSetSlot(0);
    float* w = vertices->GetAttributeArrayFloat(kWeightAttribute);
    ASSERT_NE(w, nullptr);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      w[v] = value;
  }

  // Set before the host starts the modules, which read it.
  std::unique_ptr<ScopedEnv> spies_;
  MeshToolHost host;
  int sphere = -1, grid = -1;
  std::unique_ptr<MeshOracle> oracle;
};

TEST_F(FaceSelectionBase, KeysSelectAllAndInvertWithoutCtrlAndReportTheCount)
{
  Enter(kBoxThrough);
  const int total = LiveFaces(sphere) + LiveFaces(grid);
  host.Drain();

  host.KeyStroke('A', MeshToolHost::kCtrl);
  host.KeyStroke('I', MeshToolHost::kCtrl);
  EXPECT_EQ(SelectedCount(), 0) << "Ctrl+a and Ctrl+i do nothing";
  EXPECT_EQ(LastCount(host.Drain()), -1);

  host.KeyStroke('A');
  EXPECT_EQ(SelectedCount(), total);
  EXPECT_EQ(LastCount(host.Drain()), total) << "one count for the key's press, none for its release";

  BoxOverSphere();
  const std::set<int> boxed = Selected(sphere);
  ASSERT_FALSE(boxed.empty());
  ASSERT_LT(static_cast<int>(boxed.size()), LiveFaces(sphere));
  EXPECT_TRUE(Selected(grid).empty()) << "a plain box replaces the selection";

  host.KeyStroke('I');
  EXPECT_EQ(SelectedCount(), total - static_cast<int>(boxed.size()));
  for (const int face : boxed)
    EXPECT_EQ(Selected(sphere).count(face), 0u);
  EXPECT_EQ(static_cast<int>(Selected(grid).size()), LiveFaces(grid));
  host.KeyStroke('I');
  EXPECT_EQ(Selected(sphere), boxed) << "i twice gives back the selection it started from";
  EXPECT_TRUE(Selected(grid).empty());

  host.KeyStroke('A');
  host.Drain();
  host.KeyStroke('I');
  EXPECT_EQ(SelectedCount(), 0);
  const std::vector<twMsg> messages = host.Drain();
  EXPECT_EQ(MeshToolHost::Of(messages, 1, 0).size(), 1u) << "an empty selection reports {1, 0}";
  EXPECT_EQ(LastCount(messages), -1);
}

// Switching between face tools keeps the selection; another tool family
// clears it on the way out, and a face tool entered from one starts empty.
TEST_F(FaceSelectionBase, FaceToolsShareTheSelectionOtherToolsClearIt)
{
  Enter(kBoxThrough);
  BoxOverSphere();
  const std::set<int> boxed = Selected(sphere);
  ASSERT_FALSE(boxed.empty());
  for (const int id : {kFacePicker, kFaceBrush, kBoxVisible, 0x3030, 0x303B, kFacePicker}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(host.SetTool(id));
    EXPECT_EQ(Selected(sphere), boxed);
  }
  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  EXPECT_EQ(SelectedCount(), 0);

  // A selection made under another family does not survive a face tool's
  // entry.
  Mesh(sphere)->GetTriSet()->SelectElement(0, true);
  ASSERT_EQ(SelectedCount(), 1);
  ASSERT_TRUE(host.SetTool(kFacePicker));
  EXPECT_EQ(SelectedCount(), 0);
}

// The face feature selection keys run the real task; q asks the quad task
// (the test module's spy) for the selected faces, pairing without Ctrl and
// dissolving with it.
TEST_F(FaceSelectionBase, QuadAndSharpEdgeKeys)
{
  // Cells ten times as long as they are high: every triangle is thinner
  // than 10 degrees, so from one selected face t grows over the inner
  // faces (those whose corners all have closed fans).
  MeshFixtures::Soup slivers = MeshFixtures::Grid({-1.0f, 0, 0}, 0.5f, 8, 8);
  for (MeshFixtures::Triangle& t : slivers)
    for (twVec3f& p : t)
      p.y = -3.0f + 0.1f * p.y;
  const int thin = host.Import("slivers", slivers);
  ASSERT_GE(thin, 0);
  Enter(kFacePicker);
  MeshToolProbe* probe = host.Probe();

  twTriSet* faces = Mesh(thin)->GetTriSet();
  // A face of the fourth row's fourth cell, well inside.
  faces->SelectElement(2 * (3 * 8 + 3), true);
  host.KeyStroke('T');
  const std::set<int> grown = Selected(thin);
  EXPECT_GT(grown.size(), 20u);
  EXPECT_LT(static_cast<int>(grown.size()), LiveFaces(thin)) << "not the faces along the border";
  EXPECT_TRUE(Selected(sphere).empty());

  probe->Clear();
  host.KeyStroke('Q');
  host.KeyStroke('Q', MeshToolHost::kCtrl);
  const std::vector<MeshToolProbe::Run> runs = probe->RunsOf(0x201B);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].opCode, 0);
  EXPECT_EQ(runs[1].opCode, 1);
  for (const MeshToolProbe::Run& run : runs) {
    EXPECT_EQ(run.option, 1) << "the selected faces";
    EXPECT_EQ(run.targetKind, kMeshes);
  }
}

// Quick deletion of the selected faces; with Ctrl the repairing deletion,
// whose result the topology checker passes.
TEST_F(FaceSelectionBase, DeleteRemovesTheSelectedFacesCtrlDeleteRepairsAround)
{
  Enter(kBoxThrough);
  const int before = LiveFaces(grid), sphereFaces = LiveFaces(sphere);
  const twVec2d a = oracle->Window({0.6, -1.0, 0}), b = oracle->Window({1.1, 0.0, 0});
  host.Gesture(MeshToolHost::kLeft, {twVec2f(a.x - 3, a.y + 3), twVec2f(b.x, b.y)});
  const int boxed = static_cast<int>(Selected(grid).size());
  ASSERT_GT(boxed, 0);
  ASSERT_LT(boxed, before);
  ASSERT_TRUE(host.KeyStrokeRun(MeshToolHost::kDeleteKey, MeshToolHost::kCtrl));
  ASSERT_EQ(twApi_GetModifierKeyState(MeshToolHost::kCtrlKey), 1) << "Ctrl is up: the keys below are plain";
  EXPECT_EQ(LiveFaces(grid), before - boxed);
  EXPECT_TRUE(CheckTopology(*Mesh(grid)));
  EXPECT_EQ(LiveFaces(sphere), sphereFaces) << "the other mesh keeps its faces";

  // The whole sphere, a piece of its own: the quick deletion takes it.
  host.KeyStroke('A');
  Mesh(grid)->GetTriSet()->ClearElementSelection();
  ASSERT_EQ(SelectedCount(), sphereFaces);
  ASSERT_TRUE(host.KeyStrokeRun(MeshToolHost::kDeleteKey));
  EXPECT_EQ(Surfaces()->GetMesh(sphere), nullptr) << "an empty mesh goes";
  EXPECT_EQ(LiveFaces(grid), before - boxed);
}

// A cut requested through the tool runs the kernel's cut on a copy: the
// selected faces come apart from the rest, each side with its own border
// vertices, and the mesh stays sound.
TEST_F(FaceSelectionBase, ACutRequestSeparatesTheSelectedFaces)
{
  Enter(kBoxThrough);
  const twVec2d a = oracle->Window({0.6, -1.0, 0}), b = oracle->Window({1.1, 0.0, 0});
  host.Gesture(MeshToolHost::kLeft, {twVec2f(a.x - 3, a.y + 3), twVec2f(b.x, b.y)});
  ASSERT_FALSE(Selected(grid).empty());
  const int vertices = Mesh(grid)->GetPointSetSlot(0)->GetNumLiveElements();
  twTaskMgr* tasks = host.App()->GetTaskMgr();
  twTaskData* request = tasks->CreateTaskData(0x2016);
  ASSERT_NE(request, nullptr);
  request->AddRef();
  request->opCode = 0;
  twTool* tool = host.App()->GetToolMgr()->GetCurrentTool();
  EXPECT_TRUE(tool->OnTaskRequest(0x2016, request, true));
  request->Release();
  EXPECT_GT(Mesh(grid)->GetPointSetSlot(0)->GetNumLiveElements(), vertices);
  EXPECT_TRUE(CheckTopology(*Mesh(grid)));
}

// The delete requests with their operations, the spy standing in for the
// deletion task: 5 without Ctrl, 2 with Ctrl on meshes, 8 on constrained
// meshes.
class FaceSelectionBaseSpies : public FaceSelectionBase {
protected:
  FaceSelectionBaseSpies() : FaceSelectionBase(true) {}
};

TEST_F(FaceSelectionBaseSpies, DeleteOperationsByKindAndCtrl)
{
  const int constrained = Constrained();
  ASSERT_GE(constrained, 0);
  const struct {
    int tool;
    int modifiers;
    int operation;
    int kind;
  } rows[] = {
      {kBoxThrough, MeshToolHost::kNone, 5, kMeshes},
      {kBoxThrough, MeshToolHost::kCtrl, 2, kMeshes},
      {kConstrainedBox, MeshToolHost::kNone, 5, kConstrainedMeshes},
      {kConstrainedBox, MeshToolHost::kCtrl, 8, kConstrainedMeshes},
  };
  MeshToolProbe* probe = host.Probe();
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.tool << " " << row.modifiers);
    ASSERT_TRUE(host.SetTool(row.tool));
    probe->Clear();
    ASSERT_TRUE(host.KeyStrokeRun(MeshToolHost::kDeleteKey, row.modifiers));
    const std::vector<MeshToolProbe::Run> runs = probe->RunsOf(0x200B);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].opCode, row.operation);
    EXPECT_EQ(runs[0].targetKind, row.kind);
  }
}

// Each key asks the face feature selection for its mode, on its key's
// press only; Ctrl keeps i from inverting.
TEST_F(FaceSelectionBaseSpies, FeatureKeysAskForTheirSelectionModes)
{
  ASSERT_TRUE(host.SetTool(kBoxVisible));
  MeshToolProbe* probe = host.Probe();
  const struct {
    int key, modifiers;
    std::vector<int> modes;
  } rows[] = {
      {'I', MeshToolHost::kNone, {2}},
      {'I', MeshToolHost::kCtrl, {}},
      {'S', MeshToolHost::kNone, {51}},
      {'T', MeshToolHost::kNone, {7}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << static_cast<char>(row.key) << " " << row.modifiers);
    probe->Clear();
    host.KeyStroke(row.key, row.modifiers);
    std::vector<int> modes;
    for (const MeshToolProbe::Run& run : probe->RunsOf(0x2003)) {
      modes.push_back(run.option);
      EXPECT_EQ(run.targetKind, kMeshes);
    }
    EXPECT_EQ(modes, row.modes);
  }
}

// The three requests run on a private copy whose results come back, and
// answer what the run answered.
TEST_F(FaceSelectionBaseSpies, PrivateCopyRequestsAnswerTheRunsResult)
{
  ASSERT_TRUE(host.SetTool(kFacePicker));
  twTool* tool = host.App()->GetToolMgr()->GetCurrentTool();
  twTaskMgr* tasks = host.App()->GetTaskMgr();
  MeshToolProbe* probe = host.Probe();
  for (const int taskId : {0x2003, 0x200F, 0x2016}) {
    for (const bool result : {true, false}) {
      SCOPED_TRACE(testing::Message() << std::hex << taskId << " " << result);
      probe->Clear();
      probe->SetResult(taskId, result);
      twTaskData* request = tasks->CreateTaskData(taskId);
      ASSERT_NE(request, nullptr);
      request->AddRef();
      request->targetKind = 0;
      request->status = 0;
      EXPECT_EQ(tool->OnTaskRequest(taskId, request, false), result);
      const std::vector<MeshToolProbe::Run> runs = probe->RunsOf(taskId);
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_NE(runs[0].record, request) << "the request itself never runs";
      EXPECT_EQ(runs[0].targetKind, kMeshes);
      EXPECT_EQ(request->status, MeshToolProbe::kRunMark + 1) << "the run's results are copied back";
      request->Release();
    }
    probe->SetResult(taskId, true);
  }
  // Without a record nothing runs.
  probe->Clear();
  EXPECT_FALSE(tool->OnTaskRequest(0x2003, nullptr, false));
  EXPECT_TRUE(probe->RunsOf(0x2003).empty());
}

// Attribute 31 exists on every mesh of the kind exactly while a tool with
// the weight field is current: a mesh hidden meanwhile loses it too.  The
// middle button and Esc put every weight back to 0.
TEST_F(FaceSelectionBase, TheWeightFieldLivesWhileTheToolIsCurrent)
{
  const int constrained = Constrained();
  ASSERT_GE(constrained, 0);
  Enter(FaceBrushTestTool::kWeightPickerId);
  for (const int mesh : {sphere, grid}) {
    EXPECT_TRUE(HasWeights(mesh));
    EXPECT_EQ(MaxWeight(mesh), 0.0f);
  }
  EXPECT_FALSE(HasWeights(constrained)) << "another kind has no field";

  const struct {
    const char* name;
    std::function<void()> reset;
  } resets[] = {
      {"middle button", [&] { host.Click(MeshToolHost::kMiddle, 5, 5); }},
      {"Esc", [&] { host.KeyStroke(MeshToolHost::kEscapeKey); }},
  };
  for (const auto& row : resets) {
    SCOPED_TRACE(row.name);
    SetWeights(sphere, 0.5f);
    SetWeights(grid, 0.25f);
    Mesh(grid)->SetVisible(false, false);
    row.reset();
    EXPECT_EQ(MaxWeight(sphere), 0.0f);
    EXPECT_EQ(MaxWeight(grid), 0.0f) << "hidden meshes too";
    Mesh(grid)->SetVisible(true, false);
  }

  Mesh(grid)->SetVisible(false, false);
  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  EXPECT_FALSE(HasWeights(sphere));
  EXPECT_FALSE(HasWeights(grid)) << "a mesh hidden while the tool was current keeps no field";

  // A face tool without the field creates none, Esc included.
  Enter(kFacePicker);
  host.KeyStroke(MeshToolHost::kEscapeKey);
  EXPECT_FALSE(HasWeights(sphere));
  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  EXPECT_FALSE(HasWeights(sphere));
}

// A stroke writes weights that its end puts back to 0 (the test brush
// keeps none).  Suspended (Alt holds the navigation tool) or left before
// the release, the tool ends the stroke first; the release that follows
// ends nothing more.
TEST_F(FaceSelectionBase, AStrokeOpenWhenTheToolIsSuspendedOrLeftIsEndedFirst)
{
  Enter(FaceBrushTestTool::kToolId);
  MeshToolProbe* probe = host.Probe();
  const int id = FaceBrushTestTool::kToolId;
  const twVec2d c = oracle->Window({-1.2, 0, 0});
  const auto strokeStart = [&] {
    probe->Clear();
    host.Press(MeshToolHost::kLeft, static_cast<float>(c.x), static_cast<float>(c.y));
    host.Drag(static_cast<float>(c.x + 4), static_cast<float>(c.y));
    ASSERT_EQ(probe->CallsOf(id, "OnStrokeApplied").size(), 1u);
    ASSERT_EQ(probe->CallsOf(id, "OnDragStrokeApplied").size(), 1u);
    ASSERT_GT(MaxWeight(sphere), 0.0f) << "the weighted collection wrote weights";
  };

  strokeStart();
  host.Release(MeshToolHost::kLeft, static_cast<float>(c.x + 4), static_cast<float>(c.y));
  EXPECT_EQ(probe->CallsOf(id, "OnStrokeFinished").size(), 1u);
  EXPECT_EQ(MaxWeight(sphere), 0.0f);

  strokeStart();
  host.Key(kAltKey, true);
  EXPECT_EQ(probe->CallsOf(id, "OnStrokeFinished").size(), 1u) << "suspended mid-stroke";
  EXPECT_EQ(MaxWeight(sphere), 0.0f);
  host.Key(kAltKey, false);
  ASSERT_EQ(host.App()->GetToolMgr()->GetCurrentToolID(), id);
  host.Release(MeshToolHost::kLeft, static_cast<float>(c.x + 4), static_cast<float>(c.y));
  EXPECT_EQ(probe->CallsOf(id, "OnStrokeFinished").size(), 1u) << "the stroke was ended already";

  strokeStart();
  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  EXPECT_EQ(probe->CallsOf(id, "OnStrokeFinished").size(), 1u) << "left mid-stroke";
  EXPECT_FALSE(HasWeights(sphere));
  EXPECT_EQ(SelectedCount(), 0);
}

// A weighted brush that keeps no weights lets go of the brushed faces at
// the release.  Suspended or left for another face tool (which keeps the
// selection it finds) before the release, it lets go of them just the
// same, and its weights are back to 0.
TEST_F(FaceSelectionBase, AWeightedStrokeEndedEarlyLeavesNoFaceSelected)
{
  Enter(WeightedBrushTestTool::kToolId);
  const twVec2d c = oracle->Window({-1.2, 0, 0});
  const float x = static_cast<float>(c.x), y = static_cast<float>(c.y);
  const auto strokeStart = [&] {
    host.Press(MeshToolHost::kLeft, x, y);
    host.Drag(x + 4, y);
    ASSERT_GT(SelectedCount(), 0) << "the stroke brushed faces";
    ASSERT_GT(MaxWeight(sphere), 0.0f) << "and weighted their vertices";
  };

  strokeStart();
  host.Release(MeshToolHost::kLeft, x + 4, y);
  EXPECT_EQ(SelectedCount(), 0);
  EXPECT_EQ(MaxWeight(sphere), 0.0f);

  strokeStart();
  host.Key(kAltKey, true);
  EXPECT_EQ(SelectedCount(), 0) << "suspended mid-stroke";
  EXPECT_EQ(MaxWeight(sphere), 0.0f);
  host.Key(kAltKey, false);
  ASSERT_EQ(host.App()->GetToolMgr()->GetCurrentToolID(), WeightedBrushTestTool::kToolId);
  host.Release(MeshToolHost::kLeft, x + 4, y);

  strokeStart();
  ASSERT_TRUE(host.SetTool(kFacePicker));
  EXPECT_EQ(SelectedCount(), 0) << "left mid-stroke for another face tool";
  EXPECT_FALSE(HasWeights(sphere));
}

}  // namespace face_selection_base_test

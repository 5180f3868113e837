// The drawing side of the mesh-tool base: its seven lists, built on the
// first Enter and only switched afterwards, their set-up for each object
// kind the base knows, the records it keeps for the tasks it requests, and
// the final step Exit always runs.

#include "MeshTestTool.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twShaderData.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataCompSurfaceDefault.h"
#include "twShaderDataMarker.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshVisible.h"
#include "twTaskData.h"
#include "twTaskDataDecimateMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataEdgeInfo.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataPlaneSectionCurve.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSubdivideMesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// GoogleTest constructs a new fixture object, and with it a new host_, for each test. The first
// test depends on this: it expects the tool's list ids to be still -1, which holds only while no
// earlier Enter has run on that tool.
class SelectionBaseListsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so the tests may use host_ and
    // display_ without checking them again.
    ASSERT_TRUE(host_.Ready());
    display_ = host_.App()->GetDisplayMgr();
  }

  MeshToolHost host_;
  // Borrowed from the host's app and not released here; it is set only once the host has reported
  // ready.
  twDisplayMgr* display_ = nullptr;
};

TEST_F(SelectionBaseListsTest, TheSevenListsAreBuiltOnTheFirstEnterOnly)
{
  // The tool is fetched before it is made current, which is the only moment at which its lists can
  // still be seen unbuilt.
  MeshTestTool* tool = host_.Tool(kModeOneTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->lists.mainList, -1) << "nothing before the first Enter";
  ASSERT_TRUE(host_.SetTool(kModeOneTool));
  // The lambda reads the tool's fields anew on each call, so calling it after the second Enter
  // gives the ids of that moment. The main list comes first, and first[0] below relies on that
  // place.
  const auto ids = [&] {
    const auto& l = tool->lists;
    return std::vector<int>{l.mainList, l.selectionList, l.pickList, l.backgroundList,
                            l.layerList, l.overlayList, l.uvList};
  };
  const std::vector<int> first = ids();
  for (const int id : first) {
    EXPECT_NE(id, -1);
    EXPECT_TRUE(display_->HasPass(id)) << id;
  }
  EXPECT_EQ(display_->GetRedrawMode(), tool->lists.mainList) << "the tool shows its main list";
  EXPECT_EQ(host_.Probe()->CallsOf(kModeOneTool, "AfterBuildLists").size(), 1u);
  EXPECT_EQ(host_.Probe()->CallsOf(kModeOneTool, "BeforeBuildMainList").size(), 1u);
  const twPassList* main = display_->GetPassList(first[0]);
  ASSERT_NE(main, nullptr);
  // Equal ids alone would not show that a list was refilled under its old id. The address of its
  // first record is kept as well and compared after the second Enter.
  const twShaderData* firstRecord = main->front();

  // Going to tool 0 and back makes the tool leave and enter again. The probe is not cleared in
  // between, so its call count covers both Enters and must still be 1.
  ASSERT_TRUE(host_.SetTool(0));
  ASSERT_TRUE(host_.SetTool(kModeOneTool));
  EXPECT_EQ(ids(), first) << "a second Enter builds no list";
  EXPECT_EQ(display_->GetPassList(first[0])->front(), firstRecord) << "nor new records";
  EXPECT_EQ(host_.Probe()->CallsOf(kModeOneTool, "BeforeBuildMainList").size(), 1u);
  EXPECT_EQ(display_->GetRedrawMode(), tool->lists.mainList);
}

// The main list in its order, with the records a mesh tool leaves off.
TEST_F(SelectionBaseListsTest, TheMainListOfAMeshToolHoldsItsRecordsInOrder)
{
  ASSERT_TRUE(host_.SetTool(kModeOneTool));
  MeshTestTool* tool = host_.Tool(kModeOneTool);
  // Point clouds (0x20000) are drawn after the grid and before the meshes.
  const std::vector<std::pair<int, bool>> expected = {
      {1, true},        {0x30003, false}, {9, false},       {0x30003, false}, {9, false},
      {0x30003, true},  {9, false},       {0x40000, false}, {9, true},        {10, true},
      {11, true},       {0x20000, true},  {0x30001, true},  {9, false},       {0x30001, false},
      {0x30001, false}, {0x50000, false}, {0x40001, true},  {0x30005, false}, {0x10009, true},
      {0x60000, true},  {2, true},        {0x10004, true},  {8, true}};
  // Each pair is a record's type and whether it is switched on. Whole vectors are compared, so
  // order, number and switches are all fixed. Types repeat, and only their position tells them
  // apart: 0x30003 stands second, fourth and sixth here, off, off and on. A record added to a list
  // needs its pair at the same place in the table.
  EXPECT_EQ(MeshToolHost::ListContents(tool->lists.mainList), expected);
  const std::vector<std::pair<int, bool>> selection = {
      {0x30001, true}, {0x30001, false}, {0x30001, false}, {0x60000, true}};
  EXPECT_EQ(MeshToolHost::ListContents(tool->lists.selectionList), selection);
  const std::vector<std::pair<int, bool>> pick = {{1, true}, {0x30003, true}, {10, true}, {9, true}, {0x30001, true}};
  EXPECT_EQ(MeshToolHost::ListContents(tool->lists.pickList), pick);
  const std::vector<std::pair<int, bool>> background = {{1, true}, {9, true}, {0x30001, true}};
  EXPECT_EQ(MeshToolHost::ListContents(tool->lists.backgroundList), background);
  // The overlay list keeps 0x40002 and 0x40001 switched off after Enter, while the same type
  // 0x40001 is on in the main and uv lists: a switch belongs to one record in one list, not to the
  // type.
  const std::vector<std::pair<int, bool>> overlay = {{1, true},       {0x40002, false}, {0x40001, false},
                                                     {0x10009, true}, {0x60000, true},  {8, true}};
  EXPECT_EQ(MeshToolHost::ListContents(tool->lists.overlayList), overlay);
  const std::vector<std::pair<int, bool>> uv = {{1, true},       {9, false},       {0x30001, true},
                                                {9, false},      {0x30001, false}, {0x50000, false},
                                                {0x40001, true}, {0x60000, true},  {8, true}};
  EXPECT_EQ(MeshToolHost::ListContents(tool->lists.uvList), uv);
  // This is not simply a shorter main list: 11 comes before 10 here, after it in the main list,
  // and 8 appears twice, the second time as the last record.
  const std::vector<std::pair<int, bool>> layer = {
      {1, true},       {0x30003, false}, {0x30003, false}, {0x30003, true},  {9, false},
      {0x40000, false}, {9, true},       {11, true},       {10, true},       {0x30001, true},
      {9, false},      {0x30001, false}, {0x50000, false}, {0x40001, true},  {2, true},
      {8, true},       {0x40002, false}, {0x60000, true},  {8, true}};
  EXPECT_EQ(MeshToolHost::ListContents(tool->lists.layerList), layer);
}

// Enter sets the flags and switches the records of its object kind; every
// flag is first set the other way so that each one is seen to change.
TEST_F(SelectionBaseListsTest, EnterSetsUpTheFlagsAndRecordsOfEachObjectKind)
{
  // The value a flag must have after Enter; the loop below seeds the opposite.
  struct Flag {
    int id;
    bool on;
  };
  // One object kind with the flags its Enter must set and a function that checks the render
  // records afterwards. The checks are code rather than data because each kind touches different
  // fields.
  struct KindRow {
    int kind;
    std::vector<Flag> flags;
    std::function<void(const twMeshToolRenderLists&)> records;
  };
  // The order of the rows matters: row k is tested on tool kKindToolId + k, so a new kind has to
  // be added at the place where the test tool lists it.
  const std::vector<KindRow> rows = {
      {0x12000000,
       {{0x10105, true}, {0x1012A, false}, {0x1012B, false}, {0x1012C, false}},
       [](const twMeshToolRenderLists& l) {
         EXPECT_FALSE(l.meshIndexConstrained->enabled);
         EXPECT_FALSE(l.clearAfterConstrained->enabled);
         EXPECT_FALSE(l.meshVisibleConstrained->enabled);
         EXPECT_TRUE(l.selMeshVisible->enabled);
         EXPECT_EQ(l.selMeshVisible->renderStyle, 2);
         EXPECT_FALSE(l.selMeshVisibleConstrained->enabled);
         EXPECT_EQ(l.selMeshVisibleStyle4->targetKind, 0);
         EXPECT_TRUE(l.uvMeshVisible->enabled);
         EXPECT_FALSE(l.uvMeshVisibleConstrained->enabled);
       }},
      {0x1A000000,
       {{0x1012A, false}, {0x1012B, false}, {0x1012C, true}, {0x10133, true}},
       [](const twMeshToolRenderLists& l) {
         // The records have different types, and a braced list in a range-for needs a single one,
         // hence the casts to the common base.
         for (const twShaderData* r : {static_cast<twShaderData*>(l.meshIndexConstrained),
                                       static_cast<twShaderData*>(l.clearAfterConstrained),
                                       static_cast<twShaderData*>(l.meshVisibleConstrained),
                                       static_cast<twShaderData*>(l.layerIndexConstrained),
                                       static_cast<twShaderData*>(l.layerMeshVisibleConstrained),
                                       static_cast<twShaderData*>(l.meshIndex),
                                       static_cast<twShaderData*>(l.meshVisible),
                                       static_cast<twShaderData*>(l.uvMeshVisibleConstrained)})
           EXPECT_TRUE(r->enabled);
         EXPECT_FALSE(l.selMeshVisible->enabled);
         EXPECT_FALSE(l.uvMeshVisible->enabled);
         EXPECT_FALSE(l.uvCompSurface->enabled);
         EXPECT_TRUE(l.selMeshVisibleConstrained->enabled);
         EXPECT_EQ(l.selMeshVisibleConstrained->renderStyle, 2);
         EXPECT_EQ(l.selMeshVisibleStyle4->targetKind, 1);
         // This flag is not among the row's seeded flags, so its value may be either. The test
         // reads it and expects the three depth-clearing records to agree with it.
         const bool depth = twApi_GetBooleanFlag(0x1012D) != 0;
         EXPECT_EQ(l.clearDepth->enabled, depth);
         EXPECT_EQ(l.layerClearDepth->enabled, depth);
         EXPECT_EQ(l.uvClearDepth2->enabled, depth);
       }},
      {0x18000000,
       {{0x10F01, true}, {0x10105, false}, {0x1012A, false}, {0x1012C, false}, {0x1012B, true}, {0x1210E, true},
        {0x1220F, false}},
       [](const twMeshToolRenderLists& l) {
         // The same record serves two kinds and is told apart by this value: 3 for 0x18000000
         // here, 2 for 0x19000000 in the next row.
         EXPECT_EQ(l.meshIndexKind->targetKind, 3);
         EXPECT_TRUE(l.meshIndexKind->enabled);
         EXPECT_TRUE(l.meshVisibleKind->enabled);
         EXPECT_TRUE(l.compSurface->enabled);
       }},
      {0x19000000,
       {{0x10105, true}, {0x1012B, false}, {0x1012C, false}, {0x1012A, true}, {0x1210E, false}, {0x1220F, true},
        {0x12215, true}},
       [](const twMeshToolRenderLists& l) {
         EXPECT_EQ(l.meshIndexKind->targetKind, 2);
         EXPECT_TRUE(l.meshIndexKind->enabled);
         EXPECT_TRUE(l.compSurface->enabled);
         EXPECT_TRUE(l.layerIndexKind->enabled);
         EXPECT_TRUE(l.uvCompSurface->enabled);
         EXPECT_TRUE(l.layerCompSurface->enabled);
         EXPECT_FALSE(l.layerCompSurface->flagC);
         EXPECT_EQ(l.clearBackground->clearMode, 3);
         EXPECT_FALSE(l.uvMeshVisible->enabled);
         EXPECT_FALSE(l.uvMeshVisibleConstrained->enabled);
         EXPECT_FALSE(l.marker->enabled);
         EXPECT_FALSE(l.layerMarker->enabled);
       }},
  };
  for (size_t k = 0; k < rows.size(); ++k) {
    const KindRow& row = rows[k];
    SCOPED_TRACE(::testing::Message() << std::hex << row.kind);
    // The previous row's tool is left before the flags are turned round, so that it is not current
    // while they change and the SetTool below is what sets them.
    host_.SetTool(0);
    // For 0x1A000000, for example, 0x1012C must end on and is therefore seeded with 0; the next
    // row wants it off and seeds 1. Without this a flag left over from the row before could pass
    // unset.
    for (const Flag& f : row.flags)
      twApi_SetBooleanFlag(f.id, f.on ? 0 : 1);
    const int id = MeshTestTool::kKindToolId + static_cast<int>(k);
    MeshTestTool* tool = host_.Tool(id);
    ASSERT_NE(tool, nullptr);
    // Guards the pairing of row and tool: if the two orders drift apart, the test stops here
    // instead of checking one kind against another's expectations.
    ASSERT_EQ(tool->ObjectKind(), row.kind);
    ASSERT_TRUE(host_.SetTool(id));
    for (const Flag& f : row.flags)
      EXPECT_EQ(twApi_GetBooleanFlag(f.id) != 0, f.on) << "flag " << std::hex << f.id;
    row.records(tool->lists);
    ASSERT_NE(tool->selectionData, nullptr);
    EXPECT_EQ(tool->selectionData->targetKind, row.kind);
    ASSERT_NE(tool->edgeInfoData, nullptr);
    EXPECT_EQ(tool->edgeInfoData->targetKind, row.kind);
  }
}

// Records of registered tasks are made once, with one reference and the
// tool's kind; a task no module registers leaves its record null.
TEST_F(SelectionBaseListsTest, TheToolKeepsARecordForEachRegisteredTaskItRequests)
{
  MeshTestTool* tool = host_.Tool(kModeOneTool);
  ASSERT_TRUE(host_.SetTool(kModeOneTool));
  // An ASSERT inside a void lambda returns from the lambda only, so one missing record is reported
  // under its name and the remaining checks still run.
  const auto check = [&](const char* name, twTaskData* record) {
    SCOPED_TRACE(name);
    ASSERT_NE(record, nullptr);
    // At least one reference, not exactly one, since this test does not rule out other holders.
    // The exact count is checked on a fresh tool in the next test.
    EXPECT_GE(record->refCount, 1);
    EXPECT_EQ(record->targetKind, 0x12000000);
  };
  check("selection", tool->selectionData);
  check("second selection", tool->selectionData2);
  check("delete", tool->deleteData);
  check("edge info", tool->edgeInfoData);
  // Spies of the test module stand behind these.
  check("smooth", static_cast<twTaskData*>(tool->smoothData));
  check("sculpt", static_cast<twTaskData*>(tool->sculptData));
  check("decimate", static_cast<twTaskData*>(tool->decimateData));
  check("subdivide", static_cast<twTaskData*>(tool->subdivideData));
  check("plane section", static_cast<twTaskData*>(tool->planeSectionData));
  check("per-vertex attribute", tool->perVertexData);
  EXPECT_EQ(tool->pvlData, nullptr) << "no module registers 0x2033";
  // The address is kept across a leave and a second Enter; a record made anew while the old one is
  // still held would have another address.
  const twTaskData* selection = tool->selectionData;
  ASSERT_TRUE(host_.SetTool(0));
  ASSERT_TRUE(host_.SetTool(kModeOneTool));
  EXPECT_EQ(static_cast<const twTaskData*>(tool->selectionData), selection) << "made once";
}

// A destroyed tool gives back the one reference it holds on each record,
// exactly once, and empties its lists in the display manager before their
// records go, so the kernel's shutdown leaks neither and no later frame
// reaches a freed render record.
TEST_F(SelectionBaseListsTest, ADestroyedToolReleasesEachRecordOnceAndEmptiesItsLists)
{
  // Put back at the end, so that the display is not left showing a list of the destroyed tool.
  const int shown = display_->GetRedrawMode();
  // The test owns this tool itself, so it can choose the moment of destruction with reset().
  std::unique_ptr<MeshTestTool> tool(host_.NewTool(1));
  ASSERT_NE(tool, nullptr);
  // The app and an id are given by hand, and before Enter, which builds the lists and records.
  tool->SetApp(host_.App());
  tool->SetID(kModeTool + 99);
  tool->Enter(false);

  // The pointers are copied out because the tool's own fields are gone after reset().
  const std::vector<std::pair<const char*, twTaskData*>> records = {
      {"selection", tool->selectionData},
      {"second selection", tool->selectionData2},
      {"delete", tool->deleteData},
      {"edge info", tool->edgeInfoData},
      {"smooth", tool->smoothData},
      {"sculpt", tool->sculptData},
      {"decimate", tool->decimateData},
      {"subdivide", tool->subdivideData},
      {"plane section", tool->planeSectionData},
      {"per-vertex attribute", tool->perVertexData},
  };
  for (const auto& [name, record] : records) {
    SCOPED_TRACE(name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->refCount, 1) << "the tool's own reference";
    // The test's reference keeps the record readable after the tool is gone. The count goes from 1
    // to 2 here and must be back at 1 after the destruction; 2 would mean the tool never released
    // it.
    record->AddRef();
  }
  // This reference points into the tool and must not be used after reset(). The ids are therefore
  // copied as plain integers, which can still be looked up in the display manager.
  const twMeshToolRenderLists& lists = tool->lists;
  const std::vector<int> ids = {lists.mainList,  lists.selectionList, lists.pickList, lists.backgroundList,
                                lists.layerList, lists.overlayList,   lists.uvList};
  // The lists must hold something beforehand, or finding them empty afterwards would prove
  // nothing.
  for (const int id : ids)
    ASSERT_FALSE(MeshToolHost::ListContents(id).empty()) << std::hex << id;

  tool.reset();
  for (const auto& [name, record] : records) {
    SCOPED_TRACE(name);
    EXPECT_EQ(record->refCount, 1) << "only the test's reference is left";
    // Gives up the test's reference, the last one when the check above holds.
    record->Release();
  }
  for (const int id : ids)
    EXPECT_TRUE(MeshToolHost::ListContents(id).empty()) << std::hex << id;
  display_->SetRedrawMode(shown);
}

// Exit always runs the delete task's final step, also when nothing was
// ever selected; the meshes stay.
TEST_F(SelectionBaseListsTest, ExitRunsTheDeleteTasksFinalStep)
{
  // The final step is the delete task's operation 4, which takes only empty meshes. A sphere with
  // faces is there to show that it is spared.
  const int mesh = host_.Import("sphere", MeshFixtures::Sphere({0, 0, 0}, 1.0f));
  ASSERT_GE(mesh, 0);
  MeshTestTool* tool = host_.Tool(kModeOneTool);
  ASSERT_TRUE(host_.SetTool(kModeOneTool));
  ASSERT_NE(tool->deleteData, nullptr);
  // Cleared after Enter, so that the 4 found below can only have been written while the tool was
  // being left.
  static_cast<twTaskData*>(tool->deleteData)->opCode = 0;
  ASSERT_TRUE(host_.SetTool(0));
  EXPECT_EQ(static_cast<twTaskData*>(tool->deleteData)->opCode, 4);
  EXPECT_NE(host_.Oracle().Mesh(mesh), nullptr);
}

}  // namespace

namespace {

// A constrained-mesh tool follows two display flags: which index record
// draws, and whether the depth is cleared between the layers.
TEST_F(SelectionBaseListsTest, AConstrainedMeshToolFollowsItsDisplayFlags)
{
  // Index 1 is the constrained kind, 0x1A000000, in the same order as the rows of the set-up test
  // above.
  const int id = MeshTestTool::kKindToolId + 1;
  ASSERT_TRUE(host_.SetTool(id));
  // A reference to the live lists: the switches are read after each flag change without entering
  // the tool again.
  const twMeshToolRenderLists& l = host_.Tool(id)->lists;
  // Each flag is set the other way first: only a change is heard.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    twApi_SetBooleanFlag(0x10105, on ? 0 : 1);
    twApi_SetBooleanFlag(0x1012D, on ? 0 : 1);
    // With on true the flag has just gone to 0 and now returns to 1, so meshIndex must be on and
    // meshIndexConstrained off; with on false it is the reverse. The two are opposites only after
    // such a change: the set-up test above finds both on straight after Enter.
    twApi_SetBooleanFlag(0x10105, on ? 1 : 0);
    EXPECT_EQ(l.meshIndex->enabled, on);
    EXPECT_EQ(l.meshIndexConstrained->enabled, !on);
    twApi_SetBooleanFlag(0x1012D, on ? 1 : 0);
    EXPECT_EQ(l.clearDepth->enabled, on);
    EXPECT_EQ(l.layerClearDepth->enabled, on);
  }
  // A mesh tool leaves its records as they are.
  ASSERT_TRUE(host_.SetTool(kModeOneTool));
  const twMeshToolRenderLists& m = host_.Tool(kModeOneTool)->lists;
  // The values Enter left are taken as the reference, not fixed ones. Enter for this tool's kind
  // turns 0x10105 on, so setting 0 and then 1 gives two real changes for the tool to ignore.
  const bool index = m.meshIndex->enabled, constrained = m.meshIndexConstrained->enabled;
  twApi_SetBooleanFlag(0x10105, 0);
  twApi_SetBooleanFlag(0x10105, 1);
  EXPECT_EQ(m.meshIndex->enabled, index);
  EXPECT_EQ(m.meshIndexConstrained->enabled, constrained);
}

}  // namespace

namespace {

// Resume and Activate bring the main list back; Suspend and Activate
// forget a drawn overlay (the other tool's frames have covered it).
TEST_F(SelectionBaseListsTest, ResumeAndActivateRestoreTheMainList)
{
  ASSERT_TRUE(host_.SetTool(kModeOneTool));
  MeshTestTool* tool = host_.Tool(kModeOneTool);
  const int main = tool->lists.mainList;
  for (const char* how : {"resume", "activate"}) {
    SCOPED_TRACE(how);
    // Both ways start from the wrong state, the overlay list showing and the overlay marked as
    // drawn, so that each has something to undo.
    display_->SetRedrawMode(tool->lists.overlayList);
    tool->overlay.drawn = true;
    if (std::string(how) == "resume") {
      tool->Suspend();
      // Checked before Resume, because it is Suspend that must forget the overlay.
      EXPECT_FALSE(tool->overlay.drawn);
      tool->Resume();
    } else {
      // No Suspend comes first here, so Activate has to do both: forget the overlay and bring back
      // the main list.
      tool->Activate(-1);
      EXPECT_FALSE(tool->overlay.drawn);
    }
    EXPECT_EQ(display_->GetRedrawMode(), main);
  }
}

// No module of the program keeps markers: every marker operation answers
// -1 and draws nothing.
TEST_F(SelectionBaseListsTest, MarkerOperationsAnswerMinusOneWithoutAMarkerManager)
{
  // A mesh and a finished frame are provided so that the answer -1 cannot be put down to an empty
  // scene.
  ASSERT_GE(host_.Import("sphere", MeshFixtures::Sphere({0, 0, 0}, 1.0f)), 0);
  ASSERT_TRUE(host_.SetTool(MeshTestTool::kFirstToolId + 9));
  ASSERT_TRUE(host_.Frame());
  // The precondition of the whole test: once a marker manager exists, the expectations below no
  // longer apply and the test stops here.
  ASSERT_EQ(host_.App()->GetDataBaseMgr()->GetMarkerMgr(), nullptr);
  MeshTestTool* tool = host_.Tool(MeshTestTool::kFirstToolId + 9);
  const float x = MeshToolHost::kWidth / 2.0f, y = MeshToolHost::kHeight / 2.0f;
  // Taken after the frame and before the first operation. No frame is requested in between, so a
  // difference could only come from what the operations draw themselves.
  const std::vector<unsigned char> before = host_.Pixels();
  EXPECT_EQ(tool->PickMarker(x, y), -1);
  EXPECT_EQ(tool->AddMarker(x, y), -1);
  EXPECT_EQ(tool->MoveMarker(0, x, y), -1);
  EXPECT_EQ(MeshToolHost::Differences(before, host_.Pixels()), 0);
}

}  // namespace

namespace {

// Enter re-announces the long flag 0x20071 so that listeners hear of its
// value, although the value does not change.
TEST_F(SelectionBaseListsTest, EnterAnnouncesTheViewModeFlag)
{
  // Empties the queue of earlier messages, so that an announcement found below was sent while the
  // tool was being entered.
  host_.Drain();
  ASSERT_TRUE(host_.SetTool(kModeOneTool));
  bool heard = false;
  // The message carries the flag's id and then its value, and the value must be the one in force.
  // The results are or-ed together, so other flags' messages and repeated announcements do no
  // harm.
  for (const twMsg& m : MeshToolHost::Of(host_.Drain(), 1, 3))
    heard = heard || (m.GetInt(0) == 0x20071 && m.GetInt(1) == twApi_GetLongFlag(0x20071));
  EXPECT_TRUE(heard);
}

}  // namespace

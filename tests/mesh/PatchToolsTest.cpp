// The patch tools (face selection 0xB0003 / 0xB0004, grid selection
// 0xB0007, stitcher 0xB000F) on the patch tools' module: what each entry
// starts, the select-all filter, the hiding walks, Delete, background
// requests while the application is busy, the resolution keys of the grid
// selection and the counts reported after the patch tasks.  Without the
// module the keys and reports do nothing and the requests fail.

#include "ImageShelfMgr.h"
#include "PatchScene.h"
#include "twAppearance.h"
#include "twDisplayMgr.h"
#include "twImage.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twMsg.h"
#include "twTaskData.h"
#include "twTaskDataPatchEditor.h"
#include "twTaskMgr.h"
#include "twTestOutput.h"
#include "twTool.h"
#include "twToolMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace patch_tools_test {

constexpr int kFaceSelection0 = 0xB0003, kFaceSelection1 = 0xB0004;
constexpr int kGridSelection = 0xB0007, kStitcher = 0xB000F;
constexpr int kNumpadAdd = 0x6B, kNumpadSubtract = 0x6D;
constexpr int kFlagRenderStyle = 0x20071, kFlagFaceSelection = 0x19009;

class PatchTools : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(scene.Ready());
    journal = scene.Journal();
    surfaces = scene.Surfaces();
    ASSERT_NE(journal, nullptr);
    ASSERT_NE(surfaces, nullptr);
    // Surface 1 a composite surface with its patch grid, 2 a grid object.
    ASSERT_GE(scene.AddSurface(1, -2.2f, -1.0f, 2.0f, 2.0f), 0);
    ASSERT_GE(scene.AddSurface(2, 0.2f, -1.0f, 2.0f, 2.0f, true, false, 0x19000000), 0);
    PatchSurfaceMgr::Surface& first = surfaces->Add(1);
    first.hasGrid = true;
    first.statistics = {3, 4, 5, 6, 7, 8};
    first.countU = 11;
    first.countV = 12;
  }

  void Enter(int tool)
  {
    ASSERT_TRUE(scene.host.SetTool(tool));
    ASSERT_TRUE(scene.host.Pump());
    journal->Clear();
    scene.host.Drain();
  }

  std::vector<std::string> Runs(int taskId)
  {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "Run 0x%x ", taskId);
    return journal->Starting(prefix);
  }

  PatchScene scene;
  PatchJournal* journal = nullptr;
  PatchSurfaceMgr* surfaces = nullptr;
};

// Entering the face selection starts the editor in its face mode, the
// stitcher in its stitching mode, both in the background; variant 1 shows
// render style 7 while it is current and gives the old style back.
TEST_F(PatchTools, EachEntryStartsThePatchEditorInItsMode)
{
  scene.app->SetLongFlag(kFlagRenderStyle, 3, true);
  struct Case {
    int tool;
    const char* run;
    bool faceFlag;
    int style;
  };
  const Case cases[] = {
      {kFaceSelection0, "Run 0x6003 op 0 command 4098 stitch 0 worker", false, 3},
      {kFaceSelection1, "Run 0x6003 op 0 command 4098 stitch 0 worker", true, 7},
      {kStitcher, "Run 0x6003 op 0 command 4100 stitch 1 worker", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.tool);
    journal->Clear();
    ASSERT_TRUE(scene.host.SetTool(c.tool));
    ASSERT_TRUE(scene.host.Pump());
    EXPECT_EQ(Runs(0x6003), std::vector<std::string>{c.run});
    EXPECT_EQ(scene.app->GetLongFlag(kFlagRenderStyle), c.style);
    if (c.tool != kStitcher)
      EXPECT_EQ(scene.app->GetBooleanFlag(kFlagFaceSelection), c.faceFlag);
    EXPECT_FALSE(journal->Starting("Appearance 1").empty());
    ASSERT_TRUE(scene.host.SetTool(0x3000));
    EXPECT_EQ(scene.app->GetLongFlag(kFlagRenderStyle), 3);
    EXPECT_FALSE(scene.app->GetBooleanFlag(kFlagFaceSelection));
  }
}

// Ctrl+A in the stitcher takes the composite surfaces (0x14000000) alone,
// in the face and grid selections every kind; without Ctrl nothing.
TEST_F(PatchTools, SelectAllTakesTheStitchersKindOrAnyKind)
{
  struct Case {
    int tool;
    const char* call;
    std::list<int> selected;
  };
  const Case cases[] = {{kStitcher, "SelectAll 0x14000000", {1}},
                        {kFaceSelection0, "SelectAll 0xff000000", {1, 2}},
                        {kGridSelection, "SelectAll 0xff000000", {1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.tool);
    Enter(c.tool);
    surfaces->ClearSelection();
    scene.host.KeyStroke('A');
    EXPECT_TRUE(journal->Starting("Select").empty()) << "without Ctrl";
    scene.host.KeyStroke('A', MeshToolHost::kCtrl);
    EXPECT_EQ(journal->Starting("Select"), std::vector<std::string>{c.call});
    EXPECT_EQ(surfaces->Selected(), c.selected);
    scene.host.KeyStroke('I', MeshToolHost::kCtrl);
    EXPECT_TRUE(surfaces->Selected().empty());
  }
}

// H hides the selected surfaces and clears the selection, Shift+H the
// others, Ctrl+H shows every surface; the stitcher leaves H alone.
TEST_F(PatchTools, TheHidingKeysWalkSelectedUnselectedAndAll)
{
  Enter(kFaceSelection0);
  surfaces->SelectObject(1, false);
  scene.host.KeyStroke('H');
  EXPECT_EQ(journal->Lines(), (std::vector<std::string>{"Walk 1 0x0", "Hide 1"}));
  EXPECT_TRUE(surfaces->Selected().empty());
  EXPECT_FALSE(surfaces->IsVisible(1));
  EXPECT_TRUE(surfaces->IsVisible(2));

  journal->Clear();
  surfaces->SelectObject(1, false);
  scene.host.KeyStroke('H', MeshToolHost::kShift);
  EXPECT_EQ(journal->Lines(), (std::vector<std::string>{"Walk 2 0x0", "Hide 2"}));
  EXPECT_EQ(surfaces->Selected(), std::list<int>{1});

  journal->Clear();
  scene.host.KeyStroke('H', MeshToolHost::kCtrl);
  EXPECT_EQ(journal->Lines(), (std::vector<std::string>{"Walk 0 0x0", "Show 1", "Show 2"}));
  EXPECT_TRUE(surfaces->IsVisible(1) && surfaces->IsVisible(2));

  Enter(kStitcher);
  scene.host.KeyStroke('H');
  EXPECT_TRUE(journal->Starting("Walk").empty());
}

// Activation right after Enter leaves the redraw mode Enter chose, but a
// resume (a tool popped off, a view resized) brings the main list back
// whatever list was drawn meanwhile.
TEST_F(PatchTools, ResumeBringsTheMainListBack)
{
  twDisplayMgr* display = scene.app->GetDisplayMgr();
  for (const int tool : {kFaceSelection0, kFaceSelection1, kStitcher}) {
    SCOPED_TRACE(testing::Message() << std::hex << tool);
    Enter(tool);
    twTool* current = scene.app->GetToolMgr()->GetCurrentTool();
    const int mainList = display->GetRedrawMode();
    const int otherList = mainList + 1;
    display->SetRedrawMode(otherList);
    current->Activate(-1);
    EXPECT_EQ(display->GetRedrawMode(), otherList);
    current->Suspend();
    current->Resume();
    EXPECT_EQ(display->GetRedrawMode(), mainList);
    ASSERT_TRUE(scene.host.Pump());
  }
}

// Delete runs the patch deletion here on key-down only.
TEST_F(PatchTools, DeleteRunsOnKeyDownOnly)
{
  for (const int tool : {kFaceSelection0, kStitcher, kGridSelection}) {
    SCOPED_TRACE(testing::Message() << std::hex << tool);
    Enter(tool);
    scene.host.Key(MeshToolHost::kDeleteKey, true);
    EXPECT_EQ(Runs(0x6001).size(), 1u);
    EXPECT_NE(Runs(0x6001).front().find("here"), std::string::npos);
    scene.host.Key(MeshToolHost::kDeleteKey, false);
    EXPECT_EQ(Runs(0x6001).size(), 1u);
  }
}

// While a patch run holds the application, a background request is
// refused and keeps no reference to the record it was given; the copy it
// made is gone.
TEST_F(PatchTools, ABackgroundRequestWhileBusyIsRefusedAndHoldsNothing)
{
  Enter(kGridSelection);
  journal->Hold(0x6003);
  twTaskMgr* tasks = scene.app->GetTaskMgr();
  twTool* tool = scene.app->GetToolMgr()->GetCurrentTool();
  twTaskData* first = tasks->CreateTaskData(0x6003);
  ASSERT_NE(first, nullptr);
  first->AddRef();
  ASSERT_TRUE(tool->OnTaskRequest(0x6003, first, false));
  while (!journal->IsWaiting(0x6003)) {
  }
  ASSERT_TRUE(scene.app->IsBusy());

  for (const int taskId : {0x6003, 0x6008, 0x6009}) {
    SCOPED_TRACE(testing::Message() << std::hex << taskId);
    twTaskData* request = tasks->CreateTaskData(taskId);
    ASSERT_NE(request, nullptr);
    request->AddRef();
    EXPECT_FALSE(tool->OnTaskRequest(taskId, request, false));
    EXPECT_EQ(request->refCount, 1);
    request->Release();
  }
  journal->Release(0x6003);
  ASSERT_TRUE(scene.host.Pump());
  EXPECT_EQ(Runs(0x6003).size(), 1u);
  EXPECT_TRUE(Runs(0x6008).empty());
  EXPECT_EQ(first->refCount, 1);
  first->Release();
}

// A host record of another class than the task's is refused, here and in
// the background: its fields are not those the copy would read.
TEST_F(PatchTools, ARecordOfAnotherClassIsRefused)
{
  Enter(kGridSelection);
  twTaskMgr* tasks = scene.app->GetTaskMgr();
  twTool* tool = scene.app->GetToolMgr()->GetCurrentTool();
  twTaskData* foreign = tasks->CreateTaskData(0x6001);  // a patch-delete record
  ASSERT_NE(foreign, nullptr);
  foreign->AddRef();
  EXPECT_FALSE(tool->OnTaskRequest(0x6003, foreign, false));
  EXPECT_FALSE(tool->OnTaskRequest(0x6000, foreign, false));
  EXPECT_TRUE(tool->OnTaskRequest(0x6001, foreign, false));
  foreign->Release();
  ASSERT_TRUE(scene.host.Pump());
  EXPECT_TRUE(Runs(0x6003).empty());
  EXPECT_TRUE(Runs(0x6000).empty());
  EXPECT_EQ(Runs(0x6001).size(), 1u);
}

// The numeric-pad keys double and halve the grid resolution, with Shift
// add and subtract: the grid editor runs in the background with operation
// 1 and commands 4111-4114; its end reports the grid counts.
TEST_F(PatchTools, TheNumericPadKeysStepTheGridResolution)
{
  Enter(kGridSelection);
  surfaces->SelectObject(1, false);
  struct Case {
    int key;
    int modifiers;
    int command;
  };
  const Case cases[] = {{kNumpadAdd, MeshToolHost::kNone, 4111},
                        {kNumpadSubtract, MeshToolHost::kNone, 4112},
                        {kNumpadAdd, MeshToolHost::kShift, 4113},
                        {kNumpadSubtract, MeshToolHost::kShift, 4114}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    journal->Clear();
    scene.host.Drain();
    ASSERT_TRUE(scene.host.KeyStrokeRun(c.key, c.modifiers));
    EXPECT_EQ(Runs(0x6008),
              std::vector<std::string>{"Run 0x6008 op 1 command " + std::to_string(c.command) + " stitch -1 worker"});
    const std::vector<twMsg> messages = scene.host.Drain();
    const std::vector<twMsg> u = MeshToolHost::Of(messages, twMsg::kNotice, 49);
    const std::vector<twMsg> v = MeshToolHost::Of(messages, twMsg::kNotice, 50);
    ASSERT_EQ(u.size(), 1u);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(u[0].GetInt(0), 11);
    EXPECT_EQ(v[0].GetInt(0), 12);
  }
}

// A texture map request first runs the patch editor here in its face mode
// with the default record's operation, then the map in the background.
TEST_F(PatchTools, AMapRequestRunsTheEditorFirst)
{
  Enter(kGridSelection);
  twTaskMgr* tasks = scene.app->GetTaskMgr();
  tasks->GetDefaultTaskData(0x6003)->opCode = 1;
  twTaskData* request = tasks->CreateTaskData(0x6004);
  request->AddRef();
  EXPECT_TRUE(scene.app->GetToolMgr()->GetCurrentTool()->OnTaskRequest(0x6004, request, true));
  ASSERT_TRUE(scene.host.Pump());
  request->Release();
  const std::vector<std::string> runs = journal->Starting("Run");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], "Run 0x6003 op 0 command 4098 stitch 1 here");
  EXPECT_EQ(runs[1].rfind("Run 0x6004 op", 0), 0u);
  EXPECT_NE(runs[1].find("worker"), std::string::npos);
}

// The face selection reports the patch grid of the first selected surface
// when the editor's run ends.
TEST_F(PatchTools, TheFaceSelectionReportsTheGridCountsWhenTheEditorEnds)
{
  surfaces->SelectObject(1, false);
  ASSERT_TRUE(scene.host.SetTool(kFaceSelection0));
  ASSERT_TRUE(scene.host.Pump());
  const std::vector<twMsg> messages = scene.host.Drain();
  for (int k = 0; k < 6; ++k) {
    const std::vector<twMsg> notices = MeshToolHost::Of(messages, twMsg::kNotice, 43 + k);
    ASSERT_FALSE(notices.empty()) << 43 + k;
    EXPECT_EQ(notices.back().GetInt(0), 3 + k);
  }
}

// Variant 1 reports the colour of the surface's texture map (appearance
// slot 3) under the cursor as status 19 {u, v, r, g, b}; texture
// coordinates beyond the map (here up to 2, a tiled map) read its border
// pixel, never memory behind it.  Variant 0 reports position and (u, v).
TEST(PatchFaceSelectionTexture, TheColourUnderTheCursorComesFromInsideTheMap)
{
  PatchScene scene(true, true);
  ASSERT_TRUE(scene.Ready());
  auto* shelf = reinterpret_cast<ImageShelfMgr* (*)()>(scene.host.ModuleSymbol(PatchScene::kImagesPlace, "ImageShelf"));
  ASSERT_NE(shelf, nullptr);
  ImageShelfMgr* images = shelf();
  ASSERT_NE(images, nullptr);
  const int width = 4, height = 2;
  const int id = images->AddImage(L"map", L"", width, height);
  twImage* image = images->GetImage(id);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->GetNumChannels(), 3);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      unsigned char* texel = image->GetPixels() + 3 * (r * width + c);
      texel[0] = static_cast<unsigned char>(10 * c + 1);
      texel[1] = static_cast<unsigned char>(20 * r + 2);
      texel[2] = 7;
    }
  // Surface 1 maps [0, 1], surface 2 [0, 2] across the same size.
  const int plain = scene.AddSurface(1, -2.2f, -1.0f, 2.0f, 2.0f);
  const int tiled = scene.AddSurface(2, 0.2f, -1.0f, 2.0f, 2.0f, true, true, 0x14000000, 2.0f);
  twSurfaceMgr* meshes = scene.app->GetDataBaseMgr()->GetSurfaceMgr();
  for (const int mesh : {plain, tiled})
    meshes->GetMesh(mesh)->GetAppearance()->SetTextureId(3, id);

  ASSERT_TRUE(scene.host.SetTool(kFaceSelection1));
  ASSERT_TRUE(scene.host.SetViewType(MeshToolHost::kFrontView));
  const MeshOracle oracle = scene.host.Oracle();
  struct Case {
    const char* name;
    double x, y;
    float u, v;
    int red, green;
  };
  // (x - x0) / 2 * scale, (y + 1) / 2 * scale; column floor(u * 4), row floor(v * 2).
  const Case cases[] = {{"inside", -1.3, 0.4, 0.45f, 0.7f, 10 * 1 + 1, 20 * 1 + 2},
                        {"beyond the map", 1.9, -0.6, 1.7f, 0.4f, 10 * 3 + 1, 20 * 0 + 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.host.Drain();
    const twVec2d at = oracle.Window({c.x, c.y, 0.0});
    scene.host.Move(float(at.x), float(at.y));
    const std::vector<twMsg> messages = scene.host.Drain();
    const std::vector<twMsg> colours = MeshToolHost::Of(messages, twMsg::kStatus, 19);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_NEAR(colours[0].GetFloat(0), c.u, 0.03f);
    EXPECT_NEAR(colours[0].GetFloat(1), c.v, 0.03f);
    EXPECT_EQ(colours[0].GetInt(2), c.red);
    EXPECT_EQ(colours[0].GetInt(3), c.green);
    EXPECT_EQ(colours[0].GetInt(4), 7);
    EXPECT_TRUE(MeshToolHost::Of(messages, twMsg::kStatus, 16).empty());
  }

  ASSERT_TRUE(scene.host.SetTool(kFaceSelection0));
  // A run the change of tool started ends by invalidating the pick
  // pictures: let it end before the picture the move reads is drawn.
  ASSERT_TRUE(scene.host.Pump());
  ASSERT_TRUE(scene.host.Redraw());
  scene.host.Drain();
  const twVec2d at = oracle.Window({-1.3, 0.4, 0.0});
  scene.host.Move(float(at.x), float(at.y));
  const std::vector<twMsg> messages = scene.host.Drain();
  EXPECT_TRUE(MeshToolHost::Of(messages, twMsg::kStatus, 19).empty());
  const std::vector<twMsg> points = MeshToolHost::Of(messages, twMsg::kStatus, 16);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].GetFloat(0), -1.3f, 0.03f);
  EXPECT_NEAR(points[0].GetFloat(3), 0.45f, 0.03f);
}

// The program has no composite-surface or patch manager and no patch task:
// entering, the keys and Delete do nothing, the stitcher says so, and the
// patch requests fail.
TEST(PatchToolsWithoutManagers, KeysAndReportsDoNothingAndRequestsFail)
{
  PatchScene scene(false);
  ASSERT_TRUE(scene.Ready());
  ASSERT_EQ(scene.Surfaces(), nullptr);
  ASSERT_EQ(scene.app->GetDataBaseMgr()->GetPatchMgr(), nullptr);
  const std::string printed = twPrinted([&] { scene.host.SetTool(kStitcher); });
  EXPECT_NE(printed.find("twTaskDataPatchEditor not found!"), std::string::npos);
  for (const int tool : {kFaceSelection0, kFaceSelection1, kGridSelection, kStitcher}) {
    SCOPED_TRACE(testing::Message() << std::hex << tool);
    ASSERT_TRUE(scene.host.SetTool(tool));
    scene.host.Drain();
    scene.host.KeyStroke('A', MeshToolHost::kCtrl);
    scene.host.KeyStroke('H');
    scene.host.KeyStroke('H', MeshToolHost::kCtrl);
    scene.host.KeyStroke(MeshToolHost::kDeleteKey);
    scene.host.KeyStroke(kNumpadAdd);
    ASSERT_TRUE(scene.host.Pump());
    const std::vector<twMsg> messages = scene.host.Drain();
    for (int code = 43; code <= 50; ++code)
      EXPECT_TRUE(MeshToolHost::Of(messages, twMsg::kNotice, code).empty()) << code;
    twTool* current = scene.app->GetToolMgr()->GetCurrentTool();
    twTaskData* selection = scene.app->GetTaskMgr()->CreateTaskData(0x2002);
    ASSERT_NE(selection, nullptr);
    selection->AddRef();
    EXPECT_FALSE(current->OnTaskRequest(0x6003, selection, false));
    selection->Release();
    EXPECT_EQ(current->GetID(), tool);
  }
}

}  // namespace patch_tools_test

// The database manager of a real application object over a scratch plug-in
// root whose FileIO folder holds the scene test module: typed lookups,
// extensions, groups, states, the scene box, clearing, and import and
// export through the module's file-format handler.

#include "SceneFakes.h"
#include "twAppImpl.h"
#include "twDataBaseMgrImpl.h"
#include "twObjectMgr.h"
#include "twPluginLoader.h"
#include "twPointMgr.h"
#include "twStringConv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

twBox3f Box(float x0, float y0, float z0, float x1, float y1, float z1) { return {{x0, y0, z0}, {x1, y1, z1}}; }

void SetPath(twImportExportData& request, const std::wstring& path)
{
  const std::u16string units = twWideToUtf16(path);
  std::copy(units.begin(), units.end(), request.path);
  request.path[units.size()] = 0;
}

class DataBaseMgrTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twDataBaseXXXXXX";
    root_ = mkdtemp(pattern);
    std::ofstream(root_ + "/libtwAppCore.so") << "x";
    fs::create_directory(root_ + "/FileIO");
    // Each test copies the module anew, so each gets a fresh instance of it.
    module_ = root_ + "/FileIO/twTestScene.so";
    fs::copy_file(std::string(TW_TEST_PLUGIN_DIR) + "/twTestScene.so", module_);
    testing::internal::CaptureStdout();
    app_ = std::make_unique<twAppImpl>(999, fs::path(root_).wstring().c_str());
    const bool started = app_->Initialize();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
    db_ = static_cast<twDataBaseMgrImpl*>(app_->GetDataBaseMgr());
    // The loader calls the entry and hands back what it returns.
    state_ = twLoadPluginEntry<twTestSceneState>(fs::path(module_).wstring(), "GetTestSceneState");
    ASSERT_NE(state_, nullptr);
    state_->calls.clear();
    DrainMessages();
  }
  void TearDown() override
  {
    app_.reset();
    fs::remove_all(root_);
  }

  std::vector<twMsg> DrainMessages()
  {
    std::vector<twMsg> out;
    twMsg msg;
    while (app_->GetMsg(&msg))
      out.push_back(msg);
    return out;
  }
  std::vector<twMsg> Errors56()
  {
    std::vector<twMsg> out;
    for (const twMsg& msg : DrainMessages())
      if (msg.msgClass == 1 && msg.code == 56)
        out.push_back(msg);
    return out;
  }

  std::string root_;
  std::string module_;
  std::unique_ptr<twAppImpl> app_;
  twDataBaseMgrImpl* db_ = nullptr;
  twTestSceneState* state_ = nullptr;
};

TEST(DataBaseMgrAloneTest, TypedGettersAnswerNullWhenNoModuleRegisteredTheManager)
{
  twDataBaseMgrImpl db(nullptr, L"");
  EXPECT_EQ(db.GetPointMgr(), nullptr);
  EXPECT_EQ(db.GetMarkerMgr(), nullptr);
  EXPECT_EQ(db.GetCurveMgr(), nullptr);
  EXPECT_EQ(db.Get2DImageMgr(), nullptr);
  EXPECT_EQ(db.GetAnalyticSurfaceMgr(), nullptr);
  EXPECT_EQ(db.GetSurfaceMgr(), nullptr);
  EXPECT_STREQ(db.GetObjectMgrName(0x11000000), L"Unknown object mgr");
  // The native types are known without any module.
  EXPECT_EQ(db.GetFileTypeFromExtension(L"a.twf"), 1);
}

TEST_F(DataBaseMgrTest, TypedGettersFindOnlyManagersOfTheirInterface)
{
  EXPECT_EQ(db_->GetPointMgr(), dynamic_cast<twPointMgr*>(db_->GetObjectMgr(0x11000000)));
  EXPECT_NE(db_->GetPointMgr(), nullptr);
  EXPECT_NE(db_->GetMarkerMgr(), nullptr);
  EXPECT_NE(db_->GetAnalyticSurfaceMgr(), nullptr);
  // Registered under the image code, but not an image manager.
  EXPECT_NE(db_->GetObjectMgr(0x1c000000), nullptr);
  EXPECT_EQ(db_->Get2DImageMgr(), nullptr);
  EXPECT_EQ(db_->GetCurveMgr(), nullptr);
  EXPECT_EQ(db_->GetObjectMgr(0x11000005), nullptr);
}

TEST_F(DataBaseMgrTest, ExtensionLookupComparesTextCaseInsensitively)
{
  const struct {
    const wchar_t* path;
    int type;
  } cases[] = {
      {L"/scans/part.twf", 1},   {L"/scans/part.TWM", 24},  {L"/scans/part.tWs", 6},
      {L"/scans/part.xyz", 0x5000}, {L"/scans/part.XyZ", 0x5000},
      // Registered texts are compared as stored: "Obj" matches nothing.
      {L"/scans/part.obj", 0},   {L"/scans/part.doc", 0},   {L"/scans/part", 0},
      {L"/scans.v2/part", 0},    {L"/scans/part.", 0},      {L"/a/b.tar.xyz", 0x5000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db_->GetFileTypeFromExtension(c.path), c.type) << twWideToUtf8(c.path);
  // The module's own "TWF" was registered after the native one and loses.
  EXPECT_EQ(db_->GetFileTypeFromExtension(L"x.twf"), 1);
}

TEST_F(DataBaseMgrTest, GroupsCountDownFromMinus100AndWalkInOrder)
{
  EXPECT_EQ(db_->NewGroupId(), -100);
  EXPECT_EQ(db_->NewGroupId(), -100);  // not reserved
  db_->AddToGroup(-100, 5);
  EXPECT_EQ(db_->NewGroupId(), -101);
  db_->GetGroup(-101)->insert(7);
  db_->AddToGroup(-100, 6);
  EXPECT_EQ(*db_->GetGroupEx(-100, 0), (std::set<int>{5, 6}));
  EXPECT_EQ(db_->GetNumGroups(), 2);

  int id = 0;
  ASSERT_TRUE(db_->GetFirstGroupId(&id));
  EXPECT_EQ(id, -101);
  ASSERT_TRUE(db_->GetNextGroupId(&id));
  EXPECT_EQ(id, -100);
  EXPECT_FALSE(db_->GetNextGroupId(&id));
  EXPECT_EQ(id, -1);
  id = -150;  // not a group, although larger ones exist
  EXPECT_FALSE(db_->GetNextGroupId(&id));
  EXPECT_EQ(id, -1);

  EXPECT_TRUE(db_->DeleteGroup(-100));
  EXPECT_FALSE(db_->DeleteGroup(-100));
  EXPECT_EQ(db_->NewGroupId(), -100);
  db_->Clear();
  EXPECT_FALSE(db_->HasGroup(-101));
  EXPECT_FALSE(db_->GetFirstGroupId(&id));
  EXPECT_EQ(id, -1);
}

TEST_F(DataBaseMgrTest, SelectionStatesReachEveryManagerInKeyOrder)
{
  db_->SaveState(3);
  db_->SetState(3);
  db_->DeleteState(3);
  EXPECT_EQ(state_->calls,
            "point:save:3 marker:save:3 analytic:save:3 image:save:3 "
            "point:restore:3 marker:restore:3 analytic:restore:3 image:restore:3 "
            "point:delete:3 marker:delete:3 analytic:delete:3 image:delete:3 ");
}

TEST_F(DataBaseMgrTest, SceneBoxJoinsPointsAndMarkersAndFallsBackToAnalytics)
{
  const twBox3f empty;
  const twBox3f a = Box(0, 0, 0, 1, 1, 1), b = Box(-2, 3, 0, -1, 4, 5), plane = Box(-9, -9, 0, 9, 9, 0);
  const struct {
    twBox3f points, markers, analytic, images, expected;
  } cases[] = {
      {empty, empty, empty, empty, empty},
      {a, b, plane, a, Box(-2, 0, 0, 1, 4, 5)},  // analytics and images do not count
      {a, empty, plane, empty, a},
      {empty, empty, plane, b, plane},  // analytics alone size the scene
  };
  for (const auto& c : cases) {
    state_->pointBox = c.points, state_->markerBox = c.markers;
    state_->analyticBox = c.analytic, state_->imageBox = c.images;
    EXPECT_EQ(db_->GetBoundingBox(0, 0), c.expected);
  }
  state_->calls.clear();
  db_->GetBoundingBox(1, 0);
  EXPECT_EQ(state_->calls, "marker:box:1 point:box:1 analytic:box:1 ");

  state_->pointBox = a;
  EXPECT_EQ(db_->GetBoundingBoxEx(0, 0x11000000, 0, 0), a);
  EXPECT_EQ(db_->GetBoundingBoxEx(0, 0x1c000000, 0, 0), empty);
}

TEST_F(DataBaseMgrTest, ClearSurvivesAFailingManagerAndSendsOneNotice)
{
  state_->markerThrowsOnClear = true;
  db_->AddToGroup(-100, 1);
  // The typed pass swallows the marker's failure; the pass over every
  // registered manager does not.
  EXPECT_THROW(db_->Clear(), std::runtime_error);
  EXPECT_EQ(state_->calls.substr(0, 70),
            std::string("marker:clear:0 point:clear:0 analytic:clear:0 point:clear:0 marker:clear:0").substr(0, 70));
  EXPECT_FALSE(db_->HasGroup(-100));

  state_->markerThrowsOnClear = false;
  DrainMessages();
  state_->calls.clear();
  db_->Clear();
  EXPECT_EQ(state_->calls,
            "marker:clear:0 point:clear:0 analytic:clear:0 "
            "point:clear:0 marker:clear:0 analytic:clear:0 image:clear:0 ");
  int notices = 0;
  for (const twMsg& msg : DrainMessages())
    notices += msg.msgClass == 1 && msg.code == 0;
  EXPECT_EQ(notices, 1);
}

TEST_F(DataBaseMgrTest, NumberingAndTopologyPreparationReachTheManagersThatExist)
{
  db_->NumberAllElements();
  db_->ClearElementNumbers();
  db_->PrepareTopologyChange(5);
  db_->PrepareTopologyChange(-1);
  db_->UpdateManagers(0);
  EXPECT_EQ(state_->calls,
            "point:number:0 point:unnumber:0 marker:release:5 marker:releaseall:0 marker:update:0 ");
  // Without a patch manager the patch commands answer 0.
  EXPECT_EQ(db_->PatchCommand2(7), 0);
}

TEST_F(DataBaseMgrTest, DefaultColoursWrapAroundTheTable)
{
  const float* first = db_->GetDefaultColor(0);
  EXPECT_EQ(db_->GetDefaultColor(27), first);
  EXPECT_EQ(db_->GetDefaultColor(-27), first);
  EXPECT_EQ(db_->GetDefaultColor(-1), db_->GetDefaultColor(26));
  EXPECT_FLOAT_EQ(first[1], 0.1125f);
  EXPECT_FLOAT_EQ(db_->GetDefaultColor(26)[0], 0.15f);
}

TEST_F(DataBaseMgrTest, ImportByExtensionOrTypeReachesTheHandlerWithACopy)
{
  twImportExportData* request = db_->GetImportData();
  request->Reset();
  SetPath(*request, L"C:\\scans\\part.xyz");
  ASSERT_TRUE(app_->ImportFile(request, true));
  // The host's wait returned, so the handler has run.
  ASSERT_EQ(state_->importTypes, (std::vector<int>{0x5000}));
  EXPECT_EQ(state_->importPaths[0], u"C:/scans/part.xyz");
  EXPECT_NE(state_->importRecords[0], request);
  EXPECT_EQ(request->selectedOnly, 0);  // the handler wrote into its copy
  EXPECT_TRUE(db_->LastRunRead());
  // The recording handler brings no object in: the model is not modified.
  EXPECT_FALSE(app_->GetBooleanFlag(0x10A00));

  request->Reset();
  SetPath(*request, L"/scans/part.unknown");
  request->fileType = 0x5001;
  ASSERT_TRUE(app_->ImportFile(request, true));
  EXPECT_EQ(state_->importTypes, (std::vector<int>{0x5000, 0x5001}));
  EXPECT_TRUE(Errors56().empty());

  // Without a type and without a known extension nothing starts.
  request->Reset();
  SetPath(*request, L"/scans/part.doc");
  EXPECT_FALSE(db_->ImportFile(request, 1));
  EXPECT_EQ(state_->importTypes.size(), 2u);
}

TEST_F(DataBaseMgrTest, QueuedImportsRunInOrderEachOnItsOwnCopy)
{
  twImportExportData request;
  SetPath(request, L"/scans/a.xyz");
  ASSERT_TRUE(db_->AddImportFile(&request));
  request.Reset();
  SetPath(request, L"/scans/b.twf");  // native: merged by the model-file reader
  ASSERT_TRUE(db_->AddImportFile(&request));
  request.Reset();
  SetPath(request, L"/scans/c.doc");  // no module: 8192
  ASSERT_TRUE(db_->AddImportFile(&request));
  EXPECT_EQ(request.fileType, 8192);
  request.Reset();
  request.fileType = 24577;
  EXPECT_FALSE(db_->AddImportFile(&request));
  request.Reset();
  SetPath(request, L"/scans/d.xyz");
  ASSERT_TRUE(db_->AddImportFile(&request));

  testing::internal::CaptureStdout();
  ASSERT_TRUE(app_->ImportFile(nullptr, true));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("File IO module 2000 not found\n"), std::string::npos) << out;
  EXPECT_EQ(state_->importPaths, (std::vector<std::u16string>{u"/scans/a.xyz", u"/scans/d.xyz"}));
  const std::vector<twMsg> errors = Errors56();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].GetInt(0), 1017);

  // The queue was used up by that run.
  ASSERT_TRUE(app_->ImportFile(nullptr, true));
  EXPECT_EQ(state_->importPaths.size(), 2u);
}

TEST_F(DataBaseMgrTest, AFailedImportPostsTheErrorWithThePath)
{
  state_->failImport = true;
  twImportExportData request;
  SetPath(request, L"/scans/broken.xyz");
  ASSERT_TRUE(app_->ImportFile(&request, false));  // in the caller's thread
  EXPECT_FALSE(db_->LastRunRead());
  ASSERT_TRUE(app_->ImportFile(&request, true));
  EXPECT_FALSE(db_->LastRunRead());
  const std::vector<twMsg> errors = Errors56();
  ASSERT_EQ(errors.size(), 2u);
  for (const twMsg& error : errors) {
    EXPECT_EQ(error.GetInt(0), 1021);
    ASSERT_NE(error.GetPointer(1), nullptr);
    EXPECT_STREQ(static_cast<const wchar_t*>(error.GetPointer(1)), L"/scans/broken.xyz");
  }
}

TEST_F(DataBaseMgrTest, ExportPassesTheHandlersResultThrough)
{
  twImportExportData* request = db_->GetExportData();
  request->Reset();
  SetPath(*request, L"C:\\out\\part.XYZ");
  Errors56();
  EXPECT_TRUE(app_->ExportFile(request, 0));
  ASSERT_EQ(state_->exportTypes, (std::vector<int>{0x5000}));
  EXPECT_EQ(state_->exportPaths[0], u"C:/out/part.XYZ");
  EXPECT_NE(state_->exportRecords[0], request);
  EXPECT_TRUE(Errors56().empty()) << "a written file is no news";

  // A handler's false is the host's only word that nothing was written:
  // one notice with the path as the handler got it.
  state_->failExport = true;
  EXPECT_FALSE(app_->ExportFile(request, 0));
  EXPECT_EQ(state_->exportTypes.size(), 2u);
  const std::vector<twMsg> failed = Errors56();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].GetInt(0), 1020);
  ASSERT_NE(failed[0].GetPointer(1), nullptr);
  EXPECT_STREQ(static_cast<const wchar_t*>(failed[0].GetPointer(1)), L"C:/out/part.XYZ");

  request->Reset();
  SetPath(*request, L"/out/part.doc");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(app_->ExportFile(request, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Export format unknown /out/part.doc\n");

  request->Reset();
  SetPath(*request, L"/out/part.doc");
  request->fileType = 0x6000;  // a type no module writes
  testing::internal::CaptureStdout();
  EXPECT_FALSE(app_->ExportFile(request, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "File IO module 6000 not found\n");
  EXPECT_EQ(state_->exportTypes.size(), 2u);
  // No module: that notice alone, not a second one for the same export.
  const std::vector<twMsg> missing = Errors56();
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].GetInt(0), 1017);
}

}  // namespace

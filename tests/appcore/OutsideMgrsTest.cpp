// The curve and marker managers that no module of the system supplies: the
// real kernel finds them when a module registers them under their type
// codes, as a module in their place would, and answers null otherwise, so
// every caller's null check is what runs in the product.

#include "ConstrainedPoint.h"
#include "FileIOHost.h"
#include "twAppImpl.h"
#include "twBox.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twDataBaseMgrImpl.h"
#include "twMarkerMgr.h"
#include "twModelFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kPlugins = TW_TEST_PLUGIN_DIR;

TEST(OutsideMgrsTest, TypedGettersAnswerOnlyManagersOfTheirInterface)
{
  const struct {
    const char* name;
    std::vector<std::string> modules;
    bool registered;  // something stands under both type codes
    bool typed;       // and it is a curve and a marker manager
  } cases[] = {
      {"the product's own kernel", {}, false, false},
      {"a module with both managers", {kPlugins + "/twTestOutsideMgrs.so"}, true, true},
      {"plain managers under their codes", {kPlugins + "/twTestPlainOutsideMgrs.so"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileIOHost host({}, c.modules);
    ASSERT_TRUE(host.Started());
    twDataBaseMgr* db = host.Database();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetObjectMgr(0x13000000) != nullptr, c.registered);
    EXPECT_EQ(db->GetObjectMgr(0x16000000) != nullptr, c.registered);
    twCurveMgr* curves = db->GetCurveMgr();
    twMarkerMgr* markers = db->GetMarkerMgr();
    if (!c.typed) {
      EXPECT_EQ(curves, nullptr);
      EXPECT_EQ(markers, nullptr);
      continue;
    }
    ASSERT_NE(curves, nullptr);
    ASSERT_NE(markers, nullptr);
    EXPECT_EQ(static_cast<twObjectMgr*>(curves), db->GetObjectMgr(0x13000000));
    EXPECT_EQ(static_cast<twObjectMgr*>(markers), db->GetObjectMgr(0x16000000));
    // Calls reach the module's own objects, through both sides of them.
    EXPECT_EQ(curves->NewCurveIndex(), 41);
    EXPECT_FLOAT_EQ(markers->GetMarkerSize(), 2.5f);
    EXPECT_STREQ(db->GetObjectMgrName(0x13000000), L"Curve");
    EXPECT_EQ(curves->GetTypeCode(), 0x13000000);
    EXPECT_EQ(markers->GetTypeCode(), 0x16000000);
    // A second lookup gives the same manager.
    EXPECT_EQ(db->GetCurveMgr(), curves);
  }
}

}  // namespace

namespace {

// The kernel's own passes over the managers reach a registered curve
// manager, after the markers where both are released.
TEST(OutsideMgrsTest, KernelPassesReachTheCurveManager)
{
  FileIOHost host({}, {kPlugins + "/twTestOutsideMgrs.so"});
  ASSERT_TRUE(host.Started());
  auto* calls_of = reinterpret_cast<std::string* (*)()>(host.ModuleExport("twTestOutsideMgrs.so", "GetOutsideMgrsCalls"));
  ASSERT_NE(calls_of, nullptr);
  std::string& calls = *calls_of();
  twDataBaseMgr* db = host.Database();

  const struct {
    const char* name;
    void (*run)(twDataBaseMgr*);
    const char* expected;
  } cases[] = {
      {"release one object", [](twDataBaseMgr* d) { d->PrepareTopologyChange(3); }, "marker:release:3 curve:release:3 "},
      {"release every object", [](twDataBaseMgr* d) { d->PrepareTopologyChange(-1); },
       "marker:releaseall:0 curve:releaseall:0 "},
      {"refresh", [](twDataBaseMgr* d) { d->UpdateManagers(-1); }, "curve:update:0 marker:update:0 "},
  };
  for (const auto& c : cases) {
    calls.clear();
    c.run(db);
    EXPECT_EQ(calls, c.expected) << c.name;
  }

  calls.clear();
  const twBox3f box = db->GetBoundingBoxEx(0, 0x13000000, 5, 0);
  EXPECT_EQ(calls, "curve:box:5 ");
  EXPECT_FLOAT_EQ(box.min.x, 1.0f);
  EXPECT_FLOAT_EQ(box.max.z, 6.0f);
  // The scene box takes the curves in too.
  const twBox3f scene = db->GetBoundingBox(0, 0);
  EXPECT_FLOAT_EQ(scene.min.y, 2.0f);
  EXPECT_FLOAT_EQ(scene.max.x, 4.0f);

  // A curve node's point follows the manager's mapping of its index.
  ConstrainedPoint node;
  node.kind = 5;
  node.meshId = 7;
  EXPECT_TRUE(db->MapSurfacePointObject(&node));
  EXPECT_EQ(node.meshId, 107);
}

// The curves are tied up before every save and after every read of a file
// that can hold curves.
TEST(OutsideMgrsTest, ModelFilesUpdateTheCurvesWhereTheyCanHoldThem)
{
  FileIOHost host({}, {kPlugins + "/twTestOutsideMgrs.so"});
  ASSERT_TRUE(host.Started());
  auto* calls_of = reinterpret_cast<std::string* (*)()>(host.ModuleExport("twTestOutsideMgrs.so", "GetOutsideMgrsCalls"));
  ASSERT_NE(calls_of, nullptr);
  std::string& calls = *calls_of();
  twApp* app = &host.App();
  const auto& managers = static_cast<twDataBaseMgrImpl*>(host.Database())->ObjectMgrs();

  const struct {
    const char* name;
    int fileType;
    bool updatedOnRead;
  } cases[] = {
      {"TWF", twModelFile::kTypeTWF, true},
      {"TWA holds no curves", twModelFile::kTypeTWA, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring path = (host.Folder() / "scene.twf").wstring();
    calls.clear();
    ASSERT_EQ(twModelFile::Write(app, host.Database(), managers, path, c.fileType, false), twModelFile::Status::Ok);
    EXPECT_EQ(calls, "curve:updatecurves:0 ");
    calls.clear();
    ASSERT_EQ(twModelFile::Read(app, managers, path, c.fileType), twModelFile::Status::Ok);
    EXPECT_EQ(calls == "curve:updatecurves:0 ", c.updatedOnRead) << calls;
  }
}

TEST(OutsideMgrsTest, WithoutACurveManagerACurveNodeDoesNotMap)
{
  FileIOHost host;
  ASSERT_TRUE(host.Started());
  ConstrainedPoint node;
  node.kind = 5;
  node.meshId = 7;
  EXPECT_FALSE(host.Database()->MapSurfacePointObject(&node));
  EXPECT_EQ(node.meshId, 7);
  EXPECT_TRUE(host.Database()->GetBoundingBoxEx(0, 0x13000000, 0, 0).IsEmpty());
}

}  // namespace

// The built twKernel module as the kernel meets it: copied into the Plugins
// folder of a scratch plug-in root, found and registered by the database
// manager of a real application object.

#include "twAppImpl.h"
#include "twComplexObject.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twObjectMgr.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// The members are filled by SetUp in order: root_ is the scratch folder, and module_ is the path
// of the copied module inside it. The tests use module_ both to recognise the start-up output and
// to load the module's entry point without an application.
class KernelPluginTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twKernelPluginXXXXXX";
    root_ = mkdtemp(pattern);
    // One byte is enough here: the file only has to exist under this name, and start-up succeeds
    // although it is no loadable library.
    std::ofstream(root_ + "/libtwAppCore.so") << "x";
    fs::create_directory(root_ + "/Plugins");
    module_ = root_ + "/Plugins/twKernel.so";
    fs::copy_file(TW_KERNEL_PLUGIN, module_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string root_;
  std::string module_;
};

TEST_F(KernelPluginTest, TheDatabaseManagerRegistersThePointManager)
{
  // Capturing has to begin before Initialize, because the line naming the module is printed during
  // start-up.
  testing::internal::CaptureStdout();
  twAppImpl app(999, fs::path(root_).wstring().c_str());
  ASSERT_TRUE(app.Initialize());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Get ObjectMgr: " + module_ + "\n"), std::string::npos) << out;

  twDataBaseMgr* database = app.GetDataBaseMgr();
  ASSERT_NE(database, nullptr);
  twObjectMgr* manager = database->GetObjectMgr(0x11000000);
  ASSERT_NE(manager, nullptr);
  EXPECT_STREQ(manager->GetTypeName(), L"Point");
  EXPECT_STREQ(database->GetObjectMgrName(0x11000000), L"Point");
  EXPECT_EQ(manager->GetApp(), &app);
  EXPECT_EQ(manager->GetTypeCode(), 0x11000000);

  auto* points = dynamic_cast<twPointMgr*>(manager);
  ASSERT_NE(points, nullptr);
  // The manager is still empty, so the new index is 1. The name "point_1", the lookup of index 1
  // and the object id below all follow from it.
  twPointSet* set = points->CreatePointSet({manager->GetNewObjectIndex(), 0x11000000, nullptr, nullptr});
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->GetName(), L"point_1");
  EXPECT_EQ(points->GetPointSet(1), set);
  // Start-up leaves its own notices queued before the creation.
  twMsg msg;
  // The loop ends at the first 0xA000 record or when the queue runs dry. Because created is tested
  // before GetMsg, the matching record stays in msg for the check of its argument.
  bool created = false;
  while (!created && app.GetMsg(&msg))
    created = msg.code == 0xA000;
  ASSERT_TRUE(created);
  // The id joins type code and index: 0x11000000 + 1.
  EXPECT_EQ(msg.GetInt(1), 0x11000001);
  manager->Clear();
}

TEST_F(KernelPluginTest, EveryRequestOfTheMapCreatesAFreshManager)
{
  auto* map = twLoadPluginEntry<twObjectMgrMap>(fs::path(module_).wstring(), "GetObjectMgrMap");
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->size(), 2u);
  // Both pointers are copied out before the entry point is called again, since map is reassigned
  // then.
  twObjectMgr* first = map->at(0x11000000);
  twObjectMgr* firstMeshes = map->at(0x12000000);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(firstMeshes, nullptr);
  map = twLoadPluginEntry<twObjectMgrMap>(fs::path(module_).wstring(), "GetObjectMgrMap");
  ASSERT_NE(map, nullptr);
  // The first managers are not deleted yet, so a new one cannot reuse their addresses, and
  // differing pointers prove separate objects.
  EXPECT_NE(map->at(0x11000000), first);
  EXPECT_NE(map->at(0x12000000), firstMeshes);
  EXPECT_STREQ(first->GetTypeName(), L"Point") << "the earlier manager stays alive";
  EXPECT_STREQ(firstMeshes->GetTypeName(), L"Mesh");
  // Whoever asks owns what the module made.
  for (twObjectMgr* manager : {first, firstMeshes, map->at(0x11000000), map->at(0x12000000)})
    delete manager;
}

// A cloud counts when the flag belonging to its tag equals the active view: 0x20078 goes with tag
// 0 and 0x20077 with tag 1. With both flags on the active view the boxes 0..1 and 10..11 join to
// 0..11 in x; with neither, the result is a default box.
TEST_F(KernelPluginTest, AlignmentViewBoxTakesTheObjectsTaggedForTheActiveView)
{
  testing::internal::CaptureStdout();
  twAppImpl app(999, fs::path(root_).wstring().c_str());
  ASSERT_TRUE(app.Initialize());
  testing::internal::GetCapturedStdout();
  twDataBaseMgr* database = app.GetDataBaseMgr();
  auto* points = dynamic_cast<twPointMgr*>(database->GetObjectMgr(0x11000000));
  ASSERT_NE(points, nullptr);

  // Two clouds, each a unit box; the second is moved by 10 in x and tagged
  // for the other alignment view.
  twPointSet* sets[2];
  for (int i = 0; i < 2; ++i) {
    sets[i] = points->CreatePointSet({i + 1, 0x11000000, nullptr, nullptr});
    ASSERT_NE(sets[i], nullptr);
    twComplexObject* object = sets[i];
    object->SetBoundingBox(twBox3f(twVec3f(0, 0, 0), twVec3f(1, 1, 1)));
    twXformf m;
    // Element 12 is the x translation. For i = 0 the matrix stays as constructed and the box stays
    // in place; for i = 1 the box 0..1 lands at 10..11.
    m.m[12] = 10.0f * i;
    object->SetTransform(0, m.m);
    sets[i]->SetTag(i);
  }
  // The active view is asked for rather than assumed; active + 1 merely serves as a number that
  // differs from it.
  const int active = app.GetDisplayMgr()->GetActiveView();
  const struct {
    int view0, view1;
    twBox3f expected;
  } cases[] = {
      {active, active + 1, twBox3f(twVec3f(0, 0, 0), twVec3f(1, 1, 1))},
      {active + 1, active, twBox3f(twVec3f(10, 0, 0), twVec3f(11, 1, 1))},
      {active, active, twBox3f(twVec3f(0, 0, 0), twVec3f(11, 1, 1))},
      {active + 1, active + 1, twBox3f()},
  };
  for (const auto& c : cases) {
    app.SetLongFlag(0x20078, c.view0, false);
    app.SetLongFlag(0x20077, c.view1, false);
    // Meshes and clouds are both walked whatever type code is asked for.
    EXPECT_EQ(database->GetBoundingBoxEx(1, 0x12000000, 0, 0), c.expected);
    EXPECT_EQ(database->GetBoundingBoxEx(1, 0x11000000, 0, 0), c.expected);
  }
  EXPECT_EQ(database->GetBoundingBoxEx(3, 0x11000000, 0, 0), twBox3f());
  points->Clear();
}

}  // namespace

// Discovery of the plug-in modules by the four kernel managers.  Each test
// lays out a scratch plug-in root holding copies of the built test modules
// under chosen names: the names fix the listing order, and every copy is a
// module of its own, so one built module can play two competing ones.  The
// test modules show what their latest call handed out, which after a
// discovery are the very objects the manager saw (and now owns).

#include "TestFakes.h"
#include "TestPluginDir.h"
#include "twAppImpl.h"
#include "twDataBaseMgrImpl.h"
#include "twDisplayMgrImpl.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twStringConv.h"
#include "twTaskMgrImpl.h"
#include "twToolMgrImpl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// During discovery the managers only hand the application on, so a distinct
// address is enough to see that they hand on the right one.
alignas(16) char app_stand_in[16];
// Nothing may dereference this pointer, since no twApp lives at that address; the tests only
// compare it with what GetApp returns. A manager that uses its application while it is built needs
// ToolApp() instead.
twApp* const kApp = reinterpret_cast<twApp*>(app_stand_in);

// The registration calls an object of a test module received.
template <class Interface>
std::string CallsOf(Interface* object)
{
  const auto* log = dynamic_cast<const twTestCallLog*>(object);
  return log ? log->calls : "<not a test object>";
}

// The log of an object that was given the application and then its id, once each. The id is
// written in decimal, so Id(0x500) is "app id:1280".
std::string Id(int id) { return "app id:" + std::to_string(id); }

// Fixture that gives each test a fresh scratch root. A test fills it with Put, runs a manager's
// constructor through Discover, and then uses Offered to reach the same objects inside the modules
// and compare them by address.
class PluginDiscoveryTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/twDiscoveryTestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
    root_ = pattern;
    // All three folders exist but start empty, so a test that needs one missing has to remove it
    // itself.
    for (const char* folder : {"Plugins", "FileIO", "Scanners"})
      fs::create_directory(root_ + "/" + folder);
  }
  void TearDown() override
  {
    // The application goes first, while the folder it was started on still exists.
    tool_app_.reset();
    fs::remove_all(root_);
    if (!tool_app_root_.empty())
      fs::remove_all(tool_app_root_);
  }

  // The tool manager selects its idle tool as it is built, which takes a
  // working application object; it gets one on a root of its own, so that
  // the application's managers leave the scratch modules alone.
  twApp* ToolApp()
  {
    // Built on the first call and kept until TearDown, so later calls return the same address and
    // a test can compare a tool's GetApp() with ToolApp().
    if (!tool_app_) {
      char pattern[] = "/tmp/twDiscoveryAppXXXXXX";
      // A throw, because googletest's ASSERT macros only work in functions that return void.
      if (!mkdtemp(pattern))
        throw std::runtime_error(std::strerror(errno));
      tool_app_root_ = pattern;
      std::ofstream(tool_app_root_ + "/libtwAppCore.so") << "x";
      // Keeps the application's start-up output out of the text a test checks. googletest allows
      // one capture of standard output at a time; this one has ended before Discover opens its
      // own, because ToolApp() is evaluated as an argument of that call.
      testing::internal::CaptureStdout();
      tool_app_ = std::make_unique<twAppImpl>(999, twUtf8ToWide(tool_app_root_).c_str());
      tool_app_->Initialize();
      testing::internal::GetCapturedStdout();
    }
    return tool_app_.get();
  }

  std::string Folder(const std::string& folder) const { return root_ + "/" + folder; }

  // Copies the built module (e.g. "twTestFull") into the folder as `name`.
  void Put(const std::string& folder, const std::string& name, const std::string& built)
  {
    // copy_file throws if the target exists, so a name can be used only once per folder in a test.
    fs::copy_file(kBuilt + "/" + built + ".so", Folder(folder) + "/" + name);
  }

  // What the copy handed out in the latest call of the export: its Last...
  // twin, which after a discovery holds the very objects the manager took.
  // The camera list and the extension map are the module's own, the same on
  // every call, and are asked directly.
  template <class Container>
  Container& Offered(const std::string& folder, const std::string& name, const char* export_name)
  {
    const std::wstring path = twUtf8ToWide(Folder(folder) + "/" + name);
    // Skips the three letters of "Get", so "GetTaskMap" becomes "LastTaskMap". Every export name
    // passed in must start with that prefix.
    const std::string last = std::string("Last") + (export_name + 3);
    auto* container = twLoadPluginEntry<Container>(path, last.c_str());
    // Only these two exports may be called again. For the others a second call would count as the
    // latest one, and the objects it shows would no longer be those the manager took, so a missing
    // twin has to end in the exception below.
    if (!container && (std::strcmp(export_name, "GetCamera") == 0 || std::strcmp(export_name, "GetFileExtMap") == 0))
      container = twLoadPluginEntry<Container>(path, export_name);
    if (!container)
      throw std::runtime_error(Folder(folder) + "/" + name + " offers no " + export_name);
    return *container;
  }

  // Runs the manager's discovery on the scratch root; what it printed goes
  // to `printed`.
  template <class Manager>
  std::unique_ptr<Manager> Discover(std::string& printed, const std::wstring* folder = nullptr, twApp* app = kApp)
  {
    // The constructor does the whole discovery, so the capture has to be open before the manager
    // is built. A null `folder` means the scratch root; a pointer to an empty string is how a test
    // says there is no plug-in folder. `printed` is overwritten on each call, not appended to.
    testing::internal::CaptureStdout();
    std::unique_ptr<Manager> manager;
    try {
      manager = std::make_unique<Manager>(app, folder ? *folder : twUtf8ToWide(root_));
    } catch (...) {
      // Give standard output back, or the failure report would vanish too.
      printed = testing::internal::GetCapturedStdout();
      throw;
    }
    printed = testing::internal::GetCapturedStdout();
    return manager;
  }

  // Holds no trailing slash; Folder() adds the separator, and the expected output lines are built
  // from the same text.
  std::string root_;
  std::string tool_app_root_;
  std::unique_ptr<twAppImpl> tool_app_;
};

// The first module to offer a task id keeps it. The order is Plugins tasks, Plugins scanners,
// Scanners tasks, Scanners scanners, with modules in name order within each pass. So 0x101 goes to
// Plugins/twA.so, and 0x500 goes to the task map of Scanners/twA.so ahead of that module's own
// scanner map.
TEST_F(PluginDiscoveryTest, TaskIdsStayWithTheFirstModuleAndPluginsComeBeforeScanners)
{
  Put("Plugins", "twA.so", "twTestOther");       // tasks 0x101, 0x102
  Put("Plugins", "twB.so", "twTestGood");        // tasks 0x100, 0x101
  Put("Plugins", "twC.so", "twTestBadVersion");  // tasks 0x200, 0x201
  Put("Scanners", "twA.so", "twTestFull");       // tasks 0x500, 0x501; scanners 0x500, 0x600
  Put("Scanners", "twB.so", "twTestGood");       // tasks 0x100, 0x101 again

  std::string printed;
  const auto manager = Discover<twTaskMgrImpl>(printed);

  const std::string plugins = Folder("Plugins"), scanners = Folder("Scanners");
  // The version is checked anew in each pass, so this line is expected twice: once in the task
  // search and once in the scanner search of Plugins.
  const std::string refused = plugins + "/twC.so version(4060401.500000) error, ignore the lib\n";
  // A "Get task" line reports that a module offered a map, not that any of its tasks were kept:
  // Scanners/twB.so gets one although both of its ids are already taken. Modules without a scanner
  // map leave no line in the scanner searches.
  EXPECT_EQ(printed, "TaskMgr search task: " + plugins + "/tw*.so\n" +
                         "Get task: " + plugins + "/twA.so\n" +
                         "Get task: " + plugins + "/twB.so\n" + refused +
                         "TaskMgr search scanner: " + plugins + "/tw*.so\n" + refused +
                         "TaskMgr search task: " + scanners + "/tw*.so\n" +
                         "Get task: " + scanners + "/twA.so\n" +
                         "Get task: " + scanners + "/twB.so\n" +
                         "TaskMgr search scanner: " + scanners + "/tw*.so\n" +
                         "Get Scanner: " + scanners + "/twA.so\n");

  // Offered must come after Discover, because it shows the objects of the latest call, and that
  // has to be the manager's.
  auto& other = Offered<twTaskMap>("Plugins", "twA.so", "GetTaskMap");
  auto& good = Offered<twTaskMap>("Plugins", "twB.so", "GetTaskMap");
  auto& full = Offered<twTaskMap>("Scanners", "twA.so", "GetTaskMap");
  auto& full_scanners = Offered<twTaskMap>("Scanners", "twA.so", "GetScannerMap");
  auto& late_good = Offered<twTaskMap>("Scanners", "twB.so", "GetTaskMap");

  const twTaskMap expected{{0x100, good.at(0x100)}, {0x101, other.at(0x101)}, {0x102, other.at(0x102)},
                           {0x500, full.at(0x500)}, {0x501, full.at(0x501)}, {0x600, full_scanners.at(0x600)}};
  // A copy, so that taking out the kernel's task leaves the manager's map alone. Erase returning 1
  // also proves that the task was there.
  twTaskMap from_modules = manager->Tasks();
  EXPECT_EQ(from_modules.erase(6), 1u) << "the kernel's own tree-update task";
  EXPECT_EQ(from_modules, expected);
  for (const auto& [id, task] : expected) {
    EXPECT_EQ(CallsOf(task), Id(id));
    EXPECT_EQ(task->GetApp(), kApp);
  }
  // An empty log also means that the application was not handed over, so the check for a taken id
  // comes before any set-up. The losers are read here after discovery, so the manager must not
  // have destroyed them.
  for (twTask* loser : {good.at(0x101), full_scanners.at(0x500), late_good.at(0x100), late_good.at(0x101)})
    EXPECT_EQ(CallsOf(loser), "") << "a task under a taken id is not even told the id";
  // Being periodic is a property of the single task: 0x501 is listed, while 0x500 from the same
  // map and the kernel's task 6 are not.
  EXPECT_EQ(manager->PeriodicTasks(), (twTaskMap{{0x501, full.at(0x501)}}));
}

TEST_F(PluginDiscoveryTest, TaskRecordsAreHandedOutUnderTheRequestedId)
{
  Put("Plugins", "twA.so", "twTestFull");
  std::string printed;
  const auto manager = Discover<twTaskMgrImpl>(printed);

  twTaskData* defaults = manager->GetDefaultTaskData(0x501);
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->taskId, 0x501);
  EXPECT_EQ(manager->GetDefaultTaskData(0x501), defaults) << "one persistent record per task";

  // In contrast to the default record, each call makes a new one.
  twTaskData* created = manager->CreateTaskData(0x600);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->taskId, 0x600) << "scanner tasks hand out records like any task";
  EXPECT_EQ(created->refCount, 0);
  twTaskData* another = manager->CreateTaskData(0x600);
  EXPECT_NE(another, created);
  // New records start at a count of 0, so each needs an AddRef before its Release.
  for (twTaskData* record : {created, another}) {
    record->AddRef();
    record->Release();
  }

  // 7 differs from the status a new record starts with, which the check on `untouched` shows to be
  // 0. An unregistered id such as 0x999 therefore leaves the target as it was.
  twTaskData source;
  source.status = 7;
  twTaskData copied, untouched;
  manager->CopyTaskData(0x500, &source, &copied);
  manager->CopyTaskData(0x999, &source, &untouched);
  EXPECT_EQ(copied.status, 7);
  EXPECT_EQ(untouched.status, 0);
  EXPECT_EQ(manager->GetDefaultTaskData(0x999), nullptr);
  EXPECT_EQ(manager->CreateTaskData(0x999), nullptr);
}

TEST_F(PluginDiscoveryTest, StartInitialisesTheRegisteredTasksOnly)
{
  Put("Plugins", "twA.so", "twTestFull");
  std::string printed;
  const auto manager = Discover<twTaskMgrImpl>(printed);
  auto& tasks = Offered<twTaskMap>("Plugins", "twA.so", "GetTaskMap");
  auto& scanners = Offered<twTaskMap>("Plugins", "twA.so", "GetScannerMap");
  // The cast to a reference throws std::bad_cast if the object is not a twTestTask, so a wrong
  // object cannot be read as a count of 0.
  const auto initialised = [](twTask* task) { return dynamic_cast<twTestTask&>(*task).initialize_count; };

  EXPECT_EQ(initialised(tasks.at(0x500)), 0) << "discovery itself initialises nothing";
  manager->Start(0);
  EXPECT_EQ(initialised(tasks.at(0x500)), 1);
  EXPECT_EQ(initialised(tasks.at(0x501)), 1);
  EXPECT_EQ(initialised(scanners.at(0x600)), 1);
  EXPECT_EQ(initialised(scanners.at(0x500)), 0) << "lost its id to the task map";
}

// Tools and widgets follow the same rule as tasks: twB.so and twC.so are copies of one module and
// offer the same ids, so everything from twC.so loses. It still gets its "Get" lines, while the
// empty tool map of twD.so gets none.
TEST_F(PluginDiscoveryTest, ToolAndWidgetIdsStayWithTheFirstModule)
{
  Put("Plugins", "twA.so", "twTestGood");  // neither export
  Put("Plugins", "twB.so", "twTestFull");
  Put("Plugins", "twC.so", "twTestFull");
  Put("Plugins", "twD.so", "twTestSparse");  // an empty tool map
  std::string printed;
  const auto manager = Discover<twToolMgrImpl>(printed, nullptr, ToolApp());

  const std::string plugins = Folder("Plugins");
  EXPECT_EQ(printed, "ToolMgr search: " + plugins + "/tw*.so\n" +
                         "Get Tool: " + plugins + "/twB.so\n" +
                         "Get Widget: " + plugins + "/twB.so\n" +
                         "Get Tool: " + plugins + "/twC.so\n" +
                         "Get Widget: " + plugins + "/twC.so\n");

  auto& tools = Offered<twToolMap>("Plugins", "twB.so", "GetToolMap");
  auto& late_tools = Offered<twToolMap>("Plugins", "twC.so", "GetToolMap");
  // Copied before the idle tool is added under id 0, so that the module's own map stays as it was
  // offered.
  twToolMap expected = tools;
  expected[0] = manager->Tools().at(0);  // the kernel's idle tool
  EXPECT_EQ(manager->Tools(), expected);
  // Walks the module's map and not `expected`, because the idle tool is no test object and has no
  // call log.
  for (const auto& [id, tool] : tools) {
    EXPECT_EQ(CallsOf(tool), Id(id));
    EXPECT_EQ(tool->GetApp(), ToolApp());
  }
  for (const auto& [id, tool] : late_tools)
    EXPECT_EQ(CallsOf(tool), "") << "a tool under a taken id is not even told the id";

  auto& widgets = Offered<twWidgetMap>("Plugins", "twB.so", "GetWidgetMap");
  auto& late_widgets = Offered<twWidgetMap>("Plugins", "twC.so", "GetWidgetMap");
  EXPECT_EQ(manager->Widgets(), widgets);
  EXPECT_EQ(manager->GetWidget(0x2001), widgets.at(0x2001));
  EXPECT_EQ(manager->GetWidget(0x2002), nullptr);
  EXPECT_EQ(CallsOf(widgets.at(0x2001)), Id(0x2001));
  EXPECT_EQ(CallsOf(late_widgets.at(0x2001)), "");
}

// A failure costs only the object that threw. The same module's tool 0x1003 and task 0x502 are
// still registered, and the failed ids 0x1001 and 0x500 go to twB.so.
TEST_F(PluginDiscoveryTest, AnObjectThatThrowsIsLeftOutAndThePassGoesOn)
{
  Put("Plugins", "twA.so", "twTestRefusing");  // tool 0x1001 and task 0x500 throw
  Put("Plugins", "twB.so", "twTestFull");
  std::string printed;
  const auto tools = Discover<twToolMgrImpl>(printed, nullptr, ToolApp());
  const auto tasks = Discover<twTaskMgrImpl>(printed);

  auto& refusing_tools = Offered<twToolMap>("Plugins", "twA.so", "GetToolMap");
  auto& full_tools = Offered<twToolMap>("Plugins", "twB.so", "GetToolMap");
  EXPECT_EQ(tools->Tools(), (twToolMap{{0, tools->Tools().at(0)},
                                       {0x1001, full_tools.at(0x1001)},
                                       {0x1002, full_tools.at(0x1002)},
                                       {0x1003, refusing_tools.at(0x1003)}}))
      << "the id of a tool that failed stays free for a later module";

  auto& refusing_tasks = Offered<twTaskMap>("Plugins", "twA.so", "GetTaskMap");
  auto& full_tasks = Offered<twTaskMap>("Plugins", "twB.so", "GetTaskMap");
  EXPECT_EQ(tasks->Tasks().at(0x500), full_tasks.at(0x500));
  EXPECT_EQ(tasks->Tasks().at(0x502), refusing_tasks.at(0x502));
}

// Fixture with one finished display discovery over four modules; its tests only look at the result
// and the printed text.
class DisplayDiscoveryTest : public PluginDiscoveryTest {
protected:
  void SetUp() override
  {
    // Has to run first, because it creates the folders that Put copies into.
    PluginDiscoveryTest::SetUp();
    Put("Plugins", "twA.so", "twTestGood");    // neither export
    Put("Plugins", "twB.so", "twTestSparse");  // no cameras, an empty shader map
    Put("Plugins", "twC.so", "twTestFull");
    Put("Plugins", "twD.so", "twTestFull");
    manager_ = Discover<twDisplayMgrImpl>(printed_);
  }

  std::string printed_;
  std::unique_ptr<twDisplayMgrImpl> manager_;
};

// The camera search ends at the first module that has cameras, so twD.so is not named there. The
// shader search goes through all the modules, and the empty map of twB.so gets no line.
TEST_F(DisplayDiscoveryTest, ReportsTheSearchesAndTheModulesThatGaveSomething)
{
  const std::string plugins = Folder("Plugins");
  EXPECT_EQ(printed_, "Search Camera: " + plugins + "/tw*.so\n" +
                          "Get Camera: " + plugins + "/twC.so\n" +
                          "Search Shader: " + plugins + "/tw*.so\n" +
                          "Get Shader: " + plugins + "/twC.so\n" +
                          "Get Shader: " + plugins + "/twD.so\n");
}

TEST_F(DisplayDiscoveryTest, CamerasComeFromTheFirstModuleThatHasThem)
{
  EXPECT_EQ(manager_->Cameras(), Offered<twCameraList>("Plugins", "twC.so", "GetCamera"));
}

// Shaders go the opposite way from tasks and tools: the last module wins. Both copies offer the
// same ids, so the result equals the map of twD.so.
TEST_F(DisplayDiscoveryTest, ALaterModuleReplacesAShaderId)
{
  auto& early = Offered<twShaderMap>("Plugins", "twC.so", "GetShaderMap");
  auto& late = Offered<twShaderMap>("Plugins", "twD.so", "GetShaderMap");
  EXPECT_EQ(manager_->Shaders(), late);
  EXPECT_EQ(manager_->GetShader(0x30001), late.at(0x30001));
  EXPECT_TRUE(manager_->HasShader(0x30002));
  EXPECT_FALSE(manager_->HasShader(0x30003));
  EXPECT_EQ(manager_->GetShader(0x30003), nullptr);
  for (const auto* shaders : {&early, &late})
    for (const auto& [id, shader] : *shaders) {
      // This also reads the shaders of twC.so that were replaced, so they must still be alive
      // after losing their ids.
      EXPECT_EQ(CallsOf(shader), Id(id)) << "replaced or not, every shader is set up";
      EXPECT_EQ(shader->GetApp(), kApp);
    }
}

// Fixture with one finished database discovery, where the same built module stands in both Plugins
// and FileIO and so competes with itself for every id.
class DataBaseDiscoveryTest : public PluginDiscoveryTest {
protected:
  void SetUp() override
  {
    PluginDiscoveryTest::SetUp();
    Put("Plugins", "twA.so", "twTestFull");
    Put("FileIO", "twA.so", "twTestFull");
    Put("FileIO", "twB.so", "twTestSparse");  // extensions, no handlers
    Put("Scanners", "twA.so", "twTestGood");  // nothing for this manager
    manager_ = Discover<twDataBaseMgrImpl>(printed_);
  }

  std::string printed_;
  std::unique_ptr<twDataBaseMgrImpl> manager_;
};

// This manager prints no search lines. FileIO/twB.so is not named either, although its extensions
// are taken in.
TEST_F(DataBaseDiscoveryTest, ReportsOnlyModulesWithManagersOrHandlers)
{
  const std::string plugins = Folder("Plugins"), file_io = Folder("FileIO");
  EXPECT_EQ(printed_, "Get ObjectMgr: " + plugins + "/twA.so\n" +
                          "FileIO: " + plugins + "/twA.so\n" +
                          "Get ObjectMgr: " + file_io + "/twA.so\n" +
                          "FileIO: " + file_io + "/twA.so\n");
}

TEST_F(DataBaseDiscoveryTest, ALaterModuleReplacesAnObjectManager)
{
  auto& early = Offered<twObjectMgrMap>("Plugins", "twA.so", "GetObjectMgrMap");
  auto& late = Offered<twObjectMgrMap>("FileIO", "twA.so", "GetObjectMgrMap");
  EXPECT_EQ(manager_->ObjectMgrs(), late);
  EXPECT_EQ(manager_->GetObjectMgr(0x11000000), late.at(0x11000000));
  // The lookup wants the exact type code and does not mask off the low bits of an object id.
  EXPECT_EQ(manager_->GetObjectMgr(0x11000001), nullptr) << "an object id is not a type code";
  EXPECT_STREQ(manager_->GetObjectMgrName(0x12000000), L"Test");
  // An unregistered code gives this fixed text, not null, so callers can print the result
  // directly.
  EXPECT_STREQ(manager_->GetObjectMgrName(0x13000000), L"Unknown object mgr");
  for (const auto* managers : {&early, &late})
    for (const auto& [code, manager] : *managers) {
      EXPECT_EQ(CallsOf(manager), Id(code)) << "replaced or not, every manager is set up";
      EXPECT_EQ(manager->GetApp(), kApp);
    }
}

TEST_F(DataBaseDiscoveryTest, HandlersRegisterForImportThenExport)
{
  // The handlers come from the FileIO copy, so a later module replaces handlers as well: those of
  // Plugins/twA.so under the same ids are gone from both maps.
  auto& handlers = Offered<twFileIOMap>("FileIO", "twA.so", "GetFileIOMap");
  EXPECT_EQ(manager_->Importers(), handlers);
  EXPECT_EQ(manager_->Exporters(), handlers);
  EXPECT_EQ(manager_->FindImportFileIO(5), handlers.at(5));
  EXPECT_EQ(manager_->FindExportFileIO(7), handlers.at(7));
  EXPECT_EQ(manager_->FindExportFileIO(4), nullptr);

  // Offered under 3 and 7: each walk sets it up once per id, so it ends
  // with the larger id as its file type.
  twFileIO* two_ids = handlers.at(3);
  ASSERT_EQ(handlers.at(7), two_ids);
  EXPECT_EQ(CallsOf(two_ids), "app id:3 app id:7 app id:3 app id:7");
  EXPECT_EQ(two_ids->GetFileType(), 7);
  EXPECT_EQ(CallsOf(handlers.at(5)), "app id:5 app id:5");
  EXPECT_EQ(handlers.at(5)->GetApp(), kApp);
}

TEST_F(DataBaseDiscoveryTest, ExtensionsAreKeyedByEachModulesOwnText)
{
  // Every module's non-null entries, even from the module without handlers;
  // the same text from three modules stays three entries.
  const std::pair<const char*, const char*> modules[] = {
      {"Plugins", "twA.so"}, {"FileIO", "twA.so"}, {"FileIO", "twB.so"}};
  // The keys are character pointers and compare by address. Each module copy holds its own "STL"
  // text, which is why equal texts do not collapse into one entry, and why the modules must stay
  // loaded while the map is in use.
  twFileExtMap expected;
  for (const auto& [folder, name] : modules)
    for (const auto& [text, type] : Offered<twFileExtMap>(folder, name, "GetFileExtMap"))
      if (text)
        expected[text] = type;
  EXPECT_EQ(manager_->Extensions(), expected);

  // Counts by content, since looking up a literal would compare its address. Three of the six
  // entries read "STL", one from each module.
  int stl_entries = 0;
  for (const auto& [text, type] : manager_->Extensions())
    stl_entries += std::strcmp(text, "STL") == 0;
  EXPECT_EQ(stl_entries, 3);
  EXPECT_EQ(manager_->Extensions().size(), 6u);
}

TEST_F(PluginDiscoveryTest, WithoutAPluginFolderNothingIsScanned)
{
  // A module is there to be found, so the empty results below come from the empty folder name and
  // not from an empty root.
  Put("Plugins", "twA.so", "twTestFull");
  const std::wstring none;
  std::string printed[4];
  const auto database = Discover<twDataBaseMgrImpl>(printed[0], &none);
  const auto display = Discover<twDisplayMgrImpl>(printed[1], &none);
  const auto tasks = Discover<twTaskMgrImpl>(printed[2], &none);
  const auto tools = Discover<twToolMgrImpl>(printed[3], &none, ToolApp());
  for (const std::string& text : printed)
    EXPECT_EQ(text, "");
  EXPECT_TRUE(database->ObjectMgrs().empty());
  EXPECT_TRUE(database->Extensions().empty());
  EXPECT_TRUE(display->Cameras().empty());
  EXPECT_TRUE(display->Shaders().empty());
  EXPECT_EQ(tasks->Tasks().size(), 1u) << "nothing but the kernel's own task";
  EXPECT_EQ(tasks->Tasks().count(6), 1u);
  EXPECT_EQ(tools->Tools().size(), 1u) << "the idle tool only";
}

TEST_F(PluginDiscoveryTest, MissingFoldersOnlyShowTheSearch)
{
  // fs::remove deletes a directory only when it is empty, which holds here because no module was
  // put in.
  for (const char* folder : {"Plugins", "FileIO", "Scanners"})
    fs::remove(Folder(folder));
  std::string printed;
  const auto manager = Discover<twTaskMgrImpl>(printed);
  // Each search announces itself before it finds out that the folder is missing, in the same order
  // as in a full discovery, and a missing folder raises no error.
  EXPECT_EQ(printed, "TaskMgr search task: " + root_ + "/Plugins/tw*.so\n" +
                         "TaskMgr search scanner: " + root_ + "/Plugins/tw*.so\n" +
                         "TaskMgr search task: " + root_ + "/Scanners/tw*.so\n" +
                         "TaskMgr search scanner: " + root_ + "/Scanners/tw*.so\n");
  EXPECT_EQ(manager->Tasks().size(), 1u) << "nothing but the kernel's own task";
  EXPECT_EQ(manager->Tasks().count(6), 1u);
}

}  // namespace

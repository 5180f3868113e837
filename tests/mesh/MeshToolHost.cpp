/*
 * Drives the kernel through its twApi_ calls, as a host window would, and gathers what comes out
 * for tests to check. The constructor starts the modules, makes a scratch directory and opens view
 * 0, setting ready_ last. Input then goes in as mouse, key and timer calls wrapped in modifier key
 * events, and results come back as queued messages, framebuffer pixels, mesh indices and render
 * list contents. Work handed to the worker needs Pump, which waits for it and then ticks the
 * timer. Objects living in the test module are reached through functions looked up by name in the
 * loaded library, so those accessors need the host to have been built with that module.
 */
#include "MeshToolHost.h"

#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twShaderData.h"
#include "twSurfaceMgr.h"
#include "twPluginMaps.h"
#include "twTask.h"
#include "twTaskDataCMeshMorph.h"
#include "twTaskDataCameraOp.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Modules load in name order and the first to offer a task id keeps it:
// the test module's spies must come before twMesh's own editing tasks, so
// its copy is named to sort first.
constexpr const char* kTestModule = "Plugins/tw0MeshToolTest.so";

// twMesh's morphing task and its operation that builds a constrained mesh.
constexpr int kMorphTask = 0x202C;
constexpr int kBuildConstrained = 9;

std::vector<std::pair<std::string, std::string>> Modules(bool withTestModule)
{
  std::vector<std::pair<std::string, std::string>> modules = {
      {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
      {TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
      {TW_IMAGEMGR_PLUGIN, "Plugins/twImageMgr.so"},
      {TW_MESH_PLUGIN, "Plugins/twMesh.so"},
      {TW_ANALYTIC_PLUGIN, "Plugins/twAnalyticSurfaceMgr.so"},
      {TW_STL_PLUGIN, "FileIO/twStlFileIO.so"},
  };
  // Its place at the end of this list does not set its load order: "tw0MeshToolTest.so" sorts
  // before "twMesh.so" because '0' comes before 'M'.
  if (withTestModule)
    modules.emplace_back(TW_MESH_TOOL_TEST_PLUGIN, kTestModule);
  return modules;
}

// The mouse calls take no modifier argument, so modifiers reach the kernel as key events of their
// own. The argument is a bit mask: Ctrl and Shift together send two events, and a mask with
// neither bit sends none.
void HoldKeys(int modifiers, bool down)
{
  if (modifiers & MeshToolHost::kCtrl)
    twApi_OnKey(MeshToolHost::kCtrlKey, 0, 0, down ? 1 : 0);
  if (modifiers & MeshToolHost::kShift)
    twApi_OnKey(MeshToolHost::kShiftKey, 0, 0, down ? 1 : 0);
}

// Holds the modifiers around one event.
template <class Fn>
void With(int modifiers, Fn&& fn)
{
  HoldKeys(modifiers, true);
  fn();
  HoldKeys(modifiers, false);
}

}  // namespace

MeshToolHost::MeshToolHost(bool withTestModule, const std::vector<std::pair<std::string, std::string>>& extraModules)
    : withTestModule_(withTestModule)
{
  std::vector<std::pair<std::string, std::string>> modules = Modules(withTestModule);
  modules.insert(modules.end(), extraModules.begin(), extraModules.end());
  api_ = std::make_unique<ApiHost>(modules);
  if (!api_->started())
    return;
  // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/twMeshToolsXXXXXX";
  if (!mkdtemp(pattern))
    return;
  scratch_ = pattern;
  api_->FlatBackground();
  ready_ = api_->OpenView(kWidth, kHeight);
}

MeshToolHost::~MeshToolHost()
{
  for (int view = 1; view < views_; ++view)
    twApi_CloseDisplay(view);
  // Ended by hand because members are destroyed after this body: without the reset the kernel
  // would still be running while its scratch files are removed.
  api_.reset();
  if (!scratch_.empty())
    fs::remove_all(scratch_);
}

twApp* MeshToolHost::App() const { return twApi_GetApp(kAppType); }

// Returns the new mesh's index, or -1 on failure. The import call reports only success, so the
// index is found by comparing the lists from before and after: with {0, 1} known and {0, 1, 2}
// now, the result is 2.
int MeshToolHost::Import(const std::string& name, const MeshFixtures::Soup& soup)
{
  const fs::path file = scratch_ / (name + ".stl");
  if (!MeshFixtures::WriteStl(file, soup))
    return -1;
  twApp* app = App();
  twSurfaceMgr* meshes = app && app->GetDataBaseMgr() ? app->GetDataBaseMgr()->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return -1;
  const int before = meshes->GetNumObjects();
  const std::vector<int> known = MeshOracle(app).MeshIndices();
  if (!ApiHost::Import(file))
    return -1;
  // The count below means something only once the worker has finished.
  Pump();
  if (meshes->GetNumObjects() != before + 1)
    return -1;
  for (const int index : MeshOracle(app).MeshIndices())
    if (std::find(known.begin(), known.end(), index) == known.end())
      return index;
  return -1;
}

bool MeshToolHost::Frame() { return api_->FrameAndRedraw(); }

bool MeshToolHost::Redraw() { return twApi_ActivateContext(0, nullptr) == 1 && twApi_OnRedraw(0) == 1; }

bool MeshToolHost::SetViewType(int viewType)
{
  auto* record = dynamic_cast<twTaskDataCameraOp*>(twApi_GetDefaultTaskData(0));
  if (!record)
    return false;
  record->opCode = twCameraOp::kSetViewType;
  record->viewType = viewType;
  return twApi_OnTaskRequest(0, record, 1) == 1 && Frame();
}

// Brings the number of views up to count, where views_ is the next id to open. From views_ 1, a
// count of 3 opens views 1 and 2, and a second call with 3 opens nothing. A view that fails ends
// the loop uncounted, which makes the result false.
bool MeshToolHost::OpenViews(int count)
{
  if (!ready_)
    return false;
  // The capture must be closed again on each path, as gtest allows one stdout capture at a time. A
  // failing view therefore breaks out of the loop instead of returning.
  testing::internal::CaptureStdout();
  for (; views_ < count; ++views_)
    if (twApi_OpenDisplay(views_, nullptr, 0, -2) != 1 || twApi_OnResize(views_, kWidth, kHeight) != 1)
      break;
  testing::internal::GetCapturedStdout();
  // Opening a view makes it the active one: the gestures go to view 0.
  return twApi_ActivateContext(0, nullptr) == 1 && views_ >= count;
}

bool MeshToolHost::DrawView(int view)
{
  return twApi_ActivateContext(view, nullptr) == 1 && twApi_OnRedraw(view) == 1;
}

// Runs the morph task directly on the calling thread, outside the kernel's request path, so the
// mesh exists on return and no Pump is needed. Returns its index, or -1 on failure.
int MeshToolHost::BuildConstrainedMesh(int source, int reference)
{
  twApp* app = App();
  twSurfaceMgr* meshes = app && app->GetDataBaseMgr() ? app->GetDataBaseMgr()->GetSurfaceMgr() : nullptr;
  using MapFn = twTaskMap* (*)();
  auto* getMap = reinterpret_cast<MapFn>(ModuleSymbol("Plugins/twMesh.so", "GetTaskMap"));
  if (!meshes || !getMap)
    return -1;
  // Each call of the export makes a second set of the module's tasks (the
  // kernel keeps its own): this set is given back once the one run is done.
  const twTaskMap tasks = *getMap();
  const auto freeTasks = [&] {
    for (const auto& [id, task] : tasks)
      delete task;
  };
  const auto found = tasks.find(kMorphTask);
  auto* record = found != tasks.end() && found->second ? found->second->CreateTaskData() : nullptr;
  auto* morphRecord = dynamic_cast<twTaskDataCMeshMorph*>(record);
  // The record may be null or of another type here. It has no reference yet, so it is deleted
  // directly; after AddRef it is given back with Release instead.
  if (!morphRecord) {
    delete record;
    freeTasks();
    return -1;
  }
  twTask* morph = found->second;
  // This set of tasks belongs to the function, so the app and the id are filled in by hand before
  // the run.
  morph->SetApp(app);
  morph->SetTaskId(kMorphTask);
  morphRecord->AddRef();
  morphRecord->opCode = 1;
  morphRecord->operation = kBuildConstrained;
  meshes->SetPrimaryMeshIndex(source);
  meshes->SetSecondaryMeshIndex(reference);
  // Read before the run, since Execute reports only success. The return statement then checks that
  // a mesh really stands at this index.
  const int index = meshes->GetNewObjectIndex();
  const bool built = morph->Execute(morphRecord);
  morphRecord->Release();
  freeTasks();
  return built && meshes->GetMesh(index) ? index : -1;
}

bool MeshToolHost::SetTool(int toolId)
{
  // Choosing the tool that is already current counts as success even when the call does not return
  // 1.
  return twApi_SetTool(toolId) == 1 || twApi_GetCurrentToolID() == toolId;
}

// The modifiers are let go as soon as the press is delivered. A drag made of Press, Drag and
// Release must pass them to each call, or keep them down with Held.
void MeshToolHost::Press(int button, float x, float y, int modifiers)
{
  With(modifiers, [&] { twApi_OnMouseButton(button, kPress, x, y); });
}

void MeshToolHost::Release(int button, float x, float y, int modifiers)
{
  With(modifiers, [&] { twApi_OnMouseButton(button, kRelease, x, y); });
}

void MeshToolHost::DoubleClick(int button, float x, float y, int modifiers)
{
  With(modifiers, [&] { twApi_OnMouseButton(button, kDoubleClick, x, y); });
}

void MeshToolHost::Drag(float x, float y, int modifiers)
{
  With(modifiers, [&] { twApi_OnMouseDrag(x, y); });
}

void MeshToolHost::Move(float x, float y, int modifiers)
{
  With(modifiers, [&] { twApi_OnMouseMove(x, y); });
}

void MeshToolHost::Wheel(int delta, int modifiers)
{
  With(modifiers, [&] { twApi_OnMouseWheel(delta); });
}

void MeshToolHost::Leave() { twApi_OnMouseLeave(); }

// The path needs at least one point. Points p0, p1, p2 give a press at p0, drags to p1 and p2 and
// a release at p2, with the modifiers down throughout; a single point gives a press and release
// without a drag.
void MeshToolHost::Gesture(int button, const std::vector<twVec2f>& path, int modifiers)
{
  With(modifiers, [&] {
    twApi_OnMouseButton(button, kPress, path.front().x, path.front().y);
    for (size_t i = 1; i < path.size(); ++i)
      twApi_OnMouseDrag(path[i].x, path[i].y);
    twApi_OnMouseButton(button, kRelease, path.back().x, path.back().y);
  });
}

void MeshToolHost::Click(int button, float x, float y, int modifiers)
{
  With(modifiers, [&] {
    twApi_OnMouseButton(button, kPress, x, y);
    twApi_OnMouseButton(button, kRelease, x, y);
  });
}

void MeshToolHost::Key(int virtualKey, bool down) { twApi_OnKey(virtualKey, 0, 0, down ? 1 : 0); }

void MeshToolHost::KeyStroke(int virtualKey, int modifiers)
{
  With(modifiers, [&] {
    twApi_OnKey(virtualKey, 0, 0, 1);
    twApi_OnKey(virtualKey, 0, 0, 0);
  });
}

// Unlike KeyStroke, the key and its modifiers stay down while the task runs and the timer ticks,
// and come up only afterwards.
bool MeshToolHost::KeyStrokeRun(int virtualKey, int modifiers)
{
  HoldKeys(modifiers, true);
  twApi_OnKey(virtualKey, 0, 0, 1);
  const bool ended = Pump();
  twApi_OnKey(virtualKey, 0, 0, 0);
  HoldKeys(modifiers, false);
  return ended;
}

// Events sent during the hold should not pass the same modifiers themselves: their own key-up
// would end the hold early.
MeshToolHost::Held::Held(int modifiers) : modifiers_(modifiers) { HoldKeys(modifiers_, true); }

MeshToolHost::Held::~Held() { HoldKeys(modifiers_, false); }

// Empties the queue, so a call whose result is dropped discards earlier messages before the step
// under test.
std::vector<twMsg> MeshToolHost::Drain()
{
  std::vector<twMsg> out;
  while (twApi_GetNumMsg() > 0)
    out.push_back(twApi_GetMsg());
  return out;
}

std::vector<twMsg> MeshToolHost::Of(const std::vector<twMsg>& messages, int msgClass, int code)
{
  std::vector<twMsg> out;
  for (const twMsg& m : messages)
    if (m.msgClass == msgClass && m.code == code)
      out.push_back(m);
  return out;
}

std::vector<unsigned char> MeshToolHost::Pixels()
{
  std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  glFinish();
  // The default alignment of 4 pads rows: a width of 101 would take 304 bytes a row instead of 303
  // and overrun this tightly sized buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Counts pixels, not bytes: a pixel differing in all three channels adds one. Buffers of unequal
// size give -1, which cannot pass for "no difference".
int MeshToolHost::Differences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
  if (a.size() != b.size())
    return -1;
  int n = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3)
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
      ++n;
  return n;
}

MeshToolHost::ChangedPixels MeshToolHost::Changed(const std::vector<unsigned char>& a,
                                                  const std::vector<unsigned char>& b)
{
  ChangedPixels c;
  // The loops index by the view's size and not by the buffers' own, so shorter buffers must be
  // turned away too.
  if (a.size() != b.size() || a.size() < size_t(kWidth) * kHeight * 3)
    return c;
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = (static_cast<size_t>(row) * kWidth + x) * 3;
      if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2])
        continue;
      // Rows come bottom-up; window y runs downwards.
      const int y = kHeight - row;
      ++c.count;
      c.left = std::min(c.left, x);
      c.right = std::max(c.right, x);
      c.top = std::min(c.top, y);
      c.bottom = std::max(c.bottom, y);
    }
  return c;
}

// With 0 ticks the task has finished but its end is not yet delivered to the tool, which lets a
// test look at the state in between.
bool MeshToolHost::Pump(int ticks)
{
  while (twApi_IsTaskComplete() != 1) {
  }
  for (int i = 0; i < ticks; ++i)
    twApi_OnTimer(0);
  // Asked again because of the ticks: false means a task is running after them.
  return twApi_IsTaskComplete() == 1;
}

void* MeshToolHost::TestModuleSymbol(const char* name)
{
  if (!withTestModule_)
    return nullptr;
  return ModuleSymbol(kTestModule, name);
}

void* MeshToolHost::ModuleSymbol(const char* place, const char* name)
{
  if (!api_)
    return nullptr;
  // RTLD_NOLOAD finds the library only if it is already loaded, so the symbol belongs to the copy
  // the kernel uses and shares its state.
  void* module = dlopen((api_->root() / place).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!module)
    return nullptr;
  void* address = dlsym(module, name);
  // Gives back just the reference taken above. The address stays valid for as long as the kernel
  // keeps the module loaded.
  dlclose(module);
  return address;
}

MeshToolProbe* MeshToolHost::Probe()
{
  using Fn = MeshToolProbe* (*)();
  // dlsym yields an untyped address, so Fn must match the exported function's signature exactly;
  // the compiler cannot check it. The same holds for the accessors below.
  auto* fn = reinterpret_cast<Fn>(TestModuleSymbol("MeshToolTestProbe"));
  return fn ? fn() : nullptr;
}

GridSurfaceMgr* MeshToolHost::Grids()
{
  using Fn = GridSurfaceMgr* (*)();
  auto* fn = reinterpret_cast<Fn>(TestModuleSymbol("MeshToolTestGrids"));
  return fn ? fn() : nullptr;
}

SnapCurveMgr* MeshToolHost::Curves()
{
  using Fn = SnapCurveMgr* (*)();
  auto* fn = reinterpret_cast<Fn>(TestModuleSymbol("MeshToolTestCurves"));
  return fn ? fn() : nullptr;
}

CurveInfoStandIn* MeshToolHost::CurveInfo()
{
  using Fn = CurveInfoStandIn* (*)();
  auto* fn = reinterpret_cast<Fn>(TestModuleSymbol("MeshToolTestCurveInfo"));
  return fn ? fn() : nullptr;
}

CurveDrawSpy* MeshToolHost::CurveDraws()
{
  using Fn = CurveDrawSpy* (*)();
  auto* fn = reinterpret_cast<Fn>(TestModuleSymbol("MeshToolTestCurveDraws"));
  return fn ? fn() : nullptr;
}

DraggerTestTool* MeshToolHost::Dragger()
{
  using Fn = DraggerTestTool* (*)();
  auto* fn = reinterpret_cast<Fn>(TestModuleSymbol("MeshToolTestDragger"));
  return fn ? fn() : nullptr;
}

MeshTestTool* MeshToolHost::Tool(int toolId)
{
  using Fn = MeshTestTool* (*)(int);
  auto* fn = reinterpret_cast<Fn>(TestModuleSymbol("MeshToolTestTool"));
  return fn ? fn(toolId) : nullptr;
}

MeshTestTool* MeshToolHost::NewTool(int mode)
{
  using Fn = MeshTestTool* (*)(int);
  auto* fn = reinterpret_cast<Fn>(TestModuleSymbol("MeshToolTestNewTool"));
  return fn ? fn(mode) : nullptr;
}

MeshOracle MeshToolHost::Oracle() const { return MeshOracle(App()); }

// Pairs each record's shader id with its enabled state in list order, disabled records included.
// An unknown list gives an empty result, the same as a list without records.
std::vector<std::pair<int, bool>> MeshToolHost::ListContents(int list)
{
  std::vector<std::pair<int, bool>> out;
  twApp* app = twApi_GetApp(kAppType);
  twDisplayMgr* display = app ? app->GetDisplayMgr() : nullptr;
  if (const twPassList* records = display ? display->GetPassList(list) : nullptr)
    for (const twShaderData* r : *records)
      out.emplace_back(r->shaderId, r->enabled);
  return out;
}

/*
 * Carries host calls into one application object, made on first use, and on to the managers it
 * hands out. Three wrappers choose the locking: Wait blocks on the API lock, Try gives up and
 * answers a skip value, Free takes no lock. All three pass their lambda to Run, which supplies the
 * object and catches what is thrown. The lookups throw Missing on a null pointer, so a lambda can
 * use their result untested. The application type and plugin path count only if set before the
 * object is made. The API lock comes before g_app_mutex and before the application lock.
 */
#include "twApi.h"

#include "twAppImpl.h"
#include "twBasicObject.h"
#include "twCamera.h"
#include "twDataBaseMgrImpl.h"
#include "twDisplayMgrImpl.h"
#include "twNamedMutex.h"
#include "twObjectMgr.h"
#include "twStringConv.h"
#include "twTaskMgr.h"
#include "twTime.h"
#include "twToolMgr.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

// Every exported call is a thin frame: take the API lock (wait, or try for
// 1 ms for the events that may be dropped), reach the application object
// (made on first use), make one call, and turn any failure (an exception,
// or a manager or object that does not exist) into the call's neutral
// result, printing the call's failure text where it has one.

namespace {

// App passes this to the constructor once, so twApi_GetApp and twApi_Initialize store it before
// they reach for the object.
std::atomic<int> g_app_type{0};
std::mutex g_app_mutex;  // guards the root and the creation of the object
// Null means no path was set, and the constructor is then given a null pointer.
std::unique_ptr<std::wstring> g_root;
// Atomic so that App can return an existing object without taking g_app_mutex.
std::atomic<twAppImpl*> g_app{nullptr};

// Thrown inside a frame when a manager or object the call needs is missing.
struct Missing {};

// The static is built on the first call, so the time in the name is read once and the name then
// stays fixed for the process.
twNamedMutex& ApiLock()
{
  static twNamedMutex lock(L"twApi" + std::to_wstring(static_cast<long long>(std::time(nullptr))));
  return lock;
}

// The application object lives as long as the process; its worker threads
// are joined when the process ends, never left running into the exit.
void FinishWorkersAtExit()
{
  // The handler is registered only after the object is stored, and it reads the pointer directly
  // so that exit never creates an object.
  if (twAppImpl* app = g_app.load())
    app->FinishWorkers();
}

// The first load is the fast path for an object that already exists. Two threads that both find
// null queue on g_app_mutex, and the second load stops the later one from making a second object.
twAppImpl& App()
{
  if (twAppImpl* app = g_app.load())
    return *app;
  std::lock_guard<std::mutex> guard(g_app_mutex);
  if (!g_app.load()) {
    // If the constructor throws, g_app stays null and the next call tries again; Run turns the
    // exception into the neutral result.
    g_app.store(new twAppImpl(g_app_type.load(), g_root ? g_root->c_str() : nullptr));
    std::atexit(FinishWorkersAtExit);
  }
  return *g_app.load();
}

// Turns a null pointer into a Missing exception, which Run catches, so one absent manager ends the
// whole lambda at that point.
template <class T>
T& Need(T* p)
{
  if (!p)
    throw Missing{};
  return *p;
}

twDataBaseMgr& Database(twApp& app) { return Need(app.GetDataBaseMgr()); }
twDisplayMgr& Display(twApp& app) { return Need(app.GetDisplayMgr()); }
twTaskMgr& Tasks(twApp& app) { return Need(app.GetTaskMgr()); }
twToolMgr& Tools(twApp& app) { return Need(app.GetToolMgr()); }

// For calls made on the concrete display class. The cast gives null both for no manager and for
// one of another class, and Need treats the two alike.
twDisplayMgrImpl& DisplayImpl(twApp& app)
{
  auto* impl = dynamic_cast<twDisplayMgrImpl*>(app.GetDisplayMgr());
  return Need(impl);
}

// Looks up in two steps, manager by type and then object by index; a null from either step throws.
twBasicObject& Object(twApp& app, int manager_type, int index)
{
  return Need(Need(Database(app).GetObjectMgr(manager_type)).GetObject(index));
}

// App is called inside the try block, so a failure to create the object is also answered with
// fail. R is deduced from fail, which is why callers with a pointer result must cast their nullptr
// to the exact type.
template <class R, class Fn>
R Run(R fail, const char* fail_text, Fn&& fn)
{
  try {
    return fn(App());
  } catch (...) {
    // The text goes through "%s" so that a percent sign in it would not be read as a format.
    if (fail_text)
      std::printf("%s", fail_text);
    return fail;
  }
}

// Mode W: wait for the API lock.
template <class R, class Fn>
R Wait(R fail, const char* fail_text, Fn&& fn)
{
  // The guard outlives the call to Run, so the failure text is also printed under the lock.
  twNamedMutexGuard guard(ApiLock());
  return Run(fail, fail_text, std::forward<Fn>(fn));
}

// Mode T: events that are dropped while another thread is inside.
template <class R, class Fn>
R Try(R skip, R fail, const char* fail_text, Fn&& fn)
{
  // skip and fail are separate because a dropped event is not an error: twApi_OnTimer answers 1
  // for a dropped tick but 0 for a failed one.
  if (!twMutexTryLock(ApiLock()))
    return skip;
  R result = Run(fail, fail_text, std::forward<Fn>(fn));
  // Reached after failures too, since Run lets no exception from the lambda out.
  twMutexUnlock(ApiLock());
  return result;
}

// Mode N: no API lock.
template <class R, class Fn>
R Free(R fail, Fn&& fn)
{
  return Run(fail, nullptr, std::forward<Fn>(fn));
}

// Window y grows downwards, the kernel's upwards.  With no view open the
// display answers height 0 rather than read a view that does not exist, so
// y arrives negated; the event still reaches the tool.
twVec2f ToKernel(twApp& app, float x, float y)
{
  // For a view 600 high, window y 100 becomes 500. Without a display manager this throws, so the
  // pointer event fails as a whole and the tool is not called.
  const float h = static_cast<float>(Display(app).GetActiveViewHeight());
  return {x, h - y};
}

// Picks one component for hosts that read vectors number by number; an index outside the array
// gives 0. Component 3 is thus 0 for a three-part flag but w for a four-part one.
float Component(const float* values, int count, int component)
{
  return (component >= 0 && component < count) ? values[component] : 0.0f;
}

}  // namespace

// Version and start-up ------------------------------------------------------

const char* twApi_VersionInfo() { return "Quorvel 3.0\n"; }

// Must come before any call that makes the application object, because App reads the path only
// then. Null clears an earlier path. It takes g_app_mutex, not the API lock, since that is the
// mutex under which App reads g_root.
int twApi_SetUnicodePluginPath(const wchar_t* root)
{
  std::lock_guard<std::mutex> guard(g_app_mutex);
  g_root = root ? std::make_unique<std::wstring>(root) : nullptr;
  return 1;
}

const wchar_t* twApi_GetUnicodePluginPath()
{
  twNamedMutexGuard guard(ApiLock());
  return App().GetPluginPath();
}

int twApi_GetAppType() { return g_app_type.load(); }

twApp* twApi_GetApp(int app_type)
{
  twNamedMutexGuard guard(ApiLock());
  // Stored before App runs, so a first call creates the object with this type. On later calls only
  // the value reported by twApi_GetAppType changes.
  g_app_type.store(app_type);
  return &App();
}

int twApi_Initialize(int app_type)
{
  twNamedMutexGuard guard(ApiLock());
  g_app_type.store(app_type);
  // Uses Run, not Wait, because the guard above already holds the API lock; one hold covers both
  // storing the type and initialising.
  return Run(0, "twApi_Initialize failed\n", [](twApp& app) { return app.Initialize() ? 1 : 0; });
}

int twApi_RegistCallBack(void (*callback)(int))
{
  return Wait(0, nullptr, [=](twApp& app) {
    app.RegistCallBack(callback);
    return 1;
  });
}

int twApi_OnTimer(int arg)
{
  // An arg of -1 leaves out the display work but still reaches the application's own timer.
  return Try(1, 0, "OnTimer failed\n", [=](twApp& app) {
    // Never draw objects a worker is changing: the views waiting for a
    // redraw are drawn on the first tick after the run.
    if (arg != -1 && !app.IsBusy())
      if (twDisplayMgr* display = app.GetDisplayMgr(); display && display->HasPendingWork())
        display->OnTimer(arg);
    app.OnTimer(arg);
    return 1;
  });
}

int twApi_ClearAll()
{
  return Wait(0, "ClearAll failed\n", [](twApp& app) {
    app.ClearAll();
    return 1;
  });
}

int twApi_Sleep(int milliseconds)
{
  // A negative time becomes 0; cast directly, -1 would turn into 4294967295 ms. No lock is held,
  // so other threads can use the kernel during the sleep.
  twSleep(milliseconds > 0 ? static_cast<uint32_t>(milliseconds) : 0);
  return 1;
}

// Locks and busy state -------------------------------------------------------

int twApi_LockBlock()
{
  // The API lock is released on return, while the application lock, if obtained, stays with the
  // caller until twApi_Unlock.
  twNamedMutexGuard guard(ApiLock());
  return App().LockBlock() ? 1 : 0;
}

int twApi_LockNoBlock()
{
  twNamedMutexGuard guard(ApiLock());
  return App().LockNoBlock() ? 1 : 0;
}

int twApi_Unlock()
{
  // No API lock here: the caller holds the application lock, and every
  // other call takes the API lock first and the application lock second.
  // Taking the API lock now would wait on a thread that waits for us.
  App().Unlock();
  return 1;
}

int twApi_IsTaskComplete()
{
  // A failure answers 0, which a host reads as still running.
  return Wait(0, nullptr, [](twApp& app) { return app.IsBusy() ? 0 : 1; });
}

// Flags ----------------------------------------------------------------------

int twApi_SetBooleanFlagWithMsg(int id, int value)
{
  // Differs from twApi_SetBooleanFlag only in the last argument, true here and false there.
  return Wait(0, nullptr, [=](twApp& app) {
    app.SetBooleanFlag(id, value != 0, true);
    return 1;
  });
}

int twApi_SetBooleanFlag(int id, int value)
{
  return Wait(0, nullptr, [=](twApp& app) {
    app.SetBooleanFlag(id, value != 0, false);
    return 1;
  });
}

int twApi_GetBooleanFlag(int id)
{
  // 0 stands for a false flag and for a failed call alike.
  return Wait(0, nullptr, [=](twApp& app) { return app.GetBooleanFlag(id) ? 1 : 0; });
}

int twApi_SetLongFlag(int id, int value)
{
  return Wait(0, nullptr, [=](twApp& app) {
    app.SetLongFlag(id, value, false);
    return 1;
  });
}

int twApi_GetLongFlag(int id)
{
  return Wait(0, nullptr, [=](twApp& app) { return static_cast<int>(app.GetLongFlag(id)); });
}

int twApi_SetFloatFlag(int id, float value)
{
  return Wait(0, nullptr, [=](twApp& app) {
    app.SetFloatFlag(id, value, false);
    return 1;
  });
}

float twApi_GetFloatFlag(int id)
{
  return Wait(0.0f, nullptr, [=](twApp& app) { return app.GetFloatFlag(id); });
}

int twApi_SetStringFlag(int id, const wchar_t* text)
{
  return Wait(0, nullptr, [=](twApp& app) {
    app.SetStringFlag(id, text, false);
    return 1;
  });
}

const wchar_t* twApi_GetStringFlag(int id)
{
  // The cast fixes R as const wchar_t*; a bare nullptr would deduce a type the lambda's result
  // cannot convert to. The pointer is used after the API lock is gone, so copy the text before the
  // flag can change.
  return Wait(static_cast<const wchar_t*>(nullptr), nullptr, [=](twApp& app) { return app.GetStringFlag(id); });
}

int twApi_SetVec3fFlag(int id, float x, float y, float z)
{
  return Wait(0, nullptr, [=](twApp& app) {
    app.SetVec3fFlag(id, twVec3f(x, y, z), false);
    return 1;
  });
}

float twApi_GetVec3fFlag(int id, int component)
{
  // Each component is a call of its own, and the lock is taken anew for each.
  return Wait(0.0f, nullptr, [=](twApp& app) {
    const twVec3f v = app.GetVec3fFlag(id);
    const float values[] = {v.x, v.y, v.z};
    return Component(values, 3, component);
  });
}

int twApi_SetVec4fFlag(int id, float a, float b, float c, float d)
{
  return Wait(0, nullptr, [=](twApp& app) {
    app.SetVec4fFlag(id, twVec4f(a, b, c, d), false);
    return 1;
  });
}

float twApi_GetVec4fFlag(int id, int component)
{
  return Wait(0.0f, nullptr, [=](twApp& app) {
    const twVec4f v = app.GetVec4fFlag(id);
    const float values[] = {v.x, v.y, v.z, v.w};
    return Component(values, 4, component);
  });
}

int twApi_GetCursor()
{
  // Takes no API lock, so a host can ask for the cursor while a long call is still inside the
  // kernel.
  return Free(0, [](twApp& app) { return static_cast<int>(app.GetLongFlag(0x22002)); });
}

// Saved states ---------------------------------------------------------------

int twApi_SaveState(int mode)
{
  // Failure is -1 here and in twApi_GetNumStates, because 0 can be a real answer such as a count
  // of no states.
  return Wait(-1, nullptr, [=](twApp& app) { return app.SaveState(mode); });
}

int twApi_GetNumStates()
{
  return Wait(-1, nullptr, [](twApp& app) { return app.GetNumStates(); });
}

int twApi_SetState(int id)
{
  return Wait(0, nullptr, [=](twApp& app) {
    app.SetState(id);
    return 1;
  });
}

int twApi_DeleteState(int id)
{
  return Wait(0, nullptr, [=](twApp& app) {
    app.DeleteState(id);
    return 1;
  });
}

int twApi_ClearState()
{
  return Wait(0, nullptr, [](twApp& app) {
    app.ClearState();
    return 1;
  });
}

// Display --------------------------------------------------------------------

int twApi_OpenDisplay(int view_id, void* device_context, uintptr_t window, int mode)
{
  return Wait(0, nullptr, [=](twApp& app) {
    // The display manager takes the view id third, after the context and window, unlike this call.
    return Display(app).OpenDisplay(device_context, window, view_id, mode) ? 1 : 0;
  });
}

int twApi_CloseDisplay(int view_id)
{
  return Wait(0, nullptr, [=](twApp& app) {
    Display(app).CloseDisplay(view_id);
    return 1;
  });
}

int twApi_PrintDisplay(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e)
{
  return Wait(0, nullptr, [=](twApp& app) {
    // Each argument is narrowed to int, so pass only values that fit in one.
    Display(app).PrintDisplay(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c),
                              static_cast<int>(d), static_cast<int>(e));
    return 1;
  });
}

int twApi_ActivateContext(int view_id, void* device_context)
{
  return Wait(0, nullptr, [=](twApp& app) {
    Display(app).ActivateContext(view_id, device_context);
    return 1;
  });
}

int twApi_SetCamerMode(int view_id, int mode)
{
  return Wait(0, nullptr, [=](twApp& app) {
    // A view without a camera throws here, before anything changes. The type is set first, so that
    // the reset is done with the new type in place.
    Need(Display(app).GetCamera(view_id)).SetViewType(mode);
    Need(Display(app).GetCamera(view_id)).ResetView();
    return 1;
  });
}

int twApi_OnResize(int view_id, int width, int height)
{
  return Wait(0, nullptr, [=](twApp& app) {
    Display(app).OnResize(view_id, width, height);
    return 1;
  });
}

int twApi_OnShow(int view_id, int show)
{
  return Wait(0, nullptr, [=](twApp& app) {
    Display(app).OnShow(view_id, show != 0);
    return 1;
  });
}

int twApi_OnlyViewVisible(int view_id)
{
  return Wait(0, nullptr, [=](twApp& app) {
    DisplayImpl(app).OnlyViewVisible(view_id);
    return 1;
  });
}

int twApi_AllViewsVisible()
{
  return Wait(0, nullptr, [](twApp& app) {
    DisplayImpl(app).AllViewsVisible();
    return 1;
  });
}

int twApi_OnRedraw(int view_id)
{
  return Wait(0, nullptr, [=](twApp& app) {
    // A redraw skipped because of a running worker still answers 1.
    if (!app.IsBusy())  // never draw objects a worker is changing
      Display(app).Redraw(view_id);
    return 1;
  });
}

int twApi_FrameView(int view_id)
{
  return Wait(0, nullptr, [=](twApp& app) {
    // Only leaves a fit request on the camera; nothing is drawn by this call.
    Need(Display(app).GetCamera(view_id)).SetFitRequest(true);
    return 1;
  });
}

// Pointer and keys -----------------------------------------------------------

int twApi_OnMouseLeave()
{
  return Wait(0, nullptr, [](twApp& app) {
    Tools(app).OnMouseLeave();
    return 1;
  });
}

int twApi_OnMouseButton(int button, int action, float x, float y)
{
  // Waits for the lock, unlike moves and drags: a lost move is made good by the next one, but a
  // lost press or release is not.
  return Wait(0, nullptr, [=](twApp& app) {
    Tools(app).OnMouseButton(button, action, ToKernel(app, x, y));
    return 1;
  });
}

int twApi_OnMouseMove(float x, float y)
{
  return Try(1, 0, nullptr, [=](twApp& app) {
    Tools(app).OnMouseMotion(ToKernel(app, x, y));
    return 1;
  });
}

int twApi_OnMouseDrag(float x, float y)
{
  // A dropped drag and a drag the tool did not take both answer 0.
  return Try(0, 0, nullptr, [=](twApp& app) { return Tools(app).OnMouseDrag(ToKernel(app, x, y)) ? 1 : 0; });
}

int twApi_OnMouseWheel(int delta)
{
  return Wait(0, nullptr, [=](twApp& app) {
    Tools(app).OnMouseWheel(delta);
    return 1;
  });
}

int twApi_OnDevice(int a, int b, int c)
{
  return Wait(0, nullptr, [=](twApp& app) {
    Tools(app).OnDevice(a, b, c);
    return 1;
  });
}

// The second and third arguments are ignored. The tool manager gets the opposite sense of down:
// down 0 is passed on as 1, any other value as 0.
int twApi_OnKey(int key, int, int, int down)
{
  return Wait(0, nullptr, [=](twApp& app) {
    Tools(app).OnKey(key, down == 0 ? 1 : 0);
    return 1;
  });
}

int twApi_GetModifierKeyState(int virtual_key)
{
  // Maps the host's key codes to the tool manager's indexes 2, 1 and 0. An unknown code and a
  // failed call both give -1.
  return Wait(-1, nullptr, [=](twApp& app) {
    switch (virtual_key) {
      case 0x10: return Tools(app).GetModifierKeyState(2);  // Shift
      case 0x11: return Tools(app).GetModifierKeyState(1);  // Ctrl
      case 0x12: return Tools(app).GetModifierKeyState(0);  // Alt
      default: return -1;
    }
  });
}

int twApi_GetMouseButtonState(int button)
{
  return Wait(0, nullptr, [=](twApp& app) { return Tools(app).GetMouseButtonState(button); });
}

// Tools and tasks ------------------------------------------------------------

int twApi_OnTaskRequest(int task_id, twTaskData* data, int wait)
{
  // With wait set, the API lock stays held until the tool manager returns; other threads can still
  // poll messages and progress, which take no lock.
  return Wait(0, nullptr,
              [=](twApp& app) { return Tools(app).OnTaskRequest(task_id, data, wait != 0) ? 1 : 0; });
}

int twApi_GetCurrentToolID()
{
  return Wait(0, nullptr, [](twApp& app) { return Tools(app).GetCurrentToolID(); });
}

int twApi_SetTool(int tool_id)
{
  return Wait(0, nullptr, [=](twApp& app) { return Tools(app).SetTool(tool_id, false, 1) ? 1 : 0; });
}

int twApi_Commit()
{
  return Wait(0, nullptr, [](twApp& app) { return Tools(app).Commit() ? 1 : 0; });
}

int twApi_Undo(int value)
{
  return Wait(0, nullptr, [=](twApp& app) {
    // Fetched before the abort, so that without a tool manager the call fails and leaves the
    // current task running. The abort comes first so that the undo does not start with that task
    // still current.
    twToolMgr& tools = Tools(app);
    Tasks(app).AbortCurrentTask();
    return tools.Undo(value != 0) ? 1 : 0;
  });
}

int twApi_SyncWidget()
{
  return Wait(0, nullptr, [](twApp& app) {
    Tools(app).SyncWidget();
    return 1;
  });
}

int twApi_AbortCurrentTask()
{
  return Wait(0, nullptr, [](twApp& app) {
    Tasks(app).AbortCurrentTask();
    return 1;
  });
}

twTaskData* twApi_GetDefaultTaskData(int task_id)
{
  // A null answer covers both an absent task manager and no data for the id.
  return Wait(static_cast<twTaskData*>(nullptr), nullptr,
              [=](twApp& app) { return Tasks(app).GetDefaultTaskData(task_id); });
}

twTaskData* twApi_CreateTaskData(int task_id)
{
  return Wait(static_cast<twTaskData*>(nullptr), nullptr,
              [=](twApp& app) { return Tasks(app).CreateTaskData(task_id); });
}

// Messages and progress ------------------------------------------------------

int twApi_GetNumMsg()
{
  return Free(0, [](twApp& app) { return app.GetNumMsg(); });
}

twMsg twApi_GetMsg()
{
  // The message is copied out by value; after a failure the caller gets a default-constructed
  // twMsg.
  return Free(twMsg(), [](twApp& app) {
    twMsg msg;
    app.GetMsg(&msg);
    return msg;
  });
}

twMsg twApi_PeekMsg()
{
  return Free(twMsg(), [](twApp& app) {
    twMsg msg;
    app.PeekMsg(&msg);
    return msg;
  });
}

int twApi_SendMsg(twMsg msg)
{
  // Capturing by reference is enough, because the lambda has finished before the parameter goes
  // out of scope.
  return Free(0, [&](twApp& app) {
    app.SendMsg(&msg);
    return 1;
  });
}

int twApi_GetProgressRange()
{
  return Free(0, [](twApp& app) { return app.GetProgressRange(); });
}

int twApi_GetProgress()
{
  return Free(0, [](twApp& app) { return app.GetProgress(); });
}

// Objects --------------------------------------------------------------------

int twApi_SetObjName(int manager_type, int index, const wchar_t* name)
{
  // Written out instead of using Wait because the failure text needs the call's own values: type
  // in hex, index in decimal and the name as UTF-8, or empty for null. The converted string lives
  // until printf returns.
  twNamedMutexGuard guard(ApiLock());
  try {
    Object(App(), manager_type, index).SetName(name);
    return 1;
  } catch (...) {
    std::printf("Set name for %x %d %s failed\n", static_cast<unsigned>(manager_type), index,
                name ? twWideToUtf8(name).c_str() : "");
    return 0;
  }
}

const wchar_t* twApi_GetObjName(int manager_type, int index)
{
  twNamedMutexGuard guard(ApiLock());
  try {
    // The name pointer belongs to the object and is used after the lock is released, so copy it
    // before the object is renamed or removed.
    return Object(App(), manager_type, index).GetName();
  } catch (...) {
    std::printf("Get name for %x %d failed\n", static_cast<unsigned>(manager_type), index);
    return nullptr;
  }
}

int twApi_AppendAnnotation(int manager_type, int index, const wchar_t* text)
{
  return Wait(0, "AppendAnnotation failed\n", [=](twApp& app) {
    Object(app, manager_type, index).AppendAnnotation(text);
    return 1;
  });
}

int twApi_ClearAnnotation() { return 1; }

// Files ----------------------------------------------------------------------

// The application object waits for the file worker; the host is told what
// the worker read, not merely that it started.
static bool LastRunRead(twApp& app)
{
  // False also when there is no database manager or it is of another class.
  auto* database = dynamic_cast<twDataBaseMgrImpl*>(app.GetDataBaseMgr());
  return database && database->LastRunRead();
}

int twApi_LoadUnicodeFile(const wchar_t* path)
{
  // LastRunRead is asked only after the load itself answered true, so a load that failed to start
  // is not judged by the result of an earlier run.
  return Wait(0, nullptr, [=](twApp& app) { return app.LoadUnicodeFile(path) && LastRunRead(app) ? 1 : 0; });
}

int twApi_SaveUnicodeFile(const wchar_t* path)
{
  // Reports the application's answer alone; LastRunRead concerns reading and is not consulted.
  return Wait(0, nullptr, [=](twApp& app) { return app.SaveUnicodeFile(path) ? 1 : 0; });
}

twImportExportData* twApi_GetImportData()
{
  return Wait(static_cast<twImportExportData*>(nullptr), nullptr,
              [](twApp& app) { return Database(app).GetImportData(); });
}

twImportExportData* twApi_GetExportData()
{
  return Wait(static_cast<twImportExportData*>(nullptr), nullptr,
              [](twApp& app) { return Database(app).GetExportData(); });
}

int twApi_ImportFile(twImportExportData* data, int flag)
{
  // Only a flag of exactly 1 counts as true; 2 or -1 is passed on as false, unlike calls that test
  // for non-zero. The reading result is checked as in twApi_LoadUnicodeFile.
  return Wait(0, nullptr, [=](twApp& app) { return app.ImportFile(data, flag == 1) && LastRunRead(app) ? 1 : 0; });
}

int twApi_AddImportFile(twImportExportData* data)
{
  return Wait(0, nullptr, [=](twApp& app) { return Database(app).AddImportFile(data) ? 1 : 0; });
}

int twApi_ExportFile(twImportExportData* data)
{
  return Wait(0, nullptr, [=](twApp& app) { return app.ExportFile(data, 0) ? 1 : 0; });
}

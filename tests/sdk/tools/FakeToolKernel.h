#pragma once
// A stand-in kernel for tool tests, built on the object-model fakes: an
// application with real typed flags and a busy switch, a tool manager whose
// modifier and button states a test sets, a task manager that records its
// runs and hands out counted records, a display manager that records
// redraws, and the image, marker and analytic-surface managers that the
// tool base reaches through the database manager (null until a test
// registers them).
//
//   tool_fakes::FakeToolKernel kernel;
//   kernel.tools.Hold(twModifierKey::Shift);
//   kernel.app.SetFloatFlag(0x44002, 1.0f, false);

#include "FakeKernel.h"

#include "tw2DImageMgr.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twDisplayMgr.h"
#include "twImage.h"
#include "twNeutralImage.h"
#include "twMarkerMgr.h"
#include "twMultiWidget.h"
#include "twObjectMgrAdaptor.h"
#include "twPlane3d.h"
#include "twTaskData.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twWidget.h"
#include "twNeutralAnalyticPlane.h"
#include "twNeutralAnalyticSurfaceMgr.h"
#include "twNeutralMarkerMgr.h"
#include "twNeutralToolMgr.h"
#include "twNeutralWidget.h"

#include <map>
#include <string>
#include <vector>

// Named apart so that a test binary may hold other fakes of the same
// managers without two definitions of one class.
namespace tool_fakes {

// A task record that counts the live records of its task manager, so that a
// test sees every reference handed out come back.
class FakeTaskRecord : public twTaskData {
public:
  explicit FakeTaskRecord(int* live = nullptr) : live_(live)
  {
    if (live_)
      ++*live_;
  }
  ~FakeTaskRecord() override
  {
    if (live_)
      --*live_;
  }
  int payload = 0;

private:
  int* live_;
};

class FakeTaskMgr : public twTaskMgr {
public:
  struct Run {
    int taskId;
    twTaskData* data;
    // The record as the task saw it.
    int opCode;
    int targetKind;
    int payload;
    int refCount;
  };
  struct BackgroundRun {
    int requester;
    int taskId;
    twTaskData* data;
  };

  std::vector<Run> runs;
  std::vector<BackgroundRun> backgroundRuns;
  std::vector<int> createCalls;
  // Records made by CreateTaskData that are still alive.
  int liveRecords = 0;
  bool runResult = true;
  // Tasks that no module registered: CreateTaskData answers null.
  std::vector<int> unregistered;
  // Answer of RunTaskInBackground; by default the task id (started).
  bool refuseBackground = false;

  void Start(int) override {}
  bool HasPendingWork() override { return true; }
  void Clear() override {}
  bool RunTask(int taskId, twTaskData* data) override
  {
    Record(taskId, data);
    return runResult;
  }
  bool RunTaskDirect(int taskId, twTaskData* data) override { return RunTask(taskId, data); }
  int RunTaskInBackground(int requester, int taskId, twTaskData* data) override
  {
    backgroundRuns.push_back({requester, taskId, data});
    return refuseBackground ? -1 : taskId;
  }
  int StartTask(int, int, twTaskData*) override { return -1; }
  int GetRunningTaskID() override { return -1; }
  int GetRunningTaskState(int) override { return 0; }
  void AbortCurrentTask() override {}
  bool Reserved10() override { return true; }
  bool Reserved11() override { return true; }
  bool Reserved12() override { return true; }
  bool Update() override { return true; }
  twTaskData* GetDefaultTaskData(int) override { return nullptr; }
  twTaskData* CreateTaskData(int taskId) override
  {
    createCalls.push_back(taskId);
    for (int id : unregistered)
      if (id == taskId)
        return nullptr;
    auto* record = new FakeTaskRecord(&liveRecords);
    record->taskId = taskId;
    return record;
  }
  void CopyTaskData(int, const twTaskData* source, twTaskData* destination) override
  {
    *destination = *source;
    destination->opCode = source->opCode;
    auto* from = dynamic_cast<const FakeTaskRecord*>(source);
    auto* to = dynamic_cast<FakeTaskRecord*>(destination);
    if (from && to)
      to->payload = from->payload;
  }
  int SaveState(int stateId) override { return stateId; }
  void SetState(int) override {}
  void DeleteState(int) override {}

private:
  void Record(int taskId, twTaskData* data)
  {
    Run run{taskId, data, 0, 0, 0, 0};
    if (data) {
      run.opCode = data->opCode;
      run.targetKind = data->targetKind;
      run.refCount = data->refCount;
      if (auto* fake = dynamic_cast<FakeTaskRecord*>(data))
        run.payload = fake->payload;
    }
    runs.push_back(run);
  }
};

class FakeToolMgr : public twNeutralToolMgr {
public:
  // 0 held, 1 released, as the real manager answers.
  int modifierStates[4] = {1, 1, 1, 1};
  int buttonStates[3] = {1, 1, 1};
  std::map<int, twWidget*> widgets;
  int widgetLookups = 0;

  void Hold(int modifier) { modifierStates[modifier] = 0; }
  void Press(int button) { buttonStates[button] = 0; }

  bool Commit() override { return true; }
  bool Undo(bool) override { return true; }
  bool SyncWidget() override { return true; }
  int GetMouseButtonState(int button) override { return button >= 0 && button < 3 ? buttonStates[button] : -1; }
  int GetModifierKeyState(int modifier) override { return modifierStates[modifier]; }
  twWidget* GetWidget(int widgetId) override
  {
    ++widgetLookups;
    const auto it = widgets.find(widgetId);
    return it == widgets.end() ? nullptr : it->second;
  }
};

class FakeDisplayMgr : public twDisplayMgr {
public:
  std::vector<int> redraws;
  std::vector<int> redrawModeSets;
  int redrawMode = 0x10000;

  void BuildPipeline(int) override {}
  bool HasPendingWork() override { return true; }
  void Clear() override {}
  bool OpenDisplay(void*, uintptr_t, int, int) override { return false; }
  bool CloseDisplay(int) override { return false; }
  bool OnResize(int, int, int) override { return false; }
  void OnShow(int, bool) override {}
  bool Redraw(int viewId) override
  {
    redraws.push_back(viewId);
    return true;
  }
  bool PrintDisplay(int, int, int, int, int) override { return false; }
  void RequestRedraw(int) override {}
  void ResetRedraw(int) override {}
  void InvalidateCameras(int) override {}
  bool HasPendingRedraw(int) override { return false; }
  void OnTimer(int) override {}
  uint32_t CreateTexture(twImage*, int, bool) override { return 0; }
  bool IsTexture(uint32_t, int) override { return false; }
  bool DeleteTexture(int, uint32_t) override { return false; }
  int GetActiveViewWidth() override { return 0; }
  int GetActiveViewHeight() override { return 0; }
  void SetActiveView(int) override {}
  int GetNumViews() override { return 1; }
  int GetNumVisibleViews() override { return 1; }
  bool IsViewVisible(int) override { return true; }
  int SaveState(int stateId) override { return stateId; }
  void SetState(int) override {}
  void DeleteState(int) override {}
  bool HasShader(int) override { return false; }
  twShader* GetShader(int) override { return nullptr; }
  void ClearPass(int) override {}
  bool HasPass(int) override { return false; }
  int NewPassId() override { return 0x10000012; }
  twPassList* GetPassList(int) override { return nullptr; }
  void SetPassList(int, const twPassList*) override {}
  int GetRedrawMode() override { return redrawMode; }
  void SetRedrawMode(int passId) override
  {
    redrawModeSets.push_back(passId);
    redrawMode = passId;
  }
  void ActivateContext(int, void*) override {}
  int GetActiveView() override { return 0; }
  twShaderDataContext* GetActiveViewInfo() override { return nullptr; }
  twShaderDataContext* GetViewInfo(int) override { return nullptr; }
  twCamera* GetActiveCamera() override { return nullptr; }
  twCamera* GetCamera(int) override { return nullptr; }
};

// The object-manager side of the fake managers below; the tool base does
// not use it.
template <class Interface>
class FakeManagerBase : public Interface, public twObjectMgrAdaptor {
public:
  const wchar_t* GetTypeName() override { return L"Fake"; }
  void Clear() override { ResetContainers(); }
  bool Load(const wchar_t*, twChunkReader*, int, int*, uint32_t, bool, int, int) override { return false; }
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return false; }
  bool DeleteObject(int, bool) override { return false; }
};

class FakeImageMgr : public FakeManagerBase<tw2DImageMgr> {
public:
  std::vector<int> invalidatedLayers;
  void InvalidateViewImages(int layer) override { invalidatedLayers.push_back(layer); }
};

// A display manager whose active view, size and number of visible views a
// picking test sets.
class FakePickDisplay : public FakeDisplayMgr {
public:
  int activeView = 0;
  int width = 0;
  int height = 0;
  int visibleViews = 1;
  int GetActiveView() override { return activeView; }
  int GetActiveViewWidth() override { return width; }
  int GetActiveViewHeight() override { return height; }
  int GetNumVisibleViews() override { return visibleViews; }
};

// A pick image: one 32-bit value per pixel, as the index shaders and point
// renderers draw them; the storage may run on past width x height.
class FakePickImage : public twNeutralImage {
public:
  std::vector<int32_t> values;
  int width = 0;
  int height = 0;
  int mask = -1;
  unsigned char* GetPixels() override { return reinterpret_cast<unsigned char*>(values.data()); }
  void SetMask(int m) override { mask = m; }
  int GetMask() override { return mask; }
  int GetWidth() override { return width; }
  int GetHeight() override { return height; }
  int GetChannels() override { return 4; }
};

class FakeMarkerMgr : public FakeManagerBase<twNeutralMarkerMgr> {
public:
  // "previous" or "next", with the count.
  std::vector<std::pair<std::string, int>> steps;
  void StepPrevious(int count) override { steps.emplace_back("previous", count); }
  void StepNext(int count) override { steps.emplace_back("next", count); }
};

class FakeAnalyticPlane : public twNeutralAnalyticPlane {
public:
  twPlane3d plane;
  twPlane3d& GetPlane3d(twPlane3d& out) override { return out = plane; }
};

// Records the edit steps by the tool base's numbering (1-8).
class FakeAnalyticMgr : public FakeManagerBase<twNeutralAnalyticSurfaceMgr> {
public:
  struct Edit {
    int step;
    int id;
    float amount;
  };
  FakeAnalyticPlane plane;
  std::vector<int> planeLookups;
  std::vector<Edit> edits;

  twAnalyticPlane* GetPlane(int id) override
  {
    planeLookups.push_back(id);
    return &plane;
  }
  bool EditStepAlongU(int id, float amount) override { return Add(1, id, amount); }
  bool EditStepAlongV(int id, float amount) override { return Add(2, id, amount); }
  bool EditStepAlongNormal(int id, float amount) override { return Add(3, id, amount); }
  bool EditStepTurnU(int id, float amount) override { return Add(4, id, amount); }
  bool EditStepTurnV(int id, float amount) override { return Add(5, id, amount); }
  bool EditStepTurnNormal(int id, float amount) override { return Add(6, id, amount); }
  bool EditStepExtentU(int id, float amount) override { return Add(7, id, amount); }
  bool EditStepExtentV(int id, float amount) override { return Add(8, id, amount); }

private:
  bool Add(int step, int id, float amount)
  {
    edits.push_back({step, id, amount});
    return true;
  }
};

class FakeToolDataBaseMgr : public FakeDataBaseMgr {
public:
  int updateManagersCalls = 0;
  int packMeshesCalls = 0;
  tw2DImageMgr* images = nullptr;
  twMarkerMgr* markers = nullptr;
  twAnalyticSurfaceMgr* analytics = nullptr;

  void UpdateManagers(int) override { ++updateManagersCalls; }
  void PackMeshes(int) override { ++packMeshesCalls; }
  tw2DImageMgr* Get2DImageMgr() override { return images; }
  twMarkerMgr* GetMarkerMgr() override { return markers; }
  twAnalyticSurfaceMgr* GetAnalyticSurfaceMgr() override { return analytics; }
};

class FakeToolApp : public FakeApp {
public:
  struct FlagSet {
    int id;
    bool withMessage;
  };
  std::map<int, bool> boolFlags;
  std::map<int, int32_t> longFlags;
  std::map<int, float> floatFlags;
  // Every flag write, oldest first.
  std::vector<FlagSet> flagSets;
  bool busy = false;
  twTaskMgr* taskMgr = nullptr;
  twToolMgr* toolMgr = nullptr;
  twDisplayMgr* displayMgr = nullptr;

  twTaskMgr* GetTaskMgr() override { return taskMgr; }
  twToolMgr* GetToolMgr() override { return toolMgr; }
  twDisplayMgr* GetDisplayMgr() override { return displayMgr; }
  bool IsBusy() override { return busy; }

  void SetBooleanFlag(int id, bool value, bool withMessage) override
  {
    boolFlags[id] = value;
    flagSets.push_back({id, withMessage});
  }
  bool GetBooleanFlag(int id) override { return boolFlags.count(id) ? boolFlags[id] : false; }
  void SetLongFlag(int id, int32_t value, bool withMessage) override
  {
    longFlags[id] = value;
    flagSets.push_back({id, withMessage});
  }
  int32_t GetLongFlag(int id) override { return longFlags.count(id) ? longFlags[id] : 0; }
  void SetFloatFlag(int id, float value, bool withMessage) override
  {
    floatFlags[id] = value;
    flagSets.push_back({id, withMessage});
  }
  float GetFloatFlag(int id) override { return floatFlags.count(id) ? floatFlags[id] : 0.0f; }
};

// A widget that answers everything neutrally and hands out its own data
// record pointer.
class FakeWidget : public twNeutralWidget {
public:
  twWidgetData* data = reinterpret_cast<twWidgetData*>(&data_storage_);

  bool IsVisible() override { return true; }
  twWidgetData* GetWidgetData() override { return data; }
  const twWidgetData* GetWidgetData() const override { return data; }

private:
  // Stands in for a data record; only its address is compared.
  int data_storage_ = 0;
};

class FakeMultiWidget : public twMultiWidget, public FakeWidget {
public:
  int GetCount() override { return 0; }
  void SetCurrent(int) override {}
  int GetCurrentIndex() override { return 0; }
  twWidget* GetCurrentWidget() override { return nullptr; }
  const twWidget* GetCurrentWidget() const override { return nullptr; }
  twWidget* GetWidgetAt(int) override { return nullptr; }
  const twWidget* GetWidgetAt(int) const override { return nullptr; }
};

// Everything wired together; the optional managers stay unregistered until
// a test calls the matching Use... function.
struct FakeToolKernel {
  FakeToolApp app;
  FakeToolDataBaseMgr database;
  FakeTaskMgr tasks;
  FakeToolMgr tools;
  FakeDisplayMgr display;
  FakeImageMgr images;
  FakeMarkerMgr markers;
  FakeAnalyticMgr analytics;

  FakeToolKernel()
  {
    app.dataBaseMgr = &database;
    app.taskMgr = &tasks;
    app.toolMgr = &tools;
    app.displayMgr = &display;
  }
  FakeToolKernel(const FakeToolKernel&) = delete;
  FakeToolKernel& operator=(const FakeToolKernel&) = delete;

  void UseImageMgr() { database.images = &images; }
  void UseMarkerMgr() { database.markers = &markers; }
  void UseAnalyticMgr() { database.analytics = &analytics; }
};

}  // namespace tool_fakes

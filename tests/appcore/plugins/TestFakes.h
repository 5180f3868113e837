#pragma once
// Minimal objects of every registered interface, for the test modules.
// Each answers neutrally and keeps a log of the registration calls it got
// ("app" for SetApp, "id:<n>" for the id setter), so a test can see which
// calls came, in which order and with which key.  The tests read the log
// through the same header, so module and test agree on the layout.  An
// object with `refuse` set throws from SetApp, as a broken module might.

#include "twCamera.h"
#include "twFileIO.h"
#include "twObjectMgr.h"
#include "twShader.h"
#include "twTaskAdaptor.h"
#include "twTaskData.h"
#include "twTaskDataCameraOp.h"
#include "twTool.h"
#include "twWidget.h"
#include "twNeutralObjectMgr.h"
#include "twNeutralWidget.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// After SetApp and then an id of 0x1001, calls reads "app id:4097": entries are separated by one
// space, with none at either end, and ids are written in decimal.
struct twTestCallLog {
  std::string calls;
  twApp* app = nullptr;
  // Stays -1 until an id setter is called, so the getters that return it show whether registration
  // got that far.
  int id = -1;
  bool refuse = false;

  void NoteApp(twApp* a)
  {
    // Checked before anything is stored, so a refusing object keeps its earlier app and log
    // unchanged. NoteId does not look at the flag.
    if (refuse)
      throw std::runtime_error("refused to register");
    app = a;
    calls += calls.empty() ? "app" : " app";
  }
  void NoteId(int i)
  {
    id = i;
    // The brackets around the choice are needed: without them the number would be joined to the
    // second text only, and a first entry would read just "id:".
    calls += (calls.empty() ? "id:" : " id:") + std::to_string(i);
  }
};

// The type code plays the part of the id, so it appears in the log as "id:<n>" and GetTypeCode
// gives it back.
class twTestObjectMgr : public twNeutralObjectMgr, public twTestCallLog {
public:
  void SetApp(twApp* a) override { NoteApp(a); }
  twApp* GetApp() override { return app; }
  void SetTypeCode(int typeCode) override { NoteId(typeCode); }
  int GetTypeCode() override { return id; }
  const wchar_t* GetTypeName() override { return L"Test"; }
};

class twTestFileIO : public twFileIO, public twTestCallLog {
public:
  void SetApp(twApp* a) override { NoteApp(a); }
  twApp* GetApp() override { return app; }
  void SetFileType(int fileType) override { NoteId(fileType); }
  int GetFileType() override { return id; }
  const char* GetName() override { return "twTestFileIO"; }
  int IntQuery1() override { return 0; }
  bool Import(twImportExportData*) override { return false; }
  bool Export(twImportExportData*) override { return false; }
};

class twTestShader : public twShader, public twTestCallLog {
public:
  // Answers the app it was just given, not the one held before.
  twApp* SetApp(twApp* a) override
  {
    NoteApp(a);
    return a;
  }
  twApp* GetApp() override { return app; }
  twDisplayMgr* GetDisplayMgr() override { return nullptr; }
  int SetShaderId(int shaderId) override
  {
    NoteId(shaderId);
    return shaderId;
  }
  int GetShaderId() override { return id; }
  void Draw(twShaderData*, int) override {}
};

// A camera has no id setter here, so its log can hold "app" entries only and id stays -1.
class twTestCamera : public twCamera, public twTestCallLog {
public:
  void SetApp(twApp* a) override { NoteApp(a); }
  void ResetView() override {}
  void SetViewType(int) override {}
  void SetCurrentViewType(int) override {}
  int GetViewType() override { return 0; }
  int GetBaseViewType() override { return 0; }
  void SetState(const twCameraState&) override {}
  twCameraState GetState() override { return {}; }
  twBox2d ClipRectToViewport(twVec2d, twVec2d) override { return {}; }
  twBox2d GetViewportRect() override { return {}; }
  void SetChanged(bool) override {}
  bool IsChanged() override { return false; }
  void OnResize(int, int) override {}
  twLine3d Unproject(float, float) override { return {}; }
  twVec3d GetViewDirection() override { return {}; }
  void GetViewAxes(twVec3d&, twVec3d&, twVec3d&) override {}
  twPlane3d GetViewPlane(const twVec3d&, const twVec3d&) override { return {}; }
  twMat4d GetModelViewMatrix() override { return {}; }
  twMat4d GetWindowTransform() override { return {}; }
  twMat4d GetWindowMatrices(twMat4d*, twMat4d*, twMat4d*) override { return {}; }
  double GetPixelsPerUnit(const twVec3d&) override { return 0.0; }
  void SetFitRequest(bool) override {}
  bool IsFitRequested() override { return false; }
  void SetBoundingBox(const twBox3d&) override {}
  bool HasBoundingBox() override { return false; }
  twBox3d GetBoundingBox() override { return {}; }
  void SetFieldOfView(float) override {}
  void SetNear(float) override {}
  void SetFar(float) override {}
  void SetEye(double, double, double) override {}
  void SetCenter(double, double, double) override {}
  void SetUp(double, double, double) override {}
  float GetFieldOfView() override { return 0.0f; }
  float GetNear() override { return 0.0f; }
  float GetFar() override { return 0.0f; }
  // This and the next two getters answer null, so code that reads the coordinates through them
  // cannot be run against this camera.
  const double* GetEye() override { return nullptr; }
  const double* GetCenter() override { return nullptr; }
  const double* GetUp() override { return nullptr; }
  void SetBoxFlag(bool) override {}
  bool GetBoxFlag() override { return false; }
  std::vector<twCameraState> GetBoxViews(int) override { return {}; }
  std::vector<twCameraState> GetOrbitZ(int, float, int) override { return {}; }
  std::vector<twCameraState> GetOrbitX(int, float, int) override { return {}; }
  std::vector<twCameraState> GetOrbitY(int, float, int) override { return {}; }
  std::vector<twCameraState> GetViewSphere(int, float, float) override { return {}; }
  void SetViewportReset(bool) override {}
  bool IsViewportReset() override { return false; }
};

// Logs the two registration setters and still hands them to the adaptor, so the adaptor's own
// handling of app and id keeps working beneath the log.
class twTestTask : public twTaskAdaptor, public twTestCallLog {
public:
  explicit twTestTask(bool periodic = false) : periodic_(periodic) {}
  twApp* SetApp(twApp* a) override
  {
    // Comes first so that a refusal throws before the adaptor has been given the app.
    NoteApp(a);
    return twTaskAdaptor::SetApp(a);
  }
  int SetTaskId(int taskId) override
  {
    NoteId(taskId);
    return twTaskAdaptor::SetTaskId(taskId);
  }
  bool IsPeriodic() override { return periodic_; }
  bool Initialize() override
  {
    ++initialize_count;
    return true;
  }
  // A fresh record with its built-in values; changes a test makes to defaults do not reach it
  // unless CopyTaskData is called.
  twTaskData* CreateTaskData() override { return new twTaskData; }
  // Points into the task itself, so the record must not be used after the task is gone, and
  // writing through the pointer changes the defaults.
  twTaskData* GetDefaultTaskData() override { return &defaults; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override { *destination = *source; }

  twTaskData defaults;
  // Counts every Initialize call, so a test can tell a task initialized once from one initialized
  // twice or not at all.
  int initialize_count = 0;

private:
  bool periodic_;
};

// Registration is logged; the input and task handlers report nothing handled by returning 0 or
// false. Subclasses override the operations they want to observe.
class twTestTool : public twTool, public twTestCallLog {
public:
  twApp* SetApp(twApp* a) override
  {
    NoteApp(a);
    return a;
  }
  twApp* GetApp() override { return app; }
  int SetID(int toolId) override
  {
    NoteId(toolId);
    return toolId;
  }
  int GetID() override { return id; }
  int IntQuery1() override { return 0; }
  bool Enter(bool) override { return false; }
  void Exit(bool) override {}
  void Suspend() override {}
  void Resume() override {}
  void Activate(int) override {}
  int GetToolGroup() override { return 0; }
  int GetBackupMode() override { return -1; }
  void Hook1() override {}
  void Hook2() override {}
  void SelectSubTool(int) override {}
  void StepSubTool(int) override {}
  int OnMouseButton(int, int, twVec2f) override { return 0; }
  int OnMouseDrag(twVec2f) override { return 0; }
  int OnMouseMotion(twVec2f) override { return 0; }
  void OnMouseWheel(int, twVec2f) override {}
  void OnMouseLeave() override {}
  void On3DMouseButton(int, int, twVec3f) override {}
  void On3DMouseDrag(twVec3f) override {}
  void On3DMouseMotion(twVec3f) override {}
  void OnModifierKey(int, int) override {}
  int OnCommand(int, int) override { return 0; }
  void OnKey(int, int) override {}
  void OnDevice(int, int, int) override {}
  bool OnTaskRequest(int, twTaskData*, bool) override { return false; }
  bool OnTaskDone(int, twTaskData*, int) override { return false; }
  bool SyncWidget() override { return false; }
  bool Commit() override { return false; }
  bool Undo() override { return false; }
  bool BeforeFlagChange(int, int) override { return false; }
  bool AfterFlagChange(int, int) override { return false; }
  void OnUpdate() override {}
  void OnViewChanged() override {}
  void OnFileLoading() override {}
  void OnFileLoaded() override {}
  void BeginSave() override {}
  void EndSave() override {}
  void SetKeyBinding(int, char) override {}
};

class twTestWidget : public twNeutralWidget, public twTestCallLog {
public:
  void SetApp(twApp* a) override { NoteApp(a); }
  twApp* GetApp() override { return app; }
  void SetID(int widgetId) override { NoteId(widgetId); }
  int GetID() override { return id; }
};

// Writes the calls an object gets into a journal shared with the other
// objects of its module, as "<name>.<Operation>" with its arguments in
// brackets, so a test sees the order of calls across objects.  A call whose
// operation name is in `failing` is written, then throws.
class twTestJournalWriter {
public:
  // The journal is kept as a bare pointer and is written without a check, so it must not be null.
  twTestJournalWriter(std::string name, std::vector<std::string>* journal) : name(std::move(name)), journal(journal)
  {
  }

  std::string name;
  std::vector<std::string>* journal;
  // Holds bare operation names, such as "Enter" and not "A.Enter". It is looked up on each call,
  // so a test can add or remove failures between calls.
  std::set<std::string> failing;

protected:
  // With name "A", Note("OnMouseButton", 0, 1) writes "A.OnMouseButton(0,1)" and Note("Undo")
  // writes "A.Undo". Arguments are cast to int, so true appears as 1 and fractions are cut off.
  template <class... Args>
  void Note(const char* operation, Args... args)
  {
    std::string entry = name + "." + operation;
    // Without arguments the brackets are left out altogether, so an expected entry is "A.Exit(0)"
    // but "A.Suspend".
    if constexpr (sizeof...(args) > 0) {
      std::string list;
      ((list += (list.empty() ? "" : ",") + std::to_string(static_cast<int>(args))), ...);
      entry += "(" + list + ")";
    }
    // Must precede the throw, so that the journal shows the call that failed.
    journal->push_back(entry);
    if (failing.count(operation))
      throw std::runtime_error(entry + " failed");
  }
};

// The id under which the journal-tool module offers its tool A.
inline constexpr int kA = 0x3000;

// A tool that journals every call the tool manager makes on it.  Queries
// (id, group, backup mode) are not written.
class twTestJournalTool : public twTestTool, public twTestJournalWriter {
public:
  // The parameters bear the names of the members they fill. The defaults, group 0 and backup mode
  // -1, equal what twTestTool answers.
  twTestJournalTool(std::string name, std::vector<std::string>* journal, int group = 0, int backup_mode = -1)
      : twTestJournalWriter(std::move(name), journal), group(group), backup_mode(backup_mode)
  {
  }

  bool Enter(bool same_group) override
  {
    // Journals 1 or 0 for same_group. The false returned is fixed; answer has no influence on
    // Enter.
    Note("Enter", same_group);
    return false;
  }
  void Exit(bool same_group) override { Note("Exit", same_group); }
  void Suspend() override { Note("Suspend"); }
  void Resume() override { Note("Resume"); }
  void Activate(int backup_mode_held) override { Note("Activate", backup_mode_held); }
  int GetToolGroup() override { return group; }
  int GetBackupMode() override { return backup_mode; }
  int OnMouseButton(int button, int action, twVec2f pos) override
  {
    // The position is not in the journal entry, so it is kept apart; storing it before Note means
    // it is there even when the call is made to fail.
    last_button_pos = pos;
    Note("OnMouseButton", button, action);
    return 1;
  }
  int OnMouseDrag(twVec2f) override
  {
    Note("OnMouseDrag");
    return 1;
  }
  int OnMouseMotion(twVec2f) override
  {
    Note("OnMouseMotion");
    return 1;
  }
  void OnMouseWheel(int delta, twVec2f last) override
  {
    // The position is cut to whole numbers: a delta of 120 at (12.7, 3.2) gives
    // "OnMouseWheel(120,12,3)".
    Note("OnMouseWheel", delta, static_cast<int>(last.x), static_cast<int>(last.y));
  }
  void OnMouseLeave() override { Note("OnMouseLeave"); }
  void On3DMouseButton(int button, int action, twVec3f) override { Note("On3DMouseButton", button, action); }
  void On3DMouseDrag(twVec3f) override { Note("On3DMouseDrag"); }
  void On3DMouseMotion(twVec3f) override { Note("On3DMouseMotion"); }
  void OnModifierKey(int modifier, int action) override { Note("OnModifierKey", modifier, action); }
  int OnCommand(int command, int action) override
  {
    Note("OnCommand", command, action);
    return 1;
  }
  void OnKey(int key, int action) override { Note("OnKey", key, action); }
  void OnDevice(int a, int b, int c) override { Note("OnDevice", a, b, c); }
  bool OnTaskRequest(int task_id, twTaskData* data, bool redraw) override
  {
    // Kept so a test can compare which record arrived; the entry below holds only the task id and
    // the redraw flag. This tool does not release it.
    last_request = data;
    Note("OnTaskRequest", task_id, redraw);
    return answer;
  }
  // Gives the record back, as every tool does with a finished run's record;
  // the journal shows the header the manager wrote into it.
  bool OnTaskDone(int task_id, twTaskData* data, int state) override
  {
    // Reads the record's header, so it has to run before Release, after which the record may no
    // longer exist. The data must not be null.
    Note("OnTaskDone", task_id, state, data->taskId, data->status);
    data->Release();
    return answer;
  }
  bool SyncWidget() override
  {
    Note("SyncWidget");
    return answer;
  }
  bool Commit() override
  {
    Note("Commit");
    return answer;
  }
  bool Undo() override
  {
    Note("Undo");
    return answer;
  }
  bool BeforeFlagChange(int kind, int flag) override
  {
    Note("BeforeFlagChange", kind, flag);
    return answer;
  }
  bool AfterFlagChange(int kind, int flag) override
  {
    Note("AfterFlagChange", kind, flag);
    return answer;
  }
  void OnUpdate() override { Note("OnUpdate"); }
  void OnViewChanged() override { Note("OnViewChanged"); }
  void OnFileLoading() override { Note("OnFileLoading"); }
  void OnFileLoaded() override { Note("OnFileLoaded"); }
  void BeginSave() override { Note("BeginSave"); }
  void EndSave() override { Note("EndSave"); }

  int group;
  int backup_mode;
  // Enter is the exception and keeps returning false; the mouse and command handlers answer a
  // fixed 1.
  bool answer = true;  // of the operations that answer a bool
  twTaskData* last_request = nullptr;
  twVec2f last_button_pos{};  // where the last button event happened
};

// A camera that journals the calls that change its view: the view type, its
// home view (ResetView, which Update also runs) and the fit request.
class twTestJournalCamera : public twTestCamera, public twTestJournalWriter {
public:
  using twTestJournalWriter::twTestJournalWriter;

  // Journals the call but leaves base_view_type alone, so the view type survives a reset.
  void ResetView() override { Note("ResetView"); }
  void SetViewType(int view_type) override
  {
    // If this call is made to fail, the throw leaves the old view type in place.
    Note("SetViewType", view_type);
    base_view_type = view_type;
  }
  // Gives the same value as GetBaseViewType. The inherited SetCurrentViewType does nothing, so a
  // temporary view type neither shows here nor in the journal.
  int GetViewType() override { return base_view_type; }
  int GetBaseViewType() override { return base_view_type; }
  // Only journals the request; the inherited IsFitRequested goes on answering false.
  void SetFitRequest(bool on) override { Note("SetFitRequest", on); }

  int base_view_type = 0;
};

// The camera-operation task (task 0) as far as the tool manager uses it:
// each run journals the operation code of its record.
class twTestCameraOpTask : public twTaskAdaptor, public twTestJournalWriter {
public:
  using twTestJournalWriter::twTestJournalWriter;

  // Copies the current defaults, unlike twTestTask, so a value a test puts into defaults appears
  // in records created afterwards.
  twTaskData* CreateTaskData() override { return new twTaskDataCameraOp(defaults); }
  twTaskData* GetDefaultTaskData() override { return &defaults; }
  // The casts are unchecked, so both records must really be twTaskDataCameraOp. Assigning through
  // the base type would copy just the common part and lose the camera fields.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override
  {
    *static_cast<twTaskDataCameraOp*>(destination) = *static_cast<const twTaskDataCameraOp*>(source);
  }
  bool Execute(twTaskData* data) override
  {
    // Operation code 3 on a task named "camera" gives "camera.Execute(3)". The camera itself is
    // not touched.
    Note("Execute", data->opCode);
    return true;
  }

  twTaskDataCameraOp defaults;
};

#pragma once
// twToolAdaptor: the shared implementation of twTool that every interactive
// tool derives from (selection, brushes, widgets, cameras, scanner control,
// the kernel's idle tool).  It turns the raw input the tool manager forwards
// into a grid of finer handlers, one per button, event and modifier state,
// so that a tool overrides only the cells it reacts to; it runs requested
// tasks through the task manager (in the caller's thread or, on a private
// copy of the record, in the background) and tidies up when a background
// run ends; and it offers ready-made wheel and arrow-key editors that tools
// call from their own handlers.
//
// Modifier rule of the handler grid: Shift wins over Ctrl, so a tool sees
// exactly one of Shift, Ctrl and Plain per event.  Modifier and button
// states come from the tool manager, which answers 0 while a key or button
// is held.
//
// The same source is compiled into the kernel, the basic module and the
// mesh-tool module.  The basic module's copy leaves the mesh textures alone
// when F2 toggles the texture display; its tools ask for that with
// Variant::Basic.
//
// The virtual operations below are in their shared slot order: derived
// tools of other modules override them by position.

#include "tw2DImageMgr.h"
#include "twTool.h"
#include "twVec2.h"

#include <cstdint>
#include <map>

class twAnalyticSurfaceMgr;
class twDataBaseMgr;
class twMarkerMgr;
class twMultiWidget;
class twWidget;
class twWidgetData;

// What the analytic editors read of a derived tool's pick: the part of the
// primitive under the cursor (0-10; other values edit nothing).  A tool's
// own pick record may derive from it.
struct twAnalyticPick {
  int32_t partType = -1;
};

class twToolAdaptor : public virtual twTool {
public:
  enum class Variant { Common, Basic };

  // objectKind: the object-manager type code the tool works on; it is
  // written into every task request.
  explicit twToolAdaptor(int objectKind, Variant variant = Variant::Common);

  twApp* SetApp(twApp* app) override;
  twApp* GetApp() override { return app_; }
  int SetID(int toolId) override;
  int GetID() override { return tool_id_; }
  int IntQuery1() override { return 0; }
  // Clears both exit flags: they only cover changes made since this entry.
  bool Enter(bool sameGroup) override;
  // Refreshes the managers and packs the meshes when a change since Enter
  // asked for it.  The flags stay set: only the next Enter clears them.
  void Exit(bool sameGroup) override;
  void Suspend() override {}
  void Resume() override {}
  void Activate(int) override {}
  int GetToolGroup() override { return 0; }
  int GetBackupMode() override { return backup_mode_; }
  void Hook1() override {}
  void Hook2() override {}
  void SelectSubTool(int) override {}
  void StepSubTool(int) override {}

  // PreMouseButton always runs first; then the dispatcher of the button
  // (0-2) and action (0 down, 1 up, 2 double click).  Answers the
  // handler's result, 0 when no dispatcher fits.
  int OnMouseButton(int button, int action, twVec2f pos) override;
  // PreMouseDrag, then the drag dispatcher of the first held button in the
  // order left, middle, right.
  int OnMouseDrag(twVec2f pos) override;
  int OnMouseMotion(twVec2f pos) override;
  void OnMouseWheel(int, twVec2f) override {}
  void OnMouseLeave() override {}
  void On3DMouseButton(int, int, twVec3f) override {}
  void On3DMouseDrag(twVec3f) override {}
  void On3DMouseMotion(twVec3f) override {}
  void OnModifierKey(int, int) override {}
  // Display switches on F2, F3, F4, F6 and F9 (key-down only).
  int OnCommand(int command, int action) override;
  // Posts {1, 71, bound value} for a bound key, on key-down and key-up.
  void OnKey(int key, int action) override;
  void OnDevice(int, int, int) override {}

  bool OnTaskRequest(int taskId, twTaskData* data, bool redraw) override;
  // Gives up the reference taken when the background run was requested.
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;
  bool SyncWidget() override { return true; }
  bool Commit() override { return true; }
  bool Undo() override { return true; }
  bool BeforeFlagChange(int, int) override { return true; }
  bool AfterFlagChange(int, int) override { return true; }
  void OnUpdate() override {}
  void OnViewChanged() override {}
  void OnFileLoading() override {}
  void OnFileLoaded() override {}
  void BeginSave() override {}
  void EndSave() override {}
  // The key is kept lower-case; a later binding of the same key replaces
  // the earlier one.
  void SetKeyBinding(int value, char key) override;

  // Size editors of float flags 0x44002 and 0x44003: a wheel delta below 0
  // and Up / numpad + grow the flag by 5 %, the other way shrinks it by 5 %;
  // with Shift held the factor is 2.  The key editors
  // act on key-down and answer whether the command was theirs.
  virtual bool WheelScaleFlag(float delta, twVec2f pos);
  virtual bool KeyScaleFlag(int command, int action);
  virtual bool WheelScaleSecondFlag(float delta, twVec2f pos);
  virtual bool KeyScaleSecondFlag(int command, int action);
  // Marker stepping: delta < 0 and Up / numpad + step to the previous
  // marker, the other way to the next.  Nothing without a marker manager.
  virtual void WheelStepMarker(float delta, twVec2f pos);
  virtual bool KeyStepMarker(int command, int action);
  // Edit of the analytic primitive named by long flag 0x27000, by the part
  // under the cursor: one edit step of the analytic-surface manager with 1 %
  // of the primitive's extent (or 1) as amount.  The wheel answers 1 when
  // it edited, the keys (Up, Down, Left, Right, key-down) true.
  virtual int WheelEditAnalytic(float delta, twVec2f pos, const twAnalyticPick& pick);
  virtual bool KeyEditAnalytic(int command, int action, const twAnalyticPick& pick);

  virtual void PreMouseButton(twVec2f) {}
  virtual void PreMouseDrag(twVec2f) {}
  virtual void PreMouseMotion(twVec2f) {}

  virtual int ButtonDownLeft(twVec2f pos);
  virtual int ButtonDownLeftShift(twVec2f) { return 0; }
  virtual int ButtonDownLeftCtrl(twVec2f) { return 0; }
  virtual int ButtonDownLeftPlain(twVec2f) { return 0; }
  virtual int ButtonDownMiddle(twVec2f pos);
  virtual int ButtonDownMiddleShift(twVec2f) { return 0; }
  virtual int ButtonDownMiddleCtrl(twVec2f) { return 0; }
  virtual int ButtonDownMiddlePlain(twVec2f) { return 0; }
  virtual int ButtonDownRight(twVec2f pos);
  virtual int ButtonDownRightShift(twVec2f) { return 0; }
  virtual int ButtonDownRightCtrl(twVec2f) { return 0; }
  virtual int ButtonDownRightPlain(twVec2f) { return 0; }
  virtual int ButtonUpLeft(twVec2f pos);
  virtual int ButtonUpLeftShift(twVec2f) { return 0; }
  virtual int ButtonUpLeftCtrl(twVec2f) { return 0; }
  virtual int ButtonUpLeftPlain(twVec2f) { return 0; }
  virtual int ButtonUpMiddle(twVec2f pos);
  virtual int ButtonUpMiddleShift(twVec2f) { return 0; }
  virtual int ButtonUpMiddleCtrl(twVec2f) { return 0; }
  virtual int ButtonUpMiddlePlain(twVec2f) { return 0; }
  virtual int ButtonUpRight(twVec2f pos);
  virtual int ButtonUpRightShift(twVec2f) { return 0; }
  virtual int ButtonUpRightCtrl(twVec2f) { return 0; }
  virtual int ButtonUpRightPlain(twVec2f) { return 0; }
  virtual int DoubleClickLeft(twVec2f pos);
  virtual int DoubleClickLeftShift(twVec2f) { return 0; }
  virtual int DoubleClickLeftCtrl(twVec2f) { return 0; }
  virtual int DoubleClickLeftPlain(twVec2f) { return 0; }
  virtual int DoubleClickMiddle(twVec2f pos);
  virtual int DoubleClickMiddleShift(twVec2f) { return 0; }
  virtual int DoubleClickMiddleCtrl(twVec2f) { return 0; }
  virtual int DoubleClickMiddlePlain(twVec2f) { return 0; }
  virtual int DoubleClickRight(twVec2f pos);
  virtual int DoubleClickRightShift(twVec2f) { return 0; }
  virtual int DoubleClickRightCtrl(twVec2f) { return 0; }
  virtual int DoubleClickRightPlain(twVec2f) { return 0; }
  virtual int DragLeft(twVec2f pos);
  virtual int DragLeftShift(twVec2f) { return 0; }
  virtual int DragLeftCtrl(twVec2f) { return 0; }
  virtual int DragLeftPlain(twVec2f) { return 0; }
  virtual int DragMiddle(twVec2f pos);
  virtual int DragMiddleShift(twVec2f) { return 0; }
  virtual int DragMiddleCtrl(twVec2f) { return 0; }
  virtual int DragMiddlePlain(twVec2f) { return 0; }
  virtual int DragRight(twVec2f pos);
  virtual int DragRightShift(twVec2f) { return 0; }
  virtual int DragRightCtrl(twVec2f) { return 0; }
  virtual int DragRightPlain(twVec2f) { return 0; }

  virtual int MouseMotion(twVec2f) { return 0; }

  // One key step of the size flags (the argument is not used).
  virtual bool ScaleFlagUp(int);
  virtual bool ScaleFlagDown(int);
  virtual bool ScaleSecondFlagUp(int);
  virtual bool ScaleSecondFlagDown(int);

  // The tool's widget in the tool manager's registry; null while the widget
  // id is -1.  GetMultiWidget is null as well when the widget is not a
  // multi-widget.
  virtual twWidget* GetWidget();
  virtual twMultiWidget* GetMultiWidget();
  virtual twWidgetData* GetWidgetData();

protected:
  using Handler = int (twToolAdaptor::*)(twVec2f);

  // The object-kind filter of a tool that works on no objects of its own.
  static constexpr int kAllObjectKinds = static_cast<int>(0xFF000000u);
  // The layer argument of the image manager that means every layer.
  static constexpr int kAllTextureLayers = tw2DImageMgr::kAllChannels;

  // The handler for the modifier state: Shift, else Ctrl, else plain.
  int ByModifier(twVec2f pos, Handler shift, Handler ctrl, Handler plain);
  bool IsModifierHeld(int modifier);
  void ToggleBooleanFlag(int flagId);
  // Float flag times the grow or shrink factor of the current Shift state.
  void ScaleFloatFlag(int flagId, bool grow);
  bool Redraw(int viewId);
  // True when the display already draws with that pass; otherwise switches
  // to it and answers false, so the caller knows a full redraw is due.
  bool SetRedrawMode(int mode);
  // Skipped when no image module is registered.
  void InvalidateMeshTextures(int layer);
  // Every texture layer of the active view out of date; skipped when no
  // image module is registered.
  void InvalidateViewTextures();
  // Whether the active view has pixels: a pointer position means nothing
  // in a view without area, and mapping it onto the view's size divides by
  // zero.
  bool HasViewArea();
  twDataBaseMgr* DataBaseMgr();
  // A new record of the task holding a copy of `request`, with one
  // reference for the caller; null when no module registers the task.
  twTaskData* NewTaskCopy(int taskId, const twTaskData* request);
  // Starts the task on the worker thread with a copy of `request`, whose
  // reference comes back through OnTaskDone.  False, with nothing started,
  // without a request, while the kernel is busy, for an unregistered task
  // or when the task manager refuses the start.
  bool RunInBackground(int taskId, const twTaskData* request);
  // Runs the task in this thread on a copy of `request`, so that the task
  // can neither keep nor change the requester's record; the answer is the
  // run's (false when no copy could be made).  With `redraw` every view is
  // queued for a redraw afterwards.
  bool RunOnCopy(int taskId, const twTaskData* request, bool redraw);

  int backup_mode_ = -1;
  // Set by a derived tool after it changed objects / meshes.
  bool update_on_exit_ = false;
  bool pack_on_exit_ = false;
  int object_kind_;
  int tool_id_ = -1;
  int widget_id_ = -1;
  twApp* app_ = nullptr;
  std::map<char, int> key_bindings_;
  Variant variant_;

private:
  bool RunBackupTask(twTaskData* request, bool redraw);
  bool EditAnalytic(int step, int amountKind, float sign);
};

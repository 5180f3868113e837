#pragma once
// twToolMeshManipulator: the base of the mesh tools that edit the selected
// meshes through a 3-D widget (translate, rotate, scale, the plane, box,
// cylinder and sphere tools and their projections).
//
// While the widget is not shown the mouse selects meshes as the selection
// tool does; as soon as a selection exists the widget is shown at the
// selection, and a left drag on one of its handles edits the selection
// step by step.  Each step hands the subclass the change since the step
// before it (ApplyDragIncrement), derived from the transform the widget
// stands for (GetWidgetTransform); the edit stays open while the widget is
// shown and is made final (FinishWidgetEdit) when the widget is dropped
// (middle button), when the tool is left, and when a press comes from
// another view than the one before.
//
// The steps are measured from what was handed on since the grab
// (twWidgetDragStep), never from the widget's transform read again before
// each step: a widget that fails a step reports the identity for a moment,
// and the next step would hand the earlier change on twice.
//
// The widget's shown byte of its data record is the tool's: the widget is
// drawn and takes clicks only while it is set.  The first pending-refresh
// flag of the tool base (update_on_exit_) is set whenever meshes changed
// through the widget or a transform task.
//
// Other tools name two of the hooks by where the press went: OnWidgetMissed
// is the press beside the shown widget (OnPressBesideWidget), and
// OnButtonDownWithoutWidget the press while no widget is shown
// (OnPressWithoutWidget).
//
// The manipulator is abstract: GetWidgetTransform and FinishWidgetEdit
// belong to each widget tool.

#include "twToolMeshSelection.h"
#include "twVec3.h"
#include "twWidgetDragStep.h"
#include "twXformf.h"

class twTriMesh;
class twWidgetData;

class twToolMeshManipulator : public twToolMeshSelection {
public:
  explicit twToolMeshManipulator(int objectKind);

  // twTool.
  bool Enter(bool sameGroup) override;
  // Finishes the open edit and hides the widget before the selection
  // tool's exit.
  void Exit(bool sameGroup) override;
  // Delete does nothing; Left and Right go through the task filter
  // (0xE001, 0xE002) and redraw.
  int OnCommand(int command, int action) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;
  // Fits the shown widget to the selection again.
  bool SyncWidget() override;

  // The left and middle buttons: the widget while it is shown, the
  // selection tool's gestures while it is not.
  int ButtonDownLeft(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;
  // Drops the widget, whatever its state.
  int ButtonDownMiddle(twVec2f pos) override;

  // A selection shows in every view through the redraw that follows it.
  void RedrawSelection(bool allViews) override;
  void RestoreMainList() override;

  virtual void RedrawAllViews();
  // The drag modes of a grab: plain, Shift and Ctrl.
  virtual void OnWidgetGrabbed(float x, float y);
  virtual void OnWidgetGrabbedShift(float x, float y);
  virtual void OnWidgetGrabbedCtrl(float x, float y);
  // Reserved slots; nothing calls them.
  virtual void ReservedHook1() {}
  virtual void ReservedHook2() {}
  virtual void ReservedHook3() {}
  virtual bool AcceptButtonDown(float /*x*/, float /*y*/) { return true; }
  virtual bool AcceptButtonUp(float /*x*/, float /*y*/) { return true; }
  virtual bool AcceptDrag(float /*x*/, float /*y*/) { return true; }
  virtual void ReservedHook4() {}
  virtual void PlaceWidgetAtFrame() {}
  // Right after a grab, before the drag mode is set.
  virtual void OnWidgetDragStart() {}
  virtual void OnWidgetDragEnding() {}
  virtual void OnWidgetDragEnded() {}
  // A press on the shown widget that grabbed no handle; true asks for a
  // redraw.
  virtual bool OnWidgetMissed(float /*x*/, float /*y*/) { return false; }
  // A press while no widget is shown, before and after the selection
  // tool's handling; true asks for a redraw.
  virtual bool OnButtonDownWithoutWidget(float /*x*/, float /*y*/) { return false; }
  virtual bool OnButtonDownWithoutWidgetAfter(float /*x*/, float /*y*/) { return false; }
  // The transform the widget's state stands for, whole since the grab
  // (column-major, as the widget matrices are).
  virtual void GetWidgetTransform(twXformf& out) = 0;
  // Applies the change of one drag step (acting after what the steps
  // before it applied).
  virtual bool ApplyDragIncrement(const twXformf& /*increment*/) { return false; }
  // Makes the widget's changes final; true when meshes changed.
  virtual bool FinishWidgetEdit(float x, float y) = 0;
  // The scene while the widget moves: the meshes through the motion pass,
  // no pick layer.
  virtual void Refresh(bool allViews);
  virtual void InvalidateTextures();
  // Refreshes the object managers when meshes changed (plain meshes only)
  // and clears the pending flag.
  virtual void FlushPendingRefresh();
  // What a widget tool shows besides its widget, taken away with it.
  virtual void HideWidgetObjects() {}

protected:
  // Long flag 0x20081: the frame key of the keyed vectors, matrices and
  // transforms the widget tools read and write.
  int FrameKey();
  bool HasSelectedMeshes();
  // The active (last selected) mesh; null when none.
  twTriMesh* ActiveMesh();
  // The box of the selected objects under the frame key, from the
  // database manager (every kind) or the mesh manager alone.
  twBox3f SelectionBox();
  twBox3f SelectedMeshesBox();
  // The widget at the active mesh's frame: its centre under the frame key
  // (or the origin), and its frame matrix unless the key has none or
  // world axes are asked for.
  void PlaceWidget(bool atOrigin, bool keepWorldAxes);
  // The step composed into the selected meshes' transforms.
  void ComposeIntoSelection(const twXformf& increment);
  // The selected meshes' transforms applied to their geometry.
  bool ApplySelectionTransforms();
  // With two views or more, a drag's end makes every view's textures stale.
  void InvalidateTexturesOfOtherViews();

  // Set by the box, cylinder, sphere and plane tools: SyncWidget refits.
  bool refitOnSync = false;
  // The view of the last left press on the shown widget.
  int lastView = -1;
  // The widget's position and matrix when a handle was grabbed.
  twVec3d dragStartPosition{0.0, 0.0, 0.0};
  twXformf dragStartMatrix;

private:
  // Drag steps of a grabbed handle.
  void DragWidget(float x, float y);
  // Finishes the open edit and hides the widget (Exit and the drop).
  void EndWidgetEdit(float x, float y);
  // The widget fitted to the selection when there is one.
  void ShowAtSelection(const twBox3f& box);
  void RefitVisibleWidget();
  bool RequestTransform(int taskId, twTaskData* request, bool wait, int guardedOperation);
  bool RequestScale(twTaskData* request, bool wait);
  // What follows a transform or scale run here.
  void AfterRunHere(bool wait);

  twWidgetDragStep dragStep_;
};

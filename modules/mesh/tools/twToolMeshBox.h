#pragma once
// twToolMeshBox: shows the analytic box whose id long flag `boxIdFlag`
// (0x27008) holds through the box widget (widget 11) and fits it to the
// bounding box of the selected meshes.  Its drags change only the widget
// and the box, never a mesh.
//
// The box is kept by the analytic-surface manager's box store, outside the
// tool: a fit through the box widget editor task (0xE004) stores it when
// none is stored yet or when a refit is asked for (SyncWidget, the plane
// widget editor's fits), and leaves a stored box alone otherwise.  An
// empty selection box is never fitted: the stored box stays.
//
// The task filter turns requests that concern the selection into requests
// on the box tool's terms: delete, plane sculpt and plane section are
// refused (nothing to do them with), copy and cut run in the background,
// and the plane widget edits act on a plane stored at the box's id only
// when one is there: the tool never makes a plane at that id.

#include "twPrimitiveWidgetRecord.h"
#include "twToolMeshManipulator.h"

class twAnalyticSurfaceMgr;
class twTaskDataBoxWidgetEditor;

class twToolMeshBox : public twToolMeshManipulator {
public:
  explicit twToolMeshBox(int objectKind);
  ~twToolMeshBox() override;

  // twTool.
  bool Enter(bool sameGroup) override;
  void OnMouseWheel(int delta, twVec2f pos) override;
  int OnCommand(int command, int action) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;
  // On a surface point under the cursor: the box shown again everywhere.
  int DoubleClickLeft(twVec2f pos) override;

  // Manipulator and selection-base hooks.
  void BeforeBuildMainList() override;
  void OnSelectionBoxShown() override;
  void FitWidgetToBox(const twBox3f& box, int refit) override;
  void HideWidgetObjects() override;
  void GetWidgetTransform(twXformf& out) override;
  bool FinishWidgetEdit(float x, float y) override;
  void Refresh(bool allViews) override;

protected:
  twAnalyticSurfaceMgr* AnalyticMgr();
  // The value of `boxIdFlag`.
  int BoxId();
  bool IsWidgetShown();
  // Ends the drag and takes the widget off the screen.
  void HideWidget();

  // The default record of task 0xE004, retained from the first Enter; null
  // while no module registers the task.
  twTaskDataBoxWidgetEditor* boxEditorRecord = nullptr;
  int boxIdFlag;

private:
  bool RequestCopy(twTaskData* request);
  bool RequestPlaneCut(twTaskData* request);
  bool RequestPlaneEdit(twTaskData* request, bool wait);
  // Starts `record` (one reference, the caller's) in the background under
  // the tool's id; released here, with false, when the start fails.
  bool StartInBackground(int taskId, twTaskData* record);

  twPrimitiveWidgetRecord widgetRecord_{twPrimitiveWidgetRecord::Primitive::Box};
};

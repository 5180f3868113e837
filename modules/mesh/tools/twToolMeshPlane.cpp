// twToolMeshPlane: the plane tool's set-up, fit, plane edits and its task
// filter.

#include "twToolMeshPlane.h"

#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twShaderDataPlaneWidget.h"
#include "twTaskData.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twTaskMgr.h"
#include "twWidget.h"
#include "twWidgetData.h"

twToolMeshPlane::twToolMeshPlane(int objectKind, int mode)
    : twToolMeshManipulator(objectKind), planeMode(mode), planeIdFlag(0x27000)
{
  refitOnSync = true;
}

twToolMeshPlane::~twToolMeshPlane()
{
  if (editorRecord)
    editorRecord->Release();
}

bool twToolMeshPlane::Enter(bool sameGroup) { return twToolMeshManipulator::Enter(sameGroup); }
void twToolMeshPlane::Exit(bool sameGroup) { twToolMeshManipulator::Exit(sameGroup); }
void twToolMeshPlane::OnMouseWheel(int, twVec2f) {}
int twToolMeshPlane::OnCommand(int command, int action) { return twToolMeshManipulator::OnCommand(command, action); }
void twToolMeshPlane::OnKey(int key, int action) { twToolMeshManipulator::OnKey(key, action); }
bool twToolMeshPlane::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  return twToolMeshManipulator::OnTaskRequest(taskId, data, wait);
}
bool twToolMeshPlane::OnTaskDone(int taskId, twTaskData* data, int state)
{
  return twToolMeshManipulator::OnTaskDone(taskId, data, state);
}
int twToolMeshPlane::DoubleClickLeft(twVec2f pos) { return twToolMeshManipulator::DoubleClickLeft(pos); }
void twToolMeshPlane::BeforeBuildMainList() { widget_id_ = 5; }
void twToolMeshPlane::OnSelectionBoxShown() { SetPlaced(false); }
void twToolMeshPlane::FitWidgetToBox(const twBox3f& box, int) { fitBox = box; }
void twToolMeshPlane::AfterBuildLists() {}
void twToolMeshPlane::HideWidgetObjects() {}
bool twToolMeshPlane::FinishWidgetEdit(float, float)
{
  SetPlaced(false);
  return false;
}
void twToolMeshPlane::Refresh(bool) {}
void twToolMeshPlane::GetWidgetTransform(twXformf& out) { out = twXformf(); }
void twToolMeshPlane::InvalidateTextures() {}
bool twToolMeshPlane::SetUpWidget(const twVec3d&, bool) { return false; }

twAnalyticSurfaceMgr* twToolMeshPlane::AnalyticMgr() { return DataBaseMgr()->GetAnalyticSurfaceMgr(); }
int twToolMeshPlane::PlaneId() { return app_->GetLongFlag(planeIdFlag); }
bool twToolMeshPlane::HasPlane() { return false; }
bool twToolMeshPlane::ReadPlane(twPlane3d&) { return false; }
bool twToolMeshPlane::ReadPlane(twPlane3f&) { return false; }
bool twToolMeshPlane::StorePlane(const twPlane3d&) { return false; }
bool twToolMeshPlane::StorePlane(const twPlane3f&) { return false; }
void twToolMeshPlane::SetPlaneActive(bool) {}
bool twToolMeshPlane::IsPlaced()
{
  twWidgetData* data = GetWidgetData();
  return data && data->placed;
}
void twToolMeshPlane::SetPlaced(bool placed)
{
  if (twWidgetData* data = GetWidgetData())
    data->placed = placed;
}
bool twToolMeshPlane::IsWidgetShown()
{
  twWidgetData* data = GetWidgetData();
  return data && data->shown;
}
void twToolMeshPlane::HideWidget() {}
float twToolMeshPlane::ImageAspect() { return 1.0f; }
void twToolMeshPlane::FinishFit() {}
bool twToolMeshPlane::StartInBackground(int, twTaskData* record)
{
  if (record)
    record->Release();
  return false;
}
bool twToolMeshPlane::RequestDelete(twTaskData*) { return false; }
bool twToolMeshPlane::RequestPlaneSculpt(twTaskData*, bool) { return false; }
bool twToolMeshPlane::RequestCopy(twTaskData*) { return false; }
bool twToolMeshPlane::RequestPlaneCut(twTaskData*) { return false; }
bool twToolMeshPlane::RequestOrient(twTaskData*, bool) { return false; }
bool twToolMeshPlane::RequestSectionCurve(twTaskData*, bool) { return false; }
bool twToolMeshPlane::RequestPlaneEdit(twTaskData*, bool) { return false; }

// twToolMeshCylinder: the cylinder fit and the cylinder tool's departures
// from the plane tool.

#include "twToolMeshCylinder.h"

#include "twAnalyticCylinder.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCylinder3d.h"
#include "twTaskData.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twTaskMgr.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <algorithm>

// Named: the sources of the module share unity batches.
namespace mesh_cylinder_tool {

constexpr int kPlaneModeShown = 2;
// Bool flag: the meshes are drawn cut at the active plane.
constexpr int kFlagCutAtPlane = 0x10111;
constexpr int kTaskPlaneEdit = 0xE003;
constexpr int kEditFirstDirect = 2;
constexpr int kEditLastDirect = 6;
constexpr int kEditSculpt = 8;
// How far the cylinder reaches along its axis: 0.6 of the box's extent
// there on each side of the centre.
constexpr double kHeightShare = 0.6;

struct FitRow {
  twVec3d u, v;
  // The box extents (0 x, 1 y, 2 z) along u, along v and across.
  int alongU, alongV, across;
};

// By orientation: 0 XY, 1 YZ, 2 XZ, then the same three turned over (5
// keeps the axes of 2).
const FitRow kFitRows[6] = {
    {{1, 0, 0}, {0, 1, 0}, 0, 1, 2},  {{0, 1, 0}, {0, 0, -1}, 1, 2, 0}, {{1, 0, 0}, {0, 0, 1}, 0, 2, 1},
    {{-1, 0, 0}, {0, -1, 0}, 0, 1, 2}, {{0, -1, 0}, {0, 0, -1}, 1, 2, 0}, {{1, 0, 0}, {0, 0, 1}, 0, 2, 1},
};

}  // namespace mesh_cylinder_tool

twToolMeshCylinder::twToolMeshCylinder(int objectKind)
    : twToolMeshPlane(objectKind, mesh_cylinder_tool::kPlaneModeShown)
{
  refitOnSync = true;
  planeIdFlag = twPrimitiveWidgetRecord::kCylinderIdFlag;
}

twToolMeshCylinder::~twToolMeshCylinder() = default;

bool twToolMeshCylinder::Enter(bool sameGroup)
{
  const bool answer = twToolMeshPlane::Enter(sameGroup);
  // The meshes are not cut at the plane while a cylinder is edited.
  app_->SetBooleanFlag(mesh_cylinder_tool::kFlagCutAtPlane, false, true);
  return answer;
}

void twToolMeshCylinder::OnMouseWheel(int, twVec2f) {}

bool twToolMeshCylinder::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  if (data)
    data->targetKind = object_kind_;
  if (EditsPlaneAtId(taskId, data) && !HasPlane())
    return false;
  return twToolMeshPlane::OnTaskRequest(taskId, data, wait);
}

bool twToolMeshCylinder::OnTaskDone(int taskId, twTaskData* data, int state)
{
  if (data)
    data->targetKind = object_kind_;
  return twToolMeshPlane::OnTaskDone(taskId, data, state);
}

int twToolMeshCylinder::DoubleClickLeft(twVec2f) { return 0; }

// The plane tool's record is made as well, so that its steps find it; the
// list carries the cylinder widget's record in its place.
void twToolMeshCylinder::BeforeBuildMainList()
{
  twToolMeshPlane::BeforeBuildMainList();
  widgetRecord_.BeforeBuildMainList(widget_id_, extraMainRecord);
}

// The cylinder widget's shader draws the tool manager's widget of its id:
// the record holds no widget to hand over.
void twToolMeshCylinder::AfterBuildLists() {}

void twToolMeshCylinder::FitWidgetToBox(const twBox3f& box, int refit)
{
  if (box.IsEmpty())
    return;
  twAnalyticSurfaceMgr* analytics = AnalyticMgr();
  twWidget* widget = GetWidget();
  twWidgetData* data = GetWidgetData();
  if (!analytics || !widget || !data)
    return;
  const int id = PlaneId();
  const bool existed = analytics->HasObject(id);
  // Null when the id holds another kind of primitive: nothing to fit then.
  twAnalyticCylinder* object = analytics->GetCylinder(id);
  if (!object)
    return;
  twCylinder3d cylinder;
  object->GetCylinder3d(cylinder);
  if (!existed || refit) {
    twVec3d position;
    widget->GetPosition(&position);
    cylinder.origin = position;
    twCylinder3d fitted;
    if (FitToBox(FitOrientation(app_), twBox3d(twVec3d(box.min), twVec3d(box.max)), fitted))
      cylinder = fitted;
  }
  data->placed = true;
  object->SetCylinder3d(cylinder);
  object->SetFlag1(true, false);
  widgetRecord_.ShowFitted(lists);
}

bool twToolMeshCylinder::FitToBox(int orientation, const twBox3d& box, twCylinder3d& out)
{
  if (orientation < 0 || orientation > 5)
    return false;
  const mesh_cylinder_tool::FitRow& row = mesh_cylinder_tool::kFitRows[orientation];
  const double extent[3] = {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
  out = twCylinder3d(box.GetCenter(), row.u, row.v, extent[row.alongU] / 2, extent[row.alongV] / 2,
                     mesh_cylinder_tool::kHeightShare * extent[row.across]);
  return true;
}

int twToolMeshCylinder::FitOrientation(twApp* app)
{
  twTaskData* defaults = app->GetTaskMgr()->GetDefaultTaskData(mesh_cylinder_tool::kTaskPlaneEdit);
  const auto* record = dynamic_cast<const twTaskDataPlaneWidgetEditor*>(defaults);
  return record ? record->orientation : -1;
}

bool twToolMeshCylinder::EditsPlaneAtId(int taskId, const twTaskData* data)
{
  if (taskId != mesh_cylinder_tool::kTaskPlaneEdit || !data)
    return false;
  const int op = data->opCode;
  return (op >= mesh_cylinder_tool::kEditFirstDirect && op <= mesh_cylinder_tool::kEditLastDirect) ||
         op == mesh_cylinder_tool::kEditSculpt;
}

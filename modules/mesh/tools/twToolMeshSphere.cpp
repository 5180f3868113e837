// twToolMeshSphere: the sphere fit and the sphere tool's departures from
// the plane tool.

#include "twToolMeshSphere.h"

#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCylinder3d.h"
#include "twSphere3d.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twToolMeshCylinder.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <algorithm>

// Named: the sources of the module share unity batches.
namespace mesh_sphere_tool {

constexpr int kPlaneModeShown = 2;
// Bool flag: the meshes are drawn cut at the active plane.
constexpr int kFlagCutAtPlane = 0x10111;
// The radius: 0.6 of the box's largest extent.
constexpr double kRadiusShare = 0.6;

}  // namespace mesh_sphere_tool

twToolMeshSphere::twToolMeshSphere(int objectKind) : twToolMeshPlane(objectKind, mesh_sphere_tool::kPlaneModeShown)
{
  refitOnSync = true;
  planeIdFlag = twPrimitiveWidgetRecord::kSphereIdFlag;
}

twToolMeshSphere::~twToolMeshSphere() = default;

bool twToolMeshSphere::Enter(bool sameGroup)
{
  const bool answer = twToolMeshPlane::Enter(sameGroup);
  // The meshes are not cut at the plane while a sphere is edited.
  app_->SetBooleanFlag(mesh_sphere_tool::kFlagCutAtPlane, false, true);
  return answer;
}

void twToolMeshSphere::OnMouseWheel(int, twVec2f) {}

bool twToolMeshSphere::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  if (twToolMeshCylinder::EditsPlaneAtId(taskId, data) && !HasPlane())
    return false;
  return twToolMeshPlane::OnTaskRequest(taskId, data, wait);
}

// The plane tool's record is made as well, so that its steps find it; the
// list carries the sphere widget's record in its place.
void twToolMeshSphere::BeforeBuildMainList()
{
  twToolMeshPlane::BeforeBuildMainList();
  widgetRecord_.BeforeBuildMainList(widget_id_, extraMainRecord);
}

// The sphere widget's shader draws the tool manager's widget of its id:
// the record holds no widget to hand over.
void twToolMeshSphere::AfterBuildLists() {}

void twToolMeshSphere::FitWidgetToBox(const twBox3f& box, int refit)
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
  twAnalyticSphere* object = analytics->GetSphere(id);
  if (!object)
    return;
  twSphere3d sphere;
  object->GetSphere3d(sphere);
  if (!existed || refit) {
    twVec3d position;
    widget->GetPosition(&position);
    sphere.origin = position;
    twSphere3d fitted;
    if (FitToBox(twToolMeshCylinder::FitOrientation(app_), twBox3d(twVec3d(box.min), twVec3d(box.max)), fitted))
      sphere = fitted;
  }
  data->placed = true;
  object->SetSphere3d(sphere);
  object->SetFlag1(true, false);
  widgetRecord_.ShowFitted(lists);
}

bool twToolMeshSphere::FitToBox(int orientation, const twBox3d& box, twSphere3d& out)
{
  twCylinder3d frame;
  if (!twToolMeshCylinder::FitToBox(orientation, box, frame))
    return false;
  const double largest =
      std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
  out = twSphere3d(box.GetCenter(), frame.uAxis, frame.vAxis, mesh_sphere_tool::kRadiusShare * largest);
  return true;
}

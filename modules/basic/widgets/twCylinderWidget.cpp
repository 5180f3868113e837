/*
 * Lets the plane widget's picking and dragging work on an analytic cylinder by treating the
 * cylinder's frame as a plane. The cylinder is looked up anew on every call, and no pointer to it
 * is kept. BeginDrag() hands the frame to PickPlane(), and each Drag() reads the current shape,
 * passes it through DragPlane() and writes the result back. With no cylinder bound, setters do
 * nothing, the position reads as the origin and the drag calls return false.
 */
#include "twCylinderWidget.h"

#include "twAnalyticCylinder.h"
#include "twAnalyticSurfaceMgr.h"
#include "twCylinder3d.h"
#include "twCylinder3f.h"
#include "twCylinderWidgetData.h"

namespace {
constexpr int kCylinderFlag = 0x27004;
}

twCylinderWidget::twCylinderWidget() : twPlaneWidget(false)
{
  SetData(new twCylinderWidgetData);
  SetBoundFlagId(kCylinderFlag);
}

twCylinderWidget::~twCylinderWidget() = default;

twAnalyticCylinder* twCylinderWidget::BoundCylinder()
{
  twAnalyticSurfaceMgr* analytics = Analytics();
  return analytics ? analytics->GetCylinder(BoundObjectId()) : nullptr;
}

void twCylinderWidget::SetPosition(double x, double y, double z)
{
  if (twAnalyticCylinder* object = BoundCylinder())
    object->SetOrigin(twVec3d(x, y, z));
}

twVec3d* twCylinderWidget::GetPosition(twVec3d* out)
{
  twAnalyticCylinder* object = BoundCylinder();
  *out = object ? *object->GetOrigin() : twVec3d(0, 0, 0);
  return out;
}

bool twCylinderWidget::BeginDrag(float x, float y)
{
  twAnalyticCylinder* object = BoundCylinder();
  if (!object) {
    // Clears the active part, so that a part from an earlier drag does not stay active when there
    // is no cylinder to grab.
    SetActivePart(kNoPart);
    return false;
  }
  twCylinder3f frame;
  object->GetCylinder3f(frame);
  // The cast takes only the plane part of the frame, which is then widened to double for picking.
  return PickPlane(PlaneData(), twPlane3d(static_cast<const twPlane3f&>(frame)), x, y);
}

bool twCylinderWidget::Drag(float x, float y)
{
  twPlaneWidgetData* data = PlaneData();
  twAnalyticCylinder* object = BoundCylinder();
  if (!data || !data->dragging || !object)
    return false;
  twCylinder3d shape;
  object->GetCylinder3d(shape);
  // DragPlane() yields a plane, so a cylinder is rebuilt from it before it is stored.
  object->SetCylinder3d(twCylinder3d(DragPlane(data, shape, x, y)));
  return true;
}

bool twCylinderWidget::StepOrientation(bool forward)
{
  twAnalyticCylinder* object = BoundCylinder();
  if (!object)
    return false;
  SetOrientationIndex(NextOrientation(forward));
  twCylinder3d shape;
  object->GetCylinder3d(shape);
  shape.SetNormal(StandardNormal(OrientationIndex()));
  object->SetCylinder3d(shape);
  return true;
}

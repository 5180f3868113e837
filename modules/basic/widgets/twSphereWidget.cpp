/*
 * Lets the plane widget's handles edit an analytic sphere. No shape is kept here: the methods look
 * up the bound sphere, read its frame, have the plane code pick or change it, and write the result
 * back. A sphere that is gone in mid-drag therefore just makes Drag return false.
 */
#include "twSphereWidget.h"

#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twSphere3d.h"
#include "twSphere3f.h"
#include "twSphereWidgetData.h"

namespace {
constexpr int kSphereFlag = 0x27006;
}

twSphereWidget::twSphereWidget() : twPlaneWidget(false)
{
  SetData(new twSphereWidgetData);
  SetBoundFlagId(kSphereFlag);
}

twSphereWidget::~twSphereWidget() = default;

twAnalyticSphere* twSphereWidget::BoundSphere()
{
  twAnalyticSurfaceMgr* analytics = Analytics();
  return analytics ? analytics->GetSphere(BoundObjectId()) : nullptr;
}

void twSphereWidget::SetPosition(double x, double y, double z)
{
  if (twAnalyticSphere* object = BoundSphere())
    object->SetOrigin(twVec3d(x, y, z));
}

twVec3d* twSphereWidget::GetPosition(twVec3d* out)
{
  // Without a bound sphere the result is (0, 0, 0), which a caller cannot tell from a sphere at
  // the origin.
  twAnalyticSphere* object = BoundSphere();
  *out = object ? *object->GetOrigin() : twVec3d(0, 0, 0);
  return out;
}

bool twSphereWidget::BeginDrag(float x, float y)
{
  twAnalyticSphere* object = BoundSphere();
  if (!object) {
    // Drops the part of an earlier pick, so that it does not stay active with no sphere behind it.
    SetActivePart(kNoPart);
    return false;
  }
  twSphere3f frame;
  object->GetSphere3f(frame);
  return PickPlane(PlaneData(), twPlane3d(static_cast<const twPlane3f&>(frame)), x, y);
}

bool twSphereWidget::Drag(float x, float y)
{
  twPlaneWidgetData* data = PlaneData();
  twAnalyticSphere* object = BoundSphere();
  if (!data || !data->dragging || !object)
    return false;
  twSphere3d shape;
  object->GetSphere3d(shape);
  // DragPlane works on the sphere's frame as a plane, and its result is turned back into a sphere
  // and stored whole.
  object->SetSphere3d(twSphere3d(DragPlane(data, shape, x, y)));
  return true;
}

bool twSphereWidget::StepOrientation(bool forward)
{
  twAnalyticSphere* object = BoundSphere();
  if (!object)
    return false;
  // The index is stored first because the normal is looked up from it below. Without a sphere the
  // method has already returned, so no preset is skipped.
  SetOrientationIndex(NextOrientation(forward));
  twSphere3d shape;
  object->GetSphere3d(shape);
  shape.SetNormal(StandardNormal(OrientationIndex()));
  object->SetSphere3d(shape);
  return true;
}

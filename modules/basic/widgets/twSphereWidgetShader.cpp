#include "twSphereWidgetShader.h"

#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twShaderDataSphereWidget.h"
#include "twSphereWidgetData.h"

#include <GL/gl.h>

namespace {

constexpr int kSphereIdFlag = 0x27006;  // long: the edited sphere

}  // namespace

bool twSphereWidgetShader::IsOwnRecord(const twShaderData* data) const
{
  return dynamic_cast<const twShaderDataSphereWidget*>(data) != nullptr;
}

bool twSphereWidgetShader::IsOwnWidgetData(const twWidgetData* data) const
{
  return dynamic_cast<const twSphereWidgetData*>(data) != nullptr;
}

bool twSphereWidgetShader::ReadSphere(twSphere3d& shape, twPlane3d& plane) const
{
  twAnalyticSurfaceMgr* analytics = Analytics();
  if (!analytics)
    return false;
  const int id = app_->GetLongFlag(kSphereIdFlag);
  twAnalyticSphere* object = analytics->IsSphere(id) ? analytics->GetSphere(id) : nullptr;
  if (!object)
    return false;
  object->GetSphere3d(shape);
  // A copy as a plane: the handles are the corners and edges of the
  // frame's rectangle, not points on the sphere.
  plane = static_cast<const twPlane3d&>(shape);
  return true;
}

void twSphereWidgetShader::DrawBody()
{
  twSphere3d sphere;
  twPlane3d plane;
  if (!ReadSphere(sphere, plane))
    return;
  glEnable(GL_DEPTH_TEST);
  glColor3f(1.0f, 1.0f, 0.0f);
  twWidgetDrawing::SphereWire(plane.origin, plane.uAxis * plane.umax, plane.vAxis * plane.vmax,
                              plane.normal * plane.wmax, 5);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  twWidgetDrawing::PlaneAxes(plane);
  DrawOutline(plane, 0.9f, true);
}

void twSphereWidgetShader::DrawHandles()
{
  // The body is moved as a whole: no axis line of its own to show.
  twSphere3d sphere;
  twPlane3d plane;
  if (ReadSphere(sphere, plane))
    DrawPlaneHandles(plane, false);
}

void twSphereWidgetShader::DrawRotationGuide()
{
  twSphere3d sphere;
  twPlane3d plane;
  if (ReadSphere(sphere, plane))
    DrawPlaneRotationGuide(plane);
}

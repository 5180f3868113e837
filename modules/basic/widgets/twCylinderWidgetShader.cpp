#include "twCylinderWidgetShader.h"

#include "twAnalyticCylinder.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCylinderWidgetData.h"
#include "twShaderDataCylinderWidget.h"

#include <GL/gl.h>

namespace {

constexpr int kCylinderIdFlag = 0x27004;  // long: the edited cylinder

}  // namespace

bool twCylinderWidgetShader::IsOwnRecord(const twShaderData* data) const
{
  return dynamic_cast<const twShaderDataCylinderWidget*>(data) != nullptr;
}

bool twCylinderWidgetShader::IsOwnWidgetData(const twWidgetData* data) const
{
  return dynamic_cast<const twCylinderWidgetData*>(data) != nullptr;
}

bool twCylinderWidgetShader::ReadCylinder(twCylinder3d& shape, twPlane3d& plane) const
{
  twAnalyticSurfaceMgr* analytics = Analytics();
  if (!analytics)
    return false;
  const int id = app_->GetLongFlag(kCylinderIdFlag);
  twAnalyticCylinder* object = analytics->IsCylinder(id) ? analytics->GetCylinder(id) : nullptr;
  if (!object)
    return false;
  object->GetCylinder3d(shape);
  // A copy as a plane, so that the handle points are those of the frame's
  // rectangle and not points on the cylinder.
  plane = static_cast<const twPlane3d&>(shape);
  return true;
}

void twCylinderWidgetShader::DrawBody()
{
  twCylinder3d cylinder;
  twPlane3d plane;
  if (!ReadCylinder(cylinder, plane))
    return;
  const twVec3d o = plane.origin;
  const twVec3d u = plane.uAxis * plane.umax;
  const twVec3d v = plane.vAxis * plane.vmax;
  const twVec3d w = plane.normal * plane.wmax;
  glEnable(GL_DEPTH_TEST);
  glColor3f(1.0f, 1.0f, 0.0f);
  twWidgetDrawing::CylinderWire(o, u, v, w, 5);
  twWidgetDrawing::Line(o - w, o + w);
  // Along the surface at the end of the u radius, so that a turn of the
  // frame about the axis shows.
  glColor3f(1.0f, 0.0f, 0.0f);
  twWidgetDrawing::Line(o - w + u, o + w + u);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  twWidgetDrawing::PlaneAxes(plane);
  DrawOutline(plane, 1.0f, true);
}

void twCylinderWidgetShader::DrawHandles()
{
  twCylinder3d cylinder;
  twPlane3d plane;
  if (ReadCylinder(cylinder, plane))
    DrawPlaneHandles(plane, true);
}

void twCylinderWidgetShader::DrawRotationGuide()
{
  twCylinder3d cylinder;
  twPlane3d plane;
  if (ReadCylinder(cylinder, plane))
    DrawPlaneRotationGuide(plane);
}

#include "twPlaneWidgetShader.h"

#include "tw2DImageMgr.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPlaneWidgetData.h"
#include "twShaderDataPlaneWidget.h"

#include <GL/gl.h>

namespace {

constexpr int kPlaneIdFlag = 0x27000;       // long: the edited plane
constexpr int kImageOnPlaneFlag = 0x19008;  // bool: an image on the plane
constexpr int kBuiltInShownFlag = 0x10149;  // bool: the built-in texture, not the selected image
constexpr int kBuiltInFlag = 0x20075;       // long: the built-in texture's number
constexpr int kEllipseFlag = 0x19006;       // bool: the ellipse inscribed in the plane

}  // namespace

bool twPlaneWidgetShader::IsOwnRecord(const twShaderData* data) const
{
  return dynamic_cast<const twShaderDataPlaneWidget*>(data) != nullptr;
}

bool twPlaneWidgetShader::IsOwnWidgetData(const twWidgetData* data) const
{
  return dynamic_cast<const twPlaneWidgetData*>(data) != nullptr;
}

bool twPlaneWidgetShader::ReadPlane(twPlane3d& plane) const
{
  twAnalyticSurfaceMgr* analytics = Analytics();
  if (!analytics)
    return false;
  // Only read: the getter would create a plane, or replace an object of
  // another kind, from inside a frame.
  const int id = app_->GetLongFlag(kPlaneIdFlag);
  if (!analytics->IsPlane(id))
    return false;
  twAnalyticPlane* object = analytics->GetPlane(id);
  if (!object)
    return false;
  object->GetPlane3d(plane);
  return true;
}

void twPlaneWidgetShader::DrawBody()
{
  twPlane3d plane;
  if (!ReadPlane(plane))
    return;
  const bool depthWasOn = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  if (static_cast<const twShaderDataPlaneWidget*>(Record())->drawMode)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);

  if (app_->GetBooleanFlag(kImageOnPlaneFlag))
    DrawImage(plane);
  if (app_->GetBooleanFlag(kEllipseFlag)) {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    twWidgetDrawing::Circle(plane.origin, plane.uAxis * plane.umax, plane.vAxis * plane.vmax);
  }
  twWidgetDrawing::PlaneAxes(plane);
  glDisable(GL_BLEND);
  DrawOutline(plane, 0.9f, false);

  // The depth test as it was found, whichever way the record asked.
  if (depthWasOn)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
}

void twPlaneWidgetShader::DrawImage(const twPlane3d& plane) const
{
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  tw2DImageMgr* images = database ? database->Get2DImageMgr() : nullptr;
  twDisplayMgr* display = app_->GetDisplayMgr();
  if (!images || !display)
    return;
  const int view = display->GetActiveView();
  bool bound = false;
  if (app_->GetBooleanFlag(kBuiltInShownFlag)) {
    bound = images->BindBuiltInTexture(view, app_->GetLongFlag(kBuiltInFlag));
  } else if (const std::list<int>* selected = images->GetSelectionList(); selected && !selected->empty()) {
    // The oldest selected image.
    bound = images->BindImageTexture(view, selected->front());
  }
  if (!bound)
    return;
  const bool lightingWasOn = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  glDisable(GL_LIGHTING);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnable(GL_COLOR_MATERIAL);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_TEXTURE_2D);
  twWidgetDrawing::PlaneTextured(plane);
  glDisable(GL_TEXTURE_2D);
  if (lightingWasOn)
    glEnable(GL_LIGHTING);
}

void twPlaneWidgetShader::DrawHandles()
{
  twPlane3d plane;
  if (ReadPlane(plane))
    DrawPlaneHandles(plane, true);
}

void twPlaneWidgetShader::DrawRotationGuide()
{
  twPlane3d plane;
  if (ReadPlane(plane))
    DrawPlaneRotationGuide(plane);
}

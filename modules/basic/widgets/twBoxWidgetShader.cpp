/*
 * Draws the edited box and, during a drag, the grabbed part of one face. The base class's Draw()
 * checks the gate flag, record and widget, then calls DrawBody(), DrawHandles() and
 * DrawRotationGuide() between a save and a restore of the GL state. The body is read from the
 * analytic-surface manager on each draw, while the handles come from the face planes in the
 * widget's data record.
 */
#include "twBoxWidgetShader.h"

#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twBoxWidgetData.h"
#include "twShaderDataBoxWidget.h"
#include "twWidget.h"

#include <GL/gl.h>

namespace {

constexpr int kBoxIdFlag = 0x27008;       // long: the edited box
constexpr int kBoxColourFlag = 0x73000;   // vec4: colour of its wire
constexpr double kFaceMarkFraction = 0.2;

}  // namespace

bool twBoxWidgetShader::IsOwnRecord(const twShaderData* data) const
{
  return dynamic_cast<const twShaderDataBoxWidget*>(data) != nullptr;
}

bool twBoxWidgetShader::IsOwnWidgetData(const twWidgetData* data) const
{
  return dynamic_cast<const twBoxWidgetData*>(data) != nullptr;
}

void twBoxWidgetShader::DrawBody()
{
  twAnalyticSurfaceMgr* analytics = Analytics();
  if (!analytics)
    return;
  const twBox3d box = analytics->GetBox(app_->GetLongFlag(kBoxIdFlag));
  // No box under the id reads as the empty box, whose corners lie at 1e20.
  if (box.IsEmpty())
    return;
  // The depth test stays off for DrawHandles(), which runs next, so the wire, the marks and the
  // red handle are not hidden by geometry in front.
  glDisable(GL_DEPTH_TEST);
  const twVec4f colour = app_->GetVec4fFlag(kBoxColourFlag);
  glColor4f(colour.x, colour.y, colour.z, colour.w);
  DrawWireBox(box);
  glColor3f(1.0f, 0.0f, 0.0f);
  twWidgetDrawing::BoxFaceMarks(box, kFaceMarkFraction);
}

void twBoxWidgetShader::DrawHandles()
{
  const auto* data = dynamic_cast<const twBoxWidgetData*>(WidgetData());
  // currentFace indexes the six planes in faces, so a value outside 0..5 must stop here.
  if (!data || !data->dragging || data->currentFace < 0 || data->currentFace > 5)
    return;
  const twPlane3d& face = data->faces[data->currentFace];
  const int part = Widget()->GetActivePart();
  const int subPart = Widget()->GetSubPart();
  glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
  if (part == 0) {
    twWidgetDrawing::PlaneOutline(face);
  } else if (part == 8) {
    glPointSize(3.0f);
    // Sub-parts count from 1 and are not in handle order: sub-part 2 gives corner 2, sub-part 4
    // gives corner 1.
    if (int corner = 0; CornerOfSubPart(subPart, corner))
      twWidgetDrawing::Point(face.GetHandlePoint(corner));
  } else if (part == 10 || part == 11) {
    glLineWidth(4.0f);
    if (int a = 0, b = 0; EdgeOfSubPart(subPart, a, b))
      twWidgetDrawing::PlaneEdge(face, a, b);
  }
}

void twBoxWidgetShader::DrawRotationGuide()
{
  glLineWidth(1.0f);
  glColor4f(0.7f, 0.0f, 0.0f, 1.0f);
}

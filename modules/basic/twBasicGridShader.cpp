#include "twBasicGridShader.h"

#include "twApp.h"
#include "twCamera.h"
#include "twCameraImpl.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twShaderDataBasicGrid.h"
#include "twViewFlags.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr int kReach = 100;  // the grid's lines run from -100 to 100

void Grey(float g) { glColor3f(g, g, g); }

void Segment(const twVec3f& a, const twVec3f& b)
{
  glBegin(GL_LINES);
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
  glEnd();
}

// Projection x model-view of the frame: the camera's stored transforms, or
// the GL's own for a camera of another module.
twMat4d SceneTransform(twCamera* camera)
{
  if (auto* own = dynamic_cast<twCameraImpl*>(camera))
    return own->Stored(twCameraImpl::kProjection) * own->Stored(twCameraImpl::kModelView);
  return twCameraImpl::ReadGLMatrix(GL_PROJECTION_MATRIX) * twCameraImpl::ReadGLMatrix(GL_MODELVIEW_MATRIX);
}

// The two world axes of an axis view: a vertical and a horizontal line
// through the projected origin, in normalised device coordinates, reaching
// past both edges of the view.
void DrawAxisViewAxes(twCamera* camera, double width, double height)
{
  for (const GLenum matrix : {GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(matrix);
    glPushMatrix();
    glLoadIdentity();
  }
  glLineWidth(1.0f);
  const twVec2d o = ProjectToScreen(SceneTransform(camera), {0, 0, 0});
  const double sx = std::fabs(2.0 / width);
  const double sy = std::fabs(2.0 * width / (height * height));
  const double x0 = std::floor((-1.0 - o.x) / sx) * sx + o.x, x1 = std::ceil((1.0 - o.x) / sx) * sx + o.x;
  const double y0 = std::floor((-1.0 - o.y) / sy) * sy + o.y, y1 = std::ceil((1.0 - o.y) / sy) * sy + o.y;
  glColor3f(0.0f, 0.0f, 0.0f);
  glBegin(GL_LINES);
  glVertex3d(o.x, y0, 0.0);
  glVertex3d(o.x, y1, 0.0);
  glVertex3d(x0, o.y, 0.0);
  glVertex3d(x1, o.y, 0.0);
  glEnd();
  for (const GLenum matrix : {GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(matrix);
    glPopMatrix();
  }
}

// The floor grid: lines at every whole coordinate but 0, where the axes
// lie, first i = 1..100, then -1..-100.
void DrawFloor(bool yUp)
{
  const float r = static_cast<float>(kReach);
  for (const int sign : {1, -1}) {
    for (int k = 1; k <= kReach; ++k) {
      const int i = sign * k;
      const float f = static_cast<float>(i);
      const bool major = i % 5 == 0;
      if (yUp) {
        glLineWidth(major ? 2.0f : 1.0f);
        Grey(major ? 0.549f : 0.588f);
        Segment({f, 0, r}, {f, 0, -r});
        Segment({r, 0, f}, {-r, 0, f});
      } else {
        glLineWidth(1.0f);
        Grey(major ? 0.588f : 0.549f);
        Segment({f, r, 0}, {f, -r, 0});
        Segment({r, f, 0}, {-r, f, 0});
      }
    }
  }
  // The axes: grey on the negative side, tinted towards +x, and towards the
  // axis that leaves the floor's other side.
  const twVec3f origin(0, 0, 0);
  glLineWidth(2.0f);
  Grey(0.549f);
  Segment(origin, yUp ? twVec3f(0, 0, -r) : twVec3f(0, -r, 0));
  Segment(origin, {-r, 0, 0});
  if (yUp) {
    glColor3f(0.294f, 0.294f, 0.588f);
    Segment(origin, {0, 0, r});
  } else {
    glColor3f(0.294f, 0.588f, 0.294f);
    Segment(origin, {0, r, 0});
  }
  glColor3f(0.588f, 0.294f, 0.294f);
  Segment(origin, {r, 0, 0});
}

void DrawUnitSquare()
{
  glLineWidth(2.0f);
  glColor3f(1.0f, 0.0f, 0.0f);
  glBegin(GL_LINE_LOOP);
  glVertex3f(0, 0, 0);
  glVertex3f(1, 0, 0);
  glVertex3f(1, 1, 0);
  glVertex3f(0, 1, 0);
  glEnd();
}

}  // namespace

void twBasicGridShader::Draw(twShaderData* data, int)
{
  const auto* record = dynamic_cast<const twShaderDataBasicGrid*>(data);
  twDisplayMgr* display = GetDisplayMgr();
  if (!record || !display || !app_->GetBooleanFlag(twViewFlag::kGridShown))
    return;
  if (record->gridStyle == 1) {
    BeginOverlay(true);
    DrawUnitSquare();
    EndOverlay();
    return;
  }
  if (record->gridStyle != 0)
    return;
  twCamera* camera = display->GetActiveCamera();
  if (!camera)
    return;
  BeginOverlay(true);
  const int viewType = camera->GetViewType();
  if (twCamera::IsAxisView(viewType))
    DrawAxisViewAxes(camera, display->GetActiveViewWidth(), display->GetActiveViewHeight());
  else if (viewType == 0 || viewType == 1)
    DrawFloor(app_->GetBooleanFlag(twViewFlag::kYUp));
  EndOverlay();
}

/*
 * Draws the gizmo with immediate mode OpenGL from the widget's current state. Both Draw overloads
 * end in the same path: check the record, widget and camera, gather the geometry in a RingFrame,
 * scale the model view about the centre, then draw either the dragging or the idle look. Each look
 * layers its lines, first without and then with the depth test. The saved state and the two pushed
 * matrices are undone at the very end, so a return added after SaveState would have to undo them
 * too.
 */
#include "twRotationWidgetShader.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twRotationWidget.h"
#include "twShaderDataRotationWidget.h"
#include "twToolMgr.h"
#include "twWidgetDrawing.h"
#include "twWidgetMath.h"

#include <GL/gl.h>

#include <cmath>

namespace {

using twWidgetMath::ToDouble;

// `i` indexes the shared cosine and sine tables. The loops below run one step past the last point
// and wrap the index, so that the first point is repeated and the circle closes.
twVec3d RingPoint(const twVec3d& c, const twVec3d& u, const twVec3d& v, double r, int i)
{
  const float* cosines = twWidgetDrawing::CircleCosines();
  const float* sines = twWidgetDrawing::CircleSines();
  return c + (u * double(cosines[i]) + v * double(sines[i])) * r;
}

// The part of the ring on the viewer's side of the centre, as strips broken
// where the ring goes behind.
void FrontHalf(const twVec3d& c, const twVec3d& u, const twVec3d& v, double r, const twVec3d& direction)
{
  bool open = false;
  for (int k = 0; k <= twWidgetDrawing::kCirclePoints; ++k) {
    const twVec3d p = RingPoint(c, u, v, r, k % twWidgetDrawing::kCirclePoints);
    // The pick takes a ring point level with the centre as in front, so
    // a ring facing the viewer is drawn whole.
    const bool front = (p - c).Dot(direction) <= 0.0;
    // A strip starts at the first front point after a hidden one. A ring whose first point is in
    // front can come out as two strips that meet at that point.
    if (front && !open) {
      glBegin(GL_LINE_STRIP);
      open = true;
    } else if (!front && open) {
      glEnd();
      open = false;
    }
    if (front)
      twWidgetDrawing::Vertex(p);
  }
  // A ring that ends on the viewer's side still has its strip open here, and glBegin needs its
  // matching glEnd.
  if (open)
    glEnd();
}

void Disc(const twVec3d& c, const twVec3d& u, const twVec3d& v, double r)
{
  // The centre is the fan's hub, and the repeated first rim point closes the last triangle.
  glBegin(GL_TRIANGLE_FAN);
  twWidgetDrawing::Vertex(c);
  for (int k = 0; k <= twWidgetDrawing::kCirclePoints; ++k)
    twWidgetDrawing::Vertex(RingPoint(c, u, v, r, k % twWidgetDrawing::kCirclePoints));
  glEnd();
}

// The arrays are indexed 0, 1, 2 for X, Y, Z. The radii and the arrow lengths are in pixels and
// only fit the scene under the scaling that Draw sets up.
struct RingFrame {
  twVec3d centre, right, up, direction;
  twVec3d axes[3];   // M·X, M·Y, M·Z
  twVec3d ringU[3];  // per ring: the two axes it spans
  twVec3d ringV[3];
  twVec3d arrowTip[3];
  double outer = 75.0, ring = 60.0;
};

}  // namespace

// The typed null selects the pointer overload, which then looks the widget up itself.
void twRotationWidgetShader::Draw(twShaderData* data, int) { Draw(data, static_cast<twWidget*>(nullptr)); }

void twRotationWidgetShader::Draw(twShaderData* record, twWidget* given)
{
  // The cast of a null record is null too, so `enabled` is read only from a record of the right
  // type.
  if (!app_ || !dynamic_cast<twShaderDataRotationWidget*>(record) || !record->enabled)
    return;
  twWidget* widget = given;
  if (!widget && app_->GetToolMgr())
    widget = app_->GetToolMgr()->GetWidget(kWidgetId);
  // A widget of another type becomes null here, and that null carries on to `data`, so one test
  // below covers a missing widget, a wrong type and missing data.
  auto* rotation = dynamic_cast<twRotationWidget*>(widget);
  auto* data = rotation ? dynamic_cast<twRotationWidgetData*>(rotation->GetWidgetData()) : nullptr;
  twDisplayMgr* display = GetDisplayMgr();
  twCamera* camera = display ? display->GetActiveCamera() : nullptr;
  if (!data || !data->shown || !camera)
    return;

  RingFrame f;
  float m[16];
  // GetMatrix includes the turn of a drag in progress, so the rings and arrows follow the mouse
  // before EndDrag stores anything.
  rotation->GetMatrix(m);
  twXformf matrix;
  for (int i = 0; i < 16; ++i)
    matrix.m[i] = m[i];
  rotation->GetPosition(&f.centre);
  camera->GetViewAxes(f.right, f.up, f.direction);
  for (int i = 0; i < 3; ++i)
    f.axes[i] = ToDouble(matrix.TransformPoint(data->axes[i]));
  f.outer = data->outerRadius;
  f.ring = data->ringRadius;
  // X ring: Z and Y; Y ring: Z and X; Z ring: Y and X.
  f.ringU[0] = f.axes[2], f.ringV[0] = f.axes[1];
  f.ringU[1] = f.axes[2], f.ringV[1] = f.axes[0];
  f.ringU[2] = f.axes[1], f.ringV[2] = f.axes[0];
  for (int i = 0; i < 3; ++i)
    f.arrowTip[i] = f.centre + ToDouble(matrix.TransformPoint(data->axes[i] * float(f.ring)));
  double perUnit = camera->GetPixelsPerUnit(f.centre);
  // The same lower limit as in the pick, so that the drawn and the picked ring sizes agree.
  if (std::fabs(perUnit) < 1e-16)
    perUnit = 1e-16;

  drawing_.SaveState();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // One model unit is one pixel at the centre.
  glTranslated(f.centre.x, f.centre.y, f.centre.z);
  // Scales about the centre, which the translations on either side move to the origin and back. At
  // 4 pixels per unit the factor is 0.25: a ring radius of 60 becomes 15 model units, which again
  // cover 60 pixels.
  glScaled(1.0 / perUnit, 1.0 / perUnit, 1.0 / perUnit);
  glTranslated(-f.centre.x, -f.centre.y, -f.centre.z);

  const int active = data->activePart;
  bool ringOn[3];
  for (int i = 0; i < 3; ++i)
    ringOn[i] = rotation->IsPartEnabled(twRotationWidget::kXRing + i);
  const bool viewRingOn = rotation->IsPartEnabled(twRotationWidget::kViewRing);
  auto width = [&](int part) { glLineWidth(active == part ? 3.0f : 1.0f); };
  auto arrow = [&](int i) {
    if (data->arrows[i])
      twWidgetDrawing::Arrow(f.centre, f.arrowTip[i]);
  };

  if (data->dragging) {
    static constexpr float kDim[4][3] = {{0.0f, 0.5f, 0.5f}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}};
    static constexpr float kBright[4][3] = {{0.0f, 1.0f, 1.0f}, {1.0f, 0, 0}, {0, 1.0f, 0}, {0, 0, 1.0f}};
    glDisable(GL_BLEND);
    // The dim pass ignores depth and marks the whole gizmo. The bright pass then covers it only
    // where the depth test lets it through, so what the scene hides stays visible but dim.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 0)
        glDisable(GL_DEPTH_TEST);
      else
        glEnable(GL_DEPTH_TEST);
      const float(*colours)[3] = pass == 0 ? kDim : kBright;
      if (viewRingOn) {
        if (pass == 0)
          glColor4f(0.0f, 0.5f, 0.5f, 0.8f);
        else
          glColor3fv(colours[0]);
        width(twRotationWidget::kViewRing);
        twWidgetDrawing::Circle(f.centre, f.right, f.up, f.outer);
      }
      for (int i = 0; i < 3; ++i) {
        if (!ringOn[i])
          continue;
        // Entry 0 of the colour tables belongs to the view ring, so axis i is found at i + 1.
        glColor3fv(colours[i + 1]);
        width(twRotationWidget::kXRing + i);
        twWidgetDrawing::Circle(f.centre, f.ringU[i], f.ringV[i], f.ring);
        arrow(i);
      }
    }
  } else {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (rotation->IsPartEnabled(twRotationWidget::kTrackball)) {
      glColor4f(0.5f, 0.5f, 0.5f, 0.3f);
      Disc(f.centre, f.right, f.up, f.ring);
    }
    glLineWidth(1.0f);
    const int ringsOn = int(ringOn[0]) + int(ringOn[1]) + int(ringOn[2]);
    static constexpr float kFaint[3][4] = {{0.5f, 0, 0, 0.8f}, {0, 0.5f, 0, 0.8f}, {0, 0, 0.5f, 0.8f}};
    for (int i = 0; i < 3; ++i) {
      glColor4fv(kFaint[i]);
      if (ringOn[i]) {
        // A single ring is drawn whole in this faint layer, so its far half stays visible; the
        // solid layer below adds the near half only. With two or three rings the far halves are
        // left out to keep them apart.
        if (ringsOn > 1)
          FrontHalf(f.centre, f.ringU[i], f.ringV[i], f.ring, f.direction);
        else
          twWidgetDrawing::Circle(f.centre, f.ringU[i], f.ringV[i], f.ring);
      }
      // This call stands outside the ring test, so an axis with its ring disabled still shows a
      // faint arrow if its arrow is switched on.
      arrow(i);
    }
    if (viewRingOn) {
      glColor4f(0.0f, 0.5f, 0.5f, 0.8f);
      twWidgetDrawing::Circle(f.centre, f.right, f.up, f.outer);
    }
    // The solid layer is hidden by nearer objects, which leaves the faint layer beneath to show
    // the gizmo there.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    static constexpr float kSolid[3][3] = {{0.8f, 0, 0}, {0, 0.8f, 0}, {0, 0, 0.8f}};
    for (int i = 0; i < 3; ++i) {
      if (!ringOn[i])
        continue;
      glColor3fv(kSolid[i]);
      FrontHalf(f.centre, f.ringU[i], f.ringV[i], f.ring, f.direction);
      arrow(i);
    }
    if (viewRingOn) {
      glColor3f(0.0f, 0.8f, 0.8f);
      twWidgetDrawing::Circle(f.centre, f.right, f.up, f.outer);
    }
  }

  // glPopMatrix works on the stack of the current mode, so each mode has to be selected again
  // before its pop.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  drawing_.RestoreState();
}

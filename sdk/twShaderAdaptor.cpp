/*
 * Brackets overlay drawing with a save and restore of OpenGL state, and draws wire boxes, circles,
 * planes, cylinders and spheres in immediate mode. Round shapes all go through DrawCircle3d, which
 * reads one shared table of 50 angles, and plane figures take their points from the plane's
 * handles. The saved state lives in the object, one set at a time, so each BeginOverlay needs its
 * EndOverlay before the next begins. The drawing helpers are static and keep nothing between
 * calls.
 */
#include "twShaderAdaptor.h"

#include "twApp.h"
#include "twPlane3d.h"

#include <GL/gl.h>

#include <cmath>
#include <initializer_list>

namespace {

struct CircleTables {
  float cosines[twShaderAdaptor::kCirclePoints];
  float sines[twShaderAdaptor::kCirclePoints];
  CircleTables()
  {
    constexpr double kTwoPi = 6.283185307179586;
    for (int i = 0; i < twShaderAdaptor::kCirclePoints; ++i) {
      cosines[i] = static_cast<float>(std::cos(kTwoPi * i / twShaderAdaptor::kCirclePoints));
      sines[i] = static_cast<float>(std::sin(kTwoPi * i / twShaderAdaptor::kCirclePoints));
    }
  }
};

const CircleTables& Tables()
{
  // Built on the first call and shared from then on; the pointers given out by CircleCos and
  // CircleSin stay valid until the program's static objects are destroyed.
  static const CircleTables tables;
  return tables;
}

// The lines along a wire cylinder: ten directions whose first, at 0
// degrees, is left out, so that no line hides the red seam the widgets
// draw there.
struct AxisLineTables {
  static constexpr int kCount = 10;
  float cosines[kCount];
  float sines[kCount];
  AxisLineTables()
  {
    constexpr double kDegree = 3.141592653589793 / 180.0;
    cosines[0] = 1.0f, sines[0] = 0.0f;
    for (int j = 1; j < kCount; ++j) {
      // The angles run from 28.8 to 316.8 degrees. A circle step is 7.2 degrees, so these are
      // circle points 4, 9, and so on to 44, and each line meets the circles at a polygon corner.
      const double a = (28.8 + 36.0 * (j - 1)) * kDegree;
      cosines[j] = static_cast<float>(std::cos(a));
      sines[j] = static_cast<float>(std::sin(a));
    }
  }
};

const AxisLineTables& AxisLines()
{
  static const AxisLineTables tables;
  return tables;
}

void Vertex(const twVec3d& p) { glVertex3d(p.x, p.y, p.z); }

void Line(const twVec3d& a, const twVec3d& b)
{
  glBegin(GL_LINES);
  Vertex(a);
  Vertex(b);
  glEnd();
}

// The point of the plane's own frame at plane coordinates, whatever shape
// (cylinder, sphere) reads the frame otherwise.
twVec3d PlanePoint(const twPlane3d& plane, int handle)
{
  const twVec2d at = plane.GetHandleParams(handle);
  // The qualified name bypasses any override of Evaluate, which keeps the point on the flat plane.
  return plane.twPlane3d::Evaluate(at.x, at.y);
}

}  // namespace

twDisplayMgr* twShaderAdaptor::GetDisplayMgr() { return app_ ? app_->GetDisplayMgr() : nullptr; }

void twShaderAdaptor::BeginOverlay(bool depth_test)
{
  // All state is read before any of it is changed; otherwise EndOverlay would restore the
  // overlay's own settings.
  saved_lighting_ = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  saved_depth_test_ = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  saved_color_material_ = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
  // The width is not changed here, but is saved so that drawing inside the overlay may set its
  // own.
  glGetFloatv(GL_LINE_WIDTH, &saved_line_width_);
  GLboolean mask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  saved_depth_mask_ = mask;

  glEnable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glDepthMask(GL_FALSE);
  if (depth_test)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
}

void twShaderAdaptor::EndOverlay()
{
  if (saved_lighting_)
    glEnable(GL_LIGHTING);
  // Restore the depth test both ways: an overlay drawn without it must not
  // leave the scene's depth test switched off.
  if (saved_depth_test_)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  // BeginOverlay switched colour material on, so only the case where it was off needs undoing;
  // lighting above is the mirror case.
  if (!saved_color_material_)
    glDisable(GL_COLOR_MATERIAL);
  glLineWidth(saved_line_width_);
  glDepthMask(saved_depth_mask_ ? GL_TRUE : GL_FALSE);
  // Blocks until the overlay's commands have been carried out, so frequent calls cost time.
  glFinish();
}

void twShaderAdaptor::DrawWireBox(const twBox3d& box)
{
  const float x0 = static_cast<float>(box.min.x), y0 = static_cast<float>(box.min.y),
              z0 = static_cast<float>(box.min.z);
  const float x1 = static_cast<float>(box.max.x), y1 = static_cast<float>(box.max.y),
              z1 = static_cast<float>(box.max.z);
  glBegin(GL_LINES);
  // Each pass draws the four edges of one z face; the four edges joining the faces follow the
  // loop.
  for (const float z : {z0, z1}) {
    glVertex3f(x0, y0, z), glVertex3f(x1, y0, z);
    glVertex3f(x1, y0, z), glVertex3f(x1, y1, z);
    glVertex3f(x1, y1, z), glVertex3f(x0, y1, z);
    glVertex3f(x0, y1, z), glVertex3f(x0, y0, z);
  }
  glVertex3f(x0, y0, z0), glVertex3f(x0, y0, z1);
  glVertex3f(x1, y0, z0), glVertex3f(x1, y0, z1);
  glVertex3f(x1, y1, z0), glVertex3f(x1, y1, z1);
  glVertex3f(x0, y1, z0), glVertex3f(x0, y1, z1);
  glEnd();
}

void twShaderAdaptor::DrawWireBoxF(const float box[6])
{
  glBegin(GL_LINES);
  for (int corner = 0; corner < 8; ++corner) {
    float at[3], far[3];
    for (int axis = 0; axis < 3; ++axis) {
      // Bit 0, 1 or 2 of the corner number picks the maximum in x, y or z: corner 5 (binary 101)
      // is max x, min y, max z. The far array holds the opposite corner.
      const bool high = (corner >> axis) & 1;
      at[axis] = box[high ? axis + 3 : axis];
      far[axis] = box[high ? axis : axis + 3];
    }
    for (int axis = 0; axis < 3; ++axis) {
      float end[3] = {at[0], at[1], at[2]};
      // Only one coordinate moves, so the stroke follows an edge: on a box from 0 to 10, the
      // stroke from 10 ends at 8.
      end[axis] = 0.8f * at[axis] + 0.2f * far[axis];
      glVertex3fv(at);
      glVertex3fv(end);
    }
  }
  glEnd();
}

const float* twShaderAdaptor::CircleCos() { return Tables().cosines; }
const float* twShaderAdaptor::CircleSin() { return Tables().sines; }

void twShaderAdaptor::DrawCircle3d(const twVec3d& centre, const twVec3d& axis1, const twVec3d& axis2)
{
  const CircleTables& t = Tables();
  // The loop primitive joins the last point to the first, so the table does not repeat its
  // starting point.
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < kCirclePoints; ++i)
    Vertex(centre + axis1 * double(t.cosines[i]) + axis2 * double(t.sines[i]));
  glEnd();
}

void twShaderAdaptor::PlaneCorners(const twPlane3d& plane, twVec3d corners[4])
{
  // Handles 0 to 3 do not run round the rectangle; taken in number order, the outline would cross
  // itself along the diagonals.
  const int order[4] = {0, 2, 3, 1};
  for (int i = 0; i < 4; ++i)
    corners[i] = PlanePoint(plane, order[i]);
}

void twShaderAdaptor::DrawPlaneAxes(const twPlane3d& plane)
{
  glColor3f(0.0f, 0.0f, 0.0f);
  Line(plane.origin, PlanePoint(plane, 4));
  Line(plane.origin, PlanePoint(plane, 6));
  glColor3f(1.0f, 0.0f, 0.0f);
  Line(plane.origin, PlanePoint(plane, 5));
  glColor3f(0.0f, 1.0f, 0.0f);
  Line(plane.origin, PlanePoint(plane, 7));
}

void twShaderAdaptor::DrawPlaneOutline(const twPlane3d& plane)
{
  twVec3d corners[4];
  PlaneCorners(plane, corners);
  glBegin(GL_LINE_LOOP);
  for (const twVec3d& c : corners)
    Vertex(c);
  glEnd();
}

void twShaderAdaptor::DrawCylinderWire(const twVec3d& centre, const twVec3d& axis1, const twVec3d& axis2,
                                       const twVec3d& axis, int circles)
{
  DrawCircle3d(centre, axis1, axis2);
  // One circle would put the last at t = 1 / 0: the middle one is all.
  for (int i = 1; i < circles; ++i) {
    // With 3 circles, t is 0.5 and then 1, which gives five circles in all, the outer two at the
    // ends of the axis.
    const double t = double(i) / double(circles - 1);
    DrawCircle3d(centre + axis * t, axis1, axis2);
    DrawCircle3d(centre - axis * t, axis1, axis2);
  }
  const AxisLineTables& lines = AxisLines();
  glBegin(GL_LINES);
  for (int j = 1; j < AxisLineTables::kCount; ++j) {
    const twVec3d side = axis1 * double(lines.cosines[j]) + axis2 * double(lines.sines[j]);
    Vertex(centre - axis + side);
    Vertex(centre + axis + side);
  }
  glEnd();
}

void twShaderAdaptor::DrawSphereWire(const twVec3d& centre, const twVec3d& axis1, const twVec3d& axis2,
                                     const twVec3d& axis, int circles)
{
  DrawCircle3d(centre, axis1, axis2);
  for (int i = 1; i < circles; ++i) {
    const double t = double(i) / double(circles - 1);
    // This is the square root of 1 - t * t, the radius of the sphere at height t: 0.866 at t =
    // 0.5. At t = 1 it is practically zero and the circle shrinks to the pole.
    const double c = std::cos(std::asin(t));
    DrawCircle3d(centre + axis * t, axis1 * c, axis2 * c);
    DrawCircle3d(centre - axis * t, axis1 * c, axis2 * c);
  }
  constexpr double kDegree = 3.141592653589793 / 180.0;
  // Each closed meridian covers both b and b + 180 degrees, so these five and the red one at 0
  // divide the sphere every 30 degrees.
  for (const double b : {30.0, 60.0, 90.0, 120.0, 150.0})
    DrawCircle3d(centre, axis, axis1 * std::cos(b * kDegree) + axis2 * std::sin(b * kDegree));
  Line(centre - axis, centre + axis);
  // Set after everything that uses the caller's colour; the colour stays red on return.
  glColor3f(1.0f, 0.0f, 0.0f);
  DrawCircle3d(centre, axis, axis1);
}

/*
 * Issues fixed-function GL calls for the widget shapes. A shader brackets its drawing with
 * SaveState and RestoreState, and the shapes between them build on Vertex, Line and one shared
 * table of circle points. Shapes open and close their own glBegin block, so none may be called
 * inside another's; only Vertex belongs inside one. PushPixelProjection and PopPixelProjection
 * bracket ScreenRect's window coordinates in the same way.
 */
#include "twWidgetDrawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Point i lies at 2πi / 50, so angle 0 comes first and the last point stops one step, 7.2 degrees,
// short of it; GL_LINE_LOOP draws the closing piece.
struct CircleTable {
  std::array<float, twWidgetDrawing::kCirclePoints> cosines{};
  std::array<float, twWidgetDrawing::kCirclePoints> sines{};
  CircleTable()
  {
    for (int i = 0; i < twWidgetDrawing::kCirclePoints; ++i) {
      const double a = 2.0 * std::numbers::pi * i / twWidgetDrawing::kCirclePoints;
      cosines[i] = static_cast<float>(std::cos(a));
      sines[i] = static_cast<float>(std::sin(a));
    }
  }
};

const CircleTable& Table()
{
  static const CircleTable table;
  return table;
}

// Draws `outline` in black with line width 1, then puts back the colour
// and width the filled part was drawn with.
template <class Fn>
void InBlack(Fn&& outline)
{
  // glGet calls are not allowed between glBegin and glEnd, so a shape must end its filled part
  // before it comes here.
  GLfloat colour[4];
  GLfloat width = 1.0f;
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glGetFloatv(GL_LINE_WIDTH, &width);
  glColor3f(0.0f, 0.0f, 0.0f);
  glLineWidth(1.0f);
  outline();
  glColor4fv(colour);
  glLineWidth(width);
}

}  // namespace

void twWidgetDrawing::Vertex(const twVec3d& p) { glVertex3d(p.x, p.y, p.z); }

void twWidgetDrawing::SaveState()
{
  // Pushed before the changes below, so that the pop also undoes blending, depth test, colour and
  // line width set by the drawing in between.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  GLboolean mask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  depthMask_ = mask;
  lighting_ = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  glDisable(GL_LIGHTING);
  glDepthMask(GL_FALSE);
}

void twWidgetDrawing::RestoreState()
{
  // Mesa keeps a colour set after the last vertex pending past the pop
  // unless it is read back first: the next pass would draw in it.
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glDepthMask(depthMask_ ? GL_TRUE : GL_FALSE);
  if (lighting_)
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);
  glPopAttrib();
  glFinish();
}

void twWidgetDrawing::Point(const twVec3d& p)
{
  glBegin(GL_POINTS);
  Vertex(p);
  glEnd();
}

void twWidgetDrawing::Line(const twVec3d& a, const twVec3d& b)
{
  glBegin(GL_LINES);
  Vertex(a);
  Vertex(b);
  glEnd();
}

void twWidgetDrawing::PlaneOutline(const twPlane3d& plane)
{
  // Corners 0 and 1 share umin, so index order would cross the outline; 0, 2, 3, 1 walks round the
  // edge.
  glBegin(GL_LINE_LOOP);
  for (int corner : {0, 2, 3, 1})
    Vertex(plane.GetHandlePoint(corner));
  glEnd();
}

void twWidgetDrawing::PlaneCorners(const twPlane3d& plane)
{
  glBegin(GL_POINTS);
  for (int corner : {0, 2, 3, 1})
    Vertex(plane.GetHandlePoint(corner));
  glEnd();
}

void twWidgetDrawing::PlaneTextured(const twPlane3d& plane)
{
  static constexpr float kTexture[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  static constexpr int kCorners[4] = {0, 2, 3, 1};
  glBegin(GL_QUADS);
  glNormal3d(plane.normal.x, plane.normal.y, plane.normal.z);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(kTexture[i][0], kTexture[i][1]);
    Vertex(plane.GetHandlePoint(kCorners[i]));
  }
  glEnd();
}

void twWidgetDrawing::PlaneAxes(const twPlane3d& plane)
{
  glColor3f(0.0f, 0.0f, 0.0f);
  Line(plane.origin, plane.GetHandlePoint(4));
  Line(plane.origin, plane.GetHandlePoint(6));
  glColor3f(1.0f, 0.0f, 0.0f);
  Line(plane.origin, plane.GetHandlePoint(5));
  glColor3f(0.0f, 1.0f, 0.0f);
  Line(plane.origin, plane.GetHandlePoint(7));
}

void twWidgetDrawing::PlaneEdge(const twPlane3d& plane, int handleA, int handleB)
{
  Line(plane.GetHandlePoint(handleA), plane.GetHandlePoint(handleB));
}

void twWidgetDrawing::Circle(const twVec3d& centre, const twVec3d& u, const twVec3d& v)
{
  Circle(centre, u, v, 1.0);
}

void twWidgetDrawing::Circle(const twVec3d& centre, const twVec3d& u, const twVec3d& v, double r)
{
  const CircleTable& t = Table();
  glBegin(GL_LINE_LOOP);
  // u and v need not be unit vectors: different lengths give an ellipse, and SphereWire shrinks
  // both for its smaller rings.
  for (int i = 0; i < kCirclePoints; ++i)
    Vertex(centre + (u * double(t.cosines[i]) + v * double(t.sines[i])) * r);
  glEnd();
}

void twWidgetDrawing::CircleF(const twVec3f& centre, const twVec3f& u, const twVec3f& v, float r)
{
  const CircleTable& t = Table();
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < kCirclePoints; ++i) {
    const twVec3f p = centre + (u * t.cosines[i] + v * t.sines[i]) * r;
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
}

const float* twWidgetDrawing::CircleCosines() { return Table().cosines.data(); }
const float* twWidgetDrawing::CircleSines() { return Table().sines.data(); }

void twWidgetDrawing::CylinderWire(const twVec3d& o, const twVec3d& u, const twVec3d& v, const twVec3d& w, int k)
{
  Circle(o, u, v);
  for (int i = 1; i <= k - 1; ++i) {
    const double t = double(i) / double(k - 1);
    Circle(o + w * t, u, v);
    Circle(o - w * t, u, v);
  }
  // Nine lines along the axis, 36 degrees apart from 28.8 degrees on.
  for (int j = 0; j < 9; ++j) {
    const double a = (28.8 + 36.0 * j) * std::numbers::pi / 180.0;
    const twVec3d around = u * double(float(std::cos(a))) + v * double(float(std::sin(a)));
    Line(o - w + around, o + w + around);
  }
}

void twWidgetDrawing::SphereWire(const twVec3d& o, const twVec3d& u, const twVec3d& v, const twVec3d& w, int k)
{
  Circle(o, u, v);
  for (int i = 1; i <= k - 1; ++i) {
    const double t = double(i) / double(k - 1);
    // Radius of the ring at height t on a unit sphere: t = 0.6 gives 0.8, and t = 1 gives a point
    // at the pole. The min keeps asin inside its domain.
    const double c = std::cos(std::asin(std::min(t, 1.0)));
    Circle(o + w * t, u * c, v * c);
    Circle(o - w * t, u * c, v * c);
  }
  // Circles through both poles, turned about w; the one at 0 degrees is drawn last, in red, and
  // red stays the current colour.
  for (double degrees : {30.0, 60.0, 90.0, 120.0, 150.0}) {
    const double b = degrees * std::numbers::pi / 180.0;
    Circle(o, w, u * std::cos(b) + v * std::sin(b));
  }
  Line(o - w, o + w);
  glColor3f(1.0f, 0.0f, 0.0f);
  Circle(o, w, u);
}

void twWidgetDrawing::BoxFaceMarks(const twBox3d& box, double f)
{
  const twVec3d c = (box.min + box.max) * 0.5;
  const twVec3d h = (box.max - box.min) * 0.5;
  // The smallest half extent keeps the marks inside the faces for f up to 1: a 2 × 4 × 6 box with
  // f = 0.5 gives s = 0.5 and circles of radius 0.35.
  const double s = f * std::min({h.x, h.y, h.z});
  const twVec3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  struct Face {
    twVec3d centre, a, b;
  };
  const Face faces[6] = {
      {{c.x, c.y, box.min.z}, x, y}, {{c.x, c.y, box.max.z}, x, y}, {{c.x, box.min.y, c.z}, x, z},
      {{c.x, box.max.y, c.z}, x, z}, {{box.min.x, c.y, c.z}, y, z}, {{box.max.x, c.y, c.z}, y, z},
  };
  for (const Face& face : faces) {
    Line(face.centre - face.a * s, face.centre + face.a * s);
    Line(face.centre - face.b * s, face.centre + face.b * s);
    CircleF(twVec3f(face.centre), twVec3f(face.a), twVec3f(face.b), float(0.7 * s));
  }
}

void twWidgetDrawing::Arrow(const twVec3d& foot, const twVec3d& tip)
{
  Line(foot, tip);
  const twVec3d along = tip - foot;
  const double length = along.Length();
  // Without a length there is no direction to build the head from; the line drawn above is all
  // that remains.
  if (length <= 0.0)
    return;
  const twVec3d a = along.Perpendicular();
  const twVec3d b = along.Normalized().Cross(a);
  const double half = 0.05 * length;
  const twVec3d base = foot + along * 0.8;
  // Listed going round the base, so that neighbours in the array share an edge. An arrow 100 long
  // has its base centre at 80 and half = 5.
  const twVec3d corners[4] = {base + (a + b) * half, base + (b - a) * half, base - (a + b) * half,
                              base + (a - b) * half};
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < 4; ++i) {
    Vertex(corners[i]);
    Vertex(corners[(i + 1) % 4]);
    Vertex(tip);
  }
  glEnd();
  InBlack([&] {
    glBegin(GL_LINE_LOOP);
    for (const twVec3d& corner : corners)
      Vertex(corner);
    glEnd();
    glBegin(GL_LINES);
    for (const twVec3d& corner : corners) {
      Vertex(corner);
      Vertex(tip);
    }
    glEnd();
  });
}

void twWidgetDrawing::SolidCube(const twVec3d& centre, double h)
{
  twVec3d p[8];
  // Bit 0 of the index picks the side in x, bit 1 in y and bit 2 in z: corner 5 is (+h, -h, +h)
  // from the centre.
  for (int i = 0; i < 8; ++i)
    p[i] = centre + twVec3d(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
  // The four sides as one strip, then top and bottom.
  glBegin(GL_QUAD_STRIP);
  // Each pair is an edge along z, in order round the cube; 0 and 4 come again to close the fourth
  // side.
  for (int i : {0, 4, 1, 5, 3, 7, 2, 6, 0, 4})
    Vertex(p[i]);
  glEnd();
  glBegin(GL_QUAD_STRIP);
  for (int i : {4, 6, 5, 7})
    Vertex(p[i]);
  glEnd();
  glBegin(GL_QUAD_STRIP);
  for (int i : {0, 1, 2, 3})
    Vertex(p[i]);
  glEnd();
  static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  InBlack([&] {
    glBegin(GL_LINES);
    for (const auto& e : kEdges) {
      Vertex(p[e[0]]);
      Vertex(p[e[1]]);
    }
    glEnd();
  });
}

void twWidgetDrawing::ScreenRect(double x0, double y0, double x1, double y1, double margin)
{
  glBegin(GL_LINE_LOOP);
  glVertex2d(x0 - margin, y0 - margin);
  glVertex2d(x0 - margin, y1 + margin);
  glVertex2d(x1 + margin, y1 + margin);
  glVertex2d(x1 + margin, y0 - margin);
  glEnd();
}

void twWidgetDrawing::PushPixelProjection(int width, int height)
{
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Window y runs upwards from the bottom edge, and z = 0, where ScreenRect draws, lies inside the
  // depth range.
  glOrtho(0.0, double(width), 0.0, double(height), -1000.0, 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void twWidgetDrawing::PopPixelProjection()
{
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

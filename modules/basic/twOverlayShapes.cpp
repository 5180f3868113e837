/*
 * Turns arrows, marks, circles and point lists into immediate-mode OpenGL primitives. The
 * point-list functions forward to the two DrawList overloads, and the circles walk the shared
 * cosine and sine tables. Every figure opens and closes its own glBegin/glEnd blocks, so none may
 * be called inside a block of the caller's.
 */
#include "twOverlayShapes.h"

#include "twShaderAdaptor.h"

#include <GL/gl.h>

namespace {

constexpr int kCirclePoints = twShaderAdaptor::kCirclePoints;

// The vertices get z = 0 under the current matrices. An empty list draws nothing, and with
// GL_LINES an odd last point is dropped.
void DrawList(GLenum mode, const std::vector<twVec2f>& points)
{
  glBegin(mode);
  for (const twVec2f& p : points)
    glVertex2f(p.x, p.y);
  glEnd();
}

void DrawList(GLenum mode, std::span<const twVec3f> points)
{
  glBegin(mode);
  for (const twVec3f& p : points)
    glVertex3f(p.x, p.y, p.z);
  glEnd();
}

}  // namespace

void twOverlayShapes::DrawArrow3f(const twVec3f& from, const twVec3f& to)
{
  // From (0,0,0) to (10,0,0) the base is (8,0,0) and t is 0.5, so the head is 2 long and keeps its
  // proportions at any length.
  const twVec3f base = to * 0.8f + from * 0.2f;
  const float t = 0.05f * (to - from).Length();
  const twVec3f d = (to - base).Normalized();
  const twVec3f p = d.Perpendicular();
  // A cross product is at right angles to both factors, so w spreads the base across the shaft in
  // a second direction beside p.
  const twVec3f w = p.Cross(d);
  // The signs change one at a time, (+,+), (-,+), (-,-), (+,-), so the line loop below follows the
  // sides of the base and not its diagonals.
  const twVec3f corners[4] = {base + p * t + w * t, base - p * t + w * t, base - p * t - w * t,
                              base + p * t - w * t};
  glBegin(GL_LINES);
  glVertex3f(from.x, from.y, from.z);
  glVertex3f(to.x, to.y, to.z);
  glEnd();
  glBegin(GL_LINE_LOOP);
  for (const twVec3f& c : corners)
    glVertex3f(c.x, c.y, c.z);
  glEnd();
  glBegin(GL_LINES);
  for (const twVec3f& c : corners) {
    glVertex3f(c.x, c.y, c.z);
    glVertex3f(to.x, to.y, to.z);
  }
  glEnd();
}

void twOverlayShapes::DrawMarkSquare2d(const twVec2d& c, double a)
{
  glBegin(GL_LINE_LOOP);
  glVertex2d(c.x - a, c.y + a);
  glVertex2d(c.x - a, c.y - a);
  glVertex2d(c.x + a, c.y - a);
  glVertex2d(c.x + a, c.y + a);
  glEnd();
  glBegin(GL_LINES);
  glVertex2d(c.x - a, c.y + a);
  glVertex2d(c.x + a, c.y - a);
  glVertex2d(c.x - a, c.y - a);
  glVertex2d(c.x + a, c.y + a);
  glEnd();
}

void twOverlayShapes::DrawMarkCircle2d(const twVec2d& c, double r)
{
  DrawCircle2d(c, r);
  glBegin(GL_LINES);
  glVertex2d(c.x - r, c.y);
  glVertex2d(c.x + r, c.y);
  glVertex2d(c.x, c.y - r);
  glVertex2d(c.x, c.y + r);
  glEnd();
}

void twOverlayShapes::DrawCircle2d(const twVec2d& c, double r)
{
  const float* cosines = twShaderAdaptor::CircleCos();
  const float* sines = twShaderAdaptor::CircleSin();
  // GL_LINE_LOOP joins the last point back to the first, so the start point is not repeated.
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < kCirclePoints; ++i)
    glVertex2d(c.x + r * cosines[i], c.y + r * sines[i]);
  glEnd();
}

void twOverlayShapes::DrawCircleXY(float z, float r)
{
  const float* cosines = twShaderAdaptor::CircleCos();
  const float* sines = twShaderAdaptor::CircleSin();
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < kCirclePoints; ++i)
    glVertex3f(r * cosines[i], r * sines[i], z);
  glEnd();
}

void twOverlayShapes::DrawCircleYZ(float x, float r)
{
  const float* cosines = twShaderAdaptor::CircleCos();
  const float* sines = twShaderAdaptor::CircleSin();
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < kCirclePoints; ++i)
    glVertex3f(x, r * cosines[i], r * sines[i]);
  glEnd();
}

// Cosine runs along x and sine along z. The centre is on the y axis; a circle elsewhere needs the
// caller's matrix.
void twOverlayShapes::DrawCircleXZ(float y, float r)
{
  const float* cosines = twShaderAdaptor::CircleCos();
  const float* sines = twShaderAdaptor::CircleSin();
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < kCirclePoints; ++i)
    glVertex3f(r * cosines[i], y, r * sines[i]);
  glEnd();
}

void twOverlayShapes::DrawSegment2d(const twVec2d& a, const twVec2d& b)
{
  glBegin(GL_LINES);
  glVertex2d(a.x, a.y);
  glVertex2d(b.x, b.y);
  glEnd();
}

void twOverlayShapes::DrawPoints2f(const std::vector<twVec2f>& points) { DrawList(GL_POINTS, points); }
void twOverlayShapes::DrawLineStrip2f(const std::vector<twVec2f>& points) { DrawList(GL_LINE_STRIP, points); }
void twOverlayShapes::DrawLines2f(const std::vector<twVec2f>& points) { DrawList(GL_LINES, points); }
void twOverlayShapes::DrawLineLoop2f(const std::vector<twVec2f>& points) { DrawList(GL_LINE_LOOP, points); }
void twOverlayShapes::DrawPoints3f(std::span<const twVec3f> points) { DrawList(GL_POINTS, points); }
void twOverlayShapes::DrawLineStrip3f(std::span<const twVec3f> points) { DrawList(GL_LINE_STRIP, points); }

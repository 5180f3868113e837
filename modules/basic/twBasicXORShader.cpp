#include "twBasicXORShader.h"

#include "twOverlay2D.h"
#include "twOverlayShapes.h"
#include "twShaderDataBasicXOR.h"

#include <GL/gl.h>

#include <cmath>

namespace {

enum Kind {
  kRectangle = 0, kCircle = 1, kPoints = 2, kLine = 3, kSegments = 4, kStrip = 5, kPolygon = 6,
  kStripWithPoints = 7, kSegment3d = 9, kStrip3d = 10, kStrip3dWithEnds = 11, kStrip3dWithPoints = 12,
  kWireSphere = 15, kDiscWithArrow = 16, kMarkSquare = 17, kMarkCircle = 18, kStripWithPoints2 = 19,
};

// The state word: 0 takes the shape away, 1 shows it, 2 moves it.
bool DrawsOld(int state) { return state != 1; }
bool DrawsNew(int state) { return state != 0; }

twBox2d Bounds(const twVec2d& a, const twVec2d& b)
{
  twBox2d box;
  box.Extend(a);
  box.Extend(b);
  return box;
}

void Segment2d(const twVec2d& a, const twVec2d& b)
{
  glBegin(GL_LINES);
  glVertex2d(a.x, a.y);
  glVertex2d(b.x, b.y);
  glEnd();
}

void Strip3d(const std::vector<twVec3f>& points)
{
  glBegin(GL_LINE_STRIP);
  for (const twVec3f& p : points)
    glVertex3f(p.x, p.y, p.z);
  glEnd();
}

void Points3d(std::initializer_list<const twVec3f*> points)
{
  glBegin(GL_POINTS);
  for (const twVec3f* p : points)
    glVertex3f(p->x, p->y, p->z);
  glEnd();
}

// The frame whose columns are u, w = unit(n x u) and n: local x goes to u,
// local y to w, local z to n.
void MultiplyFrame(const twVec3d& u, const twVec3d& n)
{
  const twVec3d w = n.Cross(u).Normalized();
  const double frame[16] = {u.x, u.y, u.z, 0, w.x, w.y, w.z, 0, n.x, n.y, n.z, 0, 0, 0, 0, 1};
  glMultMatrixd(frame);
}

}  // namespace

void twBasicXORShader::Draw(twShaderData* data, int)
{
  auto* record = dynamic_cast<twShaderDataBasicXOR*>(data);
  if (!record)
    return;
  BeginXOR(true);
  glLineWidth(static_cast<float>(record->lineWidth));
  glPointSize(static_cast<float>(record->pointSize));
  switch (record->kind) {
    case kSegment3d:
    case kStrip3d:
    case kStrip3dWithEnds:
    case kStrip3dWithPoints:
    case kWireSphere:
    case kDiscWithArrow:
      DrawSpace(*record);
      break;
    default:
      twOverlay2D::Begin2DOverlay(GetDisplayMgr());
      DrawFlat(*record);
      twOverlay2D::End2DOverlay();
      break;
  }
  EndXOR();
}

void twBasicXORShader::DrawFlat(twShaderDataBasicXOR& r)
{
  const int state = r.state;
  switch (r.kind) {
    case kRectangle:
      if (DrawsOld(state))
        twOverlayShapes::OutlineRect2d(Bounds(r.a, r.b));
      if (DrawsNew(state)) {
        twOverlayShapes::OutlineRect2d(Bounds(r.a, r.c));
        r.state = 2;
        r.b = r.c;
      }
      break;
    case kCircle:
      // Twice in state 2, at the same place: the circle stays as it is.
      if (DrawsOld(state))
        twOverlayShapes::DrawCircle2d(r.a, r.radius);
      if (DrawsNew(state))
        twOverlayShapes::DrawCircle2d(r.a, r.radius);
      break;
    case kPoints:
      twOverlayShapes::DrawPoints2f(r.points2d);
      break;
    case kLine:
      if (DrawsOld(state))
        Segment2d(r.a, r.b);
      if (DrawsNew(state)) {
        Segment2d(r.a, r.c);
        r.state = 2;
        r.b = r.c;
      }
      break;
    case kSegments:
      if (state == 0 || state == 1)
        twOverlayShapes::DrawLines2f(r.points2d);
      break;
    case kStrip:
      twOverlayShapes::DrawLineStrip2f(r.points2d);
      break;
    case kPolygon:
      glBegin(GL_LINE_LOOP);
      for (const twVec2f& p : r.points2d)
        glVertex2f(p.x, p.y);
      glEnd();
      break;
    case kStripWithPoints:
    case kStripWithPoints2:
      if (state == 0 || state == 1) {
        twOverlayShapes::DrawLineStrip2f(r.points2d);
        twOverlayShapes::DrawPoints2f(r.points2d);
      }
      break;
    case kMarkSquare:
      twOverlayShapes::DrawMarkSquare2d(r.a, 15.0);
      break;
    case kMarkCircle:
      twOverlayShapes::DrawMarkCircle2d(r.a, 15.0);
      break;
    default:
      break;
  }
}

void twBasicXORShader::DrawSpace(twShaderDataBasicXOR& r)
{
  const int state = r.state;
  switch (r.kind) {
    case kSegment3d:
      glBegin(GL_LINES);
      glVertex3d(r.p.x, r.p.y, r.p.z);
      glVertex3d(r.q.x, r.q.y, r.q.z);
      glEnd();
      return;
    case kStrip3d:
      Strip3d(r.points3d);
      return;
    case kStrip3dWithEnds:
      Strip3d(r.points3d);
      if (!r.points3d.empty())
        Points3d({&r.points3d.front(), &r.points3d.back()});
      return;
    case kStrip3dWithPoints:
      Strip3d(r.points3d);
      glBegin(GL_POINTS);
      for (const twVec3f& p : r.points3d)
        glVertex3f(p.x, p.y, p.z);
      glEnd();
      return;
    default:
      break;
  }

  // The sphere turns only while its direction leaves the y axis; the disc
  // always stands on its direction, with the frame axis it was drawn with.
  const bool sphere = r.kind == kWireSphere;
  const auto drawAt = [&](const twVec3d& center) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(center.x, center.y, center.z);
    if (!sphere || r.rotated)
      MultiplyFrame(r.u, r.n);
    glScaled(r.radius, r.radius, r.radius);
    twOverlayShapes::DrawCircleXY(0.0f, 1.0f);
    if (sphere) {
      twOverlayShapes::DrawCircleYZ(0.0f, 1.0f);
      twOverlayShapes::DrawCircleXZ(0.0f, 1.0f);
    } else {
      twOverlayShapes::DrawArrow3f({0, 0, 0}, {0, 0, 1});
    }
    glPopMatrix();
  };
  if (DrawsOld(state))
    drawAt(r.oldCenter);
  if (DrawsNew(state)) {
    if (sphere) {
      r.rotated = std::fabs(r.n.y - 1.0) > 0.0001;
      if (r.rotated)
        r.u = r.n.Perpendicular();
    } else {
      r.u = r.n.Perpendicular();
    }
    drawAt(r.newCenter);
    r.state = 2;
    r.oldCenter = r.newCenter;
  }
}

/*
 * Draws rubber-band figures in XOR mode, where a second drawing over the same pixels takes the
 * first away. Draw sends each record either to DrawSpace, under the scene's matrices, or to
 * DrawFlat, inside the 2-D overlay. Figures that follow the pointer are first drawn at their old
 * place, then at the new one, and the record is updated to remember what is now on screen. The
 * caller must therefore keep the same record between calls.
 */
#include "twBasicXORShader.h"

#include "twOverlay2D.h"
#include "twOverlayShapes.h"
#include "twShaderDataBasicXOR.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

enum Kind {
  kRectangle = 0, kCircle = 1, kPoints = 2, kLine = 3, kSegments = 4, kStrip = 5, kPolygon = 6,
  kStripWithPoints = 7, kSegment3d = 9, kStrip3d = 10, kStrip3dWithEnds = 11, kStrip3dWithPoints = 12,
  kWireSphere = 15, kDiscWithArrow = 16, kMarkSquare = 17, kMarkCircle = 18, kStripWithPoints2 = 19,
};

// The rectangle spanned by two corners, whichever way it was dragged.
void OutlineRect(const twVec2d& a, const twVec2d& b)
{
  twOverlay2D::OutlineRect2D(static_cast<float>(std::min(a.x, b.x)), static_cast<float>(std::min(a.y, b.y)),
                             static_cast<float>(std::max(a.x, b.x)), static_cast<float>(std::max(a.y, b.y)));
}

// The frame whose columns are u, w = unit(n x u) and n: local x goes to u,
// local y to w, local z to n.
void MultiplyFrame(const twVec3d& u, const twVec3d& n)
{
  // Only w is normalised, so u and n must come in as perpendicular unit vectors. With u = (1, 0,
  // 0) and n = (0, 0, 1), w is (0, 1, 0) and the frame is the identity.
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
  if (!BeginXOR(true))
    return;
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
    // A kind that neither method knows, such as 8, also lands here and draws nothing.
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
        OutlineRect(r.a, r.b);
      // Corner a stays fixed; b keeps the corner last drawn, so the next call can erase that
      // rectangle before drawing to the new c.
      if (DrawsNew(state)) {
        OutlineRect(r.a, r.c);
        r.state = kMoved;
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
    // No state test here: every call draws the points, so a second call with the same list erases
    // them. The strip, the polygon and the two marks work the same way.
    case kPoints:
      twOverlayShapes::DrawPoints2f(r.points2d);
      break;
    case kLine:
      if (DrawsOld(state))
        twOverlayShapes::DrawSegment2d(r.a, r.b);
      if (DrawsNew(state)) {
        twOverlayShapes::DrawSegment2d(r.a, r.c);
        r.state = kMoved;
        r.b = r.c;
      }
      break;
    case kSegments:
      // The list has no old and new copy, so it is drawn at most once a call, and any other state
      // leaves the screen as it is.
      if (state == 0 || state == 1)
        twOverlayShapes::DrawLines2f(r.points2d);
      break;
    case kStrip:
      twOverlayShapes::DrawLineStrip2f(r.points2d);
      break;
    case kPolygon:
      twOverlayShapes::DrawLineLoop2f(r.points2d);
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
      twOverlayShapes::DrawLineStrip3f(r.points3d);
      return;
    case kStrip3dWithEnds:
      twOverlayShapes::DrawLineStrip3f(r.points3d);
      if (!r.points3d.empty()) {
        const twVec3f ends[2] = {r.points3d.front(), r.points3d.back()};
        twOverlayShapes::DrawPoints3f(ends);
      }
      return;
    case kStrip3dWithPoints:
      twOverlayShapes::DrawLineStrip3f(r.points3d);
      twOverlayShapes::DrawPoints3f(r.points3d);
      return;
    default:
      break;
  }

  // The sphere turns only while its direction leaves the y axis; the disc
  // always stands on its direction, with the frame axis it was drawn with.
  const bool sphere = r.kind == kWireSphere;
  // GL applies these to a vertex in reverse: the unit figure is scaled to the radius, turned, then
  // moved to the centre. The arrow thus ends one radius from the centre along n.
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
  // The old figure must come first, while u and rotated still hold the values it was drawn with;
  // the block below renews both.
  if (DrawsOld(state))
    drawAt(r.oldCenter);
  if (DrawsNew(state)) {
    if (sphere) {
      // For a unit n only +y counts as unturned: n = (0, -1, 0) gives 2 and is rotated.
      r.rotated = std::fabs(r.n.y - 1.0) > 0.0001;
      if (r.rotated)
        r.u = r.n.Perpendicular();
    } else {
      r.u = r.n.Perpendicular();
    }
    drawAt(r.newCenter);
    r.state = kMoved;
    r.oldCenter = r.newCenter;
  }
}

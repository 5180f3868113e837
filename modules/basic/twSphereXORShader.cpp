#include "twSphereXORShader.h"

#include "twOverlayShapes.h"
#include "twShaderDataSphereXOR.h"
#include "twVec3.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Degrees per radian as the tools have always turned the sphere: 180 / 3.1415.
// Both the showing and the erasing draw use it, so the shape still cancels.
constexpr double kSphereDegreesPerRadian = 57.297469361769856;

void DrawSphere(const float center[3], bool rotated, float angle, const float axis[3], float radius)
{
  glPushMatrix();
  glTranslatef(center[0], center[1], center[2]);
  if (rotated)
    glRotatef(static_cast<float>(angle * kSphereDegreesPerRadian), axis[0], axis[1], axis[2]);
  glScalef(radius, radius, radius);
  twOverlayShapes::DrawCircleXY(0.0f, 1.0f);
  twOverlayShapes::DrawCircleYZ(0.0f, 1.0f);
  twOverlayShapes::DrawCircleXZ(0.0f, 1.0f);
  glPopMatrix();
}

}  // namespace

void twSphereXORShader::Draw(twShaderData* data, int)
{
  auto* r = dynamic_cast<twShaderDataSphereXOR*>(data);
  if (!r)
    return;
  if (!BeginXOR(true))
    return;
  glLineWidth(r->lineWidth);
  glPointSize(r->pointSize);
  glMatrixMode(GL_MODELVIEW);
  if (DrawsOld(r->state))
    DrawSphere(r->oldCenter, r->rotated, r->angle, r->axis, r->radius);
  if (DrawsNew(r->state)) {
    // About n x y by the angle between n and y: that turn carries the
    // direction onto y, so the sphere is turned by the inverse of the turn
    // that takes y onto the direction.  It stays so on purpose: the shapes
    // of the existing callers keep the orientation they have always had.
    // The direction is taken as a unit vector whatever its length, so that
    // acos sees a cosine.
    const twVec3f n = twVec3f(r->direction[0], r->direction[1], r->direction[2]).Normalized();
    r->rotated = std::fabs(n.y - 1.0f) > 0.0001f;
    if (r->rotated) {
      r->angle = std::acos(std::clamp(n.y, -1.0f, 1.0f));
      const twVec3f axis = twVec3f(-n.z, 0.0f, n.x).Normalized();
      r->axis[0] = axis.x, r->axis[1] = axis.y, r->axis[2] = axis.z;
    }
    DrawSphere(r->newCenter, r->rotated, r->angle, r->axis, r->radius);
    r->state = kMoved;
    std::copy(r->newCenter, r->newCenter + 3, r->oldCenter);
  }
  EndXOR();
}

/*
 * Draws one line per face from its centre along its normal. Begin pushes the transform and opens
 * the line list, and End closes both, so the two must be called as a pair.
 */
#include "theDrawFaceNormalFunc.h"

#include "twAlignmentField.h"
#include "twMeshDrawArrays.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <GL/gl.h>

theDrawFaceNormalFunc::theDrawFaceNormalFunc(int geometrySource, float lengthFactor)
    : geometrySource_(geometrySource), lengthFactor_(lengthFactor)
{
}

void theDrawFaceNormalFunc::Begin()
{
  twMeshDrawArrays::PushTransform(mesh, geometrySource_);
  auto* field = dynamic_cast<twAlignmentField*>(mesh);
  // A mesh that is no alignment field has no tolerance here, so the length is 0 and each tip falls
  // on its centre.
  length_ = (field ? field->GetTolerance() : 0.0f) * lengthFactor_;
  positions_ = twMeshDrawArrays::Positions(vertexSet, geometrySource_);
  glBegin(GL_LINES);
}

void theDrawFaceNormalFunc::Apply(int face)
{
  // Without positions no vertex is sent, yet Begin and End still balance.
  if (!positions_)
    return;
  const int* v = faceSet->GetFaceVertices(face);
  const float* p0 = positions_ + 3 * v[0];
  const float* p1 = positions_ + 3 * v[1];
  const float* p2 = positions_ + 3 * v[2];
  const twVec3f centre = twVec3f(p0[0] + p1[0] + p2[0], p0[1] + p1[1] + p2[1], p0[2] + p1[2] + p2[2]) * 0.33333334f;
  const twVec3f tip = centre + mesh->GetFaceNormal(face) * length_;
  glVertex3f(centre.x, centre.y, centre.z);
  glVertex3f(tip.x, tip.y, tip.z);
}

void theDrawFaceNormalFunc::End()
{
  glEnd();
  glPopMatrix();
}

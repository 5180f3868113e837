/*
 * Draws as points the used vertices of a mesh that lie near a plane. Apply does the whole job for
 * one mesh, reading the positions in attribute 27 directly.
 */
#include "theDrawPointOnPlaneFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"

#include <GL/gl.h>

#include <cmath>

theDrawPointOnPlaneFunc::theDrawPointOnPlaneFunc(const twPlane3f& plane, float tolerance, bool project)
    : plane_(plane), tolerance_(tolerance), project_(project)
{
}

void theDrawPointOnPlaneFunc::Apply(int /*objectIndex*/)
{
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!vertices)
    return;
  const auto* positions = static_cast<const twVec3f*>(vertices->GetAttributeData(27));
  if (!positions)
    return;
  const int count = vertices->GetNumElements();
  const bool allUsed = vertices->HasNoDeletedElements();
  glBegin(GL_POINTS);
  for (int i = 0; i < count; ++i) {
    if (!allUsed && !vertices->IsElementUsed(i))
      continue;
    const twVec3f& p = positions[i];
    // Written as a negation so that a NaN distance is skipped too. The comparison is strict: a
    // tolerance of 0 draws nothing, not even vertices exactly on the plane.
    if (!(std::fabs(plane_.SignedDistance(p)) < tolerance_))
      continue;
    const twVec3f q = project_ ? plane_.Project(p) : p;
    glVertex3f(q.x, q.y, q.z);
  }
  glEnd();
}

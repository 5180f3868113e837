/*
 * Draws a coloured dot for each vertex on the viewer's side. Begin leaves a GL_POINTS block open
 * that Apply fills and End closes, so no GL call that is illegal between glBegin and glEnd may
 * come from Apply.
 */
#include "thePointLockRenderFunc.h"

#include "twMeshDrawArrays.h"
#include "twPointSet.h"
#include "twTriMesh.h"

#include <GL/gl.h>

thePointLockRenderFunc::thePointLockRenderFunc(int geometrySource, const double viewDirection[3])
    : geometrySource_(geometrySource), viewDirection_{viewDirection[0], viewDirection[1], viewDirection[2]}
{
}

void thePointLockRenderFunc::Begin()
{
  twMeshDrawArrays::PushTransform(mesh, geometrySource_);
  positions_ = twMeshDrawArrays::Positions(vertexSet, geometrySource_);
  glColor3fv(normalColor_);
  glDisable(GL_LIGHTING);
  glGetFloatv(GL_POINT_SIZE, &pointSize_);
  glPointSize(3.0f);
  glBegin(GL_POINTS);
}

bool thePointLockRenderFunc::Apply(int vertex)
{
  if (!positions_)
    return true;
  const twVec3f n = vertexSet->GetNormal(vertex, 0);
  // A normal at right angles to the view gives 0 and still gets its dot.
  if (n.x * viewDirection_[0] + n.y * viewDirection_[1] + n.z * viewDirection_[2] > 0.0)
    return true;
  glColor3fv(vertexSet->IsElementLocked(vertex) ? lockedColor_ : normalColor_);
  glVertex3fv(positions_ + 3 * vertex);
  return true;
}

void thePointLockRenderFunc::End()
{
  // The block must be closed first, as the matrix, lighting and point size cannot be changed
  // inside it.
  glEnd();
  glPopMatrix();
  glEnable(GL_LIGHTING);
  // The dots' size is theirs alone; whoever draws points next finds the
  // size it left.
  glPointSize(pointSize_);
}

/*
 * Draws the normals of the visited vertices as line segments. Begin pushes the transform, fixes
 * one length for the whole mesh and opens a GL_LINES block, Apply adds two points to it, and End
 * closes the block before popping the matrix.
 */
#include "thePointNormalRenderFunc.h"

#include "twAlignmentField.h"
#include "twMeshDrawArrays.h"
#include "twPointSet.h"
#include "twTriMesh.h"

#include <GL/gl.h>

thePointNormalRenderFunc::thePointNormalRenderFunc(int geometrySource, float lengthFactor)
    : geometrySource_(geometrySource), lengthFactor_(lengthFactor)
{
}

void thePointNormalRenderFunc::Begin()
{
  twMeshDrawArrays::PushTransform(mesh, geometrySource_);
  auto* field = dynamic_cast<twAlignmentField*>(mesh);
  // A tolerance of 0.5 with a factor of 2 gives lines of length 1; a mesh that is no alignment
  // field gives length 0.
  length_ = (field ? field->GetTolerance() : 0.0f) * lengthFactor_;
  // The vertex normals belong to the vertex positions, whatever the
  // geometry source.
  positions_ = vertexSet ? static_cast<const float*>(vertexSet->GetAttributeData(27)) : nullptr;
  glBegin(GL_LINES);
}

bool thePointNormalRenderFunc::Apply(int vertex)
{
  if (!positions_)
    return true;
  const float* p = positions_ + 3 * vertex;
  const twVec3f n = vertexSet->GetNormal(vertex, 0);
  glVertex3fv(p);
  glVertex3f(p[0] + length_ * n.x, p[1] + length_ * n.y, p[2] + length_ * n.z);
  return true;
}

void thePointNormalRenderFunc::End()
{
  glEnd();
  glPopMatrix();
}

/*
 * Sends each edge as two vertices of one GL line batch. Begin pushes the model-view matrix and End
 * pops it, so the two must be called in pairs.
 */
#include "theDraw3DWireFrameEdgeFunc.h"

#include "twMeshDrawArrays.h"
#include "twTriMesh.h"

#include <GL/gl.h>

theDraw3DWireFrameEdgeFunc::theDraw3DWireFrameEdgeFunc(int geometrySource, const float colour[4])
    : geometrySource_(geometrySource), colour_{colour[0], colour[1], colour[2], colour[3]}
{
}

void theDraw3DWireFrameEdgeFunc::Begin()
{
  glColor4fv(colour_);
  positions_ = twMeshDrawArrays::Positions(vertexSet, geometrySource_);
  // Starts as the identity, so without a mesh the positions are drawn untransformed.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (mesh)
    mesh->GetTransform(m, geometrySource_);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(m);
  glBegin(GL_LINES);
}

bool theDraw3DWireFrameEdgeFunc::ProcessAll(float) { return positions_ == nullptr; }

void theDraw3DWireFrameEdgeFunc::Apply(int first, int second, float)
{
  // Widening the index first keeps 3 * index from overflowing int.
  glVertex3fv(positions_ + 3 * static_cast<size_t>(first));
  glVertex3fv(positions_ + 3 * static_cast<size_t>(second));
}

void theDraw3DWireFrameEdgeFunc::End()
{
  glEnd();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

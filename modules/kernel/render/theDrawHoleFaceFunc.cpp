#include "theDrawHoleFaceFunc.h"

#include "twApp.h"
#include "twHole.h"
#include "twMeshDrawArrays.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twViewFlags.h"

#include <GL/gl.h>

#include <algorithm>

theDrawHoleFaceFunc::theDrawHoleFaceFunc(bool markVertices, int geometrySource)
    : markVertices_(markVertices), geometrySource_(geometrySource)
{
}

void theDrawHoleFaceFunc::SetUpHoleDrawing()
{
  if (app)
    glLineWidth(app->GetFloatFlag(twViewFlag::kHoleLineWidth));
  glMatrixMode(GL_MODELVIEW);
  // A mesh of a composite surface would first take its parent mesh's
  // transform from the composite-surface manager; no module offers that
  // manager, so every mesh draws in its own transform alone.
  twMeshDrawArrays::PushTransform(mesh, geometrySource_);
  // Holes lie on the vertex positions whatever the geometry source.
  positions_ = twMeshDrawArrays::Positions(vertexSet, 0);
}

void theDrawHoleFaceFunc::RestoreMatrix()
{
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void theDrawHoleFaceFunc::Begin()
{
  SetUpHoleDrawing();
  glGetFloatv(GL_CURRENT_COLOR, savedColour_);
}

int theDrawHoleFaceFunc::BoundaryCount(const twHole& hole)
{
  // One boundary face per boundary edge, hence per vertex; a record whose
  // lists disagree is not read past its vertices.
  return static_cast<int>(std::min(hole.faces.size(), hole.vertices.size()));
}

twHole* theDrawHoleFaceFunc::HoleRecord(int element) const
{
  return positions_ && faceSet ? faceSet->GetHole(element) : nullptr;
}

void theDrawHoleFaceFunc::Colour(int flag)
{
  if (!app)
    return;
  const twVec4f c = app->GetVec4fFlag(flag);
  glColor4f(c.x, c.y, c.z, c.w);
}

void theDrawHoleFaceFunc::SetOutlineColour(const twHole& hole)
{
  Colour(hole.selected ? twViewFlag::kSelectedHoleColour : twViewFlag::kHoleColour);
}

void theDrawHoleFaceFunc::SetVertexColour(const twHole& hole)
{
  Colour(hole.selected ? twViewFlag::kSelectedHoleVertexColour : twViewFlag::kHoleVertexColour);
}

void theDrawHoleFaceFunc::SetVertexSize()
{
  if (app)
    glPointSize(app->GetFloatFlag(twViewFlag::kHoleVertexSize));
}

void theDrawHoleFaceFunc::Vertex(int vertex) const { glVertex3fv(positions_ + 3 * static_cast<size_t>(vertex)); }

void theDrawHoleFaceFunc::Apply(int element)
{
  const twHole* hole = HoleRecord(element);
  if (!hole)
    return;
  const int n = BoundaryCount(*hole);
  SetOutlineColour(*hole);
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < n; ++i)
    Vertex(hole->vertices[i]);
  glEnd();
  MarkVertices(*hole, n);
}

void theDrawHoleFaceFunc::MarkVertices(const twHole& hole, int n, const uint8_t* visible)
{
  if (!markVertices_)
    return;
  SetVertexColour(hole);
  SetVertexSize();
  glBegin(GL_POINTS);
  for (int i = 0; i < n; ++i)
    if (!visible || visible[i])
      Vertex(hole.vertices[i]);
  glEnd();
}

void theDrawHoleFaceFunc::End()
{
  glColor4fv(savedColour_);
  RestoreMatrix();
}

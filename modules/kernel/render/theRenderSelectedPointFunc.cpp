/*
 * Draws vertices as magenta GL points in immediate mode. Begin looks up the arrays for the
 * geometry source and opens the point batch, Apply emits one vertex's points into it, and End
 * closes it, so they must run in that order.
 */
#include "theRenderSelectedPointFunc.h"

#include "twMeshDrawArrays.h"
#include "twPointSet.h"

#include <GL/gl.h>

theRenderSelectedPointFunc::theRenderSelectedPointFunc(int geometrySource) : geometrySource_(geometrySource) {}

theRenderSelectedPointFunc::~theRenderSelectedPointFunc() { vertexUVs_.clear(); }

void theRenderSelectedPointFunc::Begin()
{
  glEnable(GL_COLOR_MATERIAL);
  glColor3f(1.0f, 0.0f, 1.0f);
  // Cleared first, so a reused functor cannot draw from the previous set's arrays.
  positions_ = nullptr;
  hasNormals_ = false;
  uvs_ = nullptr;
  corners_ = nullptr;
  if (geometrySource_ == 0 || geometrySource_ == 1) {
    normalKind_ = geometrySource_;
    positions_ = twMeshDrawArrays::Positions(vertexSet, geometrySource_);
    hasNormals_ = vertexSet && vertexSet->HasNormals(normalKind_);
  } else if (IsUVLayout() && mesh) {
    twPointSet* set = nullptr;
    twVec2f* uvs = nullptr;
    int* corners = nullptr;
    if (geometrySource_ == 5)
      mesh->GetCornerUVSet(&set, &uvs, &corners);
    else
      mesh->GetCornerUVSet2(&set, &uvs, &corners);
    uvs_ = uvs;
    corners_ = corners;
  }
  glBegin(GL_POINTS);
}

// True means an array this source needs is missing; sources without such arrays give false.
bool theRenderSelectedPointFunc::ProcessAll(int)
{
  if (geometrySource_ == 0 || geometrySource_ == 1)
    return positions_ == nullptr;
  if (IsUVLayout())
    return uvs_ == nullptr || corners_ == nullptr;
  return false;
}

bool theRenderSelectedPointFunc::Apply(int vertex)
{
  if (positions_) {
    if (hasNormals_) {
      const twVec3f n = vertexSet->GetNormal(vertex, normalKind_);
      glNormal3f(n.x, n.y, n.z);
    }
    // Three floats per vertex: vertex 2 starts at float 6.
    glVertex3fv(positions_ + 3 * static_cast<size_t>(vertex));
  } else if (IsUVLayout() && mesh) {
    vertexUVs_.clear();
    if (geometrySource_ == 5)
      mesh->GetVertexCornerUVs(vertexUVs_, vertex);
    else
      mesh->GetVertexCornerUVs2(vertexUVs_, vertex);
    // A vertex with several corner UVs gives one point for each.
    for (const twVec2f& uv : vertexUVs_)
      glVertex2f(uv.x, uv.y);
  }
  return true;
}

void theRenderSelectedPointFunc::End()
{
  glEnd();
  glDisable(GL_COLOR_MATERIAL);
}

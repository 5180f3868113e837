/*
 * Draws triangles in one colour or in vertex colours. Begin looks up the vertex set's arrays and
 * opens the drawing, Apply emits one face, and End closes both in reverse order. Begin leaves its
 * choice of colours and normals in arrays_, which Apply, ProcessAll and AddKey read, so it has to
 * run first.
 */
#include "RenderProbeFaceFunc.h"

#include "twPointSet.h"
#include "twTriSet.h"
#include "twVec3.h"

#include <GL/gl.h>

#include <cstring>

RenderProbeFaceFunc::RenderProbeFaceFunc(const float colour[4], bool vertexColours) : vertexColours_(vertexColours)
{
  std::memcpy(colour_, colour, sizeof(colour_));
}

void RenderProbeFaceFunc::Begin()
{
  arrays_ = {};
  if (vertexSet) {
    arrays_.positions = static_cast<const float*>(vertexSet->GetAttributeData(27));
    arrays_.count = vertexSet->GetNumElements();
    if (vertexColours_)
      arrays_.colours = static_cast<const uint8_t*>(vertexSet->GetAttributeData(33));
    if (vertexSet->HasNormals(0))
      arrays_.normalSource = vertexSet;
  }
  OpenDrawing(arrays_);
  gl().Begin(GL_TRIANGLES);
}

bool RenderProbeFaceFunc::ProcessAll(int value)
{
  // Nothing to draw from: no face is visited.
  if (!arrays_.positions || !faceSet)
    return true;
  return twCachedFaceFunc::ProcessAll(value);
}

void RenderProbeFaceFunc::Apply(int face)
{
  gl().Face(face);
  const int* v = faceSet->GetFaceVertices(face);
  if (!arrays_.colours)
    gl().Color4fv(colour_);
  if (!arrays_.normalSource) {
    const auto at = [&](int k) {
      const float* p = arrays_.positions + 3 * v[k];
      return twVec3f(p[0], p[1], p[2]);
    };
    // The corners (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,1); reversing their order flips
    // it. A triangle without area has no direction to normalize, so it sends no normal and the
    // last one stays current.
    twVec3f n = (at(1) - at(0)).Cross(at(2) - at(0));
    if (n.LengthSquared() > 0) {
      n.Normalize();
      gl().Normal3fv(&n.x);
    }
  }
  for (int k = 0; k < 3; ++k) {
    if (arrays_.colours)
      gl().ColorAt(v[k]);
    if (arrays_.normalSource)
      gl().NormalAt(v[k]);
    gl().VertexAt(v[k]);
  }
}

void RenderProbeFaceFunc::End()
{
  gl().End();
  CloseDrawing();
}

void RenderProbeFaceFunc::AddKey(twRenderKey& key)
{
  key.Add(colour_).Add(vertexColours_).Add(arrays_.positions).Add(arrays_.colours).Add(arrays_.normalSource);
}

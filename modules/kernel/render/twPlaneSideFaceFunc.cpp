/*
 * Sends mesh faces coloured by their place relative to one or two planes, whole or as the two
 * parts of a cut triangle. Begin fetches the position and triple arrays that Position and Triple
 * index, so neither can be used before it. For a cut face, SplitCorners names the corners, the
 * caller adds the cut points and their normals, and the two Emit methods send the parts.
 */
#include "twPlaneSideFaceFunc.h"

#include "twMeshDrawArrays.h"
#include "twPolygonClip.h"
#include "twRenderKey.h"
#include "twTriSet.h"

#include <GL/gl.h>

twPlaneSideFaceFunc::twPlaneSideFaceFunc(const float* colorA, const float* colorB)
    : colorA_{colorA[0], colorA[1], colorA[2]}, colorB_{colorB[0], colorB[1], colorB[2]}
{
}

void twPlaneSideFaceFunc::Begin()
{
  const twGLVertexArrays arrays = twMeshDrawArrays::Of(vertexSet);
  positions_ = arrays.positions;
  triples_ = faceSet ? faceSet->GetAttributeArrayLong(27) : nullptr;
  glEnable(GL_COLOR_MATERIAL);
  OpenDrawing(arrays);
}

void twPlaneSideFaceFunc::End()
{
  CloseDrawing();
  glDisable(GL_COLOR_MATERIAL);
}

void twPlaneSideFaceFunc::AddKey(twRenderKey& key)
{
  key.AddBytes(colorA_, sizeof colorA_).AddBytes(colorB_, sizeof colorB_).Add(positions_).Add(triples_);
}

twPlaneSideFaceFunc::Split twPlaneSideFaceFunc::SplitCorners(const int32_t* v, const bool flags[3], int flagCount)
{
  // Stepping on modulo 3 keeps the winding: with lone corner 2, the corners a, b and c are v[2],
  // v[0] and v[1].
  const int lone = LoneCorner(flags, flagCount);
  Split split;
  split.a = v[lone];
  split.b = v[(lone + 1) % 3];
  split.c = v[(lone + 2) % 3];
  return split;
}

void twPlaneSideFaceFunc::EmitLonePart(const Split& s)
{
  gl().NormalAt(s.a);
  gl().VertexAt(s.a);
  gl().Normal3fv(&s.normal1.x);
  gl().Vertex3fv(&s.cut1.x);
  gl().Normal3fv(&s.normal2.x);
  gl().Vertex3fv(&s.cut2.x);
}

void twPlaneSideFaceFunc::EmitOtherPart(const Split& s)
{
  // The triangles cut1-b-c and cut1-c-cut2 share the diagonal cut1-c and wind as a-b-c does. The
  // caller opens the block and sets the colour.
  gl().Normal3fv(&s.normal1.x);
  gl().Vertex3fv(&s.cut1.x);
  gl().NormalAt(s.b);
  gl().VertexAt(s.b);
  gl().NormalAt(s.c);
  gl().VertexAt(s.c);
  gl().Normal3fv(&s.normal1.x);
  gl().Vertex3fv(&s.cut1.x);
  gl().NormalAt(s.c);
  gl().VertexAt(s.c);
  gl().Normal3fv(&s.normal2.x);
  gl().Vertex3fv(&s.cut2.x);
}

void twPlaneSideFaceFunc::DrawWhole(const int32_t* v, const float* color)
{
  gl().Begin(GL_TRIANGLES);
  gl().Color3f(color[0], color[1], color[2]);
  LitCorners(v);
  gl().End();
}

const float* twPlaneSideFaceFunc::TwoPlaneColor(int firstCount, int secondCount) const
{
  // Counts of 3 and 0 give colour A, 0 and 0 give colour B, and 1 and 0 give null.
  if (firstCount == 3 || secondCount == 3)
    return colorA_;
  if (firstCount == 0 && secondCount == 0)
    return colorB_;
  return nullptr;
}

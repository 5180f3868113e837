/*
 * Colours each face by the side of an axis plane its corners lie on. Apply flags the three
 * corners, then either draws the face whole or cuts it once and emits both parts in one triangle
 * batch. The flags, their count and the vertex triple are members that each Apply overwrites.
 */
#include "theDrawClipingAxisPlaneColorBothFaceFunc.h"

#include "twPointSet.h"
#include "twPolygonClip.h"
#include "twRenderKey.h"

#include <GL/gl.h>

theDrawClipingAxisPlaneColorBothFaceFunc::theDrawClipingAxisPlaneColorBothFaceFunc(int axisCode, const float* colorA,
                                                                                   const float* colorB,
                                                                                   float coordinate)
    : twPlaneSideFaceFunc(colorA, colorB), axisCode_(axisCode), coordinate_(coordinate)
{
}

bool theDrawClipingAxisPlaneColorBothFaceFunc::Flagged(int vertex) const
{
  // Code 5 gives (5 - 1) % 3 = 1, the y coordinate, and being above 3 it flags corners above the
  // plane.
  const float p = positions_[3 * vertex + (axisCode_ - 1) % 3];
  return axisCode_ <= 3 ? p < coordinate_ : p > coordinate_;
}

void theDrawClipingAxisPlaneColorBothFaceFunc::Apply(int face)
{
  gl().Face(face);
  face_ = Triple(face);
  flagCount_ = 0;
  for (int k = 0; k < 3; ++k) {
    flags_[k] = Flagged(face_[k]);
    flagCount_ += flags_[k];
  }
  if (flagCount_ == 0 || flagCount_ == 3) {
    DrawWhole(face_, flagCount_ == 3 ? colorA_ : colorB_);
    return;
  }

  // One cut serves both parts: the lone corner's in its side's colour,
  // then the other two corners' in the other colour.
  Split split = SplitCorners(face_, flags_, flagCount_);
  ClipTriangleAtAxisPlane(Position(split.a), Position(split.b), Position(split.c), split.cut1, split.cut2,
                          vertexSet->GetNormal(split.a, 0), vertexSet->GetNormal(split.b, 0),
                          vertexSet->GetNormal(split.c, 0), split.normal1, split.normal2, axisCode_, coordinate_);
  // One flagged corner is itself the lone one and takes colour A; with two flagged, the lone
  // corner is the unflagged one and takes colour B.
  const bool loneFlagged = flagCount_ == 1;
  const float* loneColor = loneFlagged ? colorA_ : colorB_;
  const float* otherColor = loneFlagged ? colorB_ : colorA_;
  gl().Begin(GL_TRIANGLES);
  gl().Color3f(loneColor[0], loneColor[1], loneColor[2]);
  EmitLonePart(split);
  gl().Color3f(otherColor[0], otherColor[1], otherColor[2]);
  EmitOtherPart(split);
  gl().End();
}

void theDrawClipingAxisPlaneColorBothFaceFunc::AddKey(twRenderKey& key)
{
  twPlaneSideFaceFunc::AddKey(key);
  // Axis and coordinate decide the sides and the cut, so the key needs both.
  key.Add(axisCode_).Add(coordinate_);
}

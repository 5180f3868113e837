#pragma once
// The common part of the functors that colour a mesh by its side of one
// plane or by its place between two (theDrawClipingAxisPlaneColorBothFaceFunc,
// theDrawColorPlaneFaceFunc, theDrawClipingTwoAxisPlaneColorBothFaceFunc,
// theDrawColorTwoPlaneFaceFunc): the two RGB colours, the positions and
// vertex triples found in Begin, colour material on from Begin to End, and
// what they send: a whole face in one colour, and the two parts of a face
// cut by a plane.  The derived functors decide the side of each corner and
// where the cut falls.
//
// Every face is sent in a GL_TRIANGLES block of its own.

#include "twCachedFaceFunc.h"
#include "twVec3.h"

#include <cstdint>

class twPlaneSideFaceFunc : public twCachedFaceFunc {
public:
  void Begin() override;
  void End() override;

protected:
  // Colours are RGB; the functor keeps copies.
  twPlaneSideFaceFunc(const float* colorA, const float* colorB);

  void AddKey(twRenderKey& key) override;

  // A face that crosses a plane: the lone corner a (the flagged one of one
  // flagged corner, the unflagged one of two) and the corners b and c
  // after it, in the face's winding, so that both parts keep it; the cut
  // points on the edges a-b and a-c with the normals there.
  struct Split {
    int a, b, c;
    twVec3f cut1, cut2, normal1, normal2;
  };
  // The corners of the split of face triple v by its corner flags; the
  // caller fills in the cut.
  static Split SplitCorners(const int32_t* v, const bool flags[3], int flagCount);
  // The triangle at the lone corner, and the quadrilateral of the other
  // two corners as two triangles, with the normals at the cut points.
  void EmitLonePart(const Split& split);
  void EmitOtherPart(const Split& split);

  const int32_t* Triple(int face) const { return triples_ + 3 * face; }
  twVec3f Position(int vertex) const
  {
    return {positions_[3 * vertex], positions_[3 * vertex + 1], positions_[3 * vertex + 2]};
  }
  // The whole face in one colour, in its own block.
  void DrawWhole(const int32_t* v, const float* color);
  // Two planes: colour A for a face wholly beyond one of them (a count of
  // 3 corners), colour B for a face wholly between them; null for a face
  // that crosses a plane, which is left out.
  const float* TwoPlaneColor(int firstCount, int secondCount) const;

  float colorA_[3];
  float colorB_[3];
  const float* positions_ = nullptr;   // vertex attribute 27
  const int32_t* triples_ = nullptr;   // face attribute 27
};

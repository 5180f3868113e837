#pragma once
// Colours a mesh by two planes perpendicular to one axis: faces wholly
// beyond either plane in colour A, faces wholly between them in colour B.
// Faces that cross a plane are left out, so each plane shows as a gap.
//
// Axis code: 1, 2, 3 the x, y, z axis with "beyond" meaning below the first
// coordinate or above the second; 4, 5, 6 the same axes the other way
// round (above the first, below the second).

#include "twPlaneSideFaceFunc.h"

class theDrawClipingTwoAxisPlaneColorBothFaceFunc : public twPlaneSideFaceFunc {
public:
  // Colours are RGB; the functor keeps copies.
  theDrawClipingTwoAxisPlaneColorBothFaceFunc(int axisCode, const float* colorA, const float* colorB, float first,
                                              float second);

  void Apply(int face) override;

protected:
  void AddKey(twRenderKey& key) override;

  int axisCode_;
  float first_;
  float second_;
  bool firstFlags_[3] = {false, false, false};
  bool secondFlags_[3] = {false, false, false};
  int firstCount_ = 0;
  int secondCount_ = 0;
  const int32_t* face_ = nullptr;
};

/*
 * Counts, for each face, the corners beyond each of two parallel planes and lets TwoPlaneColor
 * choose a colour from the two counts. Faces are drawn whole or not at all; nothing is cut here.
 */
#include "theDrawClipingTwoAxisPlaneColorBothFaceFunc.h"

#include "twRenderKey.h"

theDrawClipingTwoAxisPlaneColorBothFaceFunc::theDrawClipingTwoAxisPlaneColorBothFaceFunc(int axisCode,
                                                                                         const float* colorA,
                                                                                         const float* colorB,
                                                                                         float first, float second)
    : twPlaneSideFaceFunc(colorA, colorB), axisCode_(axisCode), first_(first), second_(second)
{
}

void theDrawClipingTwoAxisPlaneColorBothFaceFunc::Apply(int face)
{
  gl().Face(face);
  face_ = Triple(face);
  const int axis = (axisCode_ - 1) % 3;
  const bool positive = axisCode_ <= 3;
  firstCount_ = secondCount_ = 0;
  for (int k = 0; k < 3; ++k) {
    const float p = positions_[3 * face_[k] + axis];
    // With code 1, first -5 and second 5, x = -7 sets the first flag, x = 7 the second and x = 0
    // neither. Codes 4 to 6 reverse both comparisons.
    firstFlags_[k] = positive ? p < first_ : p > first_;
    secondFlags_[k] = positive ? p > second_ : p < second_;
    firstCount_ += firstFlags_[k];
    secondCount_ += secondFlags_[k];
  }
  // A null colour means the face is left out.
  if (const float* color = TwoPlaneColor(firstCount_, secondCount_))
    DrawWhole(face_, color);
}

void theDrawClipingTwoAxisPlaneColorBothFaceFunc::AddKey(twRenderKey& key)
{
  twPlaneSideFaceFunc::AddKey(key);
  key.Add(axisCode_).Add(first_).Add(second_);
}

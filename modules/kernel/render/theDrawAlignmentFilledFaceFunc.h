#pragma once
// The filled faces of the alignment views: the same drawing as
// theDrawFilledFaceFunc with the colours of the alignment set-up (the
// moving and the stationary mesh told apart by their alignment tag).

#include "theDrawFilledFaceFunc.h"

class theDrawAlignmentFilledFaceFunc : public theDrawFilledFaceFunc {
public:
  using theDrawFilledFaceFunc::theDrawFilledFaceFunc;

  void Begin() override;
};

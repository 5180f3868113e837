#pragma once
// The filled faces with the colour set-up of constrained meshes, which no
// drawing pass of the kernel asks for yet: Begin takes the constrained
// set-up in place of the normal one, the rest is theDrawFilledFaceFunc's.

#include "theDrawFilledFaceFunc.h"

class RenderProbeConstrainedFaceFunc : public theDrawFilledFaceFunc {
public:
  using theDrawFilledFaceFunc::theDrawFilledFaceFunc;

  void Begin() override
  {
    SetupConstrainedColors();
    BeginFaces(applyTransform_);
  }
};

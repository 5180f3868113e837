#pragma once
// Closes the gap between a hole rim and its offset copy with a band of two
// triangles per rim edge, then drops the hole record; applied to hole ids.

#include "twFaceFunc.h"

class theFaceExtendClosingGapFunc : public twFaceFunc {
public:
  void Apply(int hole) override;

private:
  int triple_[3] = {0, 0, 0};
};

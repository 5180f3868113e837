#pragma once
// Smooths the vertex colours (attribute 33) channel by channel toward the
// mean over each vertex's ring.  Channels stay bytes (clamped to 0..255,
// truncated); the fourth byte is left as it is.

#include "theSmoother.h"
#include "twVertexRings.h"

#include <cstdint>

class theLaplacianSmoothColorRGBFunc : public theSmoother {
public:
  explicit theLaplacianSmoothColorRGBFunc(float step);

  void Begin() override;
  bool ProcessAll(int) override;
  bool Apply(int vertex) override;

  const float step;

protected:
  // Set by the weighted form: each vertex's step is scaled by its weight.
  const float* weights_ = nullptr;

private:
  twVertexRings rings_;
  uint8_t* colours_ = nullptr;
};

#pragma once
// Smooths the brightness (HSV value) of the vertex colours toward the mean
// brightness of the hued colours of each vertex's ring, keeping each
// vertex's hue and saturation.  Colours are read from the backup of
// attribute 33 when `readBackup` is set (repeated runs then start from the
// colours as they were backed up), else from attribute 33 itself, and
// written to attribute 33.  Weight attribute -1 (or an absent
// one) gives every vertex the full step.
//
// A grey vertex has no hue to keep and a vertex without hued neighbours no
// brightness to move toward: both stay as they are.

#include "theSmoother.h"
#include "twVertexRings.h"

#include <cstdint>

class theWeightLaplacianSmoothColorIntensityFunc : public theSmoother {
public:
  theWeightLaplacianSmoothColorIntensityFunc(int weightAttribute, float step, bool readBackup);

  void Begin() override;
  bool ProcessAll(int) override;
  bool Apply(int vertex) override;

  const int weightAttribute;
  const float step;
  const bool readBackup;

private:
  twVertexRings rings_;
  uint8_t* colours_ = nullptr;
  const uint8_t* source_ = nullptr;
  int sourceCount_ = 0;
  const float* weights_ = nullptr;
};

#pragma once
// The weighted brush base as the brushes that keep no weights configure
// it: the weight field on, and at the release the brushed faces let go and
// the weights back to 0.  Registered by the test module; the test program
// calls only the tool's virtual operations.

#include "twToolFaceWeightedBrushBase.h"

class WeightedBrushTestTool : public twToolFaceWeightedBrushBase {
public:
  static constexpr int kToolId = 0x7F522;

  WeightedBrushTestTool(int objectKind, int brushKind) : twToolFaceWeightedBrushBase(objectKind, brushKind)
  {
    weightFieldOn = true;
    keepWeights = false;
  }
};

#pragma once
// Breaks up the quads whose two faces do not share one texture layer: a
// pair whose faces took different layers, or no layer, or whose corners
// were shifted across the seam or repaired (face user flag 0), loses its
// link, so that later quad work does not treat the two as one patch of
// texture.

#include "twFaceFunc.h"

class theFixingupLayerQuadFunc : public twFaceFunc {
public:
  bool ProcessAll(int value) override;
  void Apply(int face) override;
};

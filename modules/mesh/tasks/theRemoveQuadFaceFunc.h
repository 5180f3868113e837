#pragma once
// Dissolves the quads of the faces it visits: the face and the partner that
// names it back both lose their link, so no half of a quad is left claiming
// a face that no longer pairs with it (the partner need not be visited).

#include "twFaceFunc.h"

class theRemoveQuadFaceFunc : public twFaceFunc {
public:
  // True, skipping the pass, when the face set has no quad links at all.
  bool ProcessAll(int value) override;
  void Apply(int face) override;
};

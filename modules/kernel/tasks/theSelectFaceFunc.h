#pragma once
// Selects every face the walk hands it; hidden faces stay unselected.

#include "twFaceFunc.h"

class theSelectFaceFunc : public twFaceFunc {
public:
  void Apply(int face) override;
};

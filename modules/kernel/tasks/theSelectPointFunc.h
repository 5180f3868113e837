#pragma once
// Selects every vertex the walk hands it; hidden vertices stay unselected.

#include "twPointFunc.h"

class theSelectPointFunc : public twPointFunc {
public:
  bool Apply(int vertex) override;
};

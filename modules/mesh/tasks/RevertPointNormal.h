#pragma once
// Turns the stored normal of each walked vertex round.

#include "twPointFunc.h"

#include <cstdint>

class RevertPointNormal : public twPointFunc {
public:
  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

private:
  bool normals_ = false;
  // Set when the vertex set keeps its normals packed only.
  uint32_t* packed_ = nullptr;
};

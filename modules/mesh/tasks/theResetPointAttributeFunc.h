#pragma once
// Writes one byte value over the whole of a vertex attribute of every
// walked mesh (0 resets floats and integers to zero, 0xFF integers to -1).

#include "twMeshFunc.h"

#include <cstdint>

class theResetPointAttributeFunc : public twMeshFunc {
public:
  theResetPointAttributeFunc(int id, uint8_t value) : id_(id), value_(value) {}
  void Apply(int objectIndex) override;

private:
  int id_;
  uint8_t value_;
};

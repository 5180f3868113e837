#pragma once
// Creates a vertex attribute where a walked mesh lacks it and fills it
// with one byte value; an attribute that exists keeps its values.

#include "twMeshFunc.h"

#include <cstdint>

class theCreateInitialzedPointAttributeFunc : public twMeshFunc {
public:
  theCreateInitialzedPointAttributeFunc(int id, uint8_t value) : id_(id), value_(value) {}
  void Apply(int objectIndex) override;

private:
  int id_;
  uint8_t value_;
};

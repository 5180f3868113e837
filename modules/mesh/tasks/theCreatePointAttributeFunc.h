#pragma once
// Creates a vertex attribute on every walked mesh (one that exists stays as
// it is).

#include "twMeshFunc.h"

#include <cstdint>

class theCreatePointAttributeFunc : public twMeshFunc {
public:
  explicit theCreatePointAttributeFunc(int id) : id_(id) {}
  void Apply(int objectIndex) override;

private:
  int id_;
};

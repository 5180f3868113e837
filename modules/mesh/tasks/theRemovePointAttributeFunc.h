#pragma once
// Deletes a vertex attribute from every walked mesh.

#include "twMeshFunc.h"

#include <cstdint>

class theRemovePointAttributeFunc : public twMeshFunc {
public:
  explicit theRemovePointAttributeFunc(int id) : id_(id) {}
  void Apply(int objectIndex) override;

private:
  int id_;
};

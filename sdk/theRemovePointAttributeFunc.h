#pragma once
// Deletes a vertex attribute from every walked mesh: the scratch fields of
// the sculpting tasks, the position backup of the quick level of detail.

#include "twMeshFunc.h"

class theRemovePointAttributeFunc : public twMeshFunc {
public:
  explicit theRemovePointAttributeFunc(int id) : id_(id) {}
  void Apply(int objectIndex) override;

private:
  int id_;
};

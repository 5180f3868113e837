#pragma once
// Drops the deleted vertices and faces of every mesh walked, so that a task
// sees dense index ranges; shrink frees the spare capacity too.

#include "twMeshFunc.h"

class thePackMeshFunc : public twMeshFunc {
public:
  explicit thePackMeshFunc(bool shrinkCapacity = false) : shrink(shrinkCapacity) {}

  bool shrink = false;

  void Apply(int objectIndex) override;
};

#pragma once
// Releases the kd-tree of every walked cloud outside a kept set, so that
// only the clouds a run uses hold their trees.

#include "twPointSetFunc.h"

#include <set>

class theInvalidateKDCheckFunc : public twPointSetFunc {
public:
  explicit theInvalidateKDCheckFunc(const std::set<int>& keep) : keep_(keep) {}
  void Apply(int objectIndex, int progressFrom, int progressTo) override;

private:
  const std::set<int>& keep_;
};

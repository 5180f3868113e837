#pragma once
// Gathers the indices of the visible clouds of a walk, in walk order.

#include "twPointSetFunc.h"

#include <vector>

class theCollectVisiblePointCloudFunc : public twPointSetFunc {
public:
  explicit theCollectVisiblePointCloudFunc(std::vector<int>& out) : out_(out) {}
  void Apply(int objectIndex, int progressFrom, int progressTo) override;

private:
  std::vector<int>& out_;
};

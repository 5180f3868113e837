#pragma once
// Selects every vertex the walk hands it; hidden vertices stay unselected.
// The vertices of a pass go to their set in one call at the end of the pass.

#include "twPointFunc.h"

#include <vector>

class twPointSet;

class theSelectPointFunc : public twPointFunc {
public:
  void Begin() override { Flush(); }
  bool Apply(int vertex) override;
  void End() override { Flush(); }
  ~theSelectPointFunc() override { Flush(); }

private:
  void Flush();

  twPointSet* target_ = nullptr;
  std::vector<int> vertices_;
};

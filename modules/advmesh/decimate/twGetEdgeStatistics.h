#pragma once
// Vertex walk: collects the squared length of every edge once (from its
// lower end) into `lengths`, for the cap on the edges one cycle may hold.

#include "twPointFunc.h"

#include <vector>

class twEdgeUodateDecimatorBase;

class twGetEdgeStatistics : public twPointFunc {
public:
  explicit twGetEdgeStatistics(twEdgeUodateDecimatorBase* decimator) : decimator_(decimator) {}

  void Begin() override;
  bool Apply(int vertex) override;

  std::vector<float> lengths;

private:
  twEdgeUodateDecimatorBase* decimator_;
};

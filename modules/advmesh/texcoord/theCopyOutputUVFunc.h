#pragma once
// Layer 474 of a mesh's own vertices into set B: every vertex whose
// coordinates lie in the unit square gets a point of its own; the others
// get no coordinates.  The layer's image goes with set B's UV attribute.
// The walk is skipped without layer 474 or without set B.

#include "twPointFunc.h"
#include "twVec2.h"

class twUVLayerArray;

class theCopyOutputUVFunc : public twPointFunc {
public:
  explicit theCopyOutputUVFunc(twUVLayerArray* layer) : layer_(layer) {}

  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;

private:
  twUVLayerArray* layer_;
  twPointSet* setB_ = nullptr;
  const twVec2f* uvs_ = nullptr;
};

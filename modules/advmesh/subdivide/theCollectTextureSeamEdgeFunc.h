#pragma once
// Rebuilds the mesh's texture-seam edges after a split: every edge whose
// two ends are seam vertices (vertex flag bit 6) becomes a seam edge, so a
// seam edge split in the middle leaves two.

#include "twEdgeFunc.h"

#include <map>

class theCollectTextureSeamEdgeFunc : public twEdgeFunc {
public:
  void Begin() override;
  void Apply(int first, int second, float value) override;
  bool UseQuadInfo() override { return false; }
  void End() override;

private:
  std::map<int, int> seams_;
};

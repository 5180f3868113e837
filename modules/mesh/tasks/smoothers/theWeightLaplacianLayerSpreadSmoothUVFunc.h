#pragma once
// Smooths one UV layer (first UV attribute of a set + layer number) and
// spreads it over vertices not laid out yet, each vertex's step scaled by
// its weight (weight attribute -1 or an absent one: the full step).  Values
// inside the window [0, 1] x [0, 1] count as laid out.  A laid-out vertex
// moves toward the mean of the laid-out vertices of its ring and of as many
// rings beyond it as long flag 0x2008A asks for.  A vertex outside is
// completed from the parallelograms of its faces, which continues an affine
// layout exactly; a vertex completed so is not touched again in the pass,
// and does not by itself let its neighbours be completed.

#include "theSmoother.h"
#include "twVec2.h"
#include "twVertexRings.h"

#include <cstdint>
#include <vector>

class theWeightLaplacianLayerSpreadSmoothUVFunc : public theSmoother {
public:
  theWeightLaplacianLayerSpreadSmoothUVFunc(int firstUVAttribute, int layer, int weightAttribute, float step);

  void Begin() override;
  bool ProcessAll(int) override;
  bool Apply(int vertex) override;

  const int firstUVAttribute;
  const int layer;
  const int weightAttribute;
  const float step;
  // The window of laid-out values: u and v from `windowMin` to `windowMax`.
  const twVec2f windowMin{0.0f, 0.0f};
  const twVec2f windowMax{1.0f, 1.0f};

private:
  bool Inside(const twVec2f& uv) const;
  bool Smooth(int vertex, std::span<const int> ring);
  bool Complete(int vertex, std::span<const int> ring);

  twVertexRings rings_;
  twVec2f* uv_ = nullptr;
  const float* weights_ = nullptr;
  int extraRings_ = 0;
  // Vertices completed in this pass.
  std::vector<uint8_t> assigned_;
  // Visit marks of the outer-ring gathering: a vertex is visited when its
  // mark equals the current stamp, so nothing is cleared per vertex.
  std::vector<uint32_t> visited_;
  uint32_t stamp_ = 0;
  std::vector<int> frontier_;
  std::vector<int> next_;
};

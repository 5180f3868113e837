#pragma once
// Corner UV indices of set B (face attribute 41) from one layer, face by
// face, after a vertex functor has filled the layer's array.  A face takes
// the layer when all three corners have coordinates there and the layer's
// UV triangle is smaller than the one the face already has (face attribute
// 15), except that a degenerate triangle (perimeter below 0.005) gives way
// to any larger one.  A face straddling the seam of a layer narrower than
// the texture gets fresh points for its shifted corners and face user flag
// 0.  The chosen layer goes to face attribute 12.  Begin gives set B's UV
// attribute the layer's image; the walk is skipped without set B or face
// attribute 41.

#include "twFaceFunc.h"

class twUVLayerArray;

class theSetFaceUVIndexFunc : public twFaceFunc {
public:
  // Below this a stored triangle counts as degenerate.
  static constexpr float kDegeneratePerimeter = 0.005f;

  theSetFaceUVIndexFunc(int layer, const twUVLayerArray* array) : layer_(layer), array_(array) {}

  void Begin() override;
  bool ProcessAll(int value) override;
  void Apply(int face) override;
  void End() override;

private:
  int layer_;
  const twUVLayerArray* array_;
  twPointSet* setB_ = nullptr;
  bool ready_ = false;
};

#pragma once
// Colours every corner by its height along one axis of the mesh's bounding
// box through the RGB false-colour table: the lowest vertex takes the first
// entry, the highest the last.  Selected faces may be shown whole in the
// highlight colour.  A box without extent along the axis takes entry 0.

#include "twCachedFaceFunc.h"
#include "twVec3.h"

#include <cstdint>

class theDrawFaceBBoxHeightFalseColorFunc : public twCachedFaceFunc {
public:
  // axis: 0 x, 1 y, 2 z; any other number is taken as z rather than
  // reading past a position.
  theDrawFaceBBoxHeightFalseColorFunc(int axis, bool highlightSelection);

  void Begin() override;
  void Apply(int face) override;
  void End() override;

protected:
  void AddKey(twRenderKey& key) override;

private:
  int axis_;
  bool highlightSelection_;
  uint8_t highlight_[4] = {255, 0, 0, 255};
  float minimum_ = 0.0f;
  float maximum_ = 0.0f;
  float scale_ = 0.0f;
  const float* positions_ = nullptr;
  const twVec3f* table_ = nullptr;
};

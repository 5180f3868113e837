#pragma once
// A candidate texture triangle for each face of the bad-face list from one
// layer's coordinates (found without points): with two corners known, the
// third is laid out from their edge (UnfoldPointToUV, angle and radius
// drawn in, so that the guess stays inside the known edge's reach); corners
// on both ends of the seam are brought together; the triangle is scaled
// into set B's coordinates and replaces the list's candidate when it is
// smaller and small enough to be accepted.

#include "twFaceFunc.h"

struct twBadFaceList;
class twUVLayerArray;

class theSetBadFaceUVByPlaneFitFunc : public twFaceFunc {
public:
  static constexpr float kAngleFactor = 0.75f;
  static constexpr float kRadiusFactor = 0.5f;

  theSetBadFaceUVByPlaneFitFunc(const twUVLayerArray* array, twBadFaceList* list) : array_(array), list_(list) {}

  bool ProcessAll(int value) override;
  void Apply(int face) override;

private:
  const twUVLayerArray* array_;
  twBadFaceList* list_;
};

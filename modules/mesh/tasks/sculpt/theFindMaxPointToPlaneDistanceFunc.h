#pragma once
// Stores the signed distance of every walked vertex from a plane in a
// float vertex attribute and tracks the smallest and the largest over the
// whole walk (every mesh of it).  A mesh without the attribute or its
// positions is passed over.

#include "twPlane3f.h"
#include "twPointFunc.h"

class theFindMaxPointToPlaneDistanceFunc : public twPointFunc {
public:
  theFindMaxPointToPlaneDistanceFunc(const twPlane3f& plane, int field) : plane_(plane), field_(field) {}
  void Begin() override;
  bool ProcessAll(int) override { return skip_; }
  bool Apply(int vertex) override;

  float Smallest() const { return smallest_; }
  float Largest() const { return largest_; }

private:
  twPlane3f plane_;
  int field_;
  float smallest_ = 1e20f;
  float largest_ = -1e20f;
  float* distances_ = nullptr;
  const twVec3f* positions_ = nullptr;
  bool skip_ = false;
};

#pragma once
// The point map of the non-linear deformation: in the frame of the record
// (first axis u from the pivot, cross coordinates w and v), points in the
// zone 0 < u < L are stretched along u by the axial scale and have their
// cross coordinates scaled by a profile of u; points beyond the zone move
// with its end, points before it stay (in the uniform mode every point's
// cross coordinates are scaled).

#include "twMat4.h"
#include "twVec3.h"

class twTaskDataMeshNonLinearXform;

class twNonLinearAxisMap {
public:
  // False when a value of the record is not finite or the frame cannot be
  // inverted: such a map would throw the meshes away.
  bool Set(const twTaskDataMeshNonLinearXform& record);
  // The deformed position of p; false when p stays where it is.
  bool Map(const twVec3f& p, twVec3f& out) const;

private:
  // The weight of the axial coordinate: 2 beyond the zone, -1 before it,
  // the profile of the mode in between.
  float Weight(float u) const;

  twMat4f toFrame_;
  twMat4f fromFrame_;
  float axialScale_ = 1.0f;
  float crossScale1_ = 1.0f;
  float crossScale2_ = 1.0f;
  float length_ = 1.0f;
  int mode_ = 1;
  int profile_ = 1;
};

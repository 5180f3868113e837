#pragma once
// Registers faces with the slices of a series of planes turned about a
// coordinate axis.  Each plane holds the axis and so cuts space in two
// half-planes, on opposite sides of the axis; a face is registered with
// every slice one of whose half-planes falls within the angle the face
// spans about the axis, measured all the way round.  Folding the angle to
// the half-turn of one side would file faces behind the axis under the
// mirrored angle, and their sections would never be traced.  A face the
// axis passes through (or touches) may meet every plane and joins every
// slice; tracing then drops what does not cross.

#include "theMarkFaceFunc.h"
#include "twPlane3f.h"

#include <utility>
#include <vector>

class theMarkFaceOnAxisPlaneFunc : public theMarkFaceFunc {
public:
  // Plane 0 is the base plane; plane i the plane of slice i.
  const std::vector<twPlane3f>* planes = nullptr;

  // Builds the half-plane table from the planes; before the walk.
  void Prepare();
  void Apply(int face) override;

protected:
  float KeyOf(const twVec3f& position) const override;

private:
  void RegisterEverywhere(int face);

  // Half-plane angle about the axis in [0, 2 pi), from the base plane's v
  // axis towards its normal, and the slice it belongs to; ascending.
  std::vector<std::pair<double, int>> halves_;
};

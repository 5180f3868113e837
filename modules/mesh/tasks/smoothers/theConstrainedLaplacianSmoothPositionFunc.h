#pragma once
// Relaxes a mesh tangentially: each vertex steps toward the mean of its
// ring, and the step is put back onto the mesh's own surface as it was
// when the pass began.  The pass works on a copy of the positions
// (attribute 30) with the surface point of every moved vertex (attribute
// 49); End resamples the texture coordinates and colours of the moved
// vertices at those points, writes the copy over the positions and drops
// both attributes.  Attributes 30 and 49 that exist before the pass belong
// to someone else: they are used, and neither written back nor dropped.

#include "theSmoother.h"
#include "twAttributeTypes.h"
#include "twVec3.h"
#include "twVertexRings.h"

class twApp;
class twPointSet;

#include <vector>

class theConstrainedLaplacianSmoothPositionFunc : public theSmoother {
public:
  static constexpr int kPositions = 27;
  static constexpr int kWorking = 30;
  static constexpr int kSurfacePoints = 49;
  static constexpr int kColours = 33;
  static constexpr int kTexCoords = 352;

  explicit theConstrainedLaplacianSmoothPositionFunc(float step);

  void Begin() override;
  bool ProcessAll(int) override { return positions_ == nullptr || working_ == nullptr; }
  bool Apply(int v) override;
  void End() override;

  // What End does for a pass that made the copy, for whoever set up
  // attributes 30 and 49 on the vertex set: resample the moved vertices,
  // copy the working positions over the positions, drop both attributes.
  // False, changing nothing, while either attribute is missing.
  static bool WriteBack(twApp* app, twPointSet* vertices);

  float step() const { return step_; }

private:
  float step_;
  bool createdHere_ = false;
  const twVec3f* positions_ = nullptr;
  twVec3f* working_ = nullptr;
  ConstrainedPoint* surfacePoints_ = nullptr;
  twVertexRings rings_;
  std::vector<ConstrainedPointEx> seeds_;
};

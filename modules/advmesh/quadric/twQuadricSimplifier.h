#pragma once
// A simplifier that measures the error of moving a vertex by an error
// quadric per vertex: the squared distances to the planes of the faces
// around it (weighted by area, corner angle or alike), plus, on an open
// surface, planes that stand on each boundary edge perpendicular to its
// face so the boundary does not wander off sideways.

#include "twErrorQuadric.h"
#include "twSimplifierBase.h"

#include <vector>

class twQuadricSimplifier : public twSimplifierBase {
public:
  explicit twQuadricSimplifier(twStdModel& model);
  virtual ~twQuadricSimplifier() = default;

  // Gathers the quadrics (and the boundary planes when boundaryWeight > 0).
  void Setup() override;

  const twErrorQuadric& Quadric(int v) const { return quadrics_[v]; }

protected:
  void CollectQuadrics();
  void ConstrainBoundaries();

  std::vector<twErrorQuadric> quadrics_;
  // Scratch lists of the ring and edge queries, kept to avoid allocating.
  std::vector<int> ring_;
  std::vector<int> edgeFaces_;
};

#pragma once
// What every position smoother shares: the position and weight arrays
// fetched per pass, the neighbourhoods (cached for the whole walk, so the
// per-vertex step allocates nothing and asks the mesh nothing after the
// first pass), and the re-constraint that puts a moved vertex of a
// constrained mesh back onto the surface it is tied to.
//
// Weights come from a float vertex attribute; a mesh without it gives every
// vertex the weight 1.

#include "ConstrainedPoint.h"
#include "theSmoother.h"
#include "twAttributeTypes.h"
#include "twVec3.h"
#include "twVertexRings.h"

#include <span>
#include <vector>

class thePositionSmoother : public theSmoother {
public:
  static constexpr int kPositions = 27;
  static constexpr int kWeights = 31;
  static constexpr int kConstraints = 32;

  // weightAttribute -1: unweighted.
  thePositionSmoother(int attribute, int weightAttribute, float step, bool reConstrainMoved);

  void Begin() override;
  bool ProcessAll(int) override { return positions_ == nullptr; }

  float step() const { return step_; }
  int weightAttribute() const { return weightAttribute_; }

protected:
  // The arrays and the rings of this pass; withBase also fills the base
  // fields (managers, whether the vertices are constrained).
  void FetchArrays(bool withBase);

  float Weight(int v) const { return weights_ ? weights_[v] : 1.0f; }

  // Puts v (already moved) back onto its constraining surface when this
  // smoother was asked to and the mesh is constrained; `neighbours` give
  // further starting points of the surface search.
  template <class Range>
  void ReConstrainMoved(int v, const Range& neighbours)
  {
    if (!reConstrain || !verticesConstrained)
      return;
    if (!StartSeeds(v))
      return;
    for (const int q : neighbours)
      AddNeighbourSeed(q);
    FinishReConstraint(v);
  }

  int attribute_;
  int weightAttribute_;
  float step_;
  twVec3f* positions_ = nullptr;
  const float* weights_ = nullptr;
  twVertexRings rings_;

private:
  // False when nothing can be re-constrained at all (no constraint array,
  // no managers).
  bool StartSeeds(int v);
  void AddNeighbourSeed(int q);
  void FinishReConstraint(int v);

  ConstrainedPoint* constraints_ = nullptr;
  std::vector<ConstrainedPointEx> seeds_;
};

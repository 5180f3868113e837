#pragma once
// What every simplifier of the model shares: the model, the candidate
// order, the live counts and the settings.  Concrete simplifiers gather
// their error measure in Setup and contract in ReduceTo.

#include "twCandidateEdge.h"
#include "twCandidateHeap.h"
#include "twStdModel.h"

#include <vector>

class twSimplifierBase {
public:
  twSimplifierBase(const twSimplifierBase&) = delete;
  twSimplifierBase& operator=(const twSimplifierBase&) = delete;

  virtual void Setup() = 0;
  // Contracts until the model has at most targetFaces valid faces; false
  // when the candidates run out first.
  virtual bool ReduceTo(int targetFaces) = 0;

  twStdModel& Model() { return model_; }
  int LiveVertices() const { return liveVertices_; }
  int LiveFaces() const { return liveFaces_; }
  bool IsInitialized() const { return initialized_ != 0; }

  // 0 an endpoint, 1 an endpoint or the midpoint, 2 the best point on the
  // edge, 3 the point of least error.
  int targetPlacement = 3;
  // 1 area, 2 corner angle, 4 area with the error divided by the weight,
  // 5 raw normals; other values weigh every face alike.
  int quadricWeighting = 1;
  // Only contractions that delete no face.
  bool joinOnly = false;
  // Weight of the planes that hold a boundary in place and of locked vertices.
  double boundaryWeight = 1000.0;
  // Candidates whose faces would get less compact than this are penalised.
  double compactnessThreshold = 0.0;
  // Penalties are computed only when it exceeds 1.
  double penaltyFactor = 1.0;
  double flipThreshold = 0.0;
  // Face count above which a vertex pays a degree penalty.
  int degreeLimit = 24;

protected:
  explicit twSimplifierBase(twStdModel& model);
  // Simplifiers are owned and destroyed as what they are, never through
  // this base.
  ~twSimplifierBase() = default;

  twStdModel& model_;
  // The candidates the heap orders; slots of deleted candidates are reused.
  twLargeArray<twCandidateEdge> edges_;
  twCandidateHeap heap_;
  int liveVertices_ = 0;
  int liveFaces_ = 0;
  uint8_t initialized_ = 0;
};

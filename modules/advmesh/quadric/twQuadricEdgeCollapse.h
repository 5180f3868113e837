#pragma once
// Quadric edge-collapse simplification: every edge between two unlocked
// vertices is a candidate, rated by the least error of the sum of its ends'
// quadrics and the position where that error is reached; the cheapest
// candidate is contracted first, its survivor takes the summed quadric, and
// the edges around it are rated again.
//
// Invariants the loop keeps:
//   - every candidate names two valid vertices and sits in both their edge
//     lists; a vertex never has two candidates to the same neighbour;
//   - a contraction never breaks a manifold surface: it is refused for a
//     boundary edge while boundary planes hold the boundary, for an inner
//     edge between two boundary vertices, for an edge whose ends share a
//     neighbour off the edge's faces (or that closes a tetrahedron), and
//     when it would turn a face over or leave it without area.  A refused
//     candidate is not deleted: it stays in its vertices' lists and comes
//     back when a contraction next to it rates it again.
//
// Speed: candidates live in one array and are linked into the per-vertex
// lists through their own fields, the model's face lists likewise, and
// the one contraction record is reused, so a contraction allocates nothing.

#include "twEdgeContraction.h"
#include "twQuadricSimplifier.h"

#include <cstdint>
#include <vector>

class twQuadricEdgeCollapse : public twQuadricSimplifier {
public:
  // Called before each contraction with its record and its error.
  using ContractionCallback = void (*)(const twEdgeContraction& record, float error, void* context);

  explicit twQuadricEdgeCollapse(twStdModel& model);
  ~twQuadricEdgeCollapse() override = default;

  void Setup() override;
  bool ReduceTo(int targetFaces) override;

  void SetContractionCallback(ContractionCallback callback, void* context);

  // The candidates, for inspection: a deleted slot has v = {-1, -1}.
  const std::vector<twCandidateEdge>& Candidates() const { return edges_; }

protected:
  virtual void RateEdge(int edge);
  virtual void MergeEdgeLists(const twEdgeContraction& record);
  virtual void AfterMerge(const twEdgeContraction& record);

private:
  int AddEdge(int i, int j);
  void DeleteEdge(int edge);
  void LinkNode(int v, int node);
  void UnlinkNode(int v, int node);
  bool IsLinked(int node) const;
  int NodeVertex(int node) const { return edges_[node >> 1].v[node & 1]; }
  int OtherEnd(int node) const { return edges_[node >> 1].v[1 - (node & 1)]; }

  void PlaceTarget(int edge);
  void ApplyPenalties(int edge);
  int CountFlips(int v, const double* target) const;
  double SmallestCompactness(int v, const double* target) const;
  bool Refuses(const twEdgeContraction& record) const;
  void ApplyContraction(const twEdgeContraction& record);

  std::vector<int> edgeHead_;
  std::vector<int> edgeTail_;
  std::vector<int> freeEdges_;
  // Vertices with a boundary edge; a contraction passes the flag on to its
  // survivor, which is all that changes while contractions stay manifold.
  std::vector<uint8_t> boundary_;
  // Stamps for marking vertices without clearing: a vertex is marked when
  // its entry equals the current stamp.
  mutable std::vector<uint32_t> stampA_;
  mutable std::vector<uint32_t> stampB_;
  mutable uint32_t stamp_ = 0;
  twEdgeContraction record_;
  ContractionCallback callback_ = nullptr;
  void* callbackContext_ = nullptr;
};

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
//   - a contraction never breaks a manifold surface: it is refused for an
//     edge of more than two faces, for an inner edge between two boundary
//     vertices, for an edge whose ends share a neighbour off the edge's
//     faces (or that closes a tetrahedron), when it would leave neither end
//     a face (the last face of a piece), when it would turn a face over
//     or leave a face with its corners (nearly) on one line, and when a
//     face it moves would lean more than 45 degrees from the original
//     surface that face stands for.  A refused candidate is not deleted:
//     it stays in its vertices' lists and comes back when a contraction
//     next to it rates it again;
//   - the boundary stays on its outline: while boundary planes hold it, a
//     contraction with an end on the boundary keeps that end's position
//     (the end of less error when both are), so every boundary vertex
//     stays where the original had one.  Boundary edges contract like any
//     other, and the boundary planes choose which ones, and which end
//     stays.
//
// Speed: candidates live in one array, each vertex's edge list is a run of
// node numbers in one pool like the model's face lists, and the one
// contraction record is reused, so a contraction allocates nothing once
// the pools have grown.  The candidates around a survivor are rated as one
// batch (all keys, then the heap moves in list order), which gives the
// heap exactly what rating them one at a time would; most of the time goes
// to waiting for memory, so each round asks early for what it and the
// next round will read.

#include "twEdgeContraction.h"
#include "twListPool.h"
#include "twQuadricGeometry.h"
#include "twQuadricSimplifier.h"

#include <cstdint>
#include <span>
#include <vector>

class twQuadricEdgeCollapse : public twQuadricSimplifier {
public:
  // Called before each contraction with its record and its error.
  using ContractionCallback = void (*)(const twEdgeContraction& record, float error, void* context);

  explicit twQuadricEdgeCollapse(twStdModel& model);
  ~twQuadricEdgeCollapse() override = default;

  // Throws std::length_error for a model with more candidate edges than
  // int list nodes can number (over a billion).
  void Setup() override;
  bool ReduceTo(int targetFaces) override;

  void SetContractionCallback(ContractionCallback callback, void* context);

  // The candidates, for inspection: a deleted slot has v = {-1, -1}.
  const twLargeArray<twCandidateEdge>& Candidates() const { return edges_; }
  // Whether candidate `edge` waits in the heap (a refused one does not
  // until it is rated again), and the key it waits with.
  bool InHeap(int edge) const { return heap_.Position(edge) != twCandidateHeap::kNotInHeap; }
  float Key(int edge) const { return heap_.KeyOf(edge); }
  // v's edge list, as list nodes: node n stands for candidate n / 2, whose
  // end n % 2 is v.
  std::span<const int> EdgeNodes(int v) const { return edgeLists_.Values(v); }

  // A face that would be left less compact than this (and less than it
  // was) refuses the contraction: its corners lie nearly on one line.
  static constexpr double kCompactnessFloor = twQuadricGeometry::kCompactnessFloor;
  // A face a contraction moves may lean from the original surface it
  // stands for by no more than the angle of this cosine (45 degrees).  Each
  // face carries the summed area vectors of the original faces it took
  // over: its own at first, and a share of each face that dies beside it.
  // Judged against what it stands for rather than against its last step, a
  // face cannot be folded over several steps, while a face that is turned
  // far in one step to lie back on its surface (along a jagged rim) is not
  // held.
  static constexpr double kFacingCosine = 0.7071;

protected:
  virtual void MergeEdgeLists(const twEdgeContraction& record);
  virtual void AfterMerge(const twEdgeContraction& record);

public:
  // The edge lists' side of undoing a contraction, for a caller that has
  // split v1 by hand: v1's faces are shared out between v1 and v2 (whose
  // quadric the caller sets), while v1's edge list still describes the
  // old v1.  Neighbours are read from the faces as they are now.  An edge
  // of v1 to a vertex that no longer neighbours v1 moves to v2 (or goes,
  // when v2 is locked or does not neighbour it either); an end that
  // neighbours both keeps its edge and gets one from v2; v1 and v2 get an
  // edge when they neighbour each other.  No pair is listed twice, and
  // every edge visited is rated and placed in the heap.
  virtual void RedistributeEdges(const twEdgeContraction& record);

private:
  int AddEdge(int i, int j);
  void DeleteEdge(int edge);
  // Takes node out of v's edge list, keeping the order of the others;
  // false when the list lacks it.
  bool UnlinkNode(int v, int node);
  int OtherEnd(int node) const { return edges_[node >> 1].v[1 - (node & 1)]; }

  // The key (minus the least error) of contracting the edge and the target
  // where that error is reached.
  float PlaceTarget(int edge, float target[3]) const;
  // PlaceTarget's fallbacks when the optimum is not wanted or not found:
  // the best point on the edge, then the ends (and the midpoint).
  float PlaceOnEdge(int edge, const twErrorQuadric& q, float target[3]) const;
  // The placement of a contraction with an end on the boundary: the
  // boundary end of less error (the second on a tie).
  float PlaceOnBoundary(int edge, const twErrorQuadric& q, float target[3]) const;
  // Whether the contraction keeps a boundary end in place.
  bool KeepsBoundaryEnd(int edge) const {
    return boundaryWeight > 0.0 && (OnBoundary(edges_[edge].v[0]) || OnBoundary(edges_[edge].v[1]));
  }
  // The key of a placement with `error` at best, written to target.
  float Placed(const twErrorQuadric& q, const double best[3], double error, float target[3]) const;
  // Keys for many candidates at once (ids[i] >> shift is the edge: pass 0
  // for edge numbers, 1 for list nodes), penalties included; the targets
  // are not kept.  Two candidates share each pass of the arithmetic.
  void RateKeys(const int* ids, int count, int shift, float* keys);
  // The keys of two candidates at their optimal points, each lane worked
  // out with exactly PlaceTarget's operations; ok[k] is false where the
  // optimum does not exist and PlaceTarget's fallbacks are needed.
  void OptimalKeys(int edge0, int edge1, float keys[2], bool ok[2]) const;
  // Inserts the rated edge into the heap or moves it to its new key.
  void PlaceInHeap(int edge, float key);
  // The key less the penalties of contracting the edge to target.
  float ApplyPenalties(int edge, float key, const float target[3]);
  int CountFlips(int v, const double* target) const;
  double SmallestCompactness(int v, const double* target) const;
  bool Refuses(const twEdgeContraction& record) const;
  // Asks for what contracting the edge will read first (its ends'
  // bookkeeping, lists and quadrics) while the heap is still busy.
  void PrefetchCandidate(int edge) const;
  // Asks for what checking and applying a prepared contraction will read.
  void PrefetchNeighbourhood(const twEdgeContraction& record) const;
  void ApplyContraction(const twEdgeContraction& record);
  // Hands each dead face's area vectors on to the faces beside it across
  // its two other sides, which cover what it covered once it is gone.
  void HandOverFacing(const twEdgeContraction& record);

  // Vertices with a boundary edge carry 1 in the second mark of their
  // bookkeeping (which the model leaves to its users for vertices), read
  // with the valid bit in one access; a contraction passes the flag on to
  // its survivor, which is all that changes while contractions stay
  // manifold.
  bool OnBoundary(int v) const { return model_.VertexInfo(v).mark2 != 0; }

  // Per face, three floats: the summed area vectors (raw normals) of the
  // original faces it stands for.
  twLargeArray<float> facing_;
  twListPool edgeLists_;
  twEdgeContraction record_;
  // Keys of the candidates being rated again after a contraction.
  std::vector<float> rateKeys_;
  ContractionCallback callback_ = nullptr;
  void* callbackContext_ = nullptr;
};

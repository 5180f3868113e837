#pragma once
// Orders the candidate edges by length: the key is minus the squared
// length, so the heap's top is the shortest edge.  Only edges whose key is
// above the threshold take part, and never an edge with a locked end (a
// locked vertex must not move).

#include "twEdgeUodateDecimatorBase.h"

class twEdgeLengthDecimator : public twEdgeUodateDecimatorBase {
public:
  void AddLength(std::vector<float>& lengths, int a, int b) override;
  void AddEdge(twEdgeEntry& entry, twEdgeHeap& heap, int a, int b) override;
  twEdgeRecord* CreateEdge(twEdgeEntry& entry, int a, int b) override;
  void RemoveEdge(twEdgeEntry& entry, twEdgeHeap& heap, int a, int b) override;
  bool UpdateEdge(twEdgeEntry& entry, twEdgeHeap& heap, int a, int b) override;

private:
  float SquaredLength(int a, int b);
  bool HasLockedEnd(int a, int b);
};

#pragma once
// One edge waiting for the length-ordered decimation: its key (minus its
// squared length, so the heap's top is the shortest edge), its place in the
// heap (kNotInHeap while out) and its ends.  The edge map holds the records
// per mesh index, keyed by their vertex pair.

#include "twEdgeKey.h"

#include <map>

struct twEdgeRecord {
  static constexpr int kNotInHeap = -47;

  float key = 0.0f;
  int heapPosition = kNotInHeap;
  int lower = 0;
  int higher = 0;
};

using twEdgeEntry = std::map<twEdgeKey, twEdgeRecord*>;
using twEdgeMap = std::map<int, twEdgeEntry>;

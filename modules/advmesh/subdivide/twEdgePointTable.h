#pragma once
// The edge points of one subdivision run, keyed by the edge as (smaller
// vertex, larger vertex).  A run on a scan enters every edge once and
// looks up every face's edges among millions, so the table is one flat
// open-addressed array of slots, sized once from the expected edge count
// (it still grows should more arrive), with the entries in a second array
// in the order they were entered.
//
// Told how many vertices the mesh has, the table places an edge's slot
// after its smaller vertex's share of the array: faces walked in index
// order then meet their edges in neighbouring slots instead of all over
// a table larger than the caches.  Should vertices own so many edges that
// entering keys passes over many taken slots, the table scatters its keys
// instead.

#include "twEdgeKey.h"
#include "twEdgePoint.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class twEdgePointTable {
public:
  // Room for `edges` entries without growing; with `vertices` > 0 the
  // slots follow the vertex order (vertices beyond it still work).
  void Reserve(size_t edges, size_t vertices = 0);
  // The entry of the edge, a fresh one (no point) when it had none.
  twEdgePoint& operator[](const twEdgeKey& key);
  // Null when the edge has no entry.
  const twEdgePoint* Find(const twEdgeKey& key) const;
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

private:
  struct Slot {
    int32_t lo;
    int32_t hi;
    uint32_t entry;  // kFree when the slot is empty
  };
  static constexpr uint32_t kFree = UINT32_MAX;

  size_t Home(const twEdgeKey& key) const;
  void Rehash(size_t slots);

  std::vector<Slot> slots_;
  std::vector<twEdgePoint> entries_;
  size_t mask_ = 0;
  int shift_ = 64;
  size_t vertices_ = 0;
  // Slots per vertex in 1/2^kScaleBits; 0 scatters.
  uint64_t scale_ = 0;
  size_t probes_ = 0;
  size_t expected_ = 0;
};

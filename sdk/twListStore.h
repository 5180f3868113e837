#pragma once
// Growable int lists, one per element of a set (the per-point lists of a
// point set, the per-face lists of a face set): a sequence of record arrays
// (chunks) whose lists start in 40-byte pieces of one block pool.  The
// record of element i is found by walking the chunk sizes; an element past
// the last chunk (the set's capacity grew since the store was made) gets a
// further chunk on demand, so records never move while callers hold them.
// The pool is freed as a whole.
//
// A packed store (BuildPacked) is for lists whose lengths are known before
// they are filled, as in a topology build: the first chunk's lists lie end
// to end in one array, each with room for exactly its length, which spares
// a pool piece per element and keeps neighbouring lists in neighbouring
// memory.  Past that room a list grows into the pool like any other, and so
// do the lists of later chunks.

#include "twBlockPool.h"
#include "twLargeArray.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class twListStore {
public:
  static constexpr uint32_t kBlockBytes = 400000;
  static constexpr int32_t kInitialCapacity = 10;
  static constexpr int kMinChunk = 10000;

  // A fresh store with one chunk covering `capacity` elements, every list
  // empty; what the store held before is released.
  void Build(int capacity);
  // A fresh packed store, one element per entry of `capacities`, every list
  // empty with room for its entry.
  void BuildPacked(std::span<const int32_t> capacities);
  void Release();
  bool Exists() const { return !chunks_.empty(); }
  // The record of element i, null while the store does not exist;
  // `capacity` is the set's current capacity, which sizes a new chunk.
  twPointListRecord* Record(int i, int capacity)
  {
    if (!chunks_.empty() && i >= 0 && i < chunkSizes_.front())
      return &chunks_.front()[static_cast<size_t>(i)];
    return RecordPastFirstChunk(i, capacity);
  }

private:
  twPointListRecord* RecordPastFirstChunk(int i, int capacity);

  std::vector<int> chunkSizes_;
  std::vector<twLargeArray<twPointListRecord>> chunks_;
  twLargeArray<int32_t> packed_;
  std::unique_ptr<twBlockPool> pool_;
};

#pragma once
// Growable int lists, one per element of a set (the per-point lists of a
// point set, the per-face lists of a face set): a sequence of record arrays
// (chunks) whose lists start in 40-byte pieces of one block pool.  The
// record of element i is found by walking the chunk sizes; an element past
// the last chunk (the set's capacity grew since the store was made) gets a
// further chunk on demand, so records never move while callers hold them.
// The pool is freed as a whole.

#include "twBlockPool.h"

#include <cstdint>
#include <memory>
#include <vector>

class twListStore {
public:
  static constexpr uint32_t kBlockBytes = 400000;
  static constexpr int32_t kInitialCapacity = 10;
  static constexpr int kMinChunk = 10000;

  // A fresh store with one chunk covering `capacity` elements, every list
  // empty; what the store held before is released.
  void Build(int capacity);
  void Release();
  bool Exists() const { return !chunks_.empty(); }
  // The record of element i, null while the store does not exist;
  // `capacity` is the set's current capacity, which sizes a new chunk.
  twPointListRecord* Record(int i, int capacity);

private:
  std::vector<int> chunkSizes_;
  std::vector<std::unique_ptr<twPointListRecord[]>> chunks_;
  std::unique_ptr<twBlockPool> pool_;
};

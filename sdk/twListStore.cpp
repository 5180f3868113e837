/*
 * Makes list records in chunks, up front or on demand. Records point into the shared pool or the
 * packed array, so both builders release the old store and create the new pool first. Looking up
 * an index past the last chunk adds one.
 */
#include "twListStore.h"

#include <algorithm>

namespace {

constexpr uint32_t kPieceBytes = twListStore::kInitialCapacity * sizeof(int32_t);

// Each record starts empty with room for 10 integers taken from the pool.
twLargeArray<twPointListRecord> MakeChunk(int n, twBlockPool& pool)
{
  twLargeArray<twPointListRecord> chunk(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k)
    chunk.push_back({static_cast<int32_t*>(pool.Take(kPieceBytes)), twListStore::kInitialCapacity, 0, &pool});
  return chunk;
}

}  // namespace

void twListStore::Build(int capacity)
{
  Release();
  pool_ = std::make_unique<twBlockPool>(kBlockBytes);
  chunkSizes_.push_back(capacity);
  chunks_.push_back(MakeChunk(capacity, *pool_));
}

void twListStore::BuildPacked(std::span<const int32_t> capacities)
{
  Release();
  pool_ = std::make_unique<twBlockPool>(kBlockBytes);
  size_t total = 0;
  // Negative entries count as zero in both loops, so the total matches the pointer steps: {3, -1,
  // 2} takes 5 integers, with lists at offsets 0, 3 and 3.
  for (const int32_t c : capacities)
    total += static_cast<size_t>(std::max(c, 0));
  packed_ = twLargeArray<int32_t>(total);
  twLargeArray<twPointListRecord> chunk(capacities.size());
  int32_t* next = packed_.data();
  for (const int32_t c : capacities) {
    const int32_t room = std::max(c, 0);
    chunk.push_back({next, room, 0, pool_.get()});
    next += room;
  }
  chunkSizes_.push_back(static_cast<int>(capacities.size()));
  chunks_.push_back(std::move(chunk));
}

void twListStore::Release()
{
  chunks_.clear();
  chunkSizes_.clear();
  packed_ = twLargeArray<int32_t>();
  pool_.reset();
}

twPointListRecord* twListStore::RecordPastFirstChunk(int i, int capacity)
{
  if (chunks_.empty() || i < 0)
    return nullptr;
  for (size_t c = 0; c < chunks_.size(); ++c) {
    if (i < chunkSizes_[c])
      return &chunks_[c][static_cast<size_t>(i)];
    i -= chunkSizes_[c];
  }
  // Here i counts from the new chunk's start. One chunk of 100, capacity 25000 and i = 150 give i
  // = 50 and n = max(10000, 24900, 51) = 24900.
  const int n = std::max({kMinChunk, capacity - chunkSizes_.back(), i + 1});
  chunkSizes_.push_back(n);
  chunks_.push_back(MakeChunk(n, *pool_));
  return &chunks_.back()[static_cast<size_t>(i)];
}

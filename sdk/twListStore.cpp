#include "twListStore.h"

#include <algorithm>

namespace {

constexpr uint32_t kPieceBytes = twListStore::kInitialCapacity * sizeof(int32_t);

// Each record starts empty with room for 10 integers taken from the pool.
std::unique_ptr<twPointListRecord[]> MakeChunk(int n, twBlockPool& pool)
{
  auto chunk = std::make_unique<twPointListRecord[]>(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k)
    chunk[k] = {static_cast<int32_t*>(pool.Take(kPieceBytes)), twListStore::kInitialCapacity, 0, &pool};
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

void twListStore::Release()
{
  chunks_.clear();
  chunkSizes_.clear();
  pool_.reset();
}

twPointListRecord* twListStore::Record(int i, int capacity)
{
  if (chunks_.empty() || i < 0)
    return nullptr;
  for (size_t c = 0; c < chunks_.size(); ++c) {
    if (i < chunkSizes_[c])
      return &chunks_[c][i];
    i -= chunkSizes_[c];
  }
  const int n = std::max({kMinChunk, capacity - chunkSizes_.back(), i + 1});
  chunkSizes_.push_back(n);
  chunks_.push_back(MakeChunk(n, *pool_));
  return &chunks_.back()[i];
}

/*
 * Keeps vertex indices in one flat int block per key, cut from buffers that live as long as the
 * grid. SetCell makes a block on a key's first write, GetCell only looks it up, and both address
 * it through Cell. Level and patch counts must be set before a chain's first SetCell, since
 * NewBlock sizes each buffer from them.
 */
#include "twIndexedGridImpl.h"

#include <algorithm>

twIndexedGridImpl::twIndexedGridImpl() { meshes_.fill(-1); }

int twIndexedGridImpl::Offset(int level)
{
  int offset = 1;
  for (int j = 0; j < level; ++j)
    offset += Width(j) * Width(j);
  return offset;
}

void twIndexedGridImpl::SetNumLevels(int levels) { levels_ = std::max(levels, 0); }

void twIndexedGridImpl::SetNumPatches(int patches)
{
  patches_ = std::max(patches, 0);
  // The next chain's blocks start a buffer of their own.
  freeBlocks_ = 0;
  // Older buffers stay in buffers_, so blocks already handed out remain valid.
  nextBlock_ = nullptr;
}

void twIndexedGridImpl::SetLevelMesh(int level, int meshIndex)
{
  if (level >= 0 && level < kMaxLevels)
    meshes_[level] = meshIndex;
}

int twIndexedGridImpl::GetLevelMesh(int level)
{
  return level >= 0 && level < kMaxLevels ? meshes_[level] : -1;
}

int twIndexedGridImpl::BlockLevels() const { return std::min(levels_ + 1, int(kMaxLevels)); }

int twIndexedGridImpl::BlockSize() const { return Offset(BlockLevels()); }

twIndexedGridImpl::Block twIndexedGridImpl::NewBlock(int key)
{
  if (freeBlocks_ == 0) {
    // Fixed per buffer: a later SetNumLevels must not change the stride between its blocks.
    blockSize_ = BlockSize();
    const int count = std::max(patches_, 1);
    buffers_.push_back(std::make_unique<int[]>(size_t(count) * size_t(blockSize_)));
    nextBlock_ = buffers_.back().get();
    freeBlocks_ = count;
  }
  int* block = nextBlock_;
  nextBlock_ += blockSize_;
  --freeBlocks_;
  std::fill(block, block + blockSize_, -1);
  block[0] = key;
  return {block, blockSize_};
}

int* twIndexedGridImpl::Cell(const Block& block, int level, int i, int k)
{
  // A block covers the levels its buffer was sized for.
  if (level < 0 || level >= kMaxLevels || Offset(level + 1) > block.size)
    return nullptr;
  const int w = Width(level);
  if (i < 0 || k < 0 || i >= w || k >= w)
    return nullptr;
  // Level 1, cell (2, 1): Offset is 1 + 4 = 5 and the width 3, giving element 5 + 6 + 1 = 12.
  return block.cells + Offset(level) + w * i + k;
}

bool twIndexedGridImpl::SetCell(int level, int key, int i, int k, int vertex)
{
  if (level < 0 || level >= kMaxLevels)
    return false;
  auto found = blocks_.find(key);
  if (found == blocks_.end()) {
    if (level >= BlockLevels())
      return false;
    found = blocks_.emplace(key, NewBlock(key)).first;
  }
  int* cell = Cell(found->second, level, i, k);
  if (!cell)
    return false;
  *cell = vertex;
  // A key written only at finer levels has a block but is not listed by GetKeys.
  if (level == 0)
    keys_.insert(key);
  return true;
}

int twIndexedGridImpl::GetCell(int level, int key, int i, int k)
{
  const auto found = blocks_.find(key);
  if (found == blocks_.end())
    return -1;
  const int* cell = Cell(found->second, level, i, k);
  return cell ? *cell : -1;
}

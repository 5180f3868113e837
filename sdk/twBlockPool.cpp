#include "twBlockPool.h"

twBlockPool::twBlockPool(uint32_t blockSize) : blockSize_(blockSize)
{
  blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(blockSize_));
  position_ = blocks_.front().get();
}

bool twBlockPool::Reserve(uint32_t n)
{
  // Moving on would not help, and writing n bytes from the start of a block
  // would run past its end.
  if (n > blockSize_)
    return false;
  if (!blocks_.empty() && static_cast<uint64_t>(used_) + n <= blockSize_)
    return true;
  const size_t next = blocks_.empty() ? 0 : current_ + 1;
  if (next == blocks_.size())
    blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(blockSize_));
  current_ = next;
  position_ = blocks_[current_].get();
  used_ = 0;
  return true;
}

void* twBlockPool::Take(uint32_t n)
{
  if (!Reserve(n))
    return nullptr;
  void* piece = position_;
  Advance(n);
  return piece;
}

void twBlockPool::FreeAll()
{
  blocks_.clear();
  current_ = 0;
  position_ = nullptr;
  used_ = 0;
}

#pragma once
// A chain of equally sized memory blocks handed out front to back, for many
// small allocations that all die together: the per-element integer lists of
// point sets and face sets take their first 40 bytes each from one pool, so
// a cloud of millions of points costs one allocation per 10000 lists instead
// of one per list.  Nothing is returned to the pool piece by piece; FreeAll
// (or the destructor) releases every block at once.
//
// Taking n bytes is: Reserve(n), read GetPosition(), then Advance(n); Take
// does the three.  Blocks come from operator new[] and positions advance in
// the caller's steps, so pieces whose sizes are multiples of an int stay
// int-aligned.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class twBlockPool {
public:
  // Allocates the first block.
  explicit twBlockPool(uint32_t blockSize);
  twBlockPool(const twBlockPool&) = delete;
  twBlockPool& operator=(const twBlockPool&) = delete;
  ~twBlockPool() = default;

  // Makes room for n more bytes in the current block: when they do not fit,
  // moves on to the next block of the chain (allocating it when there is
  // none) and starts at its beginning.  A request larger than a block can
  // never fit: false, and nothing moves.  After FreeAll the chain starts
  // over with a fresh block.
  bool Reserve(uint32_t n);
  void Advance(uint32_t n)
  {
    position_ += n;
    used_ += n;
  }
  // Reserve and advance; null when the request is larger than a block.
  void* Take(uint32_t n);
  // Releases every block.
  void FreeAll();

  uint32_t GetBlockSize() const { return blockSize_; }
  unsigned char* GetPosition() const { return position_; }
  uint32_t GetUsed() const { return used_; }
  size_t GetNumBlocks() const { return blocks_.size(); }

private:
  uint32_t blockSize_;
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  size_t current_ = 0;
  unsigned char* position_ = nullptr;
  uint32_t used_ = 0;
};

// One variable-length integer list of an element.  It starts in a 40-byte
// piece of `pool` (room for 10 integers); whoever grows it takes a larger
// piece from the same pool and copies.  Holds pointers, so its size follows
// the platform.
struct twPointListRecord {
  int32_t* data = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
  twBlockPool* pool = nullptr;
};

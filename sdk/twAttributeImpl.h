#pragma once
// The attribute array over one element type T.
//
// The block is raw storage for exactly `count` elements: elements are not
// constructed when it is allocated or grown (the owning set zero-fills what
// it hands out), and fills, raw copies and reallocation treat it as bytes.
// That is only sound for trivially copyable element types, which every
// attribute type is.  Copies that can stay inside one block (an element onto
// a neighbour, bytes of one element onto others) use memmove.
//
// The block is a twLargeArray of bytes: from about 2 MiB on a huge-page
// mapping of its own (a million-face mesh faults its arrays in a few dozen
// times instead of some ten thousand), below that heap memory as before.
// Either starts zeroed.

#include "twAttribute.h"
#include "twLargeArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <class T>
class twAttributeImpl final : public twAttribute {
  static_assert(std::is_trivially_copyable_v<T>, "attribute elements are moved as raw bytes");
  static_assert(alignof(T) <= alignof(std::max_align_t), "the block is aligned for any scalar, no further");

public:
  explicit twAttributeImpl(uint32_t count) : block_(Allocate(count)), count_(count) {}

  // Typed access for owners that know the element type.
  T* Data() { return reinterpret_cast<T*>(block_.data()); }
  const T* Data() const { return reinterpret_cast<const T*>(block_.data()); }
  uint32_t Count() const { return count_; }

  void Hook1() override {}

  void Resize(uint32_t n, bool force) override
  {
    if (count_ >= n && !force)
      return;
    // The new block exists before the old one is released, so a failed
    // allocation leaves the array as it was.
    twLargeArray<unsigned char> grown = Allocate(n);
    std::memcpy(grown.data(), block_.data(), Bytes(std::min(count_, n)));
    block_ = std::move(grown);
    count_ = n;
  }

  void Fill(uint32_t n, int b) override { std::memset(block_.data(), b, Bytes(n)); }

  uint32_t SetRawData(uint32_t bytes, const void* src) override
  {
    if (bytes != 0)
      std::memmove(block_.data(), src, bytes);
    return bytes;
  }

  void FillElement(uint32_t i, int b) override { std::memset(At(i, 0), b, sizeof(T)); }

  void SetElement(uint32_t i, const void* v) override { std::memmove(At(i, 0), v, sizeof(T)); }

  void* GetElement(uint32_t i) override { return At(i, 0); }
  void* GetElement2(uint32_t i) override { return At(i, 0); }

  uint32_t GetElementSize() const override { return sizeof(T); }

  void CopyElement(uint32_t dst, uint32_t src) override { std::memmove(At(dst, 0), At(src, 0), sizeof(T)); }

  uint32_t GetElementSize2() const override { return sizeof(T); }

  uint32_t SetElementBytes(uint32_t i, uint32_t offset, uint32_t len, const void* src) override
  {
    if (len != 0)
      std::memmove(At(i, offset), src, len);
    return len;
  }

  void* GetElementBytes(uint32_t i, uint32_t offset) override { return At(i, offset); }
  void* GetElementBytes2(uint32_t i, uint32_t offset) override { return At(i, offset); }

  void FillRange(uint32_t first, uint32_t n, int b) override { std::memset(At(first, 0), b, Bytes(n)); }

  void SetParam0(const void* v) override { SetParam(0, v); }
  void SetParam1(const void* v) override { SetParam(1, v); }
  void SetParam2(const void* v) override { SetParam(2, v); }
  void SetParam3(const void* v) override { SetParam(3, v); }
  void SetParam4(const void* v) override { SetParam(4, v); }
  void SetParam5(const void* v) override { SetParam(5, v); }
  void* GetParam0() override { return params_ + 0 * sizeof(T); }
  void* GetParam1() override { return params_ + 1 * sizeof(T); }
  void* GetParam2() override { return params_ + 2 * sizeof(T); }
  void* GetParam3() override { return params_ + 3 * sizeof(T); }
  void* GetParam4() override { return params_ + 4 * sizeof(T); }
  void* GetParam5() override { return params_ + 5 * sizeof(T); }

private:
  // Byte counts in size_t: count × size passes 4 GiB long before count does
  // (an 88-byte quadric array of 49 million points).
  static size_t Bytes(uint32_t elements) { return size_t(elements) * sizeof(T); }

  // Never a null block, not even for no elements: the sets read a null
  // element pointer as a missing attribute.
  static twLargeArray<unsigned char> Allocate(uint32_t elements)
  {
    return twLargeArray<unsigned char>(std::max<size_t>(Bytes(elements), 1));
  }

  unsigned char* At(uint32_t i, uint32_t offset) { return block_.data() + Bytes(i) + offset; }

  void SetParam(int k, const void* v) { std::memmove(params_ + k * sizeof(T), v, sizeof(T)); }

  twLargeArray<unsigned char> block_;
  uint32_t count_;
  // Kept as bytes so that they start all zero whatever T's constructor says
  // (a default ConstrainedPoint has kind 255; its parameters have kind 0).
  alignas(T) unsigned char params_[6 * sizeof(T)] = {};
};

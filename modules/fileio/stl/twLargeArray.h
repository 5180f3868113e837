#pragma once
// A fixed-capacity array for the import's big arrays (file bytes, merge
// table, merged vertices and triangles).  It lives in anonymous memory of
// its own that asks for transparent huge pages: a fresh array must be
// faulted in page by page, and with 4-KiB pages that costs more than
// filling it (over 3 ms per MB on a virtual machine, where a page fault
// traps to the host), while 2-MiB pages cost next to nothing and spare the
// TLB on random access too.  The memory starts zeroed and untouched
// capacity costs nothing (MAP_NORESERVE), so the capacity can be the worst
// case and the array never moves.  Arrays smaller than a huge page come
// from the heap instead, which reuses memory that is already faulted in.
//
// Elements are trivially copyable and start as all-zero bytes.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class twLargeArray {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  twLargeArray() = default;
  // Throws std::bad_alloc when the address space cannot be had.
  explicit twLargeArray(size_t capacity) : capacity_(capacity)
  {
    if (capacity == 0)
      return;
    if (capacity > (SIZE_MAX - kHugePage) / sizeof(T))
      throw std::bad_alloc();
    if (capacity * sizeof(T) < kHugePage) {
      data_ = static_cast<T*>(std::calloc(capacity, sizeof(T)));
      if (!data_)
        throw std::bad_alloc();
      return;
    }
    // Rounded up to whole huge pages and placed on one, which is what lets
    // the kernel back it with them.
    mapped_ = (capacity * sizeof(T) + 2 * kHugePage - 1) & ~(kHugePage - 1);
    base_ = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base_ == MAP_FAILED) {
      base_ = nullptr;
      throw std::bad_alloc();
    }
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(base_) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    data_ = reinterpret_cast<T*>(aligned);
    ::madvise(data_, mapped_ - (aligned - reinterpret_cast<uintptr_t>(base_)), MADV_HUGEPAGE);
  }
  ~twLargeArray()
  {
    if (base_)
      ::munmap(base_, mapped_);
    else
      std::free(data_);
  }
  twLargeArray(const twLargeArray&) = delete;
  twLargeArray& operator=(const twLargeArray&) = delete;
  twLargeArray(twLargeArray&& other) noexcept { Take(other); }
  twLargeArray& operator=(twLargeArray&& other) noexcept
  {
    if (this != &other) {
      this->~twLargeArray();
      Take(other);
    }
    return *this;
  }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  // The caller keeps within the capacity.
  void push_back(const T& value) { data_[size_++] = value; }
  void push_back(const T* values, size_t count)
  {
    for (size_t k = 0; k < count; ++k)
      data_[size_ + k] = values[k];
    size_ += count;
  }
  // Growing exposes elements never written since the array was made (zero
  // bytes); shrinking only forgets.
  void resize(size_t size) { size_ = size; }

private:
  static constexpr size_t kHugePage = size_t(2) << 20;

  void Take(twLargeArray& other)
  {
    base_ = std::exchange(other.base_, nullptr);
    data_ = std::exchange(other.data_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }

  void* base_ = nullptr;
  T* data_ = nullptr;
  size_t mapped_ = 0;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

#pragma once
// An array for the big arrays of imports and of the kernel's sets (file
// bytes, merge tables, merged vertices and triangles, point-cloud columns,
// attribute blocks).  A big array lives in anonymous memory of its own that
// asks for transparent huge pages: a fresh array must be faulted in page by
// page, and with 4-KiB pages that costs more than filling it (over 3 ms per
// MB on a virtual machine, where a page fault traps to the host), while
// 2-MiB pages cost next to nothing and spare the TLB on random access too.
// Smaller arrays come from the heap, which reuses memory that is already
// faulted in.
//
// The mapping starts on a huge-page boundary.  Its last huge page is taken
// whole when that adds at most an eighth to the array; otherwise the
// mapping ends at the page after the last byte and that part falls back to
// small pages.  So a mapping never exceeds its array by more than an eighth
// or a page, and an array is big from 8/9 of a huge page on.  Pages never
// touched cost nothing, so the capacity may be the worst case.  Nothing is
// reserved beyond what the system's overcommit rule grants: an impossible
// size fails here (std::bad_alloc), not on a later write.
//
// Elements are trivially copyable and start as all-zero bytes.  push_back
// past the capacity moves the array to one twice as large.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class twLargeArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved as raw bytes");
  static_assert(alignof(T) <= alignof(std::max_align_t), "the heap aligns no further");

public:
  using value_type = T;

  twLargeArray() = default;
  // Throws std::bad_alloc when the memory cannot be had.
  explicit twLargeArray(size_t capacity) : data_(Allocate(capacity)), capacity_(capacity) {}
  ~twLargeArray() { Free(data_, capacity_); }
  // A copy has the same capacity and elements.
  twLargeArray(const twLargeArray& other) : twLargeArray(other.capacity_)
  {
    CopyElements(data_, other.data_, other.size_);
    size_ = other.size_;
  }
  twLargeArray& operator=(const twLargeArray& other)
  {
    if (this != &other)
      *this = twLargeArray(other);
    return *this;
  }
  twLargeArray(twLargeArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0))
  {
  }
  twLargeArray& operator=(twLargeArray&& other) noexcept
  {
    if (this != &other) {
      Free(data_, capacity_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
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

  void push_back(const T& value)
  {
    if (size_ == capacity_) [[unlikely]]
      reserve(Grown(size_ + 1));
    data_[size_++] = value;
  }
  void push_back(const T* values, size_t count)
  {
    if (count > capacity_ - size_) [[unlikely]]
      reserve(Grown(size_ + count));
    CopyElements(data_ + size_, values, count);
    size_ += count;
  }
  // Within the capacity, growing exposes elements never written since the
  // array was made (zero bytes) and shrinking only forgets; beyond it the
  // array moves to that capacity first.
  void resize(size_t size)
  {
    if (size > capacity_)
      reserve(size);
    size_ = size;
  }
  // Moves the elements to a block of `capacity` when that is more than the
  // array has; the old block stays until the new one exists.
  void reserve(size_t capacity)
  {
    if (capacity <= capacity_)
      return;
    twLargeArray grown(capacity);
    CopyElements(grown.data_, data_, size_);
    grown.size_ = size_;
    *this = std::move(grown);
  }

private:
  static constexpr size_t kHugePage = size_t(2) << 20;

  static T* Allocate(size_t capacity)
  {
    if (capacity > SIZE_MAX / sizeof(T))
      throw std::bad_alloc();
    return static_cast<T*>(AllocateBytes(capacity * sizeof(T)));
  }
  static void Free(T* data, size_t capacity) noexcept { FreeBytes(data, capacity * sizeof(T)); }

  static void* AllocateBytes(size_t bytes)
  {
    if (bytes == 0)
      return nullptr;
    if (!Mapped(bytes)) {
      void* block = std::calloc(bytes, 1);
      if (!block)
        throw std::bad_alloc();
      return block;
    }
    if (bytes > SIZE_MAX - 2 * kHugePage)
      throw std::bad_alloc();
    const size_t length = MappedLength(bytes);
    // Over-mapped by one huge page, then trimmed to start on one, which is
    // what lets the kernel back it with them.
    const size_t mapped = length + kHugePage;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
      throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = RoundUp(start, kHugePage);
    if (aligned > start)
      ::munmap(raw, aligned - start);
    if (const size_t tail = start + mapped - (aligned + length); tail > 0)
      ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    // Without transparent huge pages the block still works on small ones.
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
  }
  static void FreeBytes(void* block, size_t bytes) noexcept
  {
    if (!block)
      return;
    if (!Mapped(bytes))
      std::free(block);
    else
      ::munmap(block, MappedLength(bytes));
  }

  static void CopyElements(T* to, const T* from, size_t count)
  {
    if (count != 0)
      std::memcpy(to, from, count * sizeof(T));
  }
  size_t Grown(size_t needed) const { return std::max(needed, capacity_ > SIZE_MAX / 4 ? needed : 2 * capacity_); }
  static size_t PageSize()
  {
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return page;
  }
  static size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) & ~(unit - 1); }
  static bool Mapped(size_t bytes) { return bytes >= kHugePage || kHugePage - bytes <= bytes / 8; }
  static size_t MappedLength(size_t bytes)
  {
    const size_t whole = RoundUp(bytes, kHugePage);
    return whole - bytes <= bytes / 8 ? whole : RoundUp(bytes, PageSize());
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

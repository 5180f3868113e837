#pragma once
// Allocator of the text reader's arrays.  An array of millions of points
// is written once from start to end; with 4 KiB pages every page costs a
// fault on its first write, which on a large cloud took as long as parsing
// the numbers.  Arrays of 2 MiB and more are therefore mapped on their own,
// aligned to 2 MiB and marked for transparent huge pages: a few hundred
// faults instead of tens of thousands.  Smaller arrays, and a system that
// refuses the mapping, take the ordinary heap.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

template <class T>
class twBulkAllocator {
public:
  using value_type = T;

  twBulkAllocator() = default;
  template <class U>
  twBulkAllocator(const twBulkAllocator<U>&) noexcept
  {
  }

  T* allocate(size_t n)
  {
    if (n > SIZE_MAX / sizeof(T))
      throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    if (bytes < kHugePage)
      return static_cast<T*>(::operator new(bytes));
    // Over-map by one huge page and trim to an aligned start, so that the
    // whole array can be backed by huge pages.
    const size_t mapped = Rounded(bytes) + kHugePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
      throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
    if (aligned > start)
      munmap(raw, aligned - start);
    const size_t tail = mapped - (aligned - start) - Rounded(bytes);
    if (tail > 0)
      munmap(reinterpret_cast<void*>(aligned + Rounded(bytes)), tail);
    madvise(reinterpret_cast<void*>(aligned), Rounded(bytes), MADV_HUGEPAGE);
    return reinterpret_cast<T*>(aligned);
  }

  void deallocate(T* p, size_t n) noexcept
  {
    const size_t bytes = n * sizeof(T);
    if (bytes < kHugePage)
      ::operator delete(p);
    else
      munmap(p, Rounded(bytes));
  }

  template <class U>
  bool operator==(const twBulkAllocator<U>&) const noexcept
  {
    return true;
  }

private:
  static constexpr size_t kHugePage = size_t(2) << 20;
  static size_t Rounded(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }
};

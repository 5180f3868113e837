#pragma once
// An ordered set of element indices (ints >= 0) kept as one bit per index,
// for selections of scans with millions of elements: inserting, erasing
// and testing an index are a word operation each, the size is kept, and
// iteration runs in ascending order by scanning whole 64-bit words.  The
// words span only the indices ever inserted, from the lowest to the
// highest (a brush's faces in the middle of a large mesh cost words for
// their own stretch, not for every index below them); they are given back
// only by clear() and shrink_to_fit().
//
// It stands in for std::set<int> where the selection used one: the same
// names for the same operations (insert, erase, find, count, lower_bound,
// begin/end, size, ==), plus bulk operations that take a whole list at
// once.  Negative indices are never members: inserting one does nothing
// and answers false.
//
// Iterators stay valid while nothing is inserted or erased; any insert,
// erase, clear or assignment invalidates every iterator (an insert may
// move the words, an erase may leave an iterator on a word it has already
// read).  Use the bulk erase forms, or collect first, when a walk removes.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <set>
#include <span>
#include <utility>
#include <vector>

class twElementSet {
public:
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = const int*;
    using reference = int;

    const_iterator() = default;
    int operator*() const { return index_; }
    const_iterator& operator++()
    {
      Advance(index_ + 1);
      return *this;
    }
    const_iterator operator++(int)
    {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& o) const { return index_ == o.index_; }
    bool operator!=(const const_iterator& o) const { return index_ != o.index_; }

  private:
    friend class twElementSet;
    const_iterator(const twElementSet* set, int from) : set_(set) { Advance(from); }
    // The first member at or after `from`, or the end.
    void Advance(int from) { index_ = set_->NextFrom(from); }

    const twElementSet* set_ = nullptr;
    int index_ = kEnd;
  };
  using iterator = const_iterator;
  using value_type = int;
  using size_type = size_t;

  twElementSet() = default;
  twElementSet(std::initializer_list<int> elements) { InsertList(elements); }
  template <class It>
  twElementSet(It first, It last)
  {
    insert(first, last);
  }
  explicit twElementSet(const std::set<int>& elements) { InsertSorted(elements.begin(), elements.end()); }

  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The largest member; the set must not be empty.
  int back() const;
  int front() const { return *begin(); }

  bool contains(int i) const
  {
    return i >= 0 && (Word(size_t(i) / 64) >> (i % 64) & 1u);
  }
  size_t count(int i) const { return contains(i) ? 1 : 0; }
  const_iterator find(int i) const { return contains(i) ? const_iterator(this, i) : end(); }
  const_iterator lower_bound(int i) const { return const_iterator(this, i < 0 ? 0 : i); }
  const_iterator upper_bound(int i) const { return i < 0 ? begin() : const_iterator(this, i == kEnd ? kEnd : i + 1); }

  // As std::set: the position of i, and whether it was new.
  std::pair<const_iterator, bool> insert(int i);
  template <class It>
  void insert(It first, It last)
  {
    for (; first != last; ++first)
      Add(*first);
  }
  // The position hint of std::set is of no use here.
  const_iterator insert(const_iterator, int i) { return insert(i).first; }
  // 1 when i was a member.
  size_t erase(int i);
  // Erases the member at `at` and answers the next one.
  const_iterator erase(const_iterator at);
  void clear();
  void swap(twElementSet& o) noexcept
  {
    words_.swap(o.words_);
    std::swap(base_, o.base_);
    std::swap(count_, o.count_);
  }
  // Gives back the words past the largest member.
  void shrink_to_fit();

  // Bulk forms: one pass over the list, no search per element.  Lists may
  // hold duplicates and negative values (which are ignored); the "Sorted"
  // forms merely skip the growth checks a little faster.
  void InsertList(std::span<const int> elements);
  void InsertList(std::initializer_list<int> elements) { InsertList(std::span<const int>(elements.begin(), elements.size())); }
  template <class It>
  void InsertSorted(It first, It last)
  {
    // Negative values come first in a sorted list and are no members.
    while (first != last && *first < 0)
      ++first;
    if (first == last)
      return;
    It lastElement = first;
    for (It it = first; it != last; ++it)
      lastElement = it;
    Cover(size_t(*first) / 64, size_t(*lastElement) / 64);
    for (; first != last; ++first)
      AddReserved(*first);
  }
  void EraseList(std::span<const int> elements);
  // Every index in [first, last).
  void InsertRange(int first, int last);
  void EraseRange(int first, int last);
  // Set union and difference with another set, word by word.
  void InsertSet(const twElementSet& o);
  void EraseSet(const twElementSet& o);
  void InsertSet(const std::set<int>& o) { InsertSorted(o.begin(), o.end()); }
  void EraseSet(const std::set<int>& o);

  // Every index in [0, count) for which keep(i) holds, in ascending order
  // of the calls, built a word at a time: a selection made from a flag per
  // element costs one pass over the flags.
  template <class Keep>
  void InsertWhere(int count, Keep&& keep)
  {
    if (count <= 0)
      return;
    Cover(0, size_t(count - 1) / 64);
    for (int base = 0; base < count; base += 64) {
      const int n = count - base < 64 ? count - base : 64;
      uint64_t bits = 0;
      for (int k = 0; k < n; ++k)
        bits |= uint64_t(keep(base + k) ? 1 : 0) << k;
      uint64_t& w = words_[size_t(base) / 64 - base_];
      count_ += size_t(std::popcount(bits & ~w));
      w |= bits;
    }
  }
  // Calls visit(i) for every member in ascending order; faster than the
  // iterators over a large set (no search per step).
  template <class Visit>
  void ForEach(Visit&& visit) const
  {
    for (size_t w = 0; w < words_.size(); ++w)
      for (uint64_t bits = words_[w]; bits != 0; bits &= bits - 1)
        visit(int((base_ + w) * 64) + std::countr_zero(bits));
  }
  // Members in ascending order.
  std::vector<int> ToVector() const;
  std::set<int> ToStdSet() const;

  // Bytes held for the bits.
  size_t MemoryBytes() const { return words_.capacity() * sizeof(uint64_t); }

  friend bool operator==(const twElementSet& a, const twElementSet& b);
  friend bool operator!=(const twElementSet& a, const twElementSet& b) { return !(a == b); }
  // The same members as a std::set (for callers and tests that name one).
  friend bool operator==(const twElementSet& a, const std::set<int>& b);

private:
  // The end of every walk: larger than any member can be.
  static constexpr int kEnd = 0x7fffffff;

  // The first member at or after `from` (>= 0), kEnd when there is none.
  // Inline: every step of an iteration is one call.
  int NextFrom(int from) const
  {
    if (from < 0 || from == kEnd)
      return kEnd;
    size_t w = size_t(from) / 64;
    uint64_t bits = 0;
    if (w < base_) {
      // Below the stretch: its first word, whole.
      w = 0;
      if (words_.empty())
        return kEnd;
      bits = words_[0];
    } else {
      w -= base_;
      if (w >= words_.size())
        return kEnd;
      bits = words_[w] & (~uint64_t(0) << (from % 64));
    }
    while (bits == 0) {
      if (++w == words_.size())
        return kEnd;
      bits = words_[w];
    }
    return int((base_ + w) * 64) + std::countr_zero(bits);
  }
  // Word w of the whole index range; zero outside the stretch held.
  uint64_t Word(size_t w) const { return w >= base_ && w - base_ < words_.size() ? words_[w - base_] : 0; }
  // Makes room for index i.
  void Reserve(int i)
  {
    const size_t w = size_t(i) / 64;
    if (words_.empty() || w < base_ || w - base_ >= words_.size())
      Cover(w, w);
  }
  // Widens the stretch to hold words first .. last (first <= last).
  void Cover(size_t first, size_t last);
  bool Add(int i)
  {
    if (i < 0)
      return false;
    Reserve(i);
    return AddReserved(i);
  }
  bool AddReserved(int i)
  {
    if (i < 0)
      return false;
    uint64_t& w = words_[size_t(i) / 64 - base_];
    const uint64_t bit = uint64_t(1) << (i % 64);
    if (w & bit)
      return false;
    w |= bit;
    ++count_;
    return true;
  }

  // Words base_ .. base_ + words_.size() - 1 of the index range; every
  // word outside is zero.
  std::vector<uint64_t> words_;
  size_t base_ = 0;
  size_t count_ = 0;
};

inline void swap(twElementSet& a, twElementSet& b) noexcept { a.swap(b); }

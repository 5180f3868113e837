#include "twElementSet.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kWordBits = 64;

// Bits [from, to) of a word, from < to <= 64.
uint64_t Bits(int from, int to)
{
  const uint64_t high = to == kWordBits ? ~uint64_t(0) : (uint64_t(1) << to) - 1;
  return high & ~((uint64_t(1) << from) - 1);
}

}  // namespace

int twElementSet::back() const
{
  for (size_t w = words_.size(); w-- > 0;)
    if (words_[w])
      return int(w * kWordBits) + kWordBits - 1 - std::countl_zero(words_[w]);
  return kEnd;
}

void twElementSet::Grow(size_t words)
{
  // Doubling keeps a walk that inserts ascending indices linear.
  if (words > words_.capacity())
    words_.reserve(std::max(words, words_.capacity() * 2));
  words_.resize(words, 0);
}

std::pair<twElementSet::const_iterator, bool> twElementSet::insert(int i)
{
  if (i < 0)
    return {end(), false};
  const bool added = Add(i);
  return {const_iterator(this, i), added};
}

size_t twElementSet::erase(int i)
{
  if (!contains(i))
    return 0;
  words_[size_t(i) / kWordBits] &= ~(uint64_t(1) << (i % kWordBits));
  --count_;
  return 1;
}

twElementSet::const_iterator twElementSet::erase(const_iterator at)
{
  const int i = *at;
  erase(i);
  return const_iterator(this, i == kEnd ? kEnd : i + 1);
}

void twElementSet::clear()
{
  words_.clear();
  words_.shrink_to_fit();
  count_ = 0;
}

void twElementSet::shrink_to_fit()
{
  size_t used = words_.size();
  while (used > 0 && words_[used - 1] == 0)
    --used;
  words_.resize(used);
  words_.shrink_to_fit();
}

void twElementSet::InsertList(std::span<const int> elements)
{
  int largest = -1;
  for (const int i : elements)
    largest = std::max(largest, i);
  if (largest < 0)
    return;
  Reserve(largest);
  for (const int i : elements)
    AddReserved(i);
}

void twElementSet::EraseList(std::span<const int> elements)
{
  for (const int i : elements)
    erase(i);
}

void twElementSet::InsertRange(int first, int last)
{
  first = std::max(first, 0);
  if (last <= first)
    return;
  Reserve(last - 1);
  for (int i = first; i < last;) {
    const size_t w = size_t(i) / kWordBits;
    const int from = i % kWordBits;
    const int to = int(std::min<int64_t>(kWordBits, from + int64_t(last - i)));
    const uint64_t mask = Bits(from, to);
    count_ += size_t(std::popcount(mask & ~words_[w]));
    words_[w] |= mask;
    i += to - from;
  }
}

void twElementSet::EraseRange(int first, int last)
{
  first = std::max(first, 0);
  last = int(std::min<int64_t>(last, int64_t(words_.size()) * kWordBits));
  for (int i = first; i < last;) {
    const size_t w = size_t(i) / kWordBits;
    const int from = i % kWordBits;
    const int to = int(std::min<int64_t>(kWordBits, from + int64_t(last - i)));
    const uint64_t mask = Bits(from, to);
    count_ -= size_t(std::popcount(mask & words_[w]));
    words_[w] &= ~mask;
    i += to - from;
  }
}

void twElementSet::InsertSet(const twElementSet& o)
{
  if (&o == this || o.empty())
    return;
  if (o.words_.size() > words_.size())
    Grow(o.words_.size());
  for (size_t w = 0; w < o.words_.size(); ++w) {
    count_ += size_t(std::popcount(o.words_[w] & ~words_[w]));
    words_[w] |= o.words_[w];
  }
}

void twElementSet::EraseSet(const twElementSet& o)
{
  if (&o == this) {
    clear();
    return;
  }
  const size_t n = std::min(words_.size(), o.words_.size());
  for (size_t w = 0; w < n; ++w) {
    count_ -= size_t(std::popcount(o.words_[w] & words_[w]));
    words_[w] &= ~o.words_[w];
  }
}

void twElementSet::EraseSet(const std::set<int>& o)
{
  for (const int i : o)
    erase(i);
}

std::vector<int> twElementSet::ToVector() const
{
  std::vector<int> out;
  out.reserve(count_);
  for (const int i : *this)
    out.push_back(i);
  return out;
}

std::set<int> twElementSet::ToStdSet() const
{
  std::set<int> out;
  for (const int i : *this)
    out.insert(out.end(), i);
  return out;
}

bool operator==(const twElementSet& a, const twElementSet& b)
{
  if (a.count_ != b.count_)
    return false;
  const size_t n = std::min(a.words_.size(), b.words_.size());
  if (!std::equal(a.words_.begin(), a.words_.begin() + std::ptrdiff_t(n), b.words_.begin()))
    return false;
  // Equal counts and equal common words leave no member in the longer tail.
  return true;
}

bool operator==(const twElementSet& a, const std::set<int>& b)
{
  if (a.size() != b.size())
    return false;
  auto it = b.begin();
  for (const int i : a)
    if (i != *it++)
      return false;
  return true;
}

/*
 * Keeps a window of 64-bit words, its offset base_ and the member count in step while indices come
 * and go. Inserts first widen the window through Cover and then set bits. Erasing works inside the
 * window already held and leaves its width alone, except when a set is erased from itself. The
 * bulk forms take the popcount of the bits about to change before they write a word, because
 * afterwards the difference is lost.
 */
#include "twElementSet.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kWordBits = 64;

// Bits [from, to) of a word, from < to <= 64.
uint64_t Bits(int from, int to)
{
  // A shift by 64 is undefined, so a full upper end has its own case. Bits(3, 6) is 0b111111
  // without 0b111, which is 0b111000.
  const uint64_t high = to == kWordBits ? ~uint64_t(0) : (uint64_t(1) << to) - 1;
  return high & ~((uint64_t(1) << from) - 1);
}

}  // namespace

int twElementSet::back() const
{
  // Erasing can leave zero words at the top, so the search runs down to a nonzero one. With base_
  // + w = 2 and bit 5 highest, the answer is 128 + 63 - 58 = 133.
  for (size_t w = words_.size(); w-- > 0;)
    if (words_[w])
      return int((base_ + w) * kWordBits) + kWordBits - 1 - std::countl_zero(words_[w]);
  return kEnd;
}

void twElementSet::Cover(size_t first, size_t last)
{
  if (words_.empty()) {
    base_ = first;
    words_.assign(last - first + 1, 0);
    return;
  }
  if (first < base_) {
    // Growing downwards by at least the stretch held keeps a walk that
    // inserts descending indices linear, as doubling does upwards.
    const size_t reach = std::min(base_, std::max(base_ - first, words_.size()));
    // base_ drops by as many words as go in front, so old words keep their indices: base_ 10, four
    // words held and first 9 give reach 4 and base_ 6.
    words_.insert(words_.begin(), reach, 0);
    base_ -= reach;
  }
  const size_t words = last - base_ + 1;
  if (words > words_.size()) {
    // Doubling keeps a walk that inserts ascending indices linear.
    if (words > words_.capacity())
      words_.reserve(std::max(words, words_.capacity() * 2));
    words_.resize(words, 0);
  }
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
  // The test also rules out indices outside the window, for which subtracting base_ below would
  // give no valid word.
  if (!contains(i))
    return 0;
  words_[size_t(i) / kWordBits - base_] &= ~(uint64_t(1) << (i % kWordBits));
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
  base_ = 0;
  count_ = 0;
}

void twElementSet::shrink_to_fit()
{
  size_t used = words_.size();
  while (used > 0 && words_[used - 1] == 0)
    --used;
  words_.resize(used);
  size_t lead = 0;
  while (lead < words_.size() && words_[lead] == 0)
    ++lead;
  words_.erase(words_.begin(), words_.begin() + std::ptrdiff_t(lead));
  base_ = words_.empty() ? 0 : base_ + lead;
  words_.shrink_to_fit();
}

void twElementSet::InsertList(std::span<const int> elements)
{
  int largest = -1;
  int smallest = kEnd;
  for (const int i : elements) {
    largest = std::max(largest, i);
    if (i >= 0)
      smallest = std::min(smallest, i);
  }
  // The list is empty or all negative; the casts below need bounds that are not negative.
  if (largest < 0)
    return;
  Cover(size_t(smallest) / kWordBits, size_t(largest) / kWordBits);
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
  Cover(size_t(first) / kWordBits, size_t(last - 1) / kWordBits);
  for (int i = first; i < last;) {
    const size_t w = size_t(i) / kWordBits - base_;
    const int from = i % kWordBits;
    // The sum is taken in 64 bits since it can pass the int limit. Inserting [60, 70) sets bits 60
    // to 63 of one word, then 0 to 5 of the next.
    const int to = int(std::min<int64_t>(kWordBits, from + int64_t(last - i)));
    const uint64_t mask = Bits(from, to);
    count_ += size_t(std::popcount(mask & ~words_[w]));
    words_[w] |= mask;
    i += to - from;
  }
}

void twElementSet::EraseRange(int first, int last)
{
  // Clamping to the window takes the place of Cover here; with no words held, last is at most 0
  // and the loop does not run.
  first = int(std::max<int64_t>(first, int64_t(base_) * kWordBits));
  last = int(std::min<int64_t>(last, int64_t(base_ + words_.size()) * kWordBits));
  for (int i = first; i < last;) {
    const size_t w = size_t(i) / kWordBits - base_;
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
  // Without this, a set holding no words would make the size() - 1 below wrap around.
  if (&o == this || o.empty())
    return;
  Cover(o.base_, o.base_ + o.words_.size() - 1);
  // Taken after Cover, which may move the words.
  uint64_t* into = words_.data() + (o.base_ - base_);
  for (size_t w = 0; w < o.words_.size(); ++w) {
    count_ += size_t(std::popcount(o.words_[w] & ~into[w]));
    into[w] |= o.words_[w];
  }
}

void twElementSet::EraseSet(const twElementSet& o)
{
  if (&o == this) {
    clear();
    return;
  }
  // The words both stretches hold.
  const size_t from = std::max(base_, o.base_);
  const size_t to = std::min(base_ + words_.size(), o.base_ + o.words_.size());
  for (size_t w = from; w < to; ++w) {
    uint64_t& mine = words_[w - base_];
    const uint64_t theirs = o.words_[w - o.base_];
    count_ -= size_t(std::popcount(theirs & mine));
    mine &= ~theirs;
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
  if (a.count_ == 0)
    return true;
  // Every member of a lies in a's stretch: equal there and equal counts
  // leave b no member elsewhere.
  for (size_t w = 0; w < a.words_.size(); ++w)
    if (a.words_[w] != b.Word(a.base_ + w))
      return false;
  return true;
}

bool operator==(const twElementSet& a, const std::set<int>& b)
{
  if (a.size() != b.size())
    return false;
  // Equal sizes keep it from being read past the end of b.
  auto it = b.begin();
  for (const int i : a)
    if (i != *it++)
      return false;
  return true;
}

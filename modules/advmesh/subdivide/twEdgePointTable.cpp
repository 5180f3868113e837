#include "twEdgePointTable.h"

#include <algorithm>
#include <bit>

namespace twEdgePointTableDetail {

// Slots are kept at most this full (num / den): the probes stay short.
constexpr size_t kLoadNum = 2;
constexpr size_t kLoadDen = 3;
constexpr size_t kSmallest = 16;
constexpr int kScaleBits = 16;
// Slots passed over while entering keys (per expected entry), beyond
// which the vertex order is taken to crowd them: a vertex with a fan of
// a thousand edges costs half a million, one with millions would cost
// their square.
constexpr size_t kProbesPerEntry = 4;
constexpr size_t kProbeAllowance = 1 << 16;

size_t SlotsFor(size_t entries)
{
  const size_t wanted = entries * kLoadDen / kLoadNum + 1;
  return std::bit_ceil(wanted < kSmallest ? kSmallest : wanted);
}

}  // namespace twEdgePointTableDetail

size_t twEdgePointTable::Home(const twEdgeKey& key) const
{
  using namespace twEdgePointTableDetail;
  if (scale_ != 0)
    return size_t((uint64_t(uint32_t(key.lo)) * scale_) >> kScaleBits) & mask_;
  // Fibonacci hashing: consecutive vertex pairs spread over the whole
  // table.
  const uint64_t packed = (uint64_t(uint32_t(key.hi)) << 32) | uint32_t(key.lo);
  return size_t((packed * 0x9E3779B97F4A7C15ull) >> shift_);
}

void twEdgePointTable::Reserve(size_t edges, size_t vertices)
{
  using namespace twEdgePointTableDetail;
  entries_.reserve(edges);
  expected_ = edges;
  vertices_ = vertices;
  const size_t slots = SlotsFor(edges);
  if (slots > slots_.size())
    Rehash(slots);
}

void twEdgePointTable::Rehash(size_t slots)
{
  using namespace twEdgePointTableDetail;
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(slots, Slot{0, 0, kFree});
  mask_ = slots - 1;
  shift_ = 64 - std::countr_zero(slots);
  scale_ = vertices_ > 0 ? std::max<uint64_t>(1, (uint64_t(slots) << kScaleBits) / vertices_) : 0;
  for (const Slot& s : old) {
    if (s.entry == kFree)
      continue;
    size_t at = Home(twEdgeKey::AsGiven(s.lo, s.hi));
    while (slots_[at].entry != kFree)
      at = (at + 1) & mask_;
    slots_[at] = s;
  }
}

twEdgePoint& twEdgePointTable::operator[](const twEdgeKey& key)
{
  using namespace twEdgePointTableDetail;
  if (slots_.empty() || (entries_.size() + 1) * kLoadDen > slots_.size() * kLoadNum)
    Rehash(SlotsFor((entries_.size() + 1) * 2));
  size_t at = Home(key);
  size_t run = 0;
  while (slots_[at].entry != kFree) {
    if (slots_[at].lo == key.lo && slots_[at].hi == key.hi)
      return entries_[slots_[at].entry];
    at = (at + 1) & mask_;
    ++run;
  }
  slots_[at] = Slot{key.lo, key.hi, uint32_t(entries_.size())};
  probes_ += run;
  if (scale_ != 0 && probes_ > kProbesPerEntry * std::max(entries_.size(), expected_) + kProbeAllowance) {
    vertices_ = 0;
    Rehash(slots_.size());
  }
  return entries_.emplace_back();
}

const twEdgePoint* twEdgePointTable::Find(const twEdgeKey& key) const
{
  if (slots_.empty())
    return nullptr;
  size_t at = Home(key);
  while (slots_[at].entry != kFree) {
    if (slots_[at].lo == key.lo && slots_[at].hi == key.hi)
      return &entries_[slots_[at].entry];
    at = (at + 1) & mask_;
  }
  return nullptr;
}

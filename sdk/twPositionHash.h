#pragma once
// Finds elements whose stored vector equals a given one within a tolerance:
// coincident points, duplicate UV values.  A multimap from the low 32 bits of
// twVec3f::Hash / twVec2f::Hash to element indices; entries with equal keys
// keep their insertion order.  Entries are never removed one by one: a value
// that changed leaves its old entry behind, which is harmless because every
// lookup compares the element's current value, read through a callable.
//
// The key is no spatial grid: only values with the identical key are ever
// compared, so two nearly equal values on either side of a key step never
// find each other, whatever the tolerance.

#include "twVec2.h"
#include "twVec3.h"

#include <cmath>
#include <cstdint>
#include <vector>

class twPositionHash {
public:
  static uint32_t Key(const twVec3f& v) { return static_cast<uint32_t>(v.Hash()); }
  static uint32_t Key(const twVec2f& v) { return static_cast<uint32_t>(v.Hash()); }

  void Insert(uint32_t key, int index);
  void Clear();
  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }

  // Calls visit(index) for the entries of key in insertion order until it
  // returns true; returns that index, or -1.
  template <class Visit>
  int FindFirst(uint32_t key, Visit&& visit) const
  {
    for (uint32_t e = Head(key); e != kNone; e = entries_[e].next)
      if (visit(entries_[e].index))
        return entries_[e].index;
    return -1;
  }

  // The first element, in insertion order, whose current value (value(i) ->
  // twVec3f) differs from v by less than tol in every component.
  template <class Value>
  int Find3(const twVec3f& v, double tol, Value&& value) const
  {
    return FindFirst(Key(v), [&](int i) { return Near3(value(i), v, tol); });
  }

  template <class Value>
  int Find2(const twVec2f& v, double tol, Value&& value) const
  {
    return FindFirst(Key(v), [&](int i) {
      const twVec2f w = value(i);
      return std::fabs(double(w.x) - v.x) < tol && std::fabs(double(w.y) - v.y) < tol;
    });
  }

  // As Find3, and the element's normal (normal(i) -> twVec3f) . n > minDot.
  template <class Value, class Normal>
  int Find3WithNormal(const twVec3f& p, const twVec3f& n, double tol, double minDot, Value&& value,
                      Normal&& normal) const
  {
    return FindFirst(Key(p), [&](int i) {
      if (!Near3(value(i), p, tol))
        return false;
      const twVec3f m = normal(i);
      return double(m.x) * n.x + double(m.y) * n.y + double(m.z) * n.z > minDot;
    });
  }

private:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  struct Entry {
    int index;
    uint32_t next;  // next entry with the same key, kNone at the end
  };
  struct Slot {
    uint32_t key;
    uint32_t head = kNone;  // kNone: the slot is free
    uint32_t tail = kNone;
  };

  static bool Near3(const twVec3f& w, const twVec3f& v, double tol)
  {
    return std::fabs(double(w.x) - v.x) < tol && std::fabs(double(w.y) - v.y) < tol &&
           std::fabs(double(w.z) - v.z) < tol;
  }

  uint32_t Head(uint32_t key) const;
  uint32_t SlotOf(uint32_t key) const;
  void Grow();

  // Open addressing, linear probing, at most half full; each slot chains its
  // entries oldest first through entries_.
  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  uint32_t usedSlots_ = 0;
};

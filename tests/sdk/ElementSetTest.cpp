// The selection's element set against std::set<int> as the oracle: every
// case runs the same operations on both and compares the members in order,
// the size, membership and the searches.

#include "twElementSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace {

// splitmix64: the same sequence on every machine.
uint64_t Next(uint64_t& state)
{
  // Unsigned arithmetic wraps by definition, so the sequence depends on the starting state alone.
  // The caller keeps that state, and each call advances it.
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Compares one set with its oracle through every way of reading it. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void ExpectSame(const twElementSet& set, const std::set<int>& oracle)
{
  ASSERT_EQ(set.size(), oracle.size());
  EXPECT_EQ(set.empty(), oracle.empty());
  EXPECT_EQ(set.ToVector(), std::vector<int>(oracle.begin(), oracle.end()));
  EXPECT_EQ(set.ToStdSet(), oracle);
  // Both operand orders are tried, since each may resolve to a different operator.
  EXPECT_TRUE(set == oracle);
  EXPECT_TRUE(oracle == set);
  // An empty set has no first or last member to ask for.
  if (!oracle.empty()) {
    EXPECT_EQ(set.front(), *oracle.begin());
    EXPECT_EQ(set.back(), *oracle.rbegin());
  }
  // Searches at and around a few members, and past the last.
  std::vector<int> probes = {0, 1, 63, 64, 65, 1 << 20};
  size_t k = 0;
  for (const int i : oracle) {
    // Samples the members evenly to keep large cases quick. 100000 members give a step of 6250 and
    // so 16 samples, while fewer than 32 give a step of 1 and all of them are probed.
    if (k++ % std::max<size_t>(1, oracle.size() / 16) == 0)
      probes.insert(probes.end(), {i - 1, i, i + 1});
  }
  for (const int p : probes) {
    // Member 0 adds the probe -1, which is no valid index.
    if (p < 0)
      continue;
    EXPECT_EQ(set.count(p), oracle.count(p)) << p;
    const auto low = oracle.lower_bound(p);
    // Both searches must agree on reaching the end before either result is read, since an end
    // iterator must not be dereferenced.
    EXPECT_EQ(set.lower_bound(p) == set.end(), low == oracle.end()) << p;
    if (low != oracle.end()) {
      EXPECT_EQ(*set.lower_bound(p), *low) << p;
    }
    const auto high = oracle.upper_bound(p);
    if (high != oracle.end()) {
      EXPECT_EQ(*set.upper_bound(p), *high) << p;
    }
    EXPECT_EQ(set.find(p) == set.end(), !oracle.count(p)) << p;
  }
}

// Applies the same changes to the set and to its oracle. Return values are checked inside the
// function, because the comparison afterwards sees only the final members.
struct Case {
  const char* name;
  std::function<void(twElementSet&, std::set<int>&)> run;
};

TEST(ElementSetTest, AgreesWithAnOrderedSetOfInt)
{
  const Case cases[] = {
      {"empty", [](twElementSet&, std::set<int>&) {}},
      {"one element",
       [](twElementSet& s, std::set<int>& o) {
         EXPECT_TRUE(s.insert(5).second);
         o.insert(5);
       }},
      {"index 0",
       [](twElementSet& s, std::set<int>& o) {
         s.insert(0);
         o.insert(0);
       }},
      {"the largest index of a 20M-element scan alone",
       [](twElementSet& s, std::set<int>& o) {
         s.insert(19999999);
         o.insert(19999999);
         EXPECT_EQ(*s.begin(), 19999999);
       }},
      {"word edges",
       [](twElementSet& s, std::set<int>& o) {
         // 63 and 64, 127 and 128, and 191 and 192 lie on either side of a 64-bit word boundary. 0
         // comes late, so the order of insertion is not the order of the members.
         for (int i : {63, 64, 127, 128, 0, 191, 192}) {
           s.insert(i);
           o.insert(i);
         }
       }},
      {"dense",
       [](twElementSet& s, std::set<int>& o) {
         // The end is exclusive: this adds 0 to 99999.
         s.InsertRange(0, 100000);
         for (int i = 0; i < 100000; ++i)
           o.insert(i);
       }},
      {"sparse over 10M",
       [](twElementSet& s, std::set<int>& o) {
         uint64_t state = 7;
         for (int k = 0; k < 2000; ++k) {
           // A number drawn twice goes to both sides and must count once in each.
           const int i = int(Next(state) % 10000000);
           s.insert(i);
           o.insert(i);
         }
       }},
      {"bulk with duplicates and negatives",
       [](twElementSet& s, std::set<int>& o) {
         const std::vector<int> list = {9, 3, 3, -4, 200, 9, 0, 64, 64, 1000};
         s.InsertList(list);
         for (int i : list)
           if (i >= 0)
             o.insert(i);
         // Negative numbers are refused, here as in the list above, and leave the set as it was.
         EXPECT_FALSE(s.insert(-1).second);
       }},
      {"erase of absent elements",
       [](twElementSet& s, std::set<int>& o) {
         s.InsertList({1, 2, 3});
         o = {1, 2, 3};
         EXPECT_EQ(s.erase(7), 0u);
         // An index far above anything held counts as absent, like 7, and so does a negative one.
         EXPECT_EQ(s.erase(1 << 24), 0u);
         EXPECT_EQ(s.erase(-3), 0u);
         EXPECT_EQ(s.erase(2), 1u);
         o.erase(2);
         // Lists may name absent, repeated and negative elements. Only 3 goes, which leaves {1}.
         s.EraseList(std::vector<int>{50, 3, 3, -1});
         o.erase(3);
       }},
      {"iteration order after mixed inserts and erases",
       [](twElementSet& s, std::set<int>& o) {
         uint64_t state = 11;
         for (int k = 0; k < 20000; ++k) {
           const int i = int(Next(state) % 5000);
           // About one step in three erases. With 5000 possible indices over 20000 steps, both
           // calls meet present as well as absent elements.
           if (Next(state) % 3 == 0) {
             EXPECT_EQ(s.erase(i), o.erase(i));
           } else {
             EXPECT_EQ(s.insert(i).second, o.insert(i).second);
           }
         }
       }},
      {"ranges",
       [](twElementSet& s, std::set<int>& o) {
         s.InsertRange(10, 300);
         // The hole runs from 60 to 139, so it starts in the first 64-bit word, covers the second
         // and ends in the third. The range below starts at -5 and is cut to 0, 1 and 2.
         s.EraseRange(60, 140);
         s.InsertRange(-5, 3);
         for (int i = 10; i < 300; ++i)
           if (i < 60 || i >= 140)
             o.insert(i);
         for (int i = 0; i < 3; ++i)
           o.insert(i);
       }},
      {"union and difference with another set",
       [](twElementSet& s, std::set<int>& o) {
         s.InsertList({1, 70, 500});
         twElementSet other{70, 71, 9000};
         s.InsertSet(other);
         // The union is {1, 70, 71, 500, 9000}. This takes out 1 and 9000 and ignores 12345, and
         // the next line removes 500 to leave {70, 71}.
         s.EraseSet(twElementSet{1, 9000, 12345});
         s.EraseSet(std::set<int>{500});
         o = {70, 71};
       }},
      {"erase while walking, through the iterator",
       [](twElementSet& s, std::set<int>& o) {
         s.InsertRange(0, 200);
         // Erasing returns the iterator to the next member, so the loop steps forward itself only
         // when it keeps one.
         for (auto it = s.begin(); it != s.end();)
           it = *it % 3 == 0 ? s.erase(it) : std::next(it);
         for (int i = 0; i < 200; ++i)
           if (i % 3 != 0)
             o.insert(i);
       }},
      {"stretches far apart: inserts below, unions, differences and ranges across them",
       [](twElementSet& s, std::set<int>& o) {
         // 5000000 is a multiple of 64, so the first two share a word, as its lowest and highest
         // bit, and 5000064 opens the next one.
         s.InsertList({5000000, 5000063, 5000064});
         s.insert(4000000);
         s.InsertRange(4999990, 5000010);
         twElementSet low{7, 64, 130};
         twElementSet high{6000000, 5000064};
         s.InsertSet(low);
         s.InsertSet(high);
         s.EraseSet(twElementSet{64, 5000000, 9000000});
         // Removes just 4000000, the member that was added below all the others.
         s.EraseRange(3999999, 4000001);
         for (int i = 4999990; i < 5000010; ++i)
           o.insert(i);
         // Has to follow the loop, which has just put 5000000 into the oracle.
         o.erase(5000000);
         o.insert({5000063, 5000064, 7, 130, 6000000});
       }},
      {"descending inserts, one by one",
       [](twElementSet& s, std::set<int>& o) {
         // Each new index lies below every member so far, so the set has to extend downwards each
         // time.
         for (int i = 300000; i >= 0; i -= 97) {
           s.insert(i);
           o.insert(i);
         }
       }},
      {"cleared and refilled",
       [](twElementSet& s, std::set<int>& o) {
         s.InsertRange(0, 5000);
         s.clear();
         // Clearing gives the words back, not only the members, and the set must still accept
         // inserts afterwards.
         EXPECT_EQ(s.MemoryBytes(), 0u);
         s.insert(42);
         o = {42};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twElementSet set;
    std::set<int> oracle;
    c.run(set, oracle);
    ExpectSame(set, oracle);
    // A saved copy and a restore give the same members.
    const twElementSet saved = set;
    // Assigns over an existing set, while the line above copies into a new one.
    twElementSet restored;
    restored = saved;
    EXPECT_TRUE(restored == set);
    ExpectSame(twElementSet(oracle), oracle);
  }
}

TEST(ElementSetTest, EqualityLooksAtMembersNotAtTheWordsHeld)
{
  twElementSet grown;
  grown.insert(1 << 20);
  // Leaves a set with no members that may still hold words from high up. Equality must not see
  // them.
  grown.erase(1 << 20);
  grown.insert(3);
  EXPECT_TRUE(grown == twElementSet{3});
  EXPECT_FALSE(grown == twElementSet{4});
  EXPECT_FALSE(grown == twElementSet{});
  grown.shrink_to_fit();
  // 3 lies in the first word, so a single word is enough.
  EXPECT_EQ(grown.MemoryBytes(), sizeof(uint64_t));
}

TEST(ElementSetTest, MembersHighUpCostWordsForTheirOwnStretchOnly)
{
  twElementSet set;
  // These lie in words 312500 to 312510, a span of 11. The limit of 16 leaves some slack, while
  // words counted from index 0 would number over 300000.
  set.InsertList({20000000, 20000640, 20000100});
  EXPECT_LE(set.MemoryBytes(), 16 * sizeof(uint64_t));
  twElementSet copy;
  // A union into an empty set must also start at the other set's first word, not at index 0.
  copy.InsertSet(set);
  EXPECT_LE(copy.MemoryBytes(), 16 * sizeof(uint64_t));
  EXPECT_TRUE(copy == set);
  EXPECT_FALSE(copy == twElementSet{20000000});
}

TEST(ElementSetTest, TenMillionElementsCostABitEach)
{
  twElementSet set;
  set.InsertRange(0, 10000000);
  EXPECT_EQ(set.size(), 10000000u);
  // One bit per element is 1250000 bytes, with 64 more allowed for rounding.
  EXPECT_LE(set.MemoryBytes(), 10000000u / 8 + 64);
  size_t seen = 0;
  int last = -1;
  for (const int i : set) {
    // Stops at the first gap, so a broken walk gives one failure that shows how far it got, not
    // millions of them.
    if (i != last + 1)
      break;
    last = i;
    ++seen;
  }
  EXPECT_EQ(seen, 10000000u);
}

}  // namespace

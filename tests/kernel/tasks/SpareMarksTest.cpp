// The listing of marked elements that the selection walks hand their
// results through: every index holding the asked value, ascending, and no
// other, wherever the range starts and ends against the eight-byte words
// and whatever the other marks around them are.

#include "twSpareMarks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace twSpareMarksTestDetail {

std::vector<int> Expected(const twSpareMarks::Array& marks, int from, int to, uint8_t value)
{
  std::vector<int> out;
  for (int i = from < 0 ? 0 : from; i < to && i < static_cast<int>(marks.size()); ++i)
    if (marks[i] == value)
      out.push_back(i);
  return out;
}

}  // namespace twSpareMarksTestDetail

namespace {

using twSpareMarksTestDetail::Expected;

TEST(SpareMarksTest, AppendMarkedListsExactlyTheIndicesHoldingTheValue)
{
  // Marks that differ from the value in one bit only (1 against 3, 2
  // against 3, 0x80 against 0) and runs crossing word boundaries.
  twSpareMarks::Array marks(37, 0);
  for (const int i : {0, 1, 7, 8, 9, 15, 16, 23, 30, 31, 32, 36})
    marks[i] = 3;
  for (const int i : {2, 10, 17, 33})
    marks[i] = 1;
  for (const int i : {3, 11, 24})
    marks[i] = 2;
  marks[12] = 0x80;
  marks[25] = 0x83;
  struct Case {
    int from, to;
    uint8_t value;
  };
  const Case cases[] = {{0, 37, 3}, {0, 37, 1}, {0, 37, 2}, {1, 36, 3},  {7, 9, 3},    {-5, 100, 3},
                        {5, 5, 3},  {9, 8, 3},  {0, 37, 0x80}, {3, 29, 3}, {0, 37, 0x83}};
  for (const Case& c : cases) {
    std::vector<int> got;
    twSpareMarks::AppendMarked(marks, c.from, c.to, c.value, got);
    EXPECT_EQ(got, Expected(marks, c.from, c.to, c.value)) << c.from << ".." << c.to << " value " << int(c.value);
  }

  // What the output already holds stays in front.
  std::vector<int> got{-1};
  twSpareMarks::AppendMarked(marks, 0, 37, 2, got);
  EXPECT_EQ(got, (std::vector<int>{-1, 3, 11, 24}));
}

TEST(SpareMarksTest, AppendMarkedAgreesWithAPlainLoopOnRandomMarks)
{
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    twSpareMarks::Array marks(1 + random() % 200, 0);
    for (uint8_t& m : marks)
      if (random() % 3 == 0)
        m = static_cast<uint8_t>(random() % 4);
    const int from = static_cast<int>(random() % (marks.size() + 4)) - 2;
    const int to = static_cast<int>(random() % (marks.size() + 4));
    const uint8_t value = static_cast<uint8_t>(1 + random() % 3);
    std::vector<int> got;
    twSpareMarks::AppendMarked(marks, from, to, value, got);
    ASSERT_EQ(got, Expected(marks, from, to, value)) << "round " << round;
  }
}

}  // namespace

#pragma once
// Mark arrays (a byte per vertex or face, zero for unmarked) kept on each
// thread for the next selection walk, so that a brush step costs what it
// meets rather than an array the size of the mesh.  An array comes back
// all zero: Give clears what the walk marked before keeping it.

#include <cstddef>
#include <cstdint>
#include <vector>

class twSpareMarks {
public:
  using Array = std::vector<uint8_t>;

  // An all-zero array of at least count bytes (at least one); only the
  // first count are the caller's to mark.
  static Array Take(int count);
  // Keeps the array for this thread once the elements listed in `touched`
  // are zero again; the whole array is cleared instead when they are a
  // large share of its count elements.
  static void Give(Array&& array, const std::vector<int>& touched, int count);

  // Appends to `out`, ascending, every index in [from, to) whose mark is
  // `value` (not zero); runs of unmarked bytes are skipped a word at a time.
  static void AppendMarked(const Array& marks, int from, int to, uint8_t value, std::vector<int>& out);
  // Whether listing `members` marked elements spread over `span` indices
  // costs less by a scan of their marks than by sorting them: a sort pays
  // some ten comparisons per member (6 to 7 ns each for a brush's few
  // hundred to thousands), the scan reads eight marks at a time (about
  // 0.1 ns a mark), so the two break even near 70 marks per member.
  static bool ScanBeatsSort(size_t members, int span)
  {
    return span >= 0 && static_cast<size_t>(span) <= members * kScanPerMember;
  }

private:
  static constexpr size_t kScanPerMember = 64;
  static std::vector<Array>& Spare();
};

#pragma once
// Mark arrays (a byte per vertex or face, zero for unmarked) kept on each
// thread for the next selection walk, so that a brush step costs what it
// meets rather than an array the size of the mesh.  An array comes back
// all zero: Give clears what the walk marked before keeping it.

#include <cstdint>
#include <vector>

class twSpareMarks {
public:
  using Array = std::vector<uint8_t>;

  // An all-zero array of count bytes (at least one).
  static Array Take(int count);
  // Keeps the array for this thread once the elements listed in `touched`
  // are zero again; the whole array is cleared instead when they are a
  // large share of its count elements.
  static void Give(Array&& array, const std::vector<int>& touched, int count);

private:
  static std::vector<Array>& Spare();
};

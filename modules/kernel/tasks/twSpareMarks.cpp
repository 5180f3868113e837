#include "twSpareMarks.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

std::vector<twSpareMarks::Array>& twSpareMarks::Spare()
{
  // A walk has only a few arrays alive at a time on its thread.
  thread_local std::vector<Array> spare;
  return spare;
}

twSpareMarks::Array twSpareMarks::Take(int count)
{
  std::vector<Array>& spare = Spare();
  Array array;
  if (!spare.empty()) {
    array = std::move(spare.back());
    spare.pop_back();
  }
  // Growing zero-fills the new tail; what is kept is zero already.  An
  // array is never cut to the count asked for: the walks of one step ask
  // for vertex and face counts in turn, and cutting a face array down for
  // the vertices would have the next face walk zero-fill its tail again.
  const size_t wanted = static_cast<size_t>(count > 0 ? count : 1);
  if (array.size() < wanted)
    array.resize(wanted);
  return array;
}

void twSpareMarks::Give(Array&& array, const std::vector<int>& touched, int count)
{
  // Only the first count bytes were handed out; the rest is zero still.
  const size_t handed = std::min(array.size(), static_cast<size_t>(count > 0 ? count : 0));
  if (touched.size() * 8 >= handed)
    std::fill_n(array.begin(), handed, uint8_t(0));
  else
    for (const int element : touched)
      array[static_cast<size_t>(element)] = 0;
  Spare().push_back(std::move(array));
}

void twSpareMarks::AppendMarked(const Array& marks, int from, int to, uint8_t value, std::vector<int>& out)
{
  from = std::max(from, 0);
  to = std::min(to, static_cast<int>(marks.size()));
  const uint8_t* m = marks.data();
  // Eight marks at a time: the bytes equal to `value` are the zero bytes
  // of the word xor the value in every byte, found exactly (no carry runs
  // from one byte into the next) and listed lowest first.  A brush's marks
  // lie in runs a few dozen long between long stretches of zeros.
  static_assert(std::endian::native == std::endian::little, "byte k of the word is mark i + k");
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t pattern = 0x0101010101010101ull * value;
  int i = from;
  for (; to - i >= 8; i += 8) {
    uint64_t word;
    std::memcpy(&word, m + i, sizeof word);
    if (word == 0)
      continue;
    const uint64_t x = word ^ pattern;
    uint64_t equal = ~(((x & kLow7) + kLow7) | x | kLow7);
    while (equal != 0) {
      const int bit = std::countr_zero(equal);
      out.push_back(i + bit / 8);
      equal &= equal - 1;
    }
  }
  for (; i < to; ++i)
    if (m[i] == value)
      out.push_back(i);
}

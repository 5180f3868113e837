#include "twSpareMarks.h"

#include <algorithm>
#include <cstddef>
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
  // Growing zero-fills the new tail; what is kept is zero already.
  array.resize(static_cast<size_t>(count > 0 ? count : 1));
  return array;
}

void twSpareMarks::Give(Array&& array, const std::vector<int>& touched, int count)
{
  if (touched.size() * 8 >= static_cast<size_t>(count))
    std::fill(array.begin(), array.end(), uint8_t(0));
  else
    for (const int element : touched)
      array[static_cast<size_t>(element)] = 0;
  Spare().push_back(std::move(array));
}

#pragma once
// Sorting the short index lists of one vertex (its faces, its ring) many
// times over: a list of a handful is sorted in place by insertion, which
// the library's sort would do only after a call per element moved; longer
// lists go to the library.

#include <algorithm>
#include <vector>

// The values ascending, each once.
inline void twSortUnique(std::vector<int>& values)
{
  constexpr size_t kShort = 24;
  if (values.size() > kShort) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return;
  }
  // The sorted values grow at the front, over entries already read.
  size_t n = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const int value = values[i];
    size_t at = n;
    while (at > 0 && values[at - 1] > value)
      --at;
    if (at > 0 && values[at - 1] == value)
      continue;
    for (size_t k = n; k > at; --k)
      values[k] = values[k - 1];
    values[at] = value;
    ++n;
  }
  values.resize(n);
}

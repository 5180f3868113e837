#include "twVertexFaceTable.h"

#include "twTriSet.h"

#include <algorithm>

void twVertexFaceTable::Build(twTriSet& faces)
{
  const int count = faces.GetNumElements();
  corners_.assign(count, {-1, -1, -1});
  int vertices = 0;
  for (int f = 0; f < count; ++f) {
    if (!faces.IsElementUsed(f))
      continue;
    const int* v = faces.GetFaceVertices(f);
    if (!v || v[0] < 0 || v[1] < 0 || v[2] < 0)
      continue;
    corners_[f] = {v[0], v[1], v[2]};
    vertices = std::max({vertices, v[0] + 1, v[1] + 1, v[2] + 1});
  }
  offsets_.assign(vertices + 1, 0);
  for (const auto& c : corners_)
    if (c[0] >= 0)
      for (const int v : c)
        ++offsets_[v + 1];
  for (int v = 0; v < vertices; ++v)
    offsets_[v + 1] += offsets_[v];
  faces_.assign(offsets_.back(), 0);
  std::vector<int> next(offsets_.begin(), offsets_.end() - 1);
  for (int f = 0; f < count; ++f)
    if (corners_[f][0] >= 0)
      for (const int v : corners_[f])
        faces_[next[v]++] = f;
}

std::span<const int> twVertexFaceTable::Faces(int vertex) const
{
  if (vertex < 0 || vertex >= NumVertices())
    return {};
  return {faces_.data() + offsets_[vertex], faces_.data() + offsets_[vertex + 1]};
}

bool twVertexFaceTable::IsClosedFan(int vertex) const
{
  const auto around = Faces(vertex);
  const size_t n = around.size();
  if (n < 3)
    return false;
  // The rim of the fan: per face the two corners other than the vertex.
  std::vector<std::array<int, 2>> rim;
  rim.reserve(n);
  for (const int f : around) {
    const auto& c = corners_[f];
    std::array<int, 2> r{};
    int k = 0;
    for (const int v : c)
      if (v != vertex) {
        if (k == 2)
          return false;
        r[k++] = v;
      }
    if (k != 2 || r[0] == r[1])
      return false;
    rim.push_back(r);
  }
  // Walk around the rim: each rim vertex must lead to exactly one other
  // face, and the walk must come back to the first face after all of them.
  size_t current = 0;
  int exit = rim[0][1];
  for (size_t steps = 1; steps <= n; ++steps) {
    size_t found = n;
    for (size_t j = 0; j < n; ++j) {
      if (j == current || (rim[j][0] != exit && rim[j][1] != exit))
        continue;
      if (found != n)
        return false;  // three faces on one edge
      found = j;
    }
    if (found == n)
      return false;  // an open edge
    const int entry = exit;
    exit = rim[found][0] == entry ? rim[found][1] : rim[found][0];
    current = found;
    if (current == 0)
      return steps == n && entry == rim[0][0];
  }
  return false;
}

#include "twFaceIslands.h"

#include "twIndexedSetImpl.h"
#include "twTriSet.h"
#include "twVertexFaceTable.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kTriples = 27;  // the face set's vertex triples
constexpr int kFlags = 0;     // the element flags

// A root's parent entry is negative: -1 while the islands are being joined,
// then -2 - island once its island is numbered, so no second per-vertex
// array is needed for the numbers.
int Root(std::vector<int>& parent, int v)
{
  while (parent[v] >= 0) {
    const int up = parent[v];
    if (parent[up] >= 0)
      parent[v] = parent[up];
    v = up;
  }
  return v;
}

// Union-find over the vertices of the faces `corners` gives (null for a
// face not in use), then the islands numbered in the order of their lowest
// face.
template <class Corners>
void Label(int count, int vertices, Corners corners, std::vector<int>& labels, std::vector<int>& sizes)
{
  labels.assign(count, -1);
  std::vector<int> parent(vertices, -1);
  for (int f = 0; f < count; ++f) {
    const int* v = corners(f);
    if (!v)
      continue;
    const int a = Root(parent, v[0]);
    for (int k = 1; k < 3; ++k) {
      const int b = Root(parent, v[k]);
      if (a != b)
        parent[b] = a;
    }
  }
  for (int f = 0; f < count; ++f) {
    const int* v = corners(f);
    if (!v)
      continue;
    int& root = parent[Root(parent, v[0])];
    if (root == -1) {
      root = -2 - static_cast<int>(sizes.size());
      sizes.push_back(0);
    }
    const int island = -2 - root;
    labels[f] = island;
    ++sizes[island];
  }
}

}  // namespace

// Islands need the corners only: the set's triples and flags are read in
// place rather than through a vertex-to-face table, whose face lists would
// be built for nothing.  A face is in use as the table counts it: used,
// with three corners of no negative index.
twFaceIslands::twFaceIslands(twTriSet& faces)
{
  const int count = faces.GetNumElements();
  const auto* triples = static_cast<const int*>(faces.GetAttributeData(kTriples));
  const auto* flags = static_cast<const uint8_t*>(faces.GetAttributeData(kFlags));
  if (count <= 0 || !triples || !flags) {
    labels_.assign(std::max(count, 0), -1);
    return;
  }
  const auto corners = [&](int f) -> const int* {
    const int* v = triples + 3 * static_cast<size_t>(f);
    return (flags[f] & twIndexedSetImpl::kUsed) && v[0] >= 0 && v[1] >= 0 && v[2] >= 0 ? v : nullptr;
  };
  int vertices = 0;
  for (int f = 0; f < count; ++f)
    if (const int* v = corners(f))
      vertices = std::max({vertices, v[0] + 1, v[1] + 1, v[2] + 1});
  Label(count, vertices, corners, labels_, sizes_);
}

twFaceIslands::twFaceIslands(const twVertexFaceTable& table)
{
  Label(table.NumFaces(), table.NumVertices(),
        [&](int f) { return table.IsFaceUsed(f) ? table.Corners(f).data() : nullptr; }, labels_, sizes_);
}

std::vector<int> twFaceIslands::FacesOfIslandsBelow(double limit) const
{
  std::vector<int> out;
  for (int f = 0; f < NumFaces(); ++f)
    if (labels_[f] >= 0 && sizes_[labels_[f]] < limit)
      out.push_back(f);
  return out;
}

#include "twFaceIslands.h"

#include "twTriSet.h"
#include "twVertexFaceTable.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int kTriples = 27;  // the face set's vertex triples

int Root(std::vector<int>& parent, int v)
{
  while (parent[v] != v) {
    parent[v] = parent[parent[v]];
    v = parent[v];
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
  std::vector<int> parent(vertices);
  std::iota(parent.begin(), parent.end(), 0);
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
  std::vector<int> islandOfRoot(vertices, -1);
  for (int f = 0; f < count; ++f) {
    const int* v = corners(f);
    if (!v)
      continue;
    int& island = islandOfRoot[Root(parent, v[0])];
    if (island < 0) {
      island = static_cast<int>(sizes.size());
      sizes.push_back(0);
    }
    labels[f] = island;
    ++sizes[island];
  }
}

}  // namespace

// Islands need the corners only: the set's triples are read in place
// rather than through a vertex-to-face table, whose face lists would be
// built for nothing.  A face is in use as the table counts it: used, with
// three corners of no negative index.
twFaceIslands::twFaceIslands(twTriSet& faces)
{
  const int count = faces.GetNumElements();
  const auto* triples = static_cast<const int*>(faces.GetAttributeData(kTriples));
  if (count <= 0 || !triples) {
    labels_.assign(std::max(count, 0), -1);
    return;
  }
  std::vector<char> used(count, 0);
  int vertices = 0;
  for (int f = 0; f < count; ++f) {
    const int* v = triples + 3 * static_cast<size_t>(f);
    if (!faces.IsElementUsed(f) || v[0] < 0 || v[1] < 0 || v[2] < 0)
      continue;
    used[f] = 1;
    vertices = std::max({vertices, v[0] + 1, v[1] + 1, v[2] + 1});
  }
  Label(count, vertices, [&](int f) { return used[f] ? triples + 3 * static_cast<size_t>(f) : nullptr; }, labels_,
        sizes_);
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

#include "twFaceIslands.h"

#include "twTriSet.h"
#include "twVertexFaceTable.h"

#include <algorithm>
#include <numeric>

namespace {

int Root(std::vector<int>& parent, int v)
{
  while (parent[v] != v) {
    parent[v] = parent[parent[v]];
    v = parent[v];
  }
  return v;
}

}  // namespace

twFaceIslands::twFaceIslands(twTriSet& faces) : twFaceIslands(twVertexFaceTable(faces)) {}

twFaceIslands::twFaceIslands(const twVertexFaceTable& table)
{
  const int count = table.NumFaces();
  const int vertices = table.NumVertices();
  labels_.assign(count, -1);
  std::vector<int> parent(vertices);
  std::iota(parent.begin(), parent.end(), 0);
  for (int f = 0; f < count; ++f) {
    if (!table.IsFaceUsed(f))
      continue;
    const auto& v = table.Corners(f);
    const int a = Root(parent, v[0]);
    for (int k = 1; k < 3; ++k) {
      const int b = Root(parent, v[k]);
      if (a != b)
        parent[b] = a;
    }
  }
  std::vector<int> islandOfRoot(vertices, -1);
  for (int f = 0; f < count; ++f) {
    if (!table.IsFaceUsed(f))
      continue;
    int& island = islandOfRoot[Root(parent, table.Corners(f)[0])];
    if (island < 0) {
      island = static_cast<int>(sizes_.size());
      sizes_.push_back(0);
    }
    labels_[f] = island;
    ++sizes_[island];
  }
}

std::vector<int> twFaceIslands::FacesOfIslandsBelow(double limit) const
{
  std::vector<int> out;
  for (int f = 0; f < NumFaces(); ++f)
    if (labels_[f] >= 0 && sizes_[labels_[f]] < limit)
      out.push_back(f);
  return out;
}

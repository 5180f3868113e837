/*
 * Splits a face set into islands of faces connected through shared vertices, using union-find over
 * vertex indices. The constructor joins the corners of each usable face, then numbers the roots in
 * face order and counts their faces. FacesOfIslandsBelow reads those labels and sizes.
 */
#include "twFaceIslands.h"

#include "twTriSet.h"

#include <algorithm>
#include <numeric>

namespace {

int Root(std::vector<int>& parent, int v)
{
  while (parent[v] != v) {
    // Pointing each passed vertex at its grandparent shortens the chain for later lookups.
    parent[v] = parent[parent[v]];
    v = parent[v];
  }
  return v;
}

}  // namespace

twFaceIslands::twFaceIslands(twTriSet& faces)
{
  const int count = faces.GetNumElements();
  labels_.assign(count, -1);
  std::vector<const int*> corners(count, nullptr);
  int vertices = 0;
  for (int f = 0; f < count; ++f) {
    if (!faces.IsElementUsed(f))
      continue;
    const int* v = faces.GetFaceVertices(f);
    if (!v || v[0] < 0 || v[1] < 0 || v[2] < 0)
      continue;
    corners[f] = v;
    vertices = std::max({vertices, v[0] + 1, v[1] + 1, v[2] + 1});
  }
  std::vector<int> parent(vertices);
  std::iota(parent.begin(), parent.end(), 0);
  for (const int* v : corners) {
    if (!v)
      continue;
    const int a = Root(parent, v[0]);
    for (int k = 1; k < 3; ++k) {
      const int b = Root(parent, v[k]);
      // Hanging b under a keeps a a root, so it stays valid for the third corner.
      if (a != b)
        parent[b] = a;
    }
  }
  std::vector<int> islandOfRoot(vertices, -1);
  for (int f = 0; f < count; ++f) {
    if (!corners[f])
      continue;
    int& island = islandOfRoot[Root(parent, corners[f][0])];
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
  // Unused or incomplete faces keep label -1 and must be skipped before sizes_ is indexed.
  for (int f = 0; f < NumFaces(); ++f)
    if (labels_[f] >= 0 && sizes_[labels_[f]] < limit)
      out.push_back(f);
  return out;
}

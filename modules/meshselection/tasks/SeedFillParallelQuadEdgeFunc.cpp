/*
 * Spreads an edge selection sideways across quads, breadth first, writing each newly met edge to
 * the mesh through twEdgeSelectionWriter. The first front is either the mesh's whole selection or
 * one start edge that has been checked against the mesh. A set of undirected keys keeps an edge
 * from entering a front twice, so closed rings end. Fronts are local to one Apply call;
 * startFound_ is what remains for the caller.
 */
#include "SeedFillParallelQuadEdgeFunc.h"

#include "twEdgeSelectionWriter.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <set>
#include <utility>

SeedFillParallelQuadEdgeFunc::SeedFillParallelQuadEdgeFunc(int meshIndex, int v0, int v1, bool select)
    : fromStart_(true), meshIndex_(meshIndex), v0_(v0), v1_(v1), select_(select)
{
}

void SeedFillParallelQuadEdgeFunc::Apply(int objectIndex)
{
  if (!mesh || (fromStart_ && objectIndex != meshIndex_))
    return;
  twTriSet* faces = mesh->GetTriSet();
  if (!faces)
    return;
  twEdgeSelectionWriter writer(*mesh);
  std::set<std::pair<int, int>> front;
  if (fromStart_) {
    if (!twEdgeSelectionWriter::IsMeshEdge(*mesh, v0_, v1_))
      return;
    startFound_ = true;
    front.emplace(v0_, v1_);
    writer.Set(v0_, v1_, select_);
  } else {
    for (const twEdgeKey& key : writer.Selected())
      front.emplace(key.lo, key.hi);
  }
  // Undirected: an edge selected as (b, a) is the edge (a, b).
  std::set<twEdgeKey> visited;
  for (const auto& [p, q] : front)
    visited.insert(twEdgeKey(p, q));

  while (!front.empty()) {
    std::set<std::pair<int, int>> next;
    for (const auto& [p, q] : front) {
      int quads[2];
      if (!mesh->FindQuadEdgeFaces(p, q, quads))
        continue;
      for (const int quad : quads) {
        // Negative: an open side or a triangle without a partner.
        bool isFirst = false;
        // The call is made for its return value, which tells whether the triangle has a quad
        // partner; isFirst is not read afterwards.
        if (quad < 0 || !faces->GetQuadInfo(quad, &isFirst))
          continue;
        int opposite[2];
        mesh->GetOppositeQuadEdge(opposite, p, q, quad);
        if (opposite[0] < 0 || opposite[1] < 0)
          continue;
        // The insert both tests and marks, so an edge reached from two quads joins one front only.
        if (!visited.insert(twEdgeKey(opposite[0], opposite[1])).second)
          continue;
        next.emplace(opposite[0], opposite[1]);
        writer.Set(opposite[0], opposite[1], fromStart_ ? select_ : true);
      }
    }
    front = std::move(next);
  }
}

/*
 * Extends an edge selection lengthwise, stepping through vertices where exactly four quad edges
 * meet. Apply picks one of three walks: FromSelection and Loop grow at both ends of each front
 * edge, while Walk follows one direction and records its vertices. They share ContinuingEdge to
 * find the next edge and a set of undirected keys to stop at edges already met.
 */
#include "SeedFillSerialQuadEdgeFunc.h"

#include "twEdgeSelectionWriter.h"
#include "twTriMesh.h"

#include <deque>
#include <set>
#include <utility>

namespace {

// The edge across `vertex` from (a, b), when the vertex has exactly four
// quad edges and (a, b) is one of them.
bool ContinuingEdge(twTriMesh& mesh, int vertex, int a, int b, std::pair<int, int>& out)
{
  std::vector<std::pair<int, int>> edges;
  mesh.GetQuadEdges(edges, vertex);
  if (edges.size() != 4)
    return false;
  const twEdgeKey given(a, b);
  for (size_t k = 0; k < 4; ++k)
    if (twEdgeKey(edges[k].first, edges[k].second) == given) {
      // Two places on is the edge across only while GetQuadEdges lists the edges in turn around
      // the vertex. With the given edge at k = 3 the pick is (3 + 2) % 4 = 1.
      out = edges[(k + 2) % 4];
      return true;
    }
  return false;
}

}  // namespace

SeedFillSerialQuadEdgeFunc::SeedFillSerialQuadEdgeFunc(int64_t budget) : budget_(budget) {}

SeedFillSerialQuadEdgeFunc::SeedFillSerialQuadEdgeFunc(int meshIndex, int v0, int v1, bool select, bool path,
                                                       int maxSteps)
    : fromStart_(true), pathWalk_(path), meshIndex_(meshIndex), v0_(v0), v1_(v1), select_(select),
      maxSteps_(maxSteps)
{
}

void SeedFillSerialQuadEdgeFunc::Apply(int objectIndex)
{
  if (!mesh)
    return;
  if (!fromStart_) {
    FromSelection();
    return;
  }
  if (objectIndex != meshIndex_ || !twEdgeSelectionWriter::IsMeshEdge(*mesh, v0_, v1_))
    return;
  startFound_ = true;
  if (pathWalk_)
    Walk();
  else
    Loop();
}

void SeedFillSerialQuadEdgeFunc::FromSelection()
{
  twEdgeSelectionWriter writer(*mesh);
  std::set<std::pair<int, int>> front;
  std::set<twEdgeKey> visited;
  for (const twEdgeKey& key : writer.Selected()) {
    front.emplace(key.lo, key.hi);
    visited.insert(twEdgeKey(key.lo, key.hi));
  }
  // Both budgets are tested between passes, so a pass that has begun runs to its end even when it
  // takes them below zero. A budget of 0 still allows one pass, and a negative one allows none.
  int64_t budgetA = budget_;
  int64_t budgetB = budget_;
  while (!front.empty() && budgetA >= 0 && budgetB >= 0) {
    std::set<std::pair<int, int>> next;
    for (const auto& [p, q] : front) {
      std::pair<int, int> edge;
      if (ContinuingEdge(*mesh, p, p, q, edge) && visited.insert(twEdgeKey(edge.first, edge.second)).second) {
        next.insert(edge);
        writer.Set(edge.first, edge.second, true);
        --budgetA;
      }
      if (ContinuingEdge(*mesh, q, p, q, edge) && visited.insert(twEdgeKey(edge.first, edge.second)).second) {
        next.insert(edge);
        writer.Set(edge.first, edge.second, true);
        --budgetB;
      }
    }
    front = std::move(next);
  }
}

void SeedFillSerialQuadEdgeFunc::Loop()
{
  twEdgeSelectionWriter writer(*mesh);
  std::set<std::pair<int, int>> front{{v0_, v1_}};
  std::set<twEdgeKey> visited{twEdgeKey(v0_, v1_)};
  writer.Set(v0_, v1_, select_);
  while (!front.empty()) {
    std::set<std::pair<int, int>> next;
    for (const auto& [p, q] : front)
      for (const int vertex : {p, q}) {
        std::pair<int, int> edge;
        if (ContinuingEdge(*mesh, vertex, p, q, edge) && visited.insert(twEdgeKey(edge.first, edge.second)).second) {
          next.insert(edge);
          writer.Set(edge.first, edge.second, select_);
        }
      }
    front = std::move(next);
  }
}

void SeedFillSerialQuadEdgeFunc::Walk()
{
  twEdgeSelectionWriter writer(*mesh);
  std::deque<std::pair<int, int>> front{{v0_, v1_}};
  std::set<twEdgeKey> visitedEdges{twEdgeKey(v0_, v1_)};
  std::set<int> visitedVertices;
  int steps = 0;
  writer.Set(v0_, v1_, select_);
  path_.clear();
  while (!front.empty()) {
    const auto [a, b] = front.front();
    front.pop_front();
    // The unvisited end is the one to go on from. For the start edge both are unvisited, so v0 is
    // taken; v0 and v1 are then marked, which leaves the far vertex of the next edge. When both
    // ends are marked the path has closed on itself and the walk stops.
    int j = -1;
    if (!visitedVertices.count(a))
      j = a;
    else if (!visitedVertices.count(b))
      j = b;
    else
      break;
    if (path_.empty())
      path_.push_back(j);
    std::pair<int, int> edge;
    if (ContinuingEdge(*mesh, j, a, b, edge) && visitedEdges.insert(twEdgeKey(edge.first, edge.second)).second) {
      writer.Set(edge.first, edge.second, select_);
      const int last = path_.back();
      if (edge.first == last && edge.second == last)
        break;
      // The new edge shares the path's last vertex, so its other end is the next path vertex:
      // after 7, the edge (7, 9) or (9, 7) appends 9.
      const int end = edge.first != last ? edge.first : edge.second;
      if (end < 0)
        break;
      path_.push_back(end);
      front.push_back(edge);
      // Counted after the step is written, so maxSteps of 3 gives at most three new edges and four
      // path vertices.
      if (++steps >= maxSteps_)
        break;
    }
    visitedVertices.insert(a);
    visitedVertices.insert(b);
  }
}

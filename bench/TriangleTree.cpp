/*
 * Answers nearest-triangle distance queries. The constructor takes over the triangles and reorders
 * them in place while building the nodes, so each leaf is just a range of the triangle array. A
 * query then walks the nodes from index 0 with its own stack and changes no member.
 */
#include "TriangleTree.h"

#include "twSegment3.h"
#include "twTriangle3d.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kLeafSize = 4;
constexpr double kNone = 1e20;

twBox3d BoxOf(const HoledSurface::Triangle& t)
{
  twBox3d box;
  for (const twVec3d& p : t)
    box.AddPoint(p);
  return box;
}

}  // namespace

TriangleTree::TriangleTree(std::vector<HoledSurface::Triangle> triangles) : triangles_(std::move(triangles))
{
  if (!triangles_.empty()) {
    // Only an estimate: 20 triangles reserve 12 nodes but make 15. Build therefore holds indices,
    // not references, across its recursive calls, which may reallocate the array.
    nodes_.reserve(2 * triangles_.size() / kLeafSize + 2);
    Build(0, int(triangles_.size()));
  }
}

int TriangleTree::Build(int first, int count)
{
  const int index = int(nodes_.size());
  nodes_.emplace_back();
  twBox3d box, centres;
  for (int i = first; i < first + count; ++i) {
    box.AddBox(BoxOf(triangles_[i]));
    centres.AddPoint((triangles_[i][0] + triangles_[i][1] + triangles_[i][2]) / 3.0);
  }
  nodes_[index].box = box;
  if (count <= kLeafSize) {
    nodes_[index].first = first;
    nodes_[index].count = count;
    return index;
  }
  const twVec3d extent = centres.max - centres.min;
  const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
  // With at least 5 triangles here both halves are non-empty, so the recursion ends even when all
  // centres coincide; 5 splits into 2 and 3.
  const int half = count / 2;
  auto centre = [axis](const HoledSurface::Triangle& t) { return t[0][axis] + t[1][axis] + t[2][axis]; };
  // Partitions without fully sorting, and only inside this node's range, so ranges of finished
  // leaves stay valid.
  std::nth_element(triangles_.begin() + first, triangles_.begin() + first + half, triangles_.begin() + first + count,
                   [&](const auto& a, const auto& b) { return centre(a) < centre(b); });
  const int left = Build(first, half);
  const int right = Build(first + half, count - half);
  nodes_[index].left = left;
  nodes_[index].right = right;
  return index;
}

double TriangleTree::BoxDistanceSquared(const twBox3d& box, const twVec3d& p)
{
  double d = 0;
  for (int i = 0; i < 3; ++i) {
    const double below = box.min[i] - p[i], above = p[i] - box.max[i];
    // At most one side is positive; between the faces the axis adds 0. For a box from 0 to 1 and p
    // at 3, the terms are -3 and 2, giving 2.
    const double out = std::max({below, above, 0.0});
    d += out * out;
  }
  return d;
}

double TriangleTree::PointTriangleDistance(const twVec3d& p, const HoledSurface::Triangle& t)
{
  twVec3d foot;
  if (twTriangle3d(t[0], t[1], t[2]).ProjectPoint(p, foot))
    return (p - foot).Length();
  double best = kNone;
  for (int k = 0; k < 3; ++k) {
    twVec3d closest;
    best = std::min(best, twSegment3d(t[k], t[(k + 1) % 3]).ClosestPointSquared(p, closest));
  }
  return std::sqrt(best);
}

double TriangleTree::Distance(const twVec3d& p) const
{
  if (nodes_.empty())
    return kNone;
  double best = kNone, bestSquared = kNone * kNone;
  // Nearer child first, so that the first leaves reached bound the rest.
  std::vector<std::pair<double, int>> stack{{BoxDistanceSquared(nodes_[0].box, p), 0}};
  while (!stack.empty()) {
    const auto [boxDistance, index] = stack.back();
    stack.pop_back();
    // The best may have shrunk since this entry was pushed, so it is tested again here.
    if (boxDistance >= bestSquared)
      continue;
    const Node& node = nodes_[index];
    if (node.left < 0) {
      for (int i = node.first; i < node.first + node.count; ++i)
        best = std::min(best, PointTriangleDistance(p, triangles_[i]));
      bestSquared = best * best;
      continue;
    }
    const double dl = BoxDistanceSquared(nodes_[node.left].box, p);
    const double dr = BoxDistanceSquared(nodes_[node.right].box, p);
    // The stack pops its last entry first, so the nearer child goes on last.
    if (dl < dr) {
      stack.emplace_back(dr, node.right);
      stack.emplace_back(dl, node.left);
    } else {
      stack.emplace_back(dl, node.left);
      stack.emplace_back(dr, node.right);
    }
  }
  return best;
}

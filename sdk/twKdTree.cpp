// kd-tree over the used points of a cloud.
//
// Build: a node covers a range of the index array.  Its box is the tight box
// of the range; it splits at the middle of the box's longest side (x, then y,
// then z on ties) when it holds more than kLeafSize points, with the
// coordinate <= split going left.  A range whose box is a single point
// becomes one leaf however many points it holds (they cannot be split); it
// is marked coincident, and a query takes the first of its points that the
// filters accept without measuring the others.  Keeping them all matters to
// the filtered queries: the vertices along a mesh seam coincide but differ
// in normal, and a hidden point must not hide a visible one beneath it.
// Nodes are laid out depth first in one array, so a query walks forward
// through memory on its way down.  Normal cones are computed bottom-up after
// the nodes exist (children always come after their parent); a cone bounds
// the directions of its points' normals, with the largest length beside it,
// because normals are stored as given (unpacked normals are not unit).
//
// Search: depth first, the child on the query's side first; the other child
// only when the current ball reaches the region between its box and the
// parent's far side.  A node whose box strictly contains the ball ends the
// whole search: every point outside the node lies beyond the ball.  The
// radius shrinks only after a whole bucket was scanned.  Candidates must be
// strictly closer than the current best, so the first point met keeps a tie.

#include "twKdTree.h"

#include "twColorSpace.h"
#include "twPackedNormal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kCos45 = 0.7071067811865475;
constexpr float kHueTolerance = 10.0f;
constexpr uint32_t kLeafTag = 3u << 30;
constexpr float kInf = std::numeric_limits<float>::infinity();
// Node and bucket numbers share 30 bits with the axis; a tree has fewer than
// 2 nodes per point.
constexpr uint32_t kMaxPoints = 1u << 29;

using Node = twKdTree::Node;
using Cone = twKdTree::Cone;

// ------------------------------------------------------------------ build

struct Box {
  twVec3f lo{kInf, kInf, kInf}, hi{-kInf, -kInf, -kInf};

  void Add(const twVec3f& q)
  {
    lo.x = std::min(lo.x, q.x), hi.x = std::max(hi.x, q.x);
    lo.y = std::min(lo.y, q.y), hi.y = std::max(hi.y, q.y);
    lo.z = std::min(lo.z, q.z), hi.z = std::max(hi.z, q.z);
  }
};

class Builder {
public:
  Builder(const twVec3f* positions, uint32_t* indices, std::vector<Node>& nodes)
      : positions_(positions), indices_(indices), nodes_(nodes)
  {
  }

  void BuildRoot(uint32_t count)
  {
    Build(0, count, BoxOf(indices_, count));
  }

private:
  // box is the tight box of the range, computed by the parent's partition.
  uint32_t Build(uint32_t begin, uint32_t count, const Box& box)
  {
    const uint32_t self = static_cast<uint32_t>(nodes_.size());
    nodes_.emplace_back();
    const twVec3f lo = box.lo, hi = box.hi;
    nodes_[self].boxMin = lo;
    nodes_[self].boxMax = hi;

    int axis = 0;
    float extent = hi.x - lo.x;
    if (hi.y - lo.y > extent)
      axis = 1, extent = hi.y - lo.y;
    if (hi.z - lo.z > extent)
      axis = 2, extent = hi.z - lo.z;

    if (extent == 0.0f || count <= twKdTree::kLeafSize) {
      nodes_[self].count = count | (extent == 0.0f ? twKdTree::kCoincident : 0u);
      nodes_[self].link = kLeafTag | begin;
      return self;
    }

    float split = (lo[axis] + hi[axis]) / 2;
    // Between two neighbouring floats the middle rounds onto one of them.
    // Rounded up it would send every point left but the one the partition
    // keeps back, and a cluster within one ulp would peel off a point per
    // level; splitting at the lower value parts the two values instead.
    if (split >= hi[axis])
      split = lo[axis];
    Box left, right;
    const uint32_t first = Partition(indices_ + begin, count, axis, split, left, right);
    nodes_[self].split = split;
    Build(begin, first, left);
    const uint32_t rightNode = Build(begin + first, count - first, right);
    nodes_[self].link = static_cast<uint32_t>(axis) << 30 | rightNode;
    return self;
  }

  Box BoxOf(const uint32_t* ids, uint32_t count) const
  {
    Box box;
    for (uint32_t k = 0; k < count; ++k)
      box.Add(positions_[ids[k]]);
    return box;
  }

  float Coord(uint32_t id, int axis) const { return (&positions_[id].x)[axis]; }

  // Hoare-style: lo stops on an entry above split, hi on one at or below it,
  // and the two are swapped.  The entry where they meet goes left when it is
  // at or below split (and the right part keeps at least one entry, which
  // the split below the largest coordinate already ensures).  Every entry is
  // added to the box of the part it ends in on the way, which saves the
  // children a pass over their points.
  uint32_t Partition(uint32_t* ids, uint32_t count, int axis, float split, Box& left, Box& right) const
  {
    uint32_t lo = 0, hi = count - 1;
    uint32_t met;
    for (;;) {
      while (lo < hi && Coord(ids[lo], axis) <= split) {
        Prefetch(ids, lo + kPrefetchAhead, count);
        left.Add(positions_[ids[lo++]]);
      }
      while (hi > lo && Coord(ids[hi], axis) > split) {
        Prefetch(ids, hi - kPrefetchAhead, count);
        right.Add(positions_[ids[hi--]]);
      }
      met = ids[lo];
      std::swap(ids[lo], ids[hi]);
      if (lo == hi)
        break;
      left.Add(positions_[ids[lo++]]);
    }
    if (Coord(met, axis) <= split && hi < count - 1) {
      left.Add(positions_[met]);
      ++hi;
    }
    else {
      right.Add(positions_[met]);
    }
    return hi;
  }

  // The points of a range are scattered over the position array unless the
  // cloud arrived in scan order; asking for them a few steps ahead overlaps
  // the cache misses.  (An index past the range wraps to a huge number and
  // is skipped.)
  void Prefetch(const uint32_t* ids, uint32_t k, uint32_t count) const
  {
    if (k < count)
      __builtin_prefetch(&positions_[ids[k]]);
  }

  static constexpr uint32_t kPrefetchAhead = 16;

  const twVec3f* positions_;
  uint32_t* indices_;
  std::vector<Node>& nodes_;
};

// Normal cones are kept over directions, in double while they are merged.
// An empty cone (no point with a usable normal) has reach 0.
struct DirectionCone {
  twVec3d axis{0, 0, 1};
  double half = 0;   // half of the apex angle; pi holds every direction
  double reach = 0;  // largest normal length
};

DirectionCone ConeOfNormal(const twVec3f& n)
{
  DirectionCone cone;
  const double length = twVec3d(n).Length();
  if (length > 0 && std::isfinite(length)) {
    cone.axis = twVec3d(n) / length;
    cone.reach = length;
  }
  return cone;
}

// The smallest cone holding cones a and b.  When one already holds the
// other, it is the answer: growing the axis towards a cone inside would
// shrink the result and drop directions.  Otherwise a's axis turns towards
// b's by the growth of the half angle.
DirectionCone MergeCone(const DirectionCone& a, const DirectionCone& b)
{
  if (b.reach == 0)
    return a;
  if (a.reach == 0)
    return b;
  DirectionCone out;
  out.reach = std::max(a.reach, b.reach);
  const double theta = std::acos(std::clamp(a.axis.Dot(b.axis), -1.0, 1.0));
  if (theta + b.half <= a.half) {
    out.axis = a.axis, out.half = a.half;
    return out;
  }
  if (theta + a.half <= b.half) {
    out.axis = b.axis, out.half = b.half;
    return out;
  }
  const double half = (theta + a.half + b.half) / 2;
  if (half >= kPi / 2) {  // wider than a hemisphere: no pruning to gain
    out.half = kPi;
    return out;
  }
  twVec3d u = a.axis.Cross(b.axis);
  const double len = u.Length();
  out.axis = a.axis;
  if (len != 0.0) {
    u /= len;  // perpendicular to a.axis, so Rodrigues loses its last term
    const double turn = half - a.half;
    out.axis = (a.axis * std::cos(turn) + u.Cross(a.axis) * std::sin(turn)).Normalized();
  }
  out.half = half;
  return out;
}

Cone StoreCone(const DirectionCone& cone)
{
  // The stored float axis may stray by an ulp: widen the cone a little.
  const double half = std::min(cone.half + 1e-6, kPi);
  Cone out;
  out.axis = twVec3f(cone.axis);
  out.angle = static_cast<float>(2 * half);
  out.cosHalf = static_cast<float>(std::cos(half));
  out.sinHalf = static_cast<float>(std::sin(half));
  out.reach = static_cast<float>(cone.reach);
  return out;
}

DirectionCone LoadCone(const Cone& cone)
{
  DirectionCone out;
  out.axis = twVec3d(cone.axis);
  out.half = cone.angle / 2.0;
  out.reach = cone.reach;
  return out;
}

twVec3f ReadNormal(const twKdTree::Normals& normals, uint32_t i)
{
  return normals.vectors ? normals.vectors[i] : UnpackUnitNormal(normals.packed[i]);
}

// ---------------------------------------------------------------- filters

struct AcceptAll {
  static constexpr bool kNormals = false;
  bool operator()(uint32_t) const { return true; }
};

struct AcceptFlags {
  static constexpr bool kNormals = false;
  const uint8_t* flags;
  int required, excluded;
  bool operator()(uint32_t e) const { return (flags[e] & required) != 0 && (flags[e] & excluded) == 0; }
};

struct VectorNormals {
  const twVec3f* normals;
  twVec3f operator()(uint32_t e) const { return normals[e]; }
};

struct PackedNormals {
  const uint32_t* normals;
  twVec3f operator()(uint32_t e) const { return UnpackUnitNormal(normals[e]); }
};

// Within 45 degrees of the query normal, optionally with a second test.
template <class Read, class Also>
struct AcceptNormal {
  static constexpr bool kNormals = true;
  Read read;
  twVec3f n;
  Also also;
  bool operator()(uint32_t e) const
  {
    const twVec3f m = read(e);
    return m.x * n.x + m.y * n.y + m.z * n.z > kCos45 && also(e);
  }
};

struct AcceptHue {
  static constexpr bool kNormals = false;
  const TData32* colours;
  float hue;
  bool operator()(uint32_t e) const { return HueDistance(ColourHue(colours[e]), hue) < kHueTolerance; }
};

// ----------------------------------------------------------------- search

template <class Filter>
class Searcher {
public:
  Searcher(const Node* nodes, const Cone* cones, const uint32_t* indices, const twVec3f* positions,
           const Filter& accept, const twVec3f& p, float maxDist)
      : nodes_(nodes), cones_(cones), indices_(indices), positions_(positions), accept_(accept),
        r_(maxDist), best_(maxDist * maxDist)
  {
    p_[0] = p.x, p_[1] = p.y, p_[2] = p.z;
    if constexpr (Filter::kNormals) {
      // The filter asks m . n > cos 45; m . n is at most |m| |n| cos(angle).
      const twVec3d n(accept_.n);
      const double length = n.Length();
      const twVec3d unit = length > 0 ? n / length : n;
      direction_[0] = float(unit.x), direction_[1] = float(unit.y), direction_[2] = float(unit.z);
      reachNeeded_ = static_cast<float>(kCos45 * (1 - 1e-5) / length);
    }
  }

  int Run()
  {
    Visit(0);
    return result_;
  }

private:
  // True when the search is complete.
  bool Visit(uint32_t self)
  {
    const Node& node = nodes_[self];
    if constexpr (Filter::kNormals) {
      if (cones_ && ConeMisses(cones_[self]))
        return false;
    }
    if (node.IsLeaf()) {
      if (node.IsCoincident())
        ScanCoincident(node.Bucket(), node.Count());
      else
        ScanBucket(node.Bucket(), node.count);
    }
    else {
      const uint32_t left = self + 1, right = node.Right();
      if (p_[node.Axis()] <= node.split) {
        if (Visit(left))
          return true;
        if (OverlapsBall(&nodes_[right].boxMin.x, &node.boxMax.x) && Visit(right))
          return true;
      }
      else {
        if (Visit(right))
          return true;
        if (OverlapsBall(&node.boxMin.x, &nodes_[left].boxMax.x) && Visit(left))
          return true;
      }
    }
    return BallInside(&node.boxMin.x, &node.boxMax.x);
  }

  void ScanBucket(uint32_t begin, uint32_t count)
  {
    const uint32_t* ids = indices_ + begin;
    float best = best_;
    int found = -1;
    for (uint32_t k = 0; k < count; ++k) {
      const uint32_t e = ids[k];
      const twVec3f& q = positions_[e];
      const float dx = p_[0] - q.x, dy = p_[1] - q.y, dz = p_[2] - q.z;
      const float d = dx * dx + dy * dy + dz * dz;
      if (d < best && accept_(e)) {
        best = d;
        found = static_cast<int>(e);
      }
    }
    if (found >= 0) {
      result_ = found;
      best_ = best;
      r_ = std::sqrt(best);
    }
  }

  // No normal inside the cone can pass the filter: m . n <= |m| |n|
  // cos(angle between them), and the angle is at least the query's angle to
  // the cone axis less the half angle.  A little slack keeps float rounding
  // on the side of searching.
  bool ConeMisses(const Cone& cone) const
  {
    const float x = cone.axis.x * direction_[0] + cone.axis.y * direction_[1] + cone.axis.z * direction_[2];
    float bound = 1.0f;  // cos of the smallest angle to a direction in the cone
    if (x < cone.cosHalf)
      bound = x * cone.cosHalf + std::sqrt(std::max(0.0f, 1.0f - x * x)) * cone.sinHalf;
    return bound * cone.reach < reachNeeded_;
  }

  // All entries share one position, so none can beat the first accepted one.
  void ScanCoincident(uint32_t begin, uint32_t count)
  {
    const uint32_t* ids = indices_ + begin;
    const twVec3f& q = positions_[ids[0]];
    const float dx = p_[0] - q.x, dy = p_[1] - q.y, dz = p_[2] - q.z;
    const float d = dx * dx + dy * dy + dz * dz;
    if (!(d < best_))
      return;
    for (uint32_t k = 0; k < count; ++k) {
      if (accept_(ids[k])) {
        result_ = static_cast<int>(ids[k]);
        best_ = d;
        r_ = std::sqrt(d);
        return;
      }
    }
  }

  // Does the ball reach the box?  Stops early on one gap beyond the radius,
  // and again once x and y alone are too far.
  bool OverlapsBall(const float* lo, const float* hi) const
  {
    const float r2 = r_ * r_;
    float sum = 0;
    for (int axis = 0; axis < 3; ++axis) {
      float gap = 0;
      if (p_[axis] < lo[axis])
        gap = lo[axis] - p_[axis];
      else if (p_[axis] > hi[axis])
        gap = p_[axis] - hi[axis];
      if (gap > r_)
        return false;
      sum += gap * gap;
      if (axis == 1 && sum > r2)
        return false;
    }
    return r2 > sum;
  }

  bool BallInside(const float* lo, const float* hi) const
  {
    for (int axis = 0; axis < 3; ++axis)
      if (!(p_[axis] - lo[axis] > r_ && hi[axis] - p_[axis] > r_))
        return false;
    return true;
  }

  const Node* nodes_;
  const Cone* cones_;
  const uint32_t* indices_;
  const twVec3f* positions_;
  Filter accept_;
  float p_[3];
  float direction_[3] = {0, 0, 1};  // unit query normal
  float reachNeeded_ = 0;           // |m| cos(angle) a normal must exceed
  float r_;
  float best_;
  int result_ = -1;
};

}  // namespace

void twKdTree::Build(const twVec3f* positions, const uint8_t* elementFlags, uint32_t count, Normals normals)
{
  Release();
  positions_ = positions;
  built_ = true;

  // A point with a NaN or infinite coordinate is never nearer than maxDist,
  // and would spoil the boxes and splits: it stays out of the tree.
  auto indexed = [&](uint32_t i) {
    const twVec3f& q = positions[i];
    return (!elementFlags || (elementFlags[i] & kUsedFlag)) && std::isfinite(q.x) && std::isfinite(q.y) &&
           std::isfinite(q.z);
  };
  uint32_t live = 0;
  for (uint32_t i = 0; i < count; ++i)
    live += indexed(i);
  if (live >= kMaxPoints)
    throw std::length_error("twKdTree: too many points");
  indices_.resize(live);
  for (uint32_t i = 0, k = 0; i < count; ++i)
    if (indexed(i))
      indices_[k++] = i;
  if (live == 0)
    return;

  // Leaves hold 16 points or fewer, often half that after midpoint splits.
  nodes_.reserve(live / 4 + 1);
  Builder(positions, indices_.data(), nodes_).BuildRoot(live);

  if (!normals.Present())
    return;
  cones_.resize(nodes_.size());
  for (uint32_t k = static_cast<uint32_t>(nodes_.size()); k-- > 0;) {
    const Node& node = nodes_[k];
    DirectionCone cone;
    if (node.IsLeaf()) {
      const uint32_t* ids = &indices_[node.Bucket()];
      for (uint32_t e = 0; e < node.Count(); ++e)
        cone = MergeCone(cone, ConeOfNormal(ReadNormal(normals, ids[e])));
    }
    else {
      cone = MergeCone(LoadCone(cones_[k + 1]), LoadCone(cones_[node.Right()]));
    }
    cones_[k] = StoreCone(cone);
  }
}

void twKdTree::Release()
{
  // Give the memory back: a released tree of a large scan should not keep
  // hundreds of megabytes alive until the next query.
  std::vector<uint32_t>().swap(indices_);
  std::vector<Node>().swap(nodes_);
  std::vector<Cone>().swap(cones_);
  positions_ = nullptr;
  built_ = false;
}

template <class Filter>
int twKdTree::Run(const twVec3f& p, float maxDist, const Filter& filter) const
{
  if (nodes_.empty())
    return -1;
  return Searcher<Filter>(nodes_.data(), cones_.empty() ? nullptr : cones_.data(), indices_.data(), positions_,
                          filter, p, maxDist)
      .Run();
}

int twKdTree::FindClosestPoint(const twVec3f& p, float maxDist) const
{
  return Run(p, maxDist, AcceptAll{});
}

int twKdTree::FindClosestPoint(const twVec3f& p, float maxDist, const FlagFilter& filter) const
{
  if (!filter.flags)
    return Run(p, maxDist, AcceptAll{});
  return Run(p, maxDist, AcceptFlags{filter.flags, filter.required, filter.excluded});
}

int twKdTree::FindClosestPointByNormal(const twVec3f& p, const twVec3f& n, float maxDist, Normals normals,
                                       const FlagFilter& filter) const
{
  if (!normals.Present())
    return -1;
  const AcceptFlags flags{filter.flags, filter.required, filter.excluded};
  if (normals.vectors) {
    const VectorNormals read{normals.vectors};
    if (filter.flags)
      return Run(p, maxDist, AcceptNormal<VectorNormals, AcceptFlags>{read, n, flags});
    return Run(p, maxDist, AcceptNormal<VectorNormals, AcceptAll>{read, n, {}});
  }
  const PackedNormals read{normals.packed};
  if (filter.flags)
    return Run(p, maxDist, AcceptNormal<PackedNormals, AcceptFlags>{read, n, flags});
  return Run(p, maxDist, AcceptNormal<PackedNormals, AcceptAll>{read, n, {}});
}

int twKdTree::FindClosestPointByColour(const twVec3f& p, const TData32& colour, float maxDist,
                                       const TData32* colours) const
{
  const float hue = ColourHue(colour);
  if (!colours || hue < 0.0f)  // a grey query matches no point
    return -1;
  return Run(p, maxDist, AcceptHue{colours, hue});
}

int twKdTree::FindClosestPointByNormalAndColour(const twVec3f& p, const twVec3f& n, const TData32& colour,
                                                float maxDist, Normals normals, const TData32* colours) const
{
  const float hue = ColourHue(colour);
  if (!normals.Present() || !colours || hue < 0.0f)
    return -1;
  const AcceptHue byHue{colours, hue};
  if (normals.vectors)
    return Run(p, maxDist, AcceptNormal<VectorNormals, AcceptHue>{{normals.vectors}, n, byHue});
  return Run(p, maxDist, AcceptNormal<PackedNormals, AcceptHue>{{normals.packed}, n, byHue});
}

#pragma once
// Closest-point search over a point cloud: a kd-tree with midpoint splits,
// leaves of at most 16 points and tight node boxes, answering "the nearest
// point strictly closer than maxDist" with optional filters on element flags,
// on the normal direction (within 45 degrees) and on the colour hue (within
// 10 degrees).  The point set owns one as a cache and drops it whenever
// positions or elements change; the tree reads the positions in place.

#include "twAttributeTypes.h"
#include "twVec3.h"

#include <cstdint>
#include <vector>

// Per-point normals, either as vectors or as packed unit normals
// (PackUnitNormal words); neither pointer set means "no normals".
struct twKdNormals {
  const twVec3f* vectors = nullptr;
  const uint32_t* packed = nullptr;

  bool Present() const { return vectors != nullptr || packed != nullptr; }
};

// Element-flag filter: a point passes when (flags & required) != 0 and
// (flags & excluded) == 0.  No filter when flags is null.
struct twKdFlagFilter {
  const uint8_t* flags = nullptr;
  int required = 255;
  int excluded = 0;
};

class twKdTree {
public:
  static constexpr uint32_t kLeafSize = 16;
  static constexpr uint8_t kUsedFlag = 0x01;
  static constexpr uint32_t kCoincident = 0x80000000u;

  using Normals = twKdNormals;
  using FlagFilter = twKdFlagFilter;

  // 32 bytes, so two nodes share a cache line.  Nodes are stored depth first:
  // the left child of an inner node is the next node, the right child is
  // named by its index.
  struct Node {
    twVec3f boxMin, boxMax;  // tight box of the node's points
    union {
      float split;      // inner node: points with coordinate <= split went left
      uint32_t count;   // leaf: number of entries of its bucket, | kCoincident
    };
    uint32_t link;      // bits 30-31: axis 0-2, or 3 for a leaf; bits 0-29: right child or bucket start

    bool IsLeaf() const { return (link >> 30) == 3u; }
    int Axis() const { return static_cast<int>(link >> 30); }
    uint32_t Right() const { return link & 0x3FFFFFFFu; }
    uint32_t Bucket() const { return link & 0x3FFFFFFFu; }
    uint32_t Count() const { return IsLeaf() ? count & ~kCoincident : 0u; }
    // A leaf whose points all lie at one position (it may hold more than
    // kLeafSize of them).
    bool IsCoincident() const { return IsLeaf() && (count & kCoincident) != 0; }
  };
  static_assert(sizeof(Node) == 32);

  // Cone holding the directions of the normals of a node's points, and their
  // largest length; kept beside the node array (same numbering) only when
  // the tree was built with normals.  A normal-filtered query skips the
  // subtree when no normal inside can pass the filter.
  struct Cone {
    twVec3f axis;   // unit
    float angle;    // apex angle in radians; 2 pi holds every direction
    float cosHalf;  // of angle / 2
    float sinHalf;
    float reach;    // largest normal length; 0 when no point has a usable normal
  };

  twKdTree() = default;
  twKdTree(const twKdTree&) = delete;
  twKdTree& operator=(const twKdTree&) = delete;

  // Builds over the used elements i < count (element flag bit 0x01; every
  // element when elementFlags is null) whose coordinates are finite.
  // positions must stay in place and unchanged until Release or the next
  // Build.  With normals the nodes get normal cones, which the
  // normal-filtered queries use to skip subtrees.
  void Build(const twVec3f* positions, const uint8_t* elementFlags, uint32_t count, Normals normals = {});
  void Release();

  bool IsBuilt() const { return built_; }
  bool HasCones() const { return !cones_.empty(); }
  uint32_t GetNumIndices() const { return static_cast<uint32_t>(indices_.size()); }
  uint32_t GetNumNodes() const { return static_cast<uint32_t>(nodes_.size()); }
  const Node& GetNode(uint32_t i) const { return nodes_[i]; }
  const Cone& GetCone(uint32_t i) const { return cones_[i]; }
  const uint32_t* GetIndices() const { return indices_.data(); }

  // Every query returns the index of the nearest accepted point strictly
  // closer than maxDist, or -1.  With equal distances the point met first in
  // the tree wins.  An unbuilt or empty tree answers -1.
  int FindClosestPoint(const twVec3f& p, float maxDist) const;
  int FindClosestPoint(const twVec3f& p, float maxDist, const FlagFilter& filter) const;

  // Points whose normal . n > cos 45 degrees; the flag filter applies when
  // filter.flags is set.  normals must hold the values the tree was built
  // with: the cones summarise them, so a change of normals needs a new Build
  // (a tree built without normals searches without cones).
  int FindClosestPointByNormal(const twVec3f& p, const twVec3f& n, float maxDist, Normals normals,
                               const FlagFilter& filter = {}) const;

  // Points whose hue lies within 10 degrees of the query colour's hue on the
  // colour circle; colours without a hue (black, grey) never match.
  int FindClosestPointByColour(const twVec3f& p, const TData32& colour, float maxDist,
                               const TData32* colours) const;

  int FindClosestPointByNormalAndColour(const twVec3f& p, const twVec3f& n, const TData32& colour,
                                        float maxDist, Normals normals, const TData32* colours) const;

private:
  template <class Filter>
  int Run(const twVec3f& p, float maxDist, const Filter& filter) const;

  const twVec3f* positions_ = nullptr;
  std::vector<uint32_t> indices_;
  std::vector<Node> nodes_;
  std::vector<Cone> cones_;
  bool built_ = false;
};

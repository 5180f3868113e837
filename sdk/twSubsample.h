#pragma once
// Subsampling of a point cloud: a random selection of a given share of the
// points (mode 0), or one stratified by normal direction (mode 1) so that
// every orientation of the surface keeps its share.  Both look only at the
// used elements below count (element flag 0x01; all when the flags are null)
// and take their random numbers from a caller-owned 15-bit generator, so a
// seeded run repeats exactly.

#include "twRandom15.h"
#include "twVec3.h"

#include <cstdint>
#include <vector>

struct twSubsampleCloud {
  const uint8_t* elementFlags = nullptr;  // 0x01 used, 0x04 hidden
  uint32_t count = 0;
  const twVec3f* normals = nullptr;         // preferred when present
  const uint32_t* packedNormals = nullptr;  // PackUnitNormal words
};

// The number of normal buckets; NormalBucket answers 0 .. kNormalBuckets - 1.
inline constexpr int kNormalBuckets = 48;

// Sixteen buckets per dominant axis (x, y, z), of which nine are used: the
// two other components, scaled by -2.8284 and truncated, pick a 3 x 3 cell.
// (0, 0, 1) -> 42, (1, 0, 0) -> 10, (0, -1, 0) -> 26.  Opposite normals share
// a bucket.  A normal that is not of unit length stays in its axis' cells.
int NormalBucket(const twVec3f& n);

// out = the selected point indices; target = live count x ratio, truncated.
// Mode 0: selection sampling in index order, hidden points skipped (a
// skipped pick still counts); with a target of all points, every visible
// point.  Mode 1: the points are shuffled within their normal buckets and
// taken round-robin, one from every non-empty bucket per round, until a round
// ends with at least target points (or the points run out); hidden points
// take part like the others.  A cloud without normals is one bucket.  Any
// other mode leaves out empty.
void Subsample(const twSubsampleCloud& cloud, float ratio, int mode, twRandom15& random, std::vector<int>& out);

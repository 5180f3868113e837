#pragma once
// Pairs sample points of a moving object with their closest points on one
// partner, and trims the worst pairs of a pass.
//
// The partner's kd-tree is queried in the partner's own frame: each sample
// is taken to world space by the moving transform and back through the
// rigid inverse of the partner's, so partner points are never transformed
// wholesale.  Identity transforms are skipped exactly.  The queries run on
// up to `workers` threads over fixed chunks of the samples, and the pairs
// come out in sample order whatever the count.  Trimming finds the
// cut by partial selection (linear time) and compacts the lists in place,
// keeping pair order.

#include "twAlignPairs.h"
#include "twBox.h"

class twPointSet;
class twTriMesh;

class twCorrespondenceSearch {
public:
  // Boxes that only touch overlap.
  static bool BoxesOverlap(const twBox3f& a, const twBox3f& b);

  // A partner vertex on an open fan (a boundary) is refused unless
  // allowBoundary.  With withNormals the partner normals are filled too.
  static void FindMeshCorrespondences(float maxDistance, bool allowBoundary, bool ignoreNormal, twTriMesh* moving,
                                      twTriMesh* partner, const std::vector<int>& samples, twAlignPairs& pairs,
                                      bool withNormals, int workers = 1);
  // The normals are both compared and returned exactly when withNormals.
  static void FindCloudCorrespondences(float maxDistance, twPointSet* moving, twPointSet* partner,
                                       const std::vector<int>& samples, twAlignPairs& pairs, bool withNormals,
                                       int workers = 1);

  // Drops the farthest pairs (trimPercent of them, ties at the cut kept)
  // and answers the cut distance; trimPercent 0 keeps all and answers
  // 1e33.  The partner indices are not trimmed (the run does not read
  // them); the normals only when withNormals.
  static float TrimPairs(int trimPercent, twAlignPairs& pairs, bool withNormals);
};

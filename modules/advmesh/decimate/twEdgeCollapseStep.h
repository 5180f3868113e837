#pragma once
// The one contraction step of the decimation methods that collapse edges
// one at a time, and the flatness test some of them ask first.
//
// The mesh's own collapse refuses boundary edges, pinches and edges that
// break the link condition, but not a collapse that turns a face over or
// squeezes it to no area, and it does not look at locks.  Contract refuses
// those too: an edge with a locked end, and an edge whose merged vertex
// would flip or flatten any face that stays around either end, or leave
// one with its corners nearly on one line.  A refused step changes
// nothing.

#include "twVec3.h"

class twPointSet;
class twTriMesh;

class twEdgeCollapseStep {
public:
  // The surviving vertex, or -1 when refused.
  static int Contract(twTriMesh* mesh, int a, int b, const twVec3f& position);

  // True when every face normal around a and b lies closer to their mean
  // than the limit (the smallest dot product is greater than it); always
  // true for a limit of -1 or below.  Normalised cross products (zero ones
  // skipped) or the mesh's face normals as they are.
  static bool IsFlatEnough(twTriMesh* mesh, int a, int b, double limit, bool fromCrossProducts);

  // Midpoint of the edge's ends.
  static twVec3f Midpoint(twPointSet* vertices, int a, int b);
};

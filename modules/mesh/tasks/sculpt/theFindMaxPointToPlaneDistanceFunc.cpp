/*
 * Writes each vertex's signed plane distance to a field and widens the running range. Begin leaves
 * that range alone, so it spans the meshes walked since construction, and a fresh range needs a
 * new object.
 */
#include "theFindMaxPointToPlaneDistanceFunc.h"

#include "twAttributeIds.h"
#include "twPointSet.h"

#include <algorithm>

namespace {

using twVertexAttr::kPositions;

}  // namespace

void theFindMaxPointToPlaneDistanceFunc::Begin()
{
  distances_ = vertexSet ? vertexSet->GetAttributeArrayFloat(field_) : nullptr;
  positions_ = vertexSet ? vertexSet->GetAttributeArrayVec3f(kPositions) : nullptr;
  skip_ = !distances_ || !positions_;
}

bool theFindMaxPointToPlaneDistanceFunc::Apply(int vertex)
{
  const float s = plane_.SignedDistance(positions_[vertex]);
  distances_[vertex] = s;
  smallest_ = std::min(smallest_, s);
  largest_ = std::max(largest_, s);
  return true;
}

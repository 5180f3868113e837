/*
 * Pushes vertices with a positive field value along one direction, writing straight into the
 * positions array and listing each moved vertex for the inherited End.
 */
#include "theMeshTranslateUsingFieldAsWeightWithDirectionFunc.h"

#include "twAttributeIds.h"
#include "twPointSet.h"

namespace {

using twVertexAttr::kPositions;

}  // namespace

void theMeshTranslateUsingFieldAsWeightWithDirectionFunc::Begin()
{
  ClearMoved();
  values_ = vertexSet ? vertexSet->GetAttributeArrayFloat(field_) : nullptr;
  positions_ = vertexSet ? vertexSet->GetAttributeArrayVec3f(kPositions) : nullptr;
  skip_ = !values_ || !positions_;
}

bool theMeshTranslateUsingFieldAsWeightWithDirectionFunc::Apply(int vertex)
{
  const float s = values_[vertex];
  // Negated so that a NaN value leaves its vertex in place too.
  if (!(s > 0.0f))
    return true;
  // A value of 0.5 with factor 4 moves the vertex by twice the direction vector.
  const twVec3f to = positions_[vertex] + direction_ * (s * factor_);
  if (!(to == positions_[vertex])) {
    positions_[vertex] = to;
    AddMoved(vertex);
  }
  return true;
}

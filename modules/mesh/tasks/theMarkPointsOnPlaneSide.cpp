#include "theMarkPointsOnPlaneSide.h"

#include "twMeshTaskCodes.h"
#include "twPointSet.h"

namespace {

using twMeshTask::kPositiveMark;

}  // namespace

bool theMarkPointsOnPlaneSide::Apply(int vertex)
{
  // A vertex exactly on the plane belongs to the negative side.
  if (plane.SignedDistance(*vertexSet->GetPoint(vertex)) > 0.0f) {
    vertexSet->SetUserFlagBit(vertex, kPositiveMark);
    ++counter;
  } else {
    vertexSet->ClearUserFlagBit(vertex, kPositiveMark);
  }
  return true;
}

#include "theMarkPointsOnPlaneSide.h"

#include "twMeshPlacement.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"

namespace {

using twMeshTask::kPositiveMark;

}  // namespace

void theMarkPointsOnPlaneSide::Begin() { meshPlane = twMeshPlacement(mesh).Stored(plane); }

bool theMarkPointsOnPlaneSide::Apply(int vertex)
{
  // A vertex exactly on the plane belongs to the negative side.
  if (meshPlane.SignedDistance(*vertexSet->GetPoint(vertex)) > 0.0f) {
    vertexSet->SetUserFlagBit(vertex, kPositiveMark);
    ++counter;
  } else {
    vertexSet->ClearUserFlagBit(vertex, kPositiveMark);
  }
  return true;
}

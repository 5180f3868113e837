#include "theWeightCoonsSmoothFunc.h"

#include "twMeshTaskCodes.h"
#include "twTriSet.h"

namespace {

using twMeshTask::kParallelogramShare;
using twMeshTask::kRingShare;

}  // namespace

theWeightCoonsSmoothFunc::theWeightCoonsSmoothFunc(int attribute, int weightAttribute, float step)
    : thePositionSmoother(attribute, weightAttribute, step, false)
{
}

void theWeightCoonsSmoothFunc::Begin() { FetchArrays(false); }

bool theWeightCoonsSmoothFunc::Apply(int v)
{
  const std::span<const int> fan = rings_.Fan(v);
  if (fan.empty() || !faceSet)
    return true;
  const twVec3f x = positions_[v];
  twVec3f ringSum(0.0f, 0.0f, 0.0f);
  twVec3f farSum(0.0f, 0.0f, 0.0f);
  int k = 0;
  for (const int f : fan) {
    const int* edge = faceSet->GetAdjacentVertices(f, v);
    // A fan element that does not hold the vertex means a fan the mesh has
    // not repaired yet: leave the vertex and let the walk go on.
    if (!edge)
      return true;
    const int a = edge[0];
    const int b = edge[1];
    ringSum += positions_[b];
    const int c = faceSet->GetOppositeVertex(f, v);
    if (c < 0)
      continue;
    farSum += positions_[a] + positions_[b] - positions_[c];
    ++k;
  }
  const float n = static_cast<float>(fan.size());
  const twVec3f target = ringSum * (kRingShare / n) +
                         (k > 0 ? farSum * (kParallelogramShare / static_cast<float>(k)) : x * kParallelogramShare);
  positions_[v] = x + (target - x) * (step_ * Weight(v));
  return true;
}

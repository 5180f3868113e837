/*
 * Moves a position toward a weighted sum of its ring mean and the parallelogram corners predicted
 * by its fan. Apply gathers both parts in one loop and writes in place, so vertices visited later
 * read smoothed neighbours.
 */
#include "theCoonsSmoothFunc.h"

#include "twMeshTaskCodes.h"
#include "twTriSet.h"

namespace {

using twMeshTask::kParallelogramShare;
using twMeshTask::kRingShare;

}  // namespace

theCoonsSmoothFunc::theCoonsSmoothFunc(int attribute, float step) : thePositionSmoother(attribute, -1, step, false) {}

// Needs no managers: it never re-constrains.
void theCoonsSmoothFunc::Begin() { FetchArrays(false); }

bool theCoonsSmoothFunc::Apply(int v)
{
  const std::span<const int> fan = rings_.Fan(v);
  if (fan.empty() || !faceSet)
    return true;
  const twVec3f x = positions_[v];
  const float n = static_cast<float>(fan.size());
  twVec3f ringSum(0.0f, 0.0f, 0.0f);
  twVec3f farSum(0.0f, 0.0f, 0.0f);
  int k = 0;
  for (const int f : fan) {
    // Hole ids answer too: a hole's edge at the vertex stands for the
    // missing face.
    const int* edge = faceSet->GetAdjacentVertices(f, v);
    if (!edge)
      continue;
    const int a = edge[0];
    const int b = edge[1];
    ringSum += positions_[b];
    if (fan.size() < 5)
      continue;
    const int c = faceSet->GetOppositeVertex(f, v);
    if (c < 0)
      continue;
    // Mirrors the far vertex across the edge: a (1,0), b (0,1) and c (1,1) give (0,0). The corner
    // counts only when it lies nearer to the vertex than a does.
    const twVec3f d = positions_[a] + positions_[b] - positions_[c];
    if ((positions_[a] - x).LengthSquared() > (d - x).LengthSquared()) {
      farSum += d;
      ++k;
    }
  }
  // A small fan uses no predicted corners; the vertex's own position takes their share and holds
  // it back.
  if (fan.size() < 5) {
    farSum = x;
    k = 1;
  }
  const twVec3f target = ringSum * (kRingShare / n) +
                         (k > 0 ? farSum * (kParallelogramShare / static_cast<float>(k)) : x * kParallelogramShare);
  positions_[v] = x + (target - x) * step_;
  return true;
}

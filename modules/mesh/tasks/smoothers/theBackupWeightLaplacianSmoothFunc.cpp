/*
 * Computes a weighted Laplacian step from backed-up values and stores it only where it goes
 * further than the live value. Begin fetches the arrays and binds the neighbour rings. Apply takes
 * the base and the neighbours from the backup alone, so the order of the walk does not affect the
 * result.
 */
#include "theBackupWeightLaplacianSmoothFunc.h"

#include "twPointSet.h"
#include "twVec2.h"
#include "twVec3.h"

#include <algorithm>

namespace {

float SquaredLength(const twVec3f& d) { return d.LengthSquared(); }
[[maybe_unused]] float SquaredLength(const twVec2f& d) { return d.x * d.x + d.y * d.y; }
[[maybe_unused]] float SquaredLength(float d) { return d * d; }

}  // namespace

template <class T, class W>
theBackupWeightLaplacianSmoothFunc<T, W>::theBackupWeightLaplacianSmoothFunc(int attribute, int weightAttribute,
                                                                             float step)
    : attribute_(attribute), weightAttribute_(weightAttribute), step_(step)
{
}

template <class T, class W>
void theBackupWeightLaplacianSmoothFunc<T, W>::Begin()
{
  values_ = nullptr;
  backup_ = nullptr;
  weights_ = nullptr;
  if (!vertexSet)
    return;
  values_ = static_cast<T*>(vertexSet->GetAttributeData(attribute_));
  backup_ = static_cast<const T*>(vertexSet->GetAttributeBackupData(attribute_));
  weights_ = static_cast<const float*>(vertexSet->GetAttributeData(weightAttribute_));
  const int count = vertexSet->GetNumElements();
  // With 100 slots backed up and 120 elements now, vertices 100 to 119 are neither smoothed nor
  // counted as neighbours. The smaller number also keeps indices within the live array.
  limit_ = std::min(vertexSet->GetAttributeBackupCount(attribute_), count);
  rings_.Bind(mesh, faceSet, count);
}

template <class T, class W>
bool theBackupWeightLaplacianSmoothFunc<T, W>::Apply(int v)
{
  if (v >= limit_)
    return true;
  const std::span<const int> ring = rings_.List(v);
  W sum{};
  int n = 0;
  for (const int q : ring) {
    if (q >= limit_)
      continue;
    sum += W(backup_[q]);
    ++n;
  }
  if (n == 0)
    return true;
  const float w = weights_ ? weights_[v] : 1.0f;
  const T base = backup_[v];
  // In one coordinate, base 2, mean 6, step 0.5 and weight 0.5 give 2 + 4 * 0.25 = 3. A live value
  // of 4 is already 2 away from the base and stays.
  const T candidate = base + T(sum / static_cast<float>(n) - W(base)) * (step_ * w);
  if (SquaredLength(candidate - base) > SquaredLength(values_[v] - base))
    values_[v] = candidate;
  return true;
}

template class theBackupWeightLaplacianSmoothFunc<twVec3f, twVec3f>;

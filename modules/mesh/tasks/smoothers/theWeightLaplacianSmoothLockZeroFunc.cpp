/*
 * Pulls each nonzero weight of one layer toward the mean of its ring, in place, so later vertices
 * average values already changed. Begin looks up the layer and weight arrays anew and must come
 * first. With no layer array ProcessAll returns true, and Apply, which indexes that array
 * unchecked, must not run.
 */
#include "theWeightLaplacianSmoothLockZeroFunc.h"

#include "twMeshTaskCodes.h"
#include "twPointSet.h"

#include <algorithm>
#include <limits>

namespace {

using twMeshTask::kLayers;

}  // namespace

template <class T, class U>
theWeightLaplacianSmoothLockZeroFunc<T, U>::theWeightLaplacianSmoothLockZeroFunc(int firstLayerAttribute, int layer,
                                                                                 int weightAttribute, float step)
    : firstLayerAttribute(firstLayerAttribute), layer(layer), weightAttribute(weightAttribute), step(step)
{
}

template <class T, class U>
void theWeightLaplacianSmoothLockZeroFunc<T, U>::Begin()
{
  rings_.Bind(mesh, faceSet, vertexSet ? vertexSet->GetNumElements() : 0);
  // Cleared first, so that the early return or a rejected layer leaves no pointer from an earlier
  // pass.
  chosen_ = nullptr;
  weights_ = nullptr;
  if (!vertexSet)
    return;
  // A layer number outside the set would name an attribute of another kind.
  if (layer >= 0 && layer < kLayers)
    chosen_ = static_cast<T*>(vertexSet->GetAttributeData(firstLayerAttribute + layer));
  if (weightAttribute >= 0)
    weights_ = vertexSet->GetAttributeArrayFloat(weightAttribute);
}

template <class T, class U>
bool theWeightLaplacianSmoothLockZeroFunc<T, U>::ProcessAll(int)
{
  return !chosen_;
}

template <class T, class U>
bool theWeightLaplacianSmoothLockZeroFunc<T, U>::Apply(int vertex)
{
  if (chosen_[vertex] == T{})
    return true;
  const std::span<const int> ring = rings_.List(vertex);
  // A vertex without faces (or with a broken fan) keeps its weight; the
  // rest of the pass still runs.
  if (ring.empty())
    return true;
  const U step = static_cast<U>(weights_ ? this->step * weights_[vertex] : this->step);
  U sum{};
  // Zero neighbours count in the mean, so they pull the vertex down although they stay zero
  // themselves.
  for (const int q : ring)
    sum += static_cast<U>(chosen_[q]);
  const U mean = sum / static_cast<U>(ring.size());
  const U value = static_cast<U>(chosen_[vertex]);
  // For unsigned char, 10 with a mean of 21 and a step of 0.5 gives 15.5, stored as 15; a result
  // below 1 is stored as 0 and is locked from then on.
  const U next = value + step * (mean - value);
  chosen_[vertex] = static_cast<T>(std::clamp<U>(next, U(0), static_cast<U>(std::numeric_limits<T>::max())));
  return true;
}

template class theWeightLaplacianSmoothLockZeroFunc<unsigned char, float>;

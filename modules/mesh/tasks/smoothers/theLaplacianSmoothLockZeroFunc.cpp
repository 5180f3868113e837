/*
 * Steps one layer's weights toward the ring mean, in place, at vertices that this layer shares
 * with another. Begin gathers every layer array present, since Apply has to count how many layers
 * hold a vertex, and fetches the chosen one for writing. ProcessAll drops the pass when the chosen
 * array is missing, so Apply uses it unchecked.
 */
#include "theLaplacianSmoothLockZeroFunc.h"

#include "twMeshTaskCodes.h"
#include "twPointSet.h"

#include <algorithm>
#include <limits>

namespace {

using twMeshTask::kLayers;

}  // namespace

template <class T, class U>
theLaplacianSmoothLockZeroFunc<T, U>::theLaplacianSmoothLockZeroFunc(int firstLayerAttribute, int layer, float step)
    : firstLayerAttribute(firstLayerAttribute), layer(layer), step(step)
{
  layers_.reserve(kLayers);
}

template <class T, class U>
void theLaplacianSmoothLockZeroFunc<T, U>::Begin()
{
  rings_.Bind(mesh, faceSet, vertexSet ? vertexSet->GetNumElements() : 0);
  // Fetched every pass: a layer made between passes counts from the next.
  layers_.clear();
  chosen_ = nullptr;
  if (!vertexSet)
    return;
  for (int k = 0; k < kLayers; ++k)
    if (const void* data = vertexSet->GetAttributeData(firstLayerAttribute + k))
      layers_.push_back(static_cast<const T*>(data));
  // A layer number outside the set would name an attribute of another kind.
  if (layer >= 0 && layer < kLayers)
    chosen_ = static_cast<T*>(vertexSet->GetAttributeData(firstLayerAttribute + layer));
}

template <class T, class U>
bool theLaplacianSmoothLockZeroFunc<T, U>::ProcessAll(int)
{
  return !chosen_;
}

template <class T, class U>
bool theLaplacianSmoothLockZeroFunc<T, U>::Apply(int vertex)
{
  if (chosen_[vertex] == T{})
    return true;
  int layersHeld = 0;
  for (const T* data : layers_)
    if (data[vertex] != T{})
      ++layersHeld;
  // The chosen layer is itself among those counted, so a count of 1 means no other layer has a
  // share here.
  if (layersHeld <= 1)
    return true;
  const std::span<const int> ring = rings_.List(vertex);
  if (ring.empty())
    return true;
  // Ring vertices outside the layer count as 0 and pull the mean down: a weight of 200 with ring
  // values 200, 200, 0, 0 has the mean 100 and becomes 150 at step 0.5.
  U sum{};
  for (const int q : ring)
    sum += static_cast<U>(chosen_[q]);
  const U mean = sum / static_cast<U>(ring.size());
  const U value = static_cast<U>(chosen_[vertex]);
  const U next = value + static_cast<U>(step) * (mean - value);
  chosen_[vertex] = static_cast<T>(std::clamp<U>(next, U(0), static_cast<U>(std::numeric_limits<T>::max())));
  return true;
}

template class theLaplacianSmoothLockZeroFunc<unsigned char, float>;

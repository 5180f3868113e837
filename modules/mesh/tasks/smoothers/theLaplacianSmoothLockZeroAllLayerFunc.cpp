#include "theLaplacianSmoothLockZeroAllLayerFunc.h"

#include "twMeshTaskCodes.h"
#include "twPointSet.h"

#include <algorithm>
#include <limits>

namespace {

using twMeshTask::kLayers;

}  // namespace

template <class T, class U>
theLaplacianSmoothLockZeroAllLayerFunc<T, U>::theLaplacianSmoothLockZeroAllLayerFunc(int firstLayerAttribute,
                                                                                     float step)
    : firstLayerAttribute(firstLayerAttribute), step(step)
{
  layers_.reserve(kLayers);
}

template <class T, class U>
void theLaplacianSmoothLockZeroAllLayerFunc<T, U>::Begin()
{
  rings_.Bind(mesh, faceSet, vertexSet ? vertexSet->GetNumElements() : 0);
  // Fetched every pass: a layer made between passes counts from the next.
  layers_.clear();
  if (!vertexSet)
    return;
  for (int k = 0; k < kLayers; ++k)
    if (void* data = vertexSet->GetAttributeData(firstLayerAttribute + k))
      layers_.push_back(static_cast<T*>(data));
}

template <class T, class U>
bool theLaplacianSmoothLockZeroAllLayerFunc<T, U>::Apply(int vertex)
{
  // Membership is judged once, as the vertex is met: a weight that the
  // step below brings to zero does not change which layers are smoothed.
  int layersHeld = 0;
  for (const T* data : layers_)
    if (data[vertex] != T{})
      ++layersHeld;
  if (layersHeld <= 1)
    return true;
  const std::span<const int> ring = rings_.List(vertex);
  // A vertex without faces (or with a broken fan) keeps its weights; the
  // rest of the pass still runs.
  if (ring.empty())
    return true;
  const U count = static_cast<U>(ring.size());
  const U maximum = static_cast<U>(std::numeric_limits<T>::max());
  for (T* data : layers_) {
    if (data[vertex] == T{})
      continue;
    U sum{};
    for (const int q : ring)
      sum += static_cast<U>(data[q]);
    const U value = static_cast<U>(data[vertex]);
    const U next = value + static_cast<U>(step) * (sum / count - value);
    data[vertex] = static_cast<T>(std::clamp<U>(next, U(0), maximum));
  }
  return true;
}

template class theLaplacianSmoothLockZeroAllLayerFunc<unsigned char, float>;

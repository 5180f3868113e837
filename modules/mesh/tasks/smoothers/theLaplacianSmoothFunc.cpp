#include "theLaplacianSmoothFunc.h"

#include "twPointSet.h"
#include "twVec2.h"

#include <type_traits>

namespace {

// Sum, then one division per component: the mean of (0.2, 0.4) is 0.3 as
// a division makes it, not as a reciprocal does.
template <class T, class U>
U RingMean(const T* data, std::span<const int> ring)
{
  U sum{};
  for (const int q : ring)
    sum += static_cast<U>(data[q]);
  const float n = static_cast<float>(ring.size());
  if constexpr (std::is_same_v<U, twVec2f>)
    return {sum.x / n, sum.y / n};
  else
    return sum / n;
}

}  // namespace

template <class T, class U>
theLaplacianSmoothFunc<T, U>::theLaplacianSmoothFunc(int attribute, float step) : attribute(attribute), step(step)
{
}

template <class T, class U>
void theLaplacianSmoothFunc<T, U>::Begin()
{
  theSmoother::Begin();
  rings_.Bind(mesh, faceSet, vertexSet ? vertexSet->GetNumElements() : 0);
  data_ = vertexSet ? static_cast<T*>(vertexSet->GetAttributeData(attribute)) : nullptr;
}

template <class T, class U>
bool theLaplacianSmoothFunc<T, U>::ProcessAll(int)
{
  return !data_;
}

template <class T, class U>
bool theLaplacianSmoothFunc<T, U>::Apply(int vertex)
{
  const std::span<const int> ring = rings_.Set(vertex);
  // A vertex without faces (or with a broken fan) keeps its value; the rest
  // of the pass still runs.
  if (ring.empty())
    return true;
  const U mean = RingMean<T, U>(data_, ring);
  // Read before the value changes: the field may be the weights.
  const float s = weights_ ? step * weights_[vertex] : step;
  const U value = static_cast<U>(data_[vertex]);
  data_[vertex] = static_cast<T>(value + (mean - value) * s);
  return true;
}

template class theLaplacianSmoothFunc<float, float>;
template class theLaplacianSmoothFunc<twVec2f, twVec2f>;

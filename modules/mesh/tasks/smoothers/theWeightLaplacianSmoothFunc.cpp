/*
 * Adds a weight array, fetched anew by each Begin, to the inherited smoothing.
 */
#include "theWeightLaplacianSmoothFunc.h"

#include "twPointSet.h"
#include "twVec2.h"

template <class T, class U>
theWeightLaplacianSmoothFunc<T, U>::theWeightLaplacianSmoothFunc(int attribute, int weightAttribute, float step)
    : theLaplacianSmoothFunc<T, U>(attribute, step), weightAttribute(weightAttribute)
{
}

template <class T, class U>
void theWeightLaplacianSmoothFunc<T, U>::Begin()
{
  theLaplacianSmoothFunc<T, U>::Begin();
  twPointSet* vertices = this->vertexSet;
  this->weights_ = vertices && weightAttribute >= 0 ? vertices->GetAttributeArrayFloat(weightAttribute) : nullptr;
}

// The template bodies live in this .cpp, so another pair of types needs its own instantiation here
// or it will not link.
template class theWeightLaplacianSmoothFunc<float, float>;
template class theWeightLaplacianSmoothFunc<twVec2f, twVec2f>;

/*
 * Caches the weight array in Begin; the inherited Apply then asks StepAt for the scaled step,
 * which falls back to the full step when the array is null.
 */
#include "theWeightUseBuildinSmootherFunc.h"

#include "twPointSet.h"

theWeightUseBuildinSmootherFunc::theWeightUseBuildinSmootherFunc(int attribute, int weightAttribute, float step,
                                                                 unsigned mode)
    : theUseBuildinSmootherFunc(attribute, step, mode), weightAttribute_(weightAttribute)
{
}

void theWeightUseBuildinSmootherFunc::Begin()
{
  theSmoother::Begin();
  weights_ = vertexSet ? static_cast<const float*>(vertexSet->GetAttributeData(weightAttribute_)) : nullptr;
}

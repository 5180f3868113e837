/*
 * Weights are fetched after the base Begin, so nothing it sets can overwrite the inherited
 * weights_; a null there means the full step.
 */
#include "theWeightLaplacianSmoothColorRGBFunc.h"

#include "twPointSet.h"

theWeightLaplacianSmoothColorRGBFunc::theWeightLaplacianSmoothColorRGBFunc(int weightAttribute, float step)
    : theLaplacianSmoothColorRGBFunc(step), weightAttribute(weightAttribute)
{
}

void theWeightLaplacianSmoothColorRGBFunc::Begin()
{
  theLaplacianSmoothColorRGBFunc::Begin();
  weights_ = vertexSet && weightAttribute >= 0 ? vertexSet->GetAttributeArrayFloat(weightAttribute) : nullptr;
}

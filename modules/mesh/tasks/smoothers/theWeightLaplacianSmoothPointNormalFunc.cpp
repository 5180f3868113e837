/*
 * Runs the base Begin before fetching the weights, so that the inherited weights_ holds this
 * class's array when the vertices are visited.
 */
#include "theWeightLaplacianSmoothPointNormalFunc.h"

#include "twPointSet.h"

theWeightLaplacianSmoothPointNormalFunc::theWeightLaplacianSmoothPointNormalFunc(int weightAttribute, float step)
    : theLaplacianSmoothPointNormalFunc(step), weightAttribute(weightAttribute)
{
}

void theWeightLaplacianSmoothPointNormalFunc::Begin()
{
  theLaplacianSmoothPointNormalFunc::Begin();
  weights_ = vertexSet && weightAttribute >= 0 ? vertexSet->GetAttributeArrayFloat(weightAttribute) : nullptr;
}

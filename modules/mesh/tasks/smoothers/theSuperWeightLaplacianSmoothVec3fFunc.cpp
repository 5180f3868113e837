/*
 * Passes its arguments to the base's protected constructor, the one that takes a weight attribute;
 * the ring walk and the step are inherited unchanged.
 */
#include "theSuperWeightLaplacianSmoothVec3fFunc.h"

theSuperWeightLaplacianSmoothVec3fFunc::theSuperWeightLaplacianSmoothVec3fFunc(int attribute, int weightAttribute,
                                                                               float step, int extraRings,
                                                                               bool reConstrainMoved)
    : theSuperLaplacianSmoothVec3fFunc(attribute, weightAttribute, step, extraRings, reConstrainMoved)
{
}

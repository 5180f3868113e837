/*
 * Only selects the base constructor that takes a weight attribute besides the axis, so the
 * one-coordinate step and its weighting both run in inherited code; nothing is overridden here.
 */
#include "theWeightLaplacianDirectionalSmoothVec3fFunc.h"

theWeightLaplacianDirectionalSmoothVec3fFunc::theWeightLaplacianDirectionalSmoothVec3fFunc(int attribute,
                                                                                           int weightAttribute,
                                                                                           int axis, float step,
                                                                                           bool reConstrainMoved)
    : theLaplacianDirectionalSmoothVec3fFunc(attribute, weightAttribute, axis, step, reConstrainMoved)
{
}

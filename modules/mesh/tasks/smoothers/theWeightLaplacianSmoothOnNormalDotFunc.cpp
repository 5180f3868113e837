/*
 * Hands its arguments to the base constructor that takes a weight attribute; the one-sided test
 * and the weighted step run in inherited code.
 */
#include "theWeightLaplacianSmoothOnNormalDotFunc.h"

theWeightLaplacianSmoothOnNormalDotFunc::theWeightLaplacianSmoothOnNormalDotFunc(int attribute, int weightAttribute,
                                                                                 float step, bool outer,
                                                                                 bool reConstrainMoved)
    : theLaplacianSmoothOnNormalDotFunc(attribute, weightAttribute, step, outer, reConstrainMoved)
{
}

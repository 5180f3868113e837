/*
 * Passes axis code 1: beyond means x below first or above second.
 */
#include "theDrawColorPXTwoPlaneFaceFunc.h"

theDrawColorPXTwoPlaneFaceFunc::theDrawColorPXTwoPlaneFaceFunc(const float* colorA, const float* colorB, float first, float second)
    : theDrawClipingTwoAxisPlaneColorBothFaceFunc(1, colorA, colorB, first, second)
{
}

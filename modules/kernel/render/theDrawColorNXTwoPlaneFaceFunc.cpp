/*
 * Passes axis code 4: beyond means x above first or below second.
 */
#include "theDrawColorNXTwoPlaneFaceFunc.h"

theDrawColorNXTwoPlaneFaceFunc::theDrawColorNXTwoPlaneFaceFunc(const float* colorA, const float* colorB, float first, float second)
    : theDrawClipingTwoAxisPlaneColorBothFaceFunc(4, colorA, colorB, first, second)
{
}

/*
 * Passes axis code 5: beyond means y above first or below second.
 */
#include "theDrawColorNYTwoPlaneFaceFunc.h"

theDrawColorNYTwoPlaneFaceFunc::theDrawColorNYTwoPlaneFaceFunc(const float* colorA, const float* colorB, float first, float second)
    : theDrawClipingTwoAxisPlaneColorBothFaceFunc(5, colorA, colorB, first, second)
{
}

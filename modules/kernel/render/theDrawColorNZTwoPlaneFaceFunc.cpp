/*
 * Passes axis code 6: beyond means z above first or below second.
 */
#include "theDrawColorNZTwoPlaneFaceFunc.h"

theDrawColorNZTwoPlaneFaceFunc::theDrawColorNZTwoPlaneFaceFunc(const float* colorA, const float* colorB, float first, float second)
    : theDrawClipingTwoAxisPlaneColorBothFaceFunc(6, colorA, colorB, first, second)
{
}

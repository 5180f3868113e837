/*
 * Passes axis number 2, both colours and both coordinates to the base class.
 */
#include "theDrawColorPYTwoPlaneFaceFunc.h"

theDrawColorPYTwoPlaneFaceFunc::theDrawColorPYTwoPlaneFaceFunc(const float* colorA, const float* colorB, float first, float second)
    : theDrawClipingTwoAxisPlaneColorBothFaceFunc(2, colorA, colorB, first, second)
{
}

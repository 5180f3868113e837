/*
 * Passes axis number 3, both colours and both coordinates to the base class.
 */
#include "theDrawColorPZTwoPlaneFaceFunc.h"

theDrawColorPZTwoPlaneFaceFunc::theDrawColorPZTwoPlaneFaceFunc(const float* colorA, const float* colorB, float first, float second)
    : theDrawClipingTwoAxisPlaneColorBothFaceFunc(3, colorA, colorB, first, second)
{
}

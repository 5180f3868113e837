/*
 * Passes axis number 2, both colours and the coordinate to the base class.
 */
#include "theDrawColorPYPlaneFaceFunc.h"

theDrawColorPYPlaneFaceFunc::theDrawColorPYPlaneFaceFunc(const float* colorA, const float* colorB, float coordinate)
    : theDrawClipingAxisPlaneColorBothFaceFunc(2, colorA, colorB, coordinate)
{
}

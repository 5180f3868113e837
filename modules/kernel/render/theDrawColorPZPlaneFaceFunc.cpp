/*
 * Passes axis number 3, both colours and the coordinate to the base class.
 */
#include "theDrawColorPZPlaneFaceFunc.h"

theDrawColorPZPlaneFaceFunc::theDrawColorPZPlaneFaceFunc(const float* colorA, const float* colorB, float coordinate)
    : theDrawClipingAxisPlaneColorBothFaceFunc(3, colorA, colorB, coordinate)
{
}

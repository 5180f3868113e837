/*
 * Passes axis code 1, so corners with x below the coordinate are flagged.
 */
#include "theDrawColorPXPlaneFaceFunc.h"

theDrawColorPXPlaneFaceFunc::theDrawColorPXPlaneFaceFunc(const float* colorA, const float* colorB, float coordinate)
    : theDrawClipingAxisPlaneColorBothFaceFunc(1, colorA, colorB, coordinate)
{
}

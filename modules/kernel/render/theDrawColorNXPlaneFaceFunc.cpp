/*
 * Passes axis code 4, so corners with x above the coordinate are flagged.
 */
#include "theDrawColorNXPlaneFaceFunc.h"

theDrawColorNXPlaneFaceFunc::theDrawColorNXPlaneFaceFunc(const float* colorA, const float* colorB, float coordinate)
    : theDrawClipingAxisPlaneColorBothFaceFunc(4, colorA, colorB, coordinate)
{
}

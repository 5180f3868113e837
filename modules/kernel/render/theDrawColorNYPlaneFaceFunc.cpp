/*
 * Passes axis code 5, so corners with y above the coordinate are flagged.
 */
#include "theDrawColorNYPlaneFaceFunc.h"

theDrawColorNYPlaneFaceFunc::theDrawColorNYPlaneFaceFunc(const float* colorA, const float* colorB, float coordinate)
    : theDrawClipingAxisPlaneColorBothFaceFunc(5, colorA, colorB, coordinate)
{
}

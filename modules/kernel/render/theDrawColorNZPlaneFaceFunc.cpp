/*
 * Passes axis code 6, so corners with z above the coordinate are flagged.
 */
#include "theDrawColorNZPlaneFaceFunc.h"

theDrawColorNZPlaneFaceFunc::theDrawColorNZPlaneFaceFunc(const float* colorA, const float* colorB, float coordinate)
    : theDrawClipingAxisPlaneColorBothFaceFunc(6, colorA, colorB, coordinate)
{
}

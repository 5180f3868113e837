/*
 * Passes axis code 1 to the shared axis clipping, which keeps corners with x below the threshold.
 */
#include "theDrawClipingPXPlaneFaceFunc.h"

theDrawClipingPXPlaneFaceFunc::theDrawClipingPXPlaneFaceFunc(int geometrySource, float threshold,
                                                             GLenum polygonFace, bool mirror)
    : theDrawClipingAxisPlaneFaceFunc(1, geometrySource, threshold, polygonFace, mirror)
{
}

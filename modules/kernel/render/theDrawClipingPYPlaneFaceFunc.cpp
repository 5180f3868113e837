/*
 * Passes axis code 2 to the shared axis clipping, which keeps corners with y below the threshold.
 */
#include "theDrawClipingPYPlaneFaceFunc.h"

theDrawClipingPYPlaneFaceFunc::theDrawClipingPYPlaneFaceFunc(int geometrySource, float threshold,
                                                             GLenum polygonFace, bool mirror)
    : theDrawClipingAxisPlaneFaceFunc(2, geometrySource, threshold, polygonFace, mirror)
{
}

/*
 * Passes axis code 4 to the shared axis clipping, which keeps corners with x above the threshold.
 */
#include "theDrawClipingNXPlaneFaceFunc.h"

theDrawClipingNXPlaneFaceFunc::theDrawClipingNXPlaneFaceFunc(int geometrySource, float threshold,
                                                             GLenum polygonFace, bool mirror)
    : theDrawClipingAxisPlaneFaceFunc(4, geometrySource, threshold, polygonFace, mirror)
{
}

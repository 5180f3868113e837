/*
 * Passes axis code 3 to the shared axis clipping, which keeps corners with z below the threshold.
 */
#include "theDrawClipingPZPlaneFaceFunc.h"

theDrawClipingPZPlaneFaceFunc::theDrawClipingPZPlaneFaceFunc(int geometrySource, float threshold,
                                                             GLenum polygonFace, bool mirror)
    : theDrawClipingAxisPlaneFaceFunc(3, geometrySource, threshold, polygonFace, mirror)
{
}

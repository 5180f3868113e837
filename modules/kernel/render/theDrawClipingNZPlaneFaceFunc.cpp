/*
 * Passes axis code 6 to the shared axis clipping, which keeps corners with z above the threshold.
 */
#include "theDrawClipingNZPlaneFaceFunc.h"

theDrawClipingNZPlaneFaceFunc::theDrawClipingNZPlaneFaceFunc(int geometrySource, float threshold,
                                                             GLenum polygonFace, bool mirror)
    : theDrawClipingAxisPlaneFaceFunc(6, geometrySource, threshold, polygonFace, mirror)
{
}

/*
 * Passes axis code 5 to the shared axis clipping, which keeps corners with y above the threshold.
 */
#include "theDrawClipingNYPlaneFaceFunc.h"

theDrawClipingNYPlaneFaceFunc::theDrawClipingNYPlaneFaceFunc(int geometrySource, float threshold,
                                                             GLenum polygonFace, bool mirror)
    : theDrawClipingAxisPlaneFaceFunc(5, geometrySource, threshold, polygonFace, mirror)
{
}

/* A C host of the task command library: the header must compile as C and
   its declarations must meet the library's exports. */

#include "twTaskApi.h"

bool TaskApiFromC_FrameAllViews(void) { return doFrameAllViews(); }

bool TaskApiFromC_EyeToScanCenter(float* xyz) { return doSetCameraEyeToScanCenter(&xyz[0], &xyz[1], &xyz[2]); }

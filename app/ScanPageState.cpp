/*
 * Holds the program's single scan state, which starts out idle.
 */
#include "ScanPageState.h"

std::atomic<ScanPageState> theScanState{eScanIdle};

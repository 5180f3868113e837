#pragma once
// The scan page's state, written by the scan page only and read by the
// application object, the 3D view and the file commands; its changes are
// guarded by theKernelMessageLock.

#include <atomic>

enum ScanPageState {
  eScanIdle = 0,
  eScanReady = 1,
  eScanPreviewRequested = 2,
  eScanPreviewStopped = 3,
  eScanPreviewing = 4,
  eScanRequested = 5,
  eScanStopped = 6,
  eScanScanning = 7,
};

extern std::atomic<ScanPageState> theScanState;

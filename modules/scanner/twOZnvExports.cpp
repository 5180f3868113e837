// Factory exports of the twOZnv module.  The kernel asks Scanners modules
// for their scanner map once; each call makes a fresh control task, which
// belongs to the kernel from then on.

#include "OstrelZnvControl.h"
#include "twPluginMaps.h"
#include "twVersion.h"

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  return &managers;
}

TW_EXPORT twTaskMap* GetScannerMap()
{
  static twTaskMap tasks;
  tasks[OstrelZnvControl::kTaskId] = new OstrelZnvControl;
  return &tasks;
}

// For tests that play a driver falling silent: how long a request waits for
// a running scan to end, in milliseconds.  The desktop program never calls
// it; the scan page's waits keep the 10 s they start with.
TW_EXPORT void twOZnvSetWaitLimit(int32_t milliseconds)
{
  OstrelZnvControl::SetWaitLimit(std::chrono::milliseconds(milliseconds));
}

// For tests that feed the stand-in's bad lines: how many the module dropped.
TW_EXPORT int32_t twOZnvDroppedLines() { return OstrelZnvControl::DroppedLines(); }

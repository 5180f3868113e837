// Factory exports of the twImageMgr module.  Every call builds a fresh
// manager and stores it in the module's map, replacing the previous
// pointer; the manager belongs to whoever asked.

#include "tw2DImageMgrImpl.h"
#include "twPluginMaps.h"
#include "twVersion.h"

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  managers[tw2DImageMgrImpl::kTypeCode] = new tw2DImageMgrImpl;
  return &managers;
}

// Factory exports of the twKernel module.  The kernel asks each export
// once per manager pass; every call creates fresh objects and stores them
// in the module's map, replacing the previous pointers.  The objects belong
// to whoever asked.

#include "twPluginMaps.h"
#include "twPointMgrImpl.h"
#include "twRenderCache.h"
#include "twSurfaceMgrImpl.h"
#include "twVersion.h"

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  managers[twPointMgrImpl::kTypeCode] = new twPointMgrImpl;
  // Constrained meshes live in the same manager; it is registered once.
  managers[twSurfaceMgrImpl::kTypeCode] = new twSurfaceMgrImpl;
  return &managers;
}

// The module's drawing cache, for tests and benchmarks that switch it off
// or to verification in the running kernel.
TW_EXPORT twRenderCache* GetRenderCache() { return &twRenderCache::Instance(); }

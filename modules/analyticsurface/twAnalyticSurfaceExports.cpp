// Factory exports of the twAnalyticSurfaceMgr module.  Every call of a map
// export builds a fresh object and stores it in the module's map, replacing
// the previous pointer; the objects belong to whoever asked.

#include "twAnalyticSurfaceMgrImpl.h"
#include "twAnalyticsShader.h"
#include "twPluginMaps.h"
#include "twVersion.h"

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  managers[twAnalyticSurfaceMgrImpl::kTypeCode] = new twAnalyticSurfaceMgrImpl;
  return &managers;
}

TW_EXPORT twShaderMap* GetShaderMap()
{
  static twShaderMap shaders;
  shaders[0x10009] = new twAnalyticsShader;
  return &shaders;
}

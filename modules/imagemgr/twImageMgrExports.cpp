// Factory exports of the twImageMgr module.  Every call builds fresh objects
// and stores them in the module's maps, replacing the previous pointers;
// they belong to whoever asked.

#include "tw2DImageMgrImpl.h"
#include "twImageFileMaps.h"
#include "twImageMgrTaskMap.h"
#include "twPluginMaps.h"
#include "twVersion.h"

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  managers[tw2DImageMgrImpl::kTypeCode] = new tw2DImageMgrImpl;
  return &managers;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap tasks;
  twImageMgrTaskMap::Fill(tasks);
  return &tasks;
}

TW_EXPORT twFileIOMap* GetFileIOMap()
{
  static twFileIOMap handlers;
  twImageFileMaps::FillFileIO(handlers);
  return &handlers;
}

TW_EXPORT twFileExtMap* GetFileExtMap()
{
  static twFileExtMap extensions;
  twImageFileMaps::FillFileExt(extensions);
  return &extensions;
}

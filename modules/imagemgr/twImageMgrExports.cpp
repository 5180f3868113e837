// Factory exports of the twImageMgr module.  Every call builds fresh
// objects and stores them in the module's maps, replacing the previous
// pointers; the objects belong to whoever asked.

#include "tw2DImageMgrImpl.h"
#include "twTaskDitherImage.h"
#include "twTaskEditMonoImage.h"
#include "twTaskEditRGBImage.h"
#include "twTaskSurfaceMap.h"
#include "twTaskTransformImage.h"
#include "twPluginMaps.h"
#include "twVersion.h"

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  managers[tw2DImageMgrImpl::kTypeCode] = new tw2DImageMgrImpl;
  return &managers;
}

// Map baking (0x202A) is not among these yet.
TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap tasks;
  tasks[twTaskDitherImage::kTaskId] = new twTaskDitherImage;
  tasks[twTaskEditRGBImage::kTaskId] = new twTaskEditRGBImage;
  tasks[twTaskEditMonoImage::kTaskId] = new twTaskEditMonoImage;
  tasks[twTaskTransformImage::kTaskId] = new twTaskTransformImage;
  tasks[twTaskSurfaceMap::kTaskId] = new twTaskSurfaceMap;
  return &tasks;
}

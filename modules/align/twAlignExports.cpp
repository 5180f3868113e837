// Factory exports of the twAlign module.  Every call of the task map's
// export builds fresh task objects and stores them in the module's map,
// replacing the previous pointers; the kernel calls each export once.
#include "twPluginMaps.h"
#include "twTaskAlignMesh.h"
#include "twTaskAlignPointCloud.h"
#include "twVersion.h"

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  return &managers;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap tasks;
  tasks[twTaskAlignMesh::kTaskId] = new twTaskAlignMesh;
  tasks[twTaskAlignPointCloud::kTaskId] = new twTaskAlignPointCloud;
  return &tasks;
}

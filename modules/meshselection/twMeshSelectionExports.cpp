// Factory exports of the twMeshSelection module.  Every call of the task
// map's export builds fresh task objects and stores them in the module's
// map, replacing the previous pointers; the kernel calls each export once.
#include "twPluginMaps.h"
#include "twTaskMeshEdgeFeatureSelect.h"
#include "twTaskMeshFaceFeatureSelect.h"
#include "twVersion.h"

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  return &managers;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap tasks;
  tasks[twTaskMeshEdgeFeatureSelect::kTaskId] = new twTaskMeshEdgeFeatureSelect;
  tasks[twTaskMeshFaceFeatureSelect::kTaskId] = new twTaskMeshFaceFeatureSelect;
  return &tasks;
}

TW_EXPORT twToolMap* GetToolMap()
{
  static twToolMap tools;
  return &tools;
}

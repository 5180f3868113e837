// Factory exports of the twAdvMesh module.  Every call of the task map's
// export builds fresh task objects and stores them in the module's map,
// replacing the previous pointers; the kernel calls each export once.
#include "twPluginMaps.h"
#include "twTaskCreateMeshTextureCoordinate.h"
#include "twTaskDecimateMesh.h"
#include "twTaskQuickLODMesh.h"
#include "twTaskSubdivideMesh.h"
#include "twTaskSyncLODMesh.h"
#include "twVersion.h"

namespace twAdvMeshExports {

// The task-name map is keyed by these very constants (compared by address).
constexpr char kDecimateName[] = "eTaskDecimateMesh";
constexpr char kTextureCoordinateName[] = "eTaskMeshTextureCoordinateEditor";

}  // namespace twAdvMeshExports

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  return &managers;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap tasks;
  tasks[twTaskSyncLODMesh::kTaskId] = new twTaskSyncLODMesh;
  tasks[twTaskQuickLODMesh::kTaskId] = new twTaskQuickLODMesh;
  tasks[twTaskSubdivideMesh::kTaskId] = new twTaskSubdivideMesh;
  tasks[twTaskDecimateMesh::kTaskId] = new twTaskDecimateMesh;
  tasks[twTaskCreateMeshTextureCoordinate::kTaskId] = new twTaskCreateMeshTextureCoordinate;
  return &tasks;
}

TW_EXPORT twTaskNameMap* GetTaskNameMap()
{
  static twTaskNameMap names;
  names[twAdvMeshExports::kDecimateName] = twTaskDecimateMesh::kTaskId;
  names[twAdvMeshExports::kTextureCoordinateName] = twTaskCreateMeshTextureCoordinate::kTaskId;
  return &names;
}

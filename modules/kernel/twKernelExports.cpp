// Factory exports of the twKernel module.  The kernel asks each export
// once per manager pass; every call creates fresh objects and stores them
// in the module's map, replacing the previous pointers.  The objects belong
// to whoever asked.

#include "twPluginMaps.h"
#include "twPointCloudDefaultShader.h"
#include "twPointCloudIndexShader.h"
#include "twPointCloudMotionShader.h"
#include "twPointCloudVolumeShader.h"
#include "twPointSelectionUpdateShader.h"
#include "twPointMgrImpl.h"
#include "twRenderCache.h"
#include "twSurfaceMgrImpl.h"
#include "twTriMeshDefaultShader.h"
#include "twTriMeshMotionShader.h"
#include "twTriMeshSelectionShader.h"
#include "twTriMeshUserPlugable.h"
#include "twTaskTagEditor.h"
#include "twTaskDeletePointCloud.h"
#include "twTaskDeleteMesh.h"
#include "twTaskPointCloudSelection.h"
#include "twTaskPointInfo.h"
#include "twTaskEdgeInfo.h"
#include "twTaskSurfSelection.h"
#include "twTaskPaintMeshAttribute.h"
#include "twTaskMeshHoleSelection.h"
#include "twTaskMeshHoleBridge.h"
#include "twTaskCutMesh.h"
#include "twTaskMeshHoleFill.h"
#include "twTaskMeshSpiderIntersection.h"
#include "twTaskPlaneMeshIntersection.h"
#include "twTaskTriangleInfo.h"
#include "twTaskTriangleInfo2.h"
#include "twVersion.h"

#include <memory>
#include <new>

namespace {

// A failed allocation leaves the key out: the hosts take every entry as a
// live object, and no exception may leave an export.
template <class Object, class Map>
void Register(Map& map, int key)
{
  try {
    map[key] = new Object;
  } catch (const std::exception&) {
    map.erase(key);
  }
}

}  // namespace

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  managers[twPointMgrImpl::kTypeCode] = new twPointMgrImpl;
  // Constrained meshes live in the same manager; it is registered once.
  managers[twSurfaceMgrImpl::kTypeCode] = new twSurfaceMgrImpl;
  return &managers;
}

// The kernel's tasks, in the order of the system's task table.  A task's
// default record lives in its own source and survives these calls.
TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap tasks;
  Register<twTaskTagEditor>(tasks, twTaskTagEditor::kTaskId);
  Register<twTaskPointInfo>(tasks, twTaskPointInfo::kTaskId);
  Register<twTaskPointCloudSelection>(tasks, twTaskPointCloudSelection::kTaskId);
  Register<twTaskDeletePointCloud>(tasks, twTaskDeletePointCloud::kTaskId);
  Register<twTaskTriangleInfo>(tasks, twTaskTriangleInfo::kTaskId);
  Register<twTaskTriangleInfo2>(tasks, twTaskTriangleInfo2::kTaskId);
  Register<twTaskEdgeInfo>(tasks, twTaskEdgeInfo::kTaskId);
  Register<twTaskSurfSelection>(tasks, twTaskSurfSelection::kTaskId);
  Register<twTaskPlaneMeshIntersection>(tasks, twTaskPlaneMeshIntersection::kTaskId);
  Register<twTaskMeshSpiderIntersection>(tasks, twTaskMeshSpiderIntersection::kTaskId);
  Register<twTaskCutMesh>(tasks, twTaskCutMesh::kTaskId);
  Register<twTaskDeleteMesh>(tasks, twTaskDeleteMesh::kTaskId);
  Register<twTaskPaintMeshAttribute>(tasks, twTaskPaintMeshAttribute::kTaskId);
  Register<twTaskMeshHoleSelection>(tasks, twTaskMeshHoleSelection::kTaskId);
  Register<twTaskMeshHoleBridge>(tasks, twTaskMeshHoleBridge::kTaskId);
  Register<twTaskMeshHoleFill>(tasks, twTaskMeshHoleFill::kTaskId);
  return &tasks;
}

TW_EXPORT twShaderMap* GetShaderMap()
{
  static twShaderMap shaders;
  shaders[twPointCloudIndexShader::kShaderId] = new twPointCloudIndexShader;
  shaders[twPointCloudDefaultShader::kShaderId] = new twPointCloudDefaultShader;
  shaders[twPointCloudMotionShader::kShaderId] = new twPointCloudMotionShader;
  shaders[twPointSelectionUpdateShader::kShaderId] = new twPointSelectionUpdateShader;
  // The volume view's shader is made with the others but handed to no
  // one; the module keeps the last one made rather than losing it.
  static std::unique_ptr<twPointCloudVolumeShader> volume;
  volume = std::make_unique<twPointCloudVolumeShader>();
  shaders[twTriMeshDefaultShader::kShaderId] = new twTriMeshDefaultShader;
  shaders[twTriMeshSelectionShader::kShaderId] = new twTriMeshSelectionShader;
  shaders[twTriMeshMotionShader::kShaderId] = new twTriMeshMotionShader;
  shaders[twTriMeshUserPlugable::kShaderId] = new twTriMeshUserPlugable;
  return &shaders;
}

// The module's drawing cache, for tests and benchmarks that switch it off
// or to verification in the running kernel.
TW_EXPORT twRenderCache* GetRenderCache() { return &twRenderCache::Instance(); }

// The picking shader's test settings (back buffer instead of the
// framebuffer object, an offset on every pick number).
TW_EXPORT twTriMeshSelectionShader::Settings* GetPickShaderSettings()
{
  return &twTriMeshSelectionShader::GetSettings();
}

// Numbers a pick channel as the picking shaders do before they draw, for
// hosts that draw the pick picture themselves (the task tests without GL):
// `mode` is the mesh manager's (0 plain meshes, 1 constrained); the
// point-set manager has one kind.  Answers the channel's numbering, null
// for another manager or a channel out of range.
TW_EXPORT const twPickIndex* NumberPickChannel(twObjectMgr* manager, int channel, int mode)
{
  if (auto* meshes = dynamic_cast<twSurfaceMgrImpl*>(manager)) {
    if (!meshes->GetPickIndex(channel))
      return nullptr;
    meshes->BuildPickIndex(channel, mode, 0);
    return meshes->GetPickIndex(channel);
  }
  if (auto* points = dynamic_cast<twPointMgrImpl*>(manager)) {
    if (!points->GetPickIndex(channel))
      return nullptr;
    points->BuildPickIndex(channel, 0);
    return points->GetPickIndex(channel);
  }
  return nullptr;
}

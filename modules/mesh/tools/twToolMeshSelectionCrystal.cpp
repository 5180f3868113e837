/*
 * Intercepts the crystal task, runs it at once on the caller's record and then refreshes the mesh
 * textures; other requests go to the base tool.
 */
#include "twToolMeshSelectionCrystal.h"

#include "twApp.h"
#include "twTaskMgr.h"

namespace {

constexpr int kTextureLayerMeshes = 1;
constexpr int kRedrawViewGroup = -5;

}  // namespace

twToolMeshSelectionCrystal::twToolMeshSelectionCrystal(int objectKind) : twToolMeshSelection(objectKind)
{
  backup_mode_ = 9;
}

void twToolMeshSelectionCrystal::Exit(bool sameGroup)
{
  // Exit drops every texture layer, while a request drops just the mesh layer.
  InvalidateMeshTextures(kAllTextureLayers);
  twToolMeshSelection::Exit(sameGroup);
}

bool twToolMeshSelectionCrystal::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  if (taskId != kTaskCrystal)
    return twToolMeshSelection::OnTaskRequest(taskId, data, wait);
  if (!data)
    return false;
  const bool ran = app_->GetTaskMgr()->RunTask(kTaskCrystal, data);
  // Textures are invalidated after the run and before the redraw, even when the run fails.
  InvalidateMeshTextures(kTextureLayerMeshes);
  Redraw(kRedrawViewGroup);
  return ran;
}

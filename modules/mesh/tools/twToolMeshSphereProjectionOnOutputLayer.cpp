/*
 * Fixes the sphere projection to mode 1 with its own backup mode, and hides the analytic
 * primitives on entry.
 */
#include "twToolMeshSphereProjectionOnOutputLayer.h"

namespace mesh_sphere_projection_output {

constexpr int kOutputLayer = 1;
constexpr int kBackupMode = 1;

}  // namespace mesh_sphere_projection_output

twToolMeshSphereProjectionOnOutputLayer::twToolMeshSphereProjectionOnOutputLayer(int objectKind)
    : twToolMeshSphereProjection(objectKind, mesh_sphere_projection_output::kOutputLayer)
{
  backup_mode_ = mesh_sphere_projection_output::kBackupMode;
}

// The kept flag goes back in the common Exit.
bool twToolMeshSphereProjectionOnOutputLayer::Enter(bool sameGroup)
{
  const bool answer = twToolMeshSphereProjection::Enter(sameGroup);
  // Comes after the base entry, because that entry switches the analytic wires on.
  KeepAnalyticsHidden();
  return answer;
}

/*
 * Runs the plane projection in mode 1 under its own backup mode and hides the analytic primitives
 * after the base Enter; the base Exit gives that flag its kept value back.
 */
#include "twToolMeshPlaneProjectionOnOutputLayer.h"

namespace mesh_plane_projection_output {

constexpr int kOutputLayer = 1;
constexpr int kBackupMode = 1;

}  // namespace mesh_plane_projection_output

twToolMeshPlaneProjectionOnOutputLayer::twToolMeshPlaneProjectionOnOutputLayer(int objectKind)
    : twToolMeshPlaneProjection(objectKind, mesh_plane_projection_output::kOutputLayer)
{
  backup_mode_ = mesh_plane_projection_output::kBackupMode;
}

bool twToolMeshPlaneProjectionOnOutputLayer::Enter(bool sameGroup)
{
  const bool answer = twToolMeshPlaneProjection::Enter(sameGroup);
  KeepAnalyticsHidden();
  return answer;
}

/*
 * Puts a change of display flags around the cylinder projection and leaves the projecting to the
 * base class, which gets mode 1 from the constructor. Enter sets the flags after the base has
 * entered; Exit resets the colour sub mode to 0 before the base leaves.
 */
#include "twToolMeshCylinderProjectionOnOutputLayer.h"

#include "twApp.h"
#include "twViewFlags.h"

namespace mesh_cylinder_projection_output {

constexpr int kOutputLayer = 1;
constexpr int kBackupMode = 1;
// The colour mode and texture source of the layer display.
constexpr int kColourMode = 2;
constexpr int kLayerColours = 5;
constexpr int kPlainColours = 0;

}  // namespace mesh_cylinder_projection_output

twToolMeshCylinderProjectionOnOutputLayer::twToolMeshCylinderProjectionOnOutputLayer(int objectKind)
    : twToolMeshCylinderProjection(objectKind, mesh_cylinder_projection_output::kOutputLayer)
{
  backup_mode_ = mesh_cylinder_projection_output::kBackupMode;
}

bool twToolMeshCylinderProjectionOnOutputLayer::Enter(bool sameGroup)
{
  using namespace mesh_cylinder_projection_output;
  const bool answer = twToolMeshCylinderProjection::Enter(sameGroup);
  // Has to follow the base Enter, which turns the analytic wires on and would undo an earlier
  // hiding.
  KeepAnalyticsHidden();
  app_->SetBooleanFlag(twViewFlag::kBuiltInTextureShown, true, true);
  app_->SetLongFlag(twViewFlag::kMeshColourMode, kColourMode, true);
  app_->SetLongFlag(twViewFlag::kMeshColourSubMode, kLayerColours, true);
  return answer;
}

// The kept flag goes back in the common Exit.
void twToolMeshCylinderProjectionOnOutputLayer::Exit(bool sameGroup)
{
  app_->SetLongFlag(twViewFlag::kMeshColourSubMode, mesh_cylinder_projection_output::kPlainColours, true);
  twToolMeshCylinderProjection::Exit(sameGroup);
}

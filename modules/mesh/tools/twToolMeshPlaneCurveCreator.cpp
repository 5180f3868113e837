/*
 * Makes each plane setup reach the base as forced, whatever the caller asked, and changes the
 * backup mode.
 */
#include "twToolMeshPlaneCurveCreator.h"

twToolMeshPlaneCurveCreator::twToolMeshPlaneCurveCreator(int objectKind, int mode) : twToolMeshPlane(objectKind, mode)
{
  backup_mode_ = -1;
}

bool twToolMeshPlaneCurveCreator::SetUpWidget(const twVec3d& position, bool)
{
  return twToolMeshPlane::SetUpWidget(position, true);
}

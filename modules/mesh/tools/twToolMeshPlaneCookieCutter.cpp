/*
 * Adds only a constructor, which replaces the base tool's backup mode.
 */
#include "twToolMeshPlaneCookieCutter.h"

twToolMeshPlaneCookieCutter::twToolMeshPlaneCookieCutter(int objectKind, int mode) : twToolMeshPlane(objectKind, mode)
{
  backup_mode_ = 8;
}

/*
 * Finishes a front outside the mesh; otherwise tests its face, then stores the ray distance.
 */
#include "FixedPlaneSeedRayTracer.h"

int FixedPlaneSeedRayTracer::Hook4(bool)
{
  if (IsOutside(face)) {
    MarkActiveFinished();
    return 0;
  }
  double t = 0;
  if (const int r = HitFace(face, t))
    return r;
  value = PointLineDistance3d(ray, twVec3d(position));
  return 0;
}

#include "theLaplacianSmoothVec3fFunc.h"

theLaplacianSmoothVec3fFunc::theLaplacianSmoothVec3fFunc(int attribute, float step, bool reConstrainMoved)
    : thePositionSmoother(attribute, -1, step, reConstrainMoved)
{
}

bool theLaplacianSmoothVec3fFunc::Apply(int v)
{
  const std::span<const int> ring = rings_.Set(v);
  // A vertex without a whole fan has nothing to step toward; the others
  // of the pass still do.
  if (ring.empty())
    return true;
  twVec3f* const p = positions_;
  float sx = 0.0f, sy = 0.0f, sz = 0.0f;
  for (const int q : ring) {
    sx += p[q].x;
    sy += p[q].y;
    sz += p[q].z;
  }
  const float n = static_cast<float>(ring.size());
  twVec3f& x = p[v];
  x.x += step_ * (sx / n - x.x);
  x.y += step_ * (sy / n - x.y);
  x.z += step_ * (sz / n - x.z);
  ReConstrainMoved(v, ring);
  return true;
}

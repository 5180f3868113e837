/*
 * Moves a vertex by (d - minimum) / d of the line to its closest point: distance 4 with minimum 1
 * gives three quarters.
 */
#include "theOffsetFromControlSurfaceHardFunc.h"

bool theOffsetFromControlSurfaceHardFunc::Apply(int vertex)
{
  const twVec3f p = positions_[vertex];
  twVec3f c;
  float d = 0.0f;
  if (!Closest(p, c, d) || d == 0.0f)
    return true;
  const twVec3f to = p + (c - p) * ((d - minimum_) / d);
  if (!(to == p)) {
    positions_[vertex] = to;
    AddMoved(vertex);
  }
  return true;
}

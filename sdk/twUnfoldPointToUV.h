#pragma once
// The texture coordinate of the third corner of a triangle laid flat onto
// the texture along its first edge, whose two texture coordinates are known:
// how a corner whose own coordinate jumps across a texture seam gets one
// that continues its neighbours'.

#include "twVec2.h"
#include "twVec3.h"

// The angle factor scales the corner's angle at p0, the radius factor its
// distance from uv0 (both 1 for a true unfolding).  The distance is kept
// below 0.8 of the known edge's texture length so that a long sliver cannot
// throw the corner far across the texture.  A degenerate edge (p0 on p1)
// gives uv0.
twVec2f UnfoldPointToUV(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2, const twVec2f& uv0,
                        const twVec2f& uv1, float angleFactor = 1.0f, float radiusFactor = 1.0f);

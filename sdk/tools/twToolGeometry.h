#pragma once
// Small line and plane helpers of the tool modules.

#include "twLine3.h"
#include "twPlane3f.h"
#include "twVec3.h"

// Hits of the lines p0→p1 and p0→p2 with the plane; the caller passes a
// corner whose two edges cross it.
void IntersectPlaneWithCornerEdges(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2, twVec3f& out1,
                                   twVec3f& out2, const twPlane3f& plane);

void ClearPointAndDirection3f(twLine3f& line);

// Angle between two directions in radians: exactly 0 for equal directions
// and accurate for small angles, where an arc cosine is not.
float VectorAngle3f(const twVec3f& a, const twVec3f& b);

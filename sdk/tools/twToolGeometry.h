#pragma once
// Small line and plane helpers of the tool modules.

#include "twLine3.h"
#include "twPlane3f.h"
#include "twPolygonClip.h"  // IntersectPlaneWithCornerEdges
#include "twVec3.h"

void ClearPointAndDirection3f(twLine3f& line);

// Angle between two directions in radians: exactly 0 for equal directions
// and accurate for small angles, where an arc cosine is not.
float VectorAngle3f(const twVec3f& a, const twVec3f& b);
double VectorAngle3d(const twVec3d& a, const twVec3d& b);

#pragma once
// Polygon rasterisation for lasso selection and the corner cuts that clip
// triangles against section planes while drawing.

#include "twPlane3f.h"
#include "twVec2.h"
#include "twVec3.h"

#include <cstdint>

// One screen row of a rasterised polygon; empty while max is -1.
struct twPolygonSpan {
  int16_t min;
  int16_t max;
};
static_assert(sizeof(twPolygonSpan) == 4);

// Fills rows[0 .. count) with the x range each polygon edge touches in that
// row (rows start empty at min 32767, max -1).  The polygon is closed for
// three points or more; two points give one edge.
void RasterizePolygonSpans(const twVec2f* points, int n, twPolygonSpan* rows, int count);

// Axis codes 1 and 4 name x, 2 and 5 y, 3 and 6 z (the pair tells the caller
// which side it keeps; the geometry is the same).

// The corner of a triangle that a plane leaves alone on its side, whose two
// edges the cuts below take: of corners flagged by side, the flagged one
// when flagCount is 1, the unflagged one when it is 2.
int LoneCorner(const bool flags[3], int flagCount);

// Cuts the edges p0→p1 and p0→p2 at the plane {axis coordinate = value} and
// interpolates the per-corner attributes (usually normals, not
// renormalised).  p0 lies on the other side from p1 and p2.  An axis code
// outside 1-6 leaves the outputs untouched.
void ClipTriangleAtAxisPlane(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2, twVec3f& cut1,
                             twVec3f& cut2, const twVec3f& a0, const twVec3f& a1, const twVec3f& a2,
                             twVec3f& cutA1, twVec3f& cutA2, int axis, float value);

// Hits of the lines p0→p1 and p0→p2 with the plane; the caller passes a
// corner whose two edges cross it.
void IntersectPlaneWithCornerEdges(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2, twVec3f& out1,
                                   twVec3f& out2, const twPlane3f& plane);

// The same cut against an arbitrary plane.
void ClipTriangleAtPlane(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2, twVec3f& cut1,
                         twVec3f& cut2, const twVec3f& a0, const twVec3f& a1, const twVec3f& a2,
                         twVec3f& cutA1, twVec3f& cutA2, twPlane3f plane);

// Mirror at the axis plane {coordinate = value}; an unknown axis code gives
// (0, 0, 0).
void MirrorPointAtAxisPlane(twVec3f& out, const twVec3f& p, int axis, float value);
// Mirror a direction: the axis component is negated; an unknown axis code
// gives (1, 0, 0).
void MirrorVectorAtAxisPlane(twVec3f& out, const twVec3f& v, int axis);

#pragma once
// The small figures that the overlay passes and the widget shaders draw:
// arrows, marks, circles, segments and point lists.  Each is drawn with the
// current colour, line width and matrices, which none of them changes.
// Rectangles, text and the 2-D overlay state are twOverlay2D's.
//
// Every circle is the shaders' one 50-point polygon of the unit circle
// (twShaderAdaptor's tables), scaled and placed; so a shape drawn twice by
// XOR at the same place hits the same pixels and disappears.

#include "twVec2.h"
#include "twVec3.h"

#include <span>
#include <vector>

class twOverlayShapes {
public:
  // The segment and a four-sided head whose base sits at 0.8 of the way,
  // a twentieth of the length wide on either side.
  static void DrawArrow3f(const twVec3f& from, const twVec3f& to);
  // A square of half size a about the centre, with its two diagonals.
  static void DrawMarkSquare2d(const twVec2d& center, double a);
  // A circle with its horizontal and vertical diameters.
  static void DrawMarkCircle2d(const twVec2d& center, double r);
  static void DrawCircle2d(const twVec2d& center, double r);
  // Circles of radius r about the axis that the plane is perpendicular to:
  // in the plane z = const, x = const and y = const.
  static void DrawCircleXY(float z, float r);
  static void DrawCircleYZ(float x, float r);
  static void DrawCircleXZ(float y, float r);
  static void DrawSegment2d(const twVec2d& a, const twVec2d& b);
  static void DrawPoints2f(const std::vector<twVec2f>& points);
  static void DrawLineStrip2f(const std::vector<twVec2f>& points);
  static void DrawLines2f(const std::vector<twVec2f>& points);
  static void DrawLineLoop2f(const std::vector<twVec2f>& points);
  // 3-D points and strips at their scene positions.
  static void DrawPoints3f(std::span<const twVec3f> points);
  static void DrawLineStrip3f(std::span<const twVec3f> points);
};

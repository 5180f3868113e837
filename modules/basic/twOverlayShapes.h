#pragma once
// The small figures that the overlay passes and the widget shaders draw:
// arrows, rectangles, marks, circles and point lists.  Each is drawn with
// the current colour, line width and matrices, which none of them changes.
//
// Every circle is the same 50-point polygon of the unit circle, scaled and
// placed; so a shape drawn twice by XOR at the same place hits the same
// pixels and disappears.

#include "twBox.h"
#include "twVec2.h"
#include "twVec3.h"

#include <vector>

class twOverlayShapes {
public:
  static constexpr int kCirclePoints = 50;
  // cos(2 pi i / 50) and sin(2 pi i / 50), i = 0..49.
  static const float* CircleCos();
  static const float* CircleSin();

  // The segment and a four-sided head whose base sits at 0.8 of the way,
  // a twentieth of the length wide on either side.
  static void DrawArrow3f(const twVec3f& from, const twVec3f& to);
  static void OutlineRect2d(const twBox2d& box);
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
  static void DrawPoints2f(const std::vector<twVec2f>& points);
  static void DrawLineStrip2f(const std::vector<twVec2f>& points);
  static void DrawLines2f(const std::vector<twVec2f>& points);
};

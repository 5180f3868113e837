#pragma once
// The rubber-band record of the XOR overlay shader (shader 12), filled by
// the tools of every module.  The state word says what the next draw does:
// 0 draws the shape at its old place once more, which removes it; 1 draws
// it at the new place; 2 does both, moving it.  After drawing at a new
// place the shader sets the state to 2 and the new place becomes the old
// one.  `kind` chooses the figure (0 rectangle, 1 circle, 2 points, 3 line,
// 4 segments, 5 line strip, 6 polygon, 7 and 19 strip with points, 9 a 3-D
// segment, 10-12 3-D strips, 15 wire sphere, 16 disc with arrow, 17 marked
// square, 18 marked circle).

#include "twShaderData.h"
#include "twVec2.h"
#include "twVec3.h"

#include <vector>

class twShaderDataBasicXOR : public twShaderData {
public:
  twShaderDataBasicXOR() : twShaderData(12) {}

  int32_t state = 0;
  int32_t kind = 0;
  double lineWidth = 2.0;
  double pointSize = 4.0;
  // Set and cleared by the tools: whether they drew the shape onto the
  // picture (a frame since then has taken it away: twFrontBuffer.h).
  bool drawn = false;
  // Window pixels: A the anchor, B the last drawn corner or end, C the new
  // corner or end.
  twVec2d a{0, 0}, b{0, 0}, c{0, 0};
  // A 3-D segment (kind 9).
  twVec3d p{0, 0, 0}, q{0, 0, 0};
  // Where the moving 3-D shapes are drawn (kinds 15 and 16).
  twVec3d newCenter{0, 0, 0}, oldCenter{0, 0, 0};
  // Kept for the tools that fill them; the shader does not read them.
  twVec3d spare1{0, 0, 0}, spare2{0, 0, 0};
  // Direction and frame axis of the disc and sphere shapes.
  twVec3d n{0, 0, 0}, u{0, 0, 0};
  bool rotated = true;
  double radius = 0.0;
  // The point lists of the list kinds: 2-D window pixels for kinds 2-7 and
  // 19, 3-D scene points for kinds 10-12.  The record carries its own lists:
  // a pointer cannot ride in the int flags of Draw on a 64-bit system, and
  // the lists must live as long as the record that draws them.
  std::vector<twVec2f> points2d;
  std::vector<twVec3f> points3d;
};

#pragma once
// What the widget tests share: the scene the front view is framed on, the
// ids of the widgets, flags and analytic objects they edit, the colours
// the widget shaders draw in, and comparisons within a tolerance.  One
// place, so that every test of the widgets looks at the same scene.

#include "twBox.h"
#include "twPlane3d.h"
#include "twVec3.h"

#include <gtest/gtest.h>

#include <string>

namespace widget_scene {

// The box the front view is framed on, and the middle of its face toward
// the viewer, where the gizmos are placed.
inline const twBox3d kCube{{0, 0, 0}, {10, 10, 10}};
inline const twVec3d kCentre{5, 5, 10};

// twBasic's plane widget.
inline constexpr int kPlaneWidget = 5;
// The long flag naming the analytic plane the plane widgets and tasks edit.
inline constexpr int kFlagPlane = 0x27000;
// The aspect lock of the widgets that scale a primitive.
inline constexpr int kFlagAspectLock = 0x19004;
// The analytic plane the plane editor's tests put in the scene.
inline constexpr int kPlaneId = 0x120000;

// A colour as the shaders write it, 0-255 a channel.
struct Rgb {
  int r, g, b;
};
inline constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kCyan{0, 255, 255};

inline void ExpectNear(const twVec3d& actual, const twVec3d& expected, double tolerance, const std::string& what)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

inline void ExpectVec(const twVec3d& a, const twVec3d& b, const std::string& what)
{
  EXPECT_NEAR(a.x, b.x, 1e-6) << what;
  EXPECT_NEAR(a.y, b.y, 1e-6) << what;
  EXPECT_NEAR(a.z, b.z, 1e-6) << what;
}

// A plane away from every default: origin (1, 2, 3), extents 4 by 5.
inline twPlane3d StartPlane()
{
  twPlane3d p;
  p.origin = {1, 2, 3};
  p.umin = -4, p.umax = 4, p.vmin = -5, p.vmax = 5;
  return p;
}

}  // namespace widget_scene

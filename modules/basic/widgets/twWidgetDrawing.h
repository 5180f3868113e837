#pragma once
// The immediate-mode drawing the widget shaders share: the overlay state
// they draw in, points, lines and circles, the plane outlines and axes, the
// wire cylinder and sphere, the box face marks, arrows, solid cubes and
// window-pixel rectangles.  All of it draws in the current colour and line
// width unless a routine says otherwise.

#include "twBox.h"
#include "twPlane3d.h"
#include "twVec3.h"

class twWidgetDrawing {
public:
  // Pushes every attribute group, remembers the depth-write mask and
  // whether lighting is on, then turns lighting and depth writes off.
  void SaveState();
  // Puts back the depth-write mask and lighting, pops the attributes and
  // finishes the frame's GL work.
  void RestoreState();

  // One vertex of the primitive that is being drawn (inside glBegin).
  static void Vertex(const twVec3d& p);
  static void Point(const twVec3d& p);
  static void Line(const twVec3d& a, const twVec3d& b);
  // A line loop through corners 0, 2, 3, 1 of the plane (umin vmin, umax
  // vmin, umax vmax, umin vmax).
  static void PlaneOutline(const twPlane3d& plane);
  // The same corners as points.
  static void PlaneCorners(const twPlane3d& plane);
  // One quad with the plane normal and texture coordinates (0,0), (1,0),
  // (1,1), (0,1) at corners 0, 2, 3, 1.
  static void PlaneTextured(const twPlane3d& plane);
  // Black from the origin to handles 4 and 6, red to handle 5, green to 7.
  static void PlaneAxes(const twPlane3d& plane);
  // The edge between two handle points of the plane.
  static void PlaneEdge(const twPlane3d& plane, int handleA, int handleB);
  // A 50-point loop: centre + cos(a) u + sin(a) v.
  static void Circle(const twVec3d& centre, const twVec3d& u, const twVec3d& v);
  // The same loop with radius r: centre + r (cos(a) u + sin(a) v).
  static void Circle(const twVec3d& centre, const twVec3d& u, const twVec3d& v, double r);
  // The same loop worked in single precision.
  static void CircleF(const twVec3f& centre, const twVec3f& u, const twVec3f& v, float r);
  // The loop's points, for callers that draw parts of it or fill it.
  static const float* CircleCosines();
  static const float* CircleSines();
  static constexpr int kCirclePoints = 50;
  static void CylinderWire(const twVec3d& o, const twVec3d& u, const twVec3d& v, const twVec3d& w, int k);
  static void SphereWire(const twVec3d& o, const twVec3d& u, const twVec3d& v, const twVec3d& w, int k);
  // On each face centre of the box a cross of two lines of length 2s and a
  // circle of radius 0.7 s in the face plane, s = f × the smallest half
  // extent.
  static void BoxFaceMarks(const twBox3d& box, double f);
  // An arrow from foot to tip: the line and a four-sided pyramid head whose
  // base is centred 80 % of the way, half-size 0.05 × the length, filled in
  // the current colour and outlined in black (line width 1); the colour and
  // line width are put back.
  static void Arrow(const twVec3d& foot, const twVec3d& tip);
  // A solid axis-aligned cube of half-size h, as quad strips in the current
  // colour with its twelve edges in black; colour and line width put back.
  static void SolidCube(const twVec3d& centre, double h);
  // A line loop of a window rectangle grown by `margin` pixels.
  static void ScreenRect(double x0, double y0, double x1, double y1, double margin);
  // Pushes projection and model-view and loads an orthographic projection
  // over the view's pixels (depth -1000..1000) with an identity model-view.
  static void PushPixelProjection(int width, int height);
  static void PopPixelProjection();

private:
  unsigned char depthMask_ = 1;
  bool lighting_ = false;
};

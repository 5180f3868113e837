#pragma once
// Shared defaults of every shader, and the overlay and wire-drawing helpers
// that shaders of every module use (the analytic shader, the widget
// shaders, the overlay passes).  Needs a current OpenGL context for the
// drawing helpers; each draws with the current colour, line width and
// matrices, and only DrawPlaneAxes and DrawSphereWire set colours of their
// own.

#include "twBox.h"
#include "twShader.h"
#include "twVec3.h"

class twPlane3d;

class twShaderAdaptor : public virtual twShader {
public:
  twApp* SetApp(twApp* app) override { return app_ = app; }
  twApp* GetApp() override { return app_; }
  twDisplayMgr* GetDisplayMgr() override;
  int SetShaderId(int id) override { return shader_id_ = id; }
  int GetShaderId() override { return shader_id_; }

  // Drawing on top of the scene: colour material on, lighting and depth
  // writes off, the depth test on or off as asked.  EndOverlay restores
  // exactly what BeginOverlay found.
  void BeginOverlay(bool depth_test);
  void EndOverlay();

  // The twelve edges of the box as one line list of 24 vertices.
  static void DrawWireBox(const twBox3d& box);
  // The corners of the box (min x, y, z, max x, y, z) as one line list:
  // from each corner a fifth of the way along each of its three edges,
  // so that the box marks an object without hiding it.
  static void DrawWireBoxF(const float box[6]);

  // Every circle of the system is the same 50-point polygon, from one pair
  // of single-precision tables (cos and sin of 2 pi i / 50, i = 0..49): a
  // shape drawn twice by XOR at one place hits the same pixels and goes.
  static constexpr int kCirclePoints = 50;
  static const float* CircleCos();
  static const float* CircleSin();

  // The closed polygon centre + cos a_i axis1 + sin a_i axis2 of the
  // tables: an ellipse when the axes differ in length.
  static void DrawCircle3d(const twVec3d& centre, const twVec3d& axis1, const twVec3d& axis2);
  // From the origin of the plane's frame: black lines to the handles at
  // (umin, 0) and (0, vmin), a red one to (umax, 0), a green one to
  // (0, vmax).  Leaves the colour green.
  static void DrawPlaneAxes(const twPlane3d& plane);
  // The extent rectangle as a loop through the corners (umin, vmin),
  // (umax, vmin), (umax, vmax), (umin, vmax).
  static void DrawPlaneOutline(const twPlane3d& plane);
  // The corners of the rectangle as DrawPlaneOutline visits them; the
  // plane part of the frame, whatever shape the object derives from it.
  static void PlaneCorners(const twPlane3d& plane, twVec3d corners[4]);
  // Wire views of an elliptic cylinder (centre, radii axis1 and axis2, half
  // axis `axis`) and of an ellipsoid (semi-axes axis1, axis2, axis), with
  // `circles` circles on either side of the middle one, the last at the
  // end of the axis.  The sphere draws its u meridian in red last.
  static void DrawCylinderWire(const twVec3d& centre, const twVec3d& axis1, const twVec3d& axis2,
                               const twVec3d& axis, int circles);
  static void DrawSphereWire(const twVec3d& centre, const twVec3d& axis1, const twVec3d& axis2,
                             const twVec3d& axis, int circles);

protected:
  twApp* app_ = nullptr;
  int shader_id_ = -1;

private:
  bool saved_lighting_ = false;
  bool saved_depth_test_ = false;
  unsigned char saved_depth_mask_ = 1;
  bool saved_color_material_ = false;
  float saved_line_width_ = 1.0f;
};

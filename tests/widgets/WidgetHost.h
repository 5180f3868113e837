#pragma once
// The widgets as the desktop program drives them: the mesh tools' host
// (real kernel, twBasic with its cameras, frame passes and widgets, the
// analytic-surface manager, one offscreen 640 x 480 view, input through
// twApi_On*) plus the widget test module, whose tool on the widget tool
// base exists for every widget under WidgetTestTool::kFirstToolId + id.
//
// Usage:
//
//   WidgetHost host;                                   // ASSERT_TRUE(host.Ready())
//   host.SetBox(0x200000, box);                        // the box a view is framed on
//   ASSERT_TRUE(host.FrontView(box));                  // front view framed on the box
//   ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(11)));
//   const twVec2d c = host.Window({5, 5, 10});         // window pixel (y down) of a point
//   host.Gesture(MeshToolHost::kLeft, {{c.x, c.y}, {c.x, c.y - 40}}, MeshToolHost::kShift);
//
// Window(p) projects with the active camera's window transform as the
// widgets see it (set by the last drawn frame), flipped to y down as the
// pointer calls take it.  Widget(id) is the tool manager's widget.

#include "MeshToolHost.h"
#include "twBox.h"
#include "twPlane3d.h"
#include "twVec2.h"

#include <functional>
#include <string>
#include <vector>

class WidgetTestTool;
class twAnalyticSurfaceMgr;
class twCamera;
class twWidget;

class WidgetHost : public MeshToolHost {
public:
  WidgetHost();

  static int ToolFor(int widgetId);
  WidgetTestTool* Tool(int widgetId);
  twWidget* Widget(int widgetId);
  twAnalyticSurfaceMgr* Analytics();
  twCamera* Camera();

  // The analytic objects under their ids (long flags 0x27000, 0x27004,
  // 0x27006 and 0x27008 name the ones the widgets edit).
  void SetBox(int id, const twBox3d& box);
  twBox3d Box(int id);
  void SetPlane(int id, const twPlane3d& plane);
  twPlane3d Plane(int id);

  // Front view (view type 4) fitted to `box` (an analytic box is shown for
  // the fit and removed again), then a drawn frame.
  bool FrontView(const twBox3d& box);
  // Window pixel, y down, of a scene point in the last drawn frame.
  twVec2d Window(const twVec3d& p);
  // The widgets' mouse coordinates (y up) of a scene point, moved by
  // (dx, dy) pixels.
  twVec2d Mouse(const twVec3d& p, double dx = 0, double dy = 0);
  // Whether a pixel of `pixels` (Pixels(): RGB, bottom row first) within
  // `reach` of (x, y) passes the test.
  // The GL switches a widget shader must leave as it found them, as text
  // ("depth 1 lighting 0 blend 0 mask 1 buffer 1029"), read from the current
  // context; SetGlSwitches turns depth test, lighting and depth writes all
  // on or all off, and blending off.
  static std::string GlSwitches();
  static void SetGlSwitches(bool on);
  static bool NearPixel(const std::vector<unsigned char>& pixels, double x, double y,
                        const std::function<bool(int, int, int)>& test, int reach = 2);
};

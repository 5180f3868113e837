#pragma once
// The scene of the widget tool tests: a sphere on the left and a box on
// the right, imported from generated STL, in the front orthographic view
// of MeshToolHost; the geometry oracle of a widget edit (the original
// positions under the expected matrix, in doubles) and the window pixels
// of the widget's handles.
//
// Widget handles on screen (front view: x right, y up, the viewer on +z):
// the translation and scale handles are 75 pixels long from the widget's
// centre, the rotation widget's axis rings 60 pixels in radius, its view
// ring 75.

#include "MeshFixtures.h"
#include "MeshToolHost.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMat4.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twWidget.h"
#include "twWidgetData.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

class ManipulatorScene {
public:
  static constexpr int kTranslateTool = 0x301E;
  static constexpr int kRotateTool = 0x301F;
  static constexpr int kScaleTool = 0x3020;
  static constexpr int kManagerTool = 0x301D;
  static constexpr int kFlagFrameKey = 0x20081;

  const twVec3f sphereCentre{-1.2f, 0.0f, 0.0f};
  static constexpr float kSphereRadius = 1.0f;
  const twVec3f boxLow{0.8f, -0.6f, -0.6f}, boxHigh{2.0f, 0.6f, 0.6f};

  // Imports both meshes; `tool` is set before the view is framed.
  bool SetUp(int tool)
  {
    if (!host.Ready())
      return false;
    app = host.App();
    sphere = host.Import("sphere", MeshFixtures::Sphere(sphereCentre, kSphereRadius));
    box = host.Import("box", MeshFixtures::Box(boxLow, boxHigh));
    if (sphere < 0 || box < 0)
      return false;
    sphereAtStart = Positions(sphere);
    boxAtStart = Positions(box);
    return host.SetTool(tool) && Frame();
  }

  // The front view, framed and drawn; the oracle of that frame.
  bool Frame()
  {
    if (!host.SetViewType(MeshToolHost::kFrontView))
      return false;
    oracle = std::make_unique<MeshOracle>(host.Oracle());
    return true;
  }

  twSurfaceMgr* Meshes() { return app->GetDataBaseMgr()->GetSurfaceMgr(); }
  twTriMesh* Mesh(int index) { return Meshes()->GetMesh(index); }

  // Selected without a gesture (the tool does not see it happen).
  void Select(int mesh)
  {
    Meshes()->ClearSelection();
    Meshes()->SelectObject(mesh, false);
  }
  // Selected by a screen box over the mesh, as the user would.
  void BoxSelect(const twVec3f& centre, float halfSize)
  {
    const twVec2d a = Window({centre.x - halfSize, centre.y + halfSize, centre.z});
    const twVec2d b = Window({centre.x + halfSize, centre.y - halfSize, centre.z});
    host.Gesture(MeshToolHost::kLeft, {{float(a.x), float(a.y)}, {float(b.x), float(b.y)}});
  }

  // A left press at the first pixel, drags through the others and the
  // release at the last.
  void Drag(const std::vector<twVec2d>& path)
  {
    std::vector<twVec2f> pixels;
    for (const twVec2d& p : path)
      pixels.push_back({float(p.x), float(p.y)});
    host.Gesture(MeshToolHost::kLeft, pixels);
  }

  twVec2d Window(const twVec3f& p) const { return oracle->Window({p.x, p.y, p.z}); }
  // The pixel at `degrees` on a circle of `radius` pixels about `centre`,
  // counter-clockwise on the screen (window y runs down).
  static twVec2d OnCircle(const twVec2d& centre, double radius, double degrees)
  {
    const double a = degrees * std::acos(-1.0) / 180;
    return {centre.x + radius * std::cos(a), centre.y - radius * std::sin(a)};
  }
  // Model length of one pixel of the front view.
  double Unit() const
  {
    const twVec2d a = oracle->Window({0, 0, 0}), b = oracle->Window({1, 0, 0});
    return 1.0 / (b.x - a.x);
  }
  // The point of the plane z = `z` under a window pixel.
  twVec3d OnPlane(twVec2d pixel, double z) const
  {
    twVec3d origin, direction;
    EXPECT_TRUE(oracle->Ray(pixel, origin, direction));
    const double t = (z - origin.z) / direction.z;
    return origin + direction * t;
  }

  twWidget* Widget(int id) { return app->GetToolMgr()->GetWidget(id); }
  bool Shown(int id)
  {
    twWidget* widget = Widget(id);
    return widget && widget->GetWidgetData() && widget->GetWidgetData()->shown;
  }
  twVec3d WidgetPosition(int id)
  {
    twVec3d p;
    Widget(id)->GetPosition(&p);
    return p;
  }
  twVec2d WidgetWindow(int id)
  {
    const twVec3d p = WidgetPosition(id);
    return oracle->Window(p);
  }

  std::vector<twVec3d> Positions(int mesh)
  {
    std::vector<twVec3d> out;
    twPointSet* vertices = Mesh(mesh)->GetPointSetSlot(0);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      if (vertices->IsElementUsed(v))
        out.push_back(twVec3d(*vertices->GetPoint(v)));
    return out;
  }
  twXformf Transform(int mesh, int key = 0)
  {
    twXformf xf;
    Mesh(mesh)->GetTransform(xf.m, key);
    return xf;
  }
  twXformf FrameMatrix(int mesh, int key = 0)
  {
    twXformf xf;
    Mesh(mesh)->GetMatrix(xf.m, key);
    return xf;
  }

  // The length of the scene's diagonal: the scale of every tolerance.
  double Diagonal() const
  {
    const twVec3d low(sphereCentre.x - kSphereRadius, boxLow.y, boxLow.z);
    const twVec3d high(boxHigh.x, boxHigh.y, boxHigh.z);
    return (high - low).Length();
  }
  // Within 1e-5 of the diagonal of where `original` goes under `m`.
  ::testing::AssertionResult Under(const std::vector<twVec3d>& now, const std::vector<twVec3d>& original,
                                   const twMat4d& m) const
  {
    if (now.size() != original.size())
      return ::testing::AssertionFailure() << now.size() << " vertices against " << original.size();
    const double tolerance = 1e-5 * Diagonal();
    for (size_t i = 0; i < now.size(); ++i) {
      const twVec3d want = TransformPointMat4d(m, original[i]);
      if ((now[i] - want).Length() > tolerance)
        return ::testing::AssertionFailure() << "vertex " << i << " at (" << now[i].x << ", " << now[i].y << ", "
                                             << now[i].z << ") instead of (" << want.x << ", " << want.y << ", "
                                             << want.z << ")";
    }
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Near(const twXformf& got, const twMat4d& want, double tolerance = 1e-5) const
  {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (std::fabs(got(r, c) - want(r, c)) > tolerance * std::max(1.0, std::fabs(want(r, c))))
          return ::testing::AssertionFailure() << "(" << r << ", " << c << ") " << got(r, c) << " against "
                                               << want(r, c);
    return ::testing::AssertionSuccess();
  }

  static twMat4d Translation(const twVec3d& t)
  {
    twMat4d m;
    m(0, 3) = t.x;
    m(1, 3) = t.y;
    m(2, 3) = t.z;
    return m;
  }
  // The turn by `angle` radians about the unit `axis` through `centre`.
  static twMat4d TurnAbout(const twVec3d& centre, const twVec3d& axis, double angle)
  {
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const twVec3d a = axis;
    twMat4d r(t * a.x * a.x + c, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y, 0,
              t * a.x * a.y + s * a.z, t * a.y * a.y + c, t * a.y * a.z - s * a.x, 0,
              t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, t * a.z * a.z + c, 0, 0, 0, 0, 1);
    return Translation(centre) * r * Translation(-centre);
  }
  // The turn that takes direction a onto direction b about a x b.
  static twMat4d TurnBetween(const twVec3d& centre, const twVec3d& a, const twVec3d& b)
  {
    const twVec3d u = a.Normalized(), v = b.Normalized();
    const twVec3d axis = u.Cross(v);
    return TurnAbout(centre, axis.Normalized(), std::acos(std::clamp(u.Dot(v), -1.0, 1.0)));
  }
  static twMat4d ScaleAlongAxes(const twVec3d& centre, const twVec3d& factors)
  {
    twMat4d s;
    s(0, 0) = factors.x;
    s(1, 1) = factors.y;
    s(2, 2) = factors.z;
    return Translation(centre) * s * Translation(-centre);
  }

  MeshToolHost host;
  twApp* app = nullptr;
  int sphere = -1, box = -1;
  std::vector<twVec3d> sphereAtStart, boxAtStart;
  std::unique_ptr<MeshOracle> oracle;
};

/*
 * Adds the widget test module to the mesh tool host and gives tests access to analytic objects,
 * the camera, projected points and GL state. Lookups start again from App() on each call and yield
 * null when a manager on the way is absent; setters then do nothing and getters return a default
 * value. Projection uses the active camera's window transform: Window() gives y-down pixels, and
 * Mouse() turns them back to y up.
 */
#include "WidgetHost.h"

#include "WidgetTestTool.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twToolMgr.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

namespace {

std::vector<std::pair<std::string, std::string>> WidgetModules()
{
  // Tool() looks its symbol up under this same path, so the two strings must change together.
  return {{TW_WIDGET_TEST_PLUGIN, "Plugins/twWidgetTest.so"}};
}

// The twelve triangles of an axis-aligned box, wound outwards.
MeshFixtures::Soup BoxSoup(const twBox3d& box)
{
  // Bits 0, 1 and 2 of the index pick max over min in x, y and z: corner 5 (binary 101) is (max.x,
  // min.y, max.z).
  auto corner = [&](int i) {
    return twVec3f(float(i & 1 ? box.max.x : box.min.x), float(i & 2 ? box.max.y : box.min.y),
                   float(i & 4 ? box.max.z : box.min.z));
  };
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  MeshFixtures::Soup soup;
  for (const auto& f : faces) {
    // Both triangles share the diagonal f[0]-f[2] and keep the quad's corner order, so they face
    // the same way.
    soup.push_back({corner(f[0]), corner(f[1]), corner(f[2])});
    soup.push_back({corner(f[0]), corner(f[2]), corner(f[3])});
  }
  return soup;
}

}  // namespace

WidgetHost::WidgetHost() : MeshToolHost(false, WidgetModules()) {}

int WidgetHost::ToolFor(int widgetId) { return WidgetTestTool::kFirstToolId + widgetId; }

WidgetTestTool* WidgetHost::Tool(int widgetId)
{
  using Lookup = WidgetTestTool* (*)(int);
  // The symbol is found by name, so the compiler cannot check that Lookup matches the exported
  // function's signature.
  auto lookup = reinterpret_cast<Lookup>(ModuleSymbol("Plugins/twWidgetTest.so", "WidgetTestToolFor"));
  return lookup ? lookup(ToolFor(widgetId)) : nullptr;
}

twWidget* WidgetHost::Widget(int widgetId)
{
  twApp* app = App();
  return app && app->GetToolMgr() ? app->GetToolMgr()->GetWidget(widgetId) : nullptr;
}

twAnalyticSurfaceMgr* WidgetHost::Analytics()
{
  twApp* app = App();
  return app && app->GetDataBaseMgr() ? app->GetDataBaseMgr()->GetAnalyticSurfaceMgr() : nullptr;
}

twCamera* WidgetHost::Camera()
{
  twApp* app = App();
  return app && app->GetDisplayMgr() ? app->GetDisplayMgr()->GetActiveCamera() : nullptr;
}

void WidgetHost::SetBox(int id, const twBox3d& box)
{
  if (twAnalyticSurfaceMgr* analytics = Analytics())
    analytics->SetBox(id, box);
}

twBox3d WidgetHost::Box(int id)
{
  twAnalyticSurfaceMgr* analytics = Analytics();
  return analytics ? analytics->GetBox(id) : twBox3d();
}

void WidgetHost::SetPlane(int id, const twPlane3d& plane)
{
  if (twAnalyticSurfaceMgr* analytics = Analytics())
    if (twAnalyticPlane* object = analytics->GetPlane(id))
      object->SetPlane3d(plane);
}

twPlane3d WidgetHost::Plane(int id)
{
  // An id without a plane gives this default, which a caller cannot tell from a stored one.
  twPlane3d plane;
  if (twAnalyticSurfaceMgr* analytics = Analytics())
    if (twAnalyticPlane* object = analytics->GetPlane(id))
      object->GetPlane3d(plane);
  return plane;
}

bool WidgetHost::FrontView(const twBox3d& box)
{
  // A negative import result leaves the view type unchanged.
  return Import("frame", BoxSoup(box)) >= 0 && SetViewType(4);
}

twVec2d WidgetHost::Window(const twVec3d& p)
{
  twCamera* camera = Camera();
  if (!camera)
    return {0.0, 0.0};
  const twMat4d m = camera->GetWindowTransform();
  const double x = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3);
  const double y = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3);
  double w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
  // Avoids dividing by a w close to zero; the point then stays undivided.
  if (std::abs(w) < 1e-8)
    w = 1.0;
  return {x / w, kHeight - y / w};
}

twVec2d WidgetHost::Mouse(const twVec3d& p, double dx, double dy)
{
  const twVec2d w = Window(p);
  // Undoes Window()'s flip: with a height of 480, a y of 380 from Window() becomes 100 + dy.
  return {w.x + dx, kHeight - w.y + dy};
}

bool WidgetHost::NearPixel(const std::vector<unsigned char>& pixels, double px, double py,
                           const std::function<bool(int, int, int)>& test, int reach)
{
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      // Rows are indexed as stored, so with bottom-first pixels py must count from the bottom, as
      // Mouse() does. A reach of 2 tests up to 25 pixels, fewer at the view's border.
      const int x = int(std::lround(px)) + dx, y = int(std::lround(py)) + dy;
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        continue;
      const unsigned char* c = &pixels[(size_t(y) * kWidth + x) * 3];
      if (test(c[0], c[1], c[2]))
        return true;
    }
  return false;
}

std::string WidgetHost::GlSwitches()
{
  GLboolean mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  GLint buffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &buffer);
  return "depth " + std::to_string(glIsEnabled(GL_DEPTH_TEST)) + " lighting " + std::to_string(glIsEnabled(GL_LIGHTING)) +
         " blend " + std::to_string(glIsEnabled(GL_BLEND)) + " mask " + std::to_string(mask) + " buffer " +
         std::to_string(buffer);
}

void WidgetHost::SetGlSwitches(bool on)
{
  if (on) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
  } else {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
  }
  glDisable(GL_BLEND);
  glDepthMask(on ? GL_TRUE : GL_FALSE);
}

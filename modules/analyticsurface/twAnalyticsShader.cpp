#include "twAnalyticsShader.h"

#include "twAnalyticCylinder.h"
#include "twAnalyticDisk.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twAnalyticTrapezoid.h"
#include "twApp.h"
#include "twCylinder3d.h"
#include "twDataBaseMgr.h"
#include "twShaderDataAnalytics.h"
#include "twSphere3d.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

namespace {

constexpr int kUserPlanesBelow = 0x100000;
constexpr int kUserSpheresBelow = 0x300000;
// Six hex digits here, where the edit steps take cylinders at seven: the
// widgets' cylinders (0x400000 + n) are theirs to draw.
constexpr int kUserCylindersBelow = 0x400000;

constexpr int kCylinderSlices = 50;
constexpr int kSphereSlices = 20;
constexpr int kWireCircles = 10;

const GLfloat kWhiteSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The module's one quadric, made on the first draw.  A quadric is plain
// memory of GLU's (no GL object), so it is given back when this object goes
// with the module, without a context; held by a bare pointer it would be
// lost when the kernel unloads the module and reported as a leak.
class ModuleQuadric {
public:
  ModuleQuadric() = default;
  ModuleQuadric(const ModuleQuadric&) = delete;
  ModuleQuadric& operator=(const ModuleQuadric&) = delete;
  ~ModuleQuadric()
  {
    if (quadric_)
      gluDeleteQuadric(quadric_);
  }
  GLUquadric* Get()
  {
    if (!quadric_)
      quadric_ = gluNewQuadric();
    return quadric_;
  }

private:
  GLUquadric* quadric_ = nullptr;
};

ModuleQuadric theQuadric;

void Colour(float r, float g, float b, float a) { glColor4f(r, g, b, a); }

void LitWhite()
{
  glEnable(GL_LIGHTING);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kWhiteSpecular);
  Colour(1.0f, 1.0f, 1.0f, 1.0f);
}

void Unlit()
{
  glDisable(GL_LIGHTING);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
}

void Vertex(const twVec3d& p) { glVertex3d(p.x, p.y, p.z); }

// The frame (u, v, normal, origin) as a column-major GL matrix.
void MultiplyFrame(const twVec3d& u, const twVec3d& v, const twVec3d& n, const twVec3d& origin)
{
  const GLdouble m[16] = {u.x, u.y, u.z, 0, v.x, v.y, v.z, 0, n.x, n.y, n.z, 0, origin.x, origin.y, origin.z, 1};
  glMultMatrixd(m);
}

}  // namespace

void twAnalyticsShader::Draw(twShaderData* data, int)
{
  if (!app_ || !app_->GetBooleanFlag(twViewFlag::kAnalyticsShown))
    return;
  const auto* record = dynamic_cast<const twShaderDataAnalytics*>(data);
  if (!record || !record->enabled)
    return;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twAnalyticSurfaceMgr* manager = database ? database->GetAnalyticSurfaceMgr() : nullptr;
  GLUquadric* quadric = theQuadric.Get();
  if (!manager || !quadric)
    return;

  // Everything set below (lighting, materials, depth, line width, colour,
  // matrix mode) goes back to what the pass before left; switching the
  // lighting on at the end instead would leave it on for a pass that had
  // it off.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  gluQuadricDrawStyle(quadric, GLU_FILL);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_COLOR_MATERIAL);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kWhiteSpecular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10.0f);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glShadeModel(GL_SMOOTH);
  glMatrixMode(GL_MODELVIEW);

  int index = 0;
  for (bool more = manager->GetFirstObjectIndex(&index); more; more = manager->GetNextObjectIndex(&index))
    DrawObject(*manager, index);

  glPopAttrib();
}

void twAnalyticsShader::DrawObject(twAnalyticSurfaceMgr& manager, int index)
{
  twBasicObject* object = manager.GetObject(index);
  if (!object || !object->IsVisible())
    return;
  if (auto* disk = dynamic_cast<twAnalyticDisk*>(object))
    DrawDisk(*disk);
  else if (auto* trapezoid = dynamic_cast<twAnalyticTrapezoid*>(object))
    DrawTrapezoid(*trapezoid);
  else if (auto* plane = dynamic_cast<twAnalyticPlane*>(object)) {
    if (index < kUserPlanesBelow)
      DrawPlane(*plane);
  }
  else if (auto* cylinder = dynamic_cast<twAnalyticCylinder*>(object)) {
    if (index < kUserCylindersBelow)
      DrawCylinder(*cylinder);
  }
  else if (auto* sphere = dynamic_cast<twAnalyticSphere*>(object)) {
    if (index < kUserSpheresBelow)
      DrawSphere(*sphere);
  }
  else {
    std::printf("twAnalyticsShader::Draw Not finished object render %d\n", index);
  }
}

void twAnalyticsShader::DrawDisk(twAnalyticDisk& object)
{
  twPlane3d frame;
  object.GetPlane3d(frame);
  Unlit();
  glLineWidth(app_->GetFloatFlag(twViewFlag::kAnalyticLineWidth));
  if (object.IsSelected())
    Colour(1.0f, 0.0f, 0.0f, 1.0f);
  else
    Colour(1.0f, 1.0f, 1.0f, 1.0f);
  DrawCircle3d(frame.origin, frame.uAxis * frame.umax, frame.vAxis * frame.vmax);
  DrawPlaneAxes(frame);
}

void twAnalyticsShader::DrawTrapezoid(twAnalyticTrapezoid& object)
{
  twPlane3d frame;
  object.GetPlane3d(frame);
  Unlit();
  glLineWidth(1.0f);
  const float red = 0.5f, other = object.IsSelected() ? 0.0f : 0.5f;
  Colour(red, other, other, 0.5f);
  // The extents are read crosswise: the parallel sides run along u at
  // v = umin and v = umax, with half-lengths vmin and vmax.
  glBegin(GL_LINE_LOOP);
  Vertex(frame.Evaluate(-frame.vmin, frame.umin));
  Vertex(frame.Evaluate(-frame.vmax, frame.umax));
  Vertex(frame.Evaluate(frame.vmax, frame.umax));
  Vertex(frame.Evaluate(frame.vmin, frame.umin));
  glEnd();
}

void twAnalyticsShader::DrawPlane(twAnalyticPlane& object)
{
  twPlane3d frame;
  object.GetPlane3d(frame);
  LitWhite();
  twVec3d corners[4];
  PlaneCorners(frame, corners);
  glBegin(GL_QUADS);
  glNormal3d(frame.normal.x, frame.normal.y, frame.normal.z);
  for (const twVec3d& c : corners)
    Vertex(c);
  glEnd();
  DrawPlaneOutline(frame);
}

void twAnalyticsShader::DrawCylinder(twAnalyticCylinder& object)
{
  twCylinder3d c;
  object.GetCylinder3d(c);
  LitWhite();
  if (app_->GetBooleanFlag(twViewFlag::kAnalyticSolids)) {
    glPushMatrix();
    MultiplyFrame(c.uAxis, c.vAxis, c.normal, c.origin - c.normal * c.wmax);
    // One radius at both ends: the base at -umax would pinch the solid to
    // an hourglass through its middle.
    gluCylinder(theQuadric.Get(), c.umax, c.umax, 2.0 * c.wmax, kCylinderSlices, 1);
    glPopMatrix();
  }
  if (app_->GetBooleanFlag(twViewFlag::kAnalyticWires)) {
    Colour(1.0f, 1.0f, 0.0f, 1.0f);
    DrawCylinderWire(c.origin, c.uAxis * c.umax, c.vAxis * c.vmax, c.normal * c.wmax, kWireCircles);
  }
}

void twAnalyticsShader::DrawSphere(twAnalyticSphere& object)
{
  twSphere3d s;
  object.GetSphere3d(s);
  LitWhite();
  if (app_->GetBooleanFlag(twViewFlag::kAnalyticSolids)) {
    glPushMatrix();
    glTranslated(s.origin.x, s.origin.y, s.origin.z);
    gluSphere(theQuadric.Get(), s.umax, kSphereSlices, kSphereSlices);
    glPopMatrix();
  }
  if (app_->GetBooleanFlag(twViewFlag::kAnalyticWires)) {
    Colour(1.0f, 1.0f, 0.0f, 1.0f);
    DrawSphereWire(s.origin, s.uAxis * s.umax, s.vAxis * s.vmax, s.normal * s.wmax, kWireCircles);
  }
}

/*
 * Places an analytic cylinder or sphere and, on request, refits it to a box. Place reads the
 * stored object into a local shape, lets Fit change that copy, writes it back and then sets flag
 * 1. Fit joins the box's extents and centre with the axis row picked by the plane widget editor's
 * orientation. The database and task managers are used untested, so they must exist before these
 * calls.
 */
#include "twProjectionPrimitive.h"

#include "twAnalyticCylinder.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCylinder3d.h"
#include "twDataBaseMgr.h"
#include "twSphere3d.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twTaskMgr.h"

#include <algorithm>

namespace projection_primitive {

// The projections size their primitive by 0.6 of the box, in single
// precision (bit pattern 0x3F19999A), each product kept as a double.
constexpr float kFactor = 0.6f;

// One row of the axis table: the frame axes and which extents give the
// radius along u, the radius along v and the half height.
struct Axes {
  twVec3d u, v;
  int radiusU, radiusV, halfHeight;  // 0 x, 1 y, 2 z
};

constexpr int kOrientations = 6;
// In row 1, u runs along y and v along z, so the radii read extents 1 and 2 and the half height
// reads extent 0, the x axis left over. Rows 0 and 3, 1 and 4, 2 and 5 differ only in the sign of
// v, which reverses the direction of u x v.
const Axes kTable[kOrientations] = {
    {{1, 0, 0}, {0, 1, 0}, 0, 1, 2},   // 0
    {{0, 1, 0}, {0, 0, 1}, 1, 2, 0},   // 1
    {{1, 0, 0}, {0, 0, -1}, 0, 2, 1},  // 2
    {{1, 0, 0}, {0, -1, 0}, 0, 1, 2},  // 3
    {{0, 1, 0}, {0, 0, -1}, 1, 2, 0},  // 4
    {{1, 0, 0}, {0, 0, 1}, 0, 2, 1},   // 5
};

struct Extents {
  float d[3];
  twVec3d centre;
};

Extents Measure(const twBox3f& box)
{
  Extents e;
  const float low[3] = {box.min.x, box.min.y, box.min.z};
  const float high[3] = {box.max.x, box.max.y, box.max.z};
  for (int k = 0; k < 3; ++k)
    e.d[k] = high[k] - low[k];
  e.centre = twVec3d((low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, (low[2] + high[2]) * 0.5f);
  return e;
}

// A box side of 10 gives 6, more than the half side of 5, so the fitted primitive reaches past the
// middle of the box's faces.
double Scaled(float extent) { return static_cast<double>(kFactor * extent); }

}  // namespace projection_primitive

int twProjectionPrimitive::Id() { return app_->GetLongFlag(idFlag_); }

bool twProjectionPrimitive::Exists()
{
  twAnalyticSurfaceMgr* analytic = app_->GetDataBaseMgr()->GetAnalyticSurfaceMgr();
  return analytic && analytic->HasObject(Id());
}

int twProjectionPrimitive::Orientation()
{
  auto* editor = dynamic_cast<twTaskDataPlaneWidgetEditor*>(
      app_->GetTaskMgr()->GetDefaultTaskData(twTaskDataPlaneWidgetEditor::kTaskId));
  // dynamic_cast passes a null pointer through as null, so a missing record and one of another
  // type both end as -1.
  return editor ? editor->orientation : -1;
}

bool twProjectionPrimitive::Place(bool fit, const twBox3f& box, const twVec3d& widgetPosition)
{
  twAnalyticSurfaceMgr* analytic = app_->GetDataBaseMgr()->GetAnalyticSurfaceMgr();
  if (!analytic)
    return false;
  const int id = Id();
  const int orientation = fit ? Orientation() : -1;
  twAnalyticObject* object = nullptr;
  if (kind_ == Kind::Cylinder) {
    twAnalyticCylinder* cylinder = analytic->GetCylinder(id);
    if (!cylinder)
      return false;
    twCylinder3d shape;
    cylinder->GetCylinder3d(shape);
    if (fit)
      Fit(shape, orientation, box, widgetPosition);
    // Runs without a fit too, and then stores the shape just as it was read.
    cylinder->SetCylinder3d(shape);
    object = cylinder;
  } else {
    twAnalyticSphere* sphere = analytic->GetSphere(id);
    if (!sphere)
      return false;
    twSphere3d shape;
    sphere->GetSphere3d(shape);
    if (fit)
      Fit(shape, orientation, box, widgetPosition);
    sphere->SetSphere3d(shape);
    object = sphere;
  }
  object->SetFlag1(true, true);
  return true;
}

void twProjectionPrimitive::Fit(twCylinder3d& shape, int orientation, const twBox3f& box,
                                const twVec3d& widgetPosition)
{
  using namespace projection_primitive;
  // Set before the range test, so orientation -1 or 6 still moves the centre to the widget. A
  // valid orientation replaces the whole shape below, and the box centre wins over this position.
  shape.origin = widgetPosition;
  if (orientation < 0 || orientation >= kOrientations)
    return;
  const Axes& a = kTable[orientation];
  const Extents e = Measure(box);
  shape = twCylinder3d(e.centre, a.u, a.v, Scaled(e.d[a.radiusU]), Scaled(e.d[a.radiusV]),
                       Scaled(e.d[a.halfHeight]));
}

void twProjectionPrimitive::Fit(twSphere3d& shape, int orientation, const twBox3f& box,
                                const twVec3d& widgetPosition)
{
  using namespace projection_primitive;
  shape.origin = widgetPosition;
  if (orientation < 0 || orientation >= kOrientations)
    return;
  const Axes& a = kTable[orientation];
  const Extents e = Measure(box);
  // The longest side alone sets the radius, so the row's extent columns go unread: a box of 2 by 5
  // by 10 gets a radius of 6.
  const float largest = std::max({e.d[0], e.d[1], e.d[2]});
  shape = twSphere3d(e.centre, a.u, a.v, Scaled(largest));
}

#pragma once
// The analytic shader (0x10009): every primitive of the analytic-surface
// manager in immediate mode, while bool flag 0x10144 is on and the record
// of the pass is enabled.  Disks are outlined with their axes, trapezoids
// outlined, planes filled; cylinders and spheres shaded with the module's
// GLU quadric (bool flag 0x10145) and as yellow wires (0x10146).  Only the
// primitives the user places are drawn: planes from 0x100000, spheres from
// 0x300000 and cylinders from 0x400000 up belong to the tools and widgets,
// which draw them their own way.
//
// The GL state is given back as found, as every pass must leave it for
// the next.

#include "twShaderAdaptor.h"

class twAnalyticCylinder;
class twAnalyticDisk;
class twAnalyticPlane;
class twAnalyticSphere;
class twAnalyticSurfaceMgr;
class twAnalyticTrapezoid;

class twAnalyticsShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int flags) override;

private:
  void DrawObject(twAnalyticSurfaceMgr& manager, int index);
  void DrawDisk(twAnalyticDisk& disk);
  void DrawTrapezoid(twAnalyticTrapezoid& trapezoid);
  void DrawPlane(twAnalyticPlane& plane);
  void DrawCylinder(twAnalyticCylinder& cylinder);
  void DrawSphere(twAnalyticSphere& sphere);
};

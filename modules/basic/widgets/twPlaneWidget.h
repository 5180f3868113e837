#pragma once
// The manipulator of a rectangular plane patch: the body (move along the
// normal, or in the plane with Shift), the four corners (turn about the
// normal, or resize), the four edges (tilt, or resize) and the two thickness
// handles.  The widget keeps no geometry: the patch is the analytic plane
// whose id long flag 0x27000 holds, read at every step and written back, so
// the object and everything that draws it follow the drag at once.
//
// Parts and sub-parts: 0 the body (4 near the u axis line, 5 near the v
// axis line, 6 elsewhere or edge-on); 8 the corners (1 umin vmin, 2 umax
// vmin, 3 umax vmax, 4 umin vmax); 9 the thickness handles (1 on the
// +normal side, 2 on the other); 10 the u edges (1 umin, 0 umax); 11 the v
// edges (3 vmin, 2 vmax).
//
// The cylinder and sphere widgets are built on it: the same handles act on
// the frame and extents of their shape.

#include "twLine3.h"
#include "twMat4.h"
#include "twPlane3d.h"
#include "twPlaneWidgetData.h"
#include "twVec2.h"
#include "twWidgetAdaptor.h"

class twAnalyticPlane;
class twAnalyticSurfaceMgr;
class twCamera;

class twPlaneWidget : public twWidgetAdaptor {
public:
  // createData: a plain plane widget with its own record, bound to long
  // flag 0x27000 and without thickness handles.  Subclasses pass false and
  // install their own record and flag.
  explicit twPlaneWidget(bool createData);
  ~twPlaneWidget() override;

  void SetPosition(double x, double y, double z) override;
  twVec3d* GetPosition(twVec3d* out) override;
  // While a plane is dragged it is the plane itself that moves.
  twVec3d* GetDragPosition(twVec3d* out) override { return GetPosition(out); }
  // The plane family is picked only through BeginDrag.
  bool Pick(float x, float y, int* part) override;
  bool BeginDrag(float x, float y) override;
  bool Drag(float x, float y) override;
  bool StepOrientation(bool forward) override;

  virtual bool PickPlane(twPlaneWidgetData* data, twPlane3d plane, float x, float y);
  virtual bool PickCorner(twPlaneWidgetData* data, twPlane3d plane, twMat4d window, float x, float y);
  virtual bool PickEdge(twPlaneWidgetData* data, twPlane3d plane, twMat4d window, float x, float y);
  virtual bool PickThickness(twPlaneWidgetData* data, twPlane3d plane, twMat4d window, float x, float y);
  virtual bool PickBody(twPlaneWidgetData* data, twPlane3d plane, twMat4d window, float x, float y);
  // The plane after one drag step to (x, y).
  virtual twPlane3d DragPlane(twPlaneWidgetData* data, twPlane3d plane, float x, float y);
  virtual bool RealignCornerPlane(twPlaneWidgetData* data, twPlane3d plane);
  virtual bool RealignEdgePlane(twPlaneWidgetData* data, twPlane3d plane, float x, float y);

  int BoundFlagId() const { return boundFlagId_; }
  int OrientationIndex() const { return orientation_; }
  float Aspect() const { return aspect_; }

  // The six preset normals StepOrientation walks through.
  static twVec3d StandardNormal(int index);

protected:
  twPlaneWidgetData* PlaneData() { return static_cast<twPlaneWidgetData*>(data_); }
  // The long flag whose value is the id of the edited object.
  void SetBoundFlagId(int flagId) { boundFlagId_ = flagId; }
  // The next orientation index: forward 0..5 then 0, backward 5..0 then 5;
  // from -1 (after a tilt) forward gives 0 and backward 5.
  int NextOrientation(bool forward) const;
  void SetOrientationIndex(int index) { orientation_ = index; }

  twAnalyticSurfaceMgr* Analytics();
  // The object named by the bound flag's value (made when absent).
  int BoundObjectId();

private:
  twAnalyticPlane* BoundPlane();
  bool ReadPlane(twPlane3d& plane);
  void WritePlane(const twPlane3d& plane);

  // The width-over-height ratio the aspect lock keeps.
  void CaptureAspect(const twPlane3d& plane);
  bool AspectLocked();
  // `plane` turned about `axis` around `centre` by `angle` radians, the
  // turn built in single precision.
  static twPlane3d Turned(const twPlane3d& plane, const twVec3d& axis, const twVec3d& centre, double angle);
  // The reference plane of a corner drag: the plane turned so that its u
  // axis points at the corner of `subPart` (1-4).
  static twPlane3d CornerReference(const twPlane3d& plane, int subPart);
  // The reference plane of an edge drag through the last hit.
  twPlane3d EdgeReference(const twPlane3d& plane, int part) const;

  void DragInPlane(twPlaneWidgetData* data, twPlane3d& plane, const twLine3d& ray);
  void DragTurn(twPlaneWidgetData* data, twPlane3d& plane, const twLine3d& ray, float x, float y);

  int boundFlagId_ = 0x27000;
  twVec3d lastHit_{0, 0, 0};
  twVec2d lastHitCoords_{0, 0};
  float aspect_ = 1.0f;
  int orientation_ = 0;
};

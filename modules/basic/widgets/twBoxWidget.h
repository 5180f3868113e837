#pragma once
// The box widget (widget 11): the axis-aligned box that the analytic-surface
// manager keeps under the id in long flag 0x27008, with its six faces as
// planes.  Grabbing near a face centre and dragging moves the whole box
// along that face's normal; with Shift only that face moves, resizing the
// box.  The box is not kept here: every event reads it from the manager and
// writes it back.
//
// Parts: 0 a face (sub-part 6), 8 a corner of the face (sub-parts 1-4 for
// corners 0, 2, 3, 1), 10 and 11 the edges bounding its u and v extent.

#include "twBoxWidgetDataImpl.h"
#include "twMat4.h"
#include "twPlane3d.h"
#include "twWidgetAdaptor.h"

#include <map>

class twAnalyticSurfaceMgr;
class twCamera;

class twBoxWidget : public twWidgetAdaptor {
public:
  static constexpr int kWidgetId = 11;
  // Pixel radius of the corner and edge handles.
  static constexpr double kHandleRadius = 5.0;
  // What a face test answers for a grab it does not take.
  static constexpr double kMiss = 1e20;

  twBoxWidget();
  ~twBoxWidget() override;

  // Picking happens when the drag begins.
  bool Pick(float x, float y, int* part) override;
  // Picks the face under the mouse (PickFace).
  bool BeginDrag(float x, float y) override;
  bool Drag(float x, float y) override;
  bool EndDrag() override;
  bool StepOrientation(bool forward) override;

  // The face near whose centre the mouse ray passes; true with the face,
  // the drag plane, part 0 and sub-part 6 set, false with no face.
  bool PickFace(float x, float y);

  // Handles offered to tools; PickFace does not use them.
  virtual bool PickCorner(const twMat4d& screen, const twPlane3d& face, double x, double y);
  virtual bool ApplyCornerRotation(const twPlane3d& rotated);
  virtual bool PickEdge(const twMat4d& screen, const twPlane3d& face, double x, double y);
  virtual bool ApplyEdgeRotation(const twPlane3d& rotated, double x, double y);
  virtual bool HitFace(const twPlane3d& face, const double uv[2]);
  // Distance of the plane point at uv from the face centre when it lies on
  // the face and closer than the tolerance (and marks the face grabbed);
  // kMiss otherwise, 0 when faces are disabled.
  virtual double HitFaceDistance(const twPlane3d& face, const double uv[2], double tolerance);

  twBoxWidgetDataImpl* Data() { return static_cast<twBoxWidgetDataImpl*>(data_); }
  bool IsFacing(int face) const { return facing_[face]; }
  const twVec3d& FaceHit(int face) const { return hits_[face]; }

  // The six face planes of a box, in face order.
  static void BuildFaces(const twBox3d& box, twPlane3d faces[6]);

private:
  twAnalyticSurfaceMgr* Analytics();
  int BoxId();

  // Faces ranked by the distance of their hit from their centre.
  std::map<float, int> faceDistances_;
  bool facing_[6] = {false, false, false, false, false, false};
  twVec3d hits_[6];
  double hitCoords_[6][2] = {};
};

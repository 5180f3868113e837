#pragma once
// The plane-widget editor (tool 0x1025): edits an analytic plane through
// the plane widget (widget 5), shows the plane's origin and size to the
// host as status messages 95-99 (class 1, one float each: origin x, y, z,
// width 2 umax, height 2 vmax) and carries out the plane-editing request
// 0xF002 itself, sizing the plane to the requested width and height or to
// the selected image's aspect while bool flag 0x19004 locks it.
//
// The image steps take the no-image branch whenever the image module is
// absent or no image with a size is selected.

#include "twToolWidgetAdaptor.h"

class twPlane3d;

class twToolPlaneWidgetEditor : public twToolWidgetAdaptor {
public:
  static constexpr int kToolId = 0x1025;
  static constexpr int kWidgetId = 5;
  // The plane of the image-overlay variant, which also hides the meshes
  // while it is current.
  static constexpr int kImagePlaneId = 0x140000;

  explicit twToolPlaneWidgetEditor(int planeId);
  ~twToolPlaneWidgetEditor() override;

  int IntQuery1() override { return 6; }
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool redraw) override;

  void AfterDrag() override;

  // Posts messages 95-99 for the plane when `post`; for the image plane,
  // makes image 0 the selection when nothing is selected.
  virtual void UpdatePlaneValues(const twPlane3d& plane, bool post);

  int PlaneId() const { return planeId_; }

private:
  twPlane3d ReadPlane();
  void StorePlane(const twPlane3d& plane);

  int planeId_;
  bool meshesShownBeforeEnter_ = false;
};

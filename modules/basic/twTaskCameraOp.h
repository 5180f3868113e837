#pragma once
// The camera-operation task (task 0): every change of a view's camera goes
// through it.  The navigation tools run the module's default record while
// the mouse moves; the task command library runs fresh records for resets,
// frames, view types, placements and axis rotations.  The operation codes
// are listed with the record (twTaskDataCameraOp.h).
//
// The task only edits cameras and a few application flags; the next frame
// set-up draws the result and performs any fit that was asked for.  A drag
// rotation lives in the camera's orientation quaternion until operation 4
// folds it into eye, centre and up.  The quaternion and the stored inverse
// composite matrix belong to this module's camera class: a camera of
// another module is left alone by the operations that need them.
//
// Execute answers false for a record of another class, an unknown
// operation code, a rotation axis outside 0-6, a dolly in an unknown anchor
// mode and a view type outside 0-7; an operation that finds nothing to do
// (no motion, a view without area, panning in an anchored mode) still
// answers true.  No operation lets a NaN or an infinity reach a camera.

#include "twTaskAdaptor.h"

// Values of the anchor-mode flag (twViewFlag::kAnchorMode): the camera
// turns about the centre (0, 2) or the eye (1); 1 and 2 pin a point, so
// panning is off there.
namespace twCameraAnchor {
inline constexpr int kAnchorScene = 0;
inline constexpr int kAnchorEye = 1;
inline constexpr int kAnchorCenter = 2;
}  // namespace twCameraAnchor

class twTaskCameraOp : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0;

  // A fresh record filled from the module's default record.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // The header after the reference count (operation code included) and
  // every field; both must be camera records, otherwise nothing is copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};

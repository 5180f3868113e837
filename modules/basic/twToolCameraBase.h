#pragma once
// twToolCameraBase: the shared base of the navigation tools.  A navigation
// tool turns pointer events of the active view into operations of the
// camera task (task 0) and draws that view again at once, so the picture
// follows the pointer without waiting for the host's timer.
//
// Invariants every navigation tool keeps:
// - Window positions are pixels with the origin at the lower left.
// - A drag rotation lives in the camera's orientation quaternion, measured
//   from the press, until a release (or a press, or Suspend) folds it; pans
//   and dollies move the camera at every step, measured from the last one.
// - A view without area has no pixels to measure motion by: what measures
//   pixels there (drags, wheel notches, the pivot pick, the rubber band and
//   its zoom) is dropped before it reaches the task.  Presses and releases
//   still go through, so a rotation begun before the view lost its area is
//   folded and the pointer shape goes back to idle.
// - The pointer shape the host shows is long flag 0x22002 (twCursorKind).
//
// The tools of this family share the task's default record without locks:
// they run in the thread that delivers input, one event at a time.

#include "twFrontBuffer.h"
#include "twShaderDataBasicXOR.h"
#include "twToolAdaptor.h"
#include "twVec2.h"

#include <initializer_list>

class twCamera;
class twTaskDataCameraOp;

// Pointer shapes of the navigation tools, the values of long flag 0x22002.
namespace twCursorKind {
inline constexpr int Idle = 0;
inline constexpr int Rotate = 4;
inline constexpr int RotateHorizontal = 6;  // rotation by the horizontal motion alone
inline constexpr int RotateVertical = 7;    // rotation by the vertical motion alone
inline constexpr int ScreenRotate = 8;      // roll, yaw or pitch about the view's middle
inline constexpr int Pan = 9;
inline constexpr int PanHorizontal = 11;
inline constexpr int PanVertical = 12;
inline constexpr int ZoomRectangle = 13;
inline constexpr int Dolly = 14;
}  // namespace twCursorKind

// The actions of a mouse-button event.
namespace twMouseAction {
inline constexpr int kPress = 0;
inline constexpr int kRelease = 1;
}  // namespace twMouseAction

class twToolCameraBase : public twToolAdaptor {
public:
  twToolCameraBase();

  // The view-area guard in front of the drag and wheel handlers below.
  int OnMouseButton(int button, int action, twVec2f pos) override;
  int OnMouseDrag(twVec2f pos) override;
  void OnMouseWheel(int delta, twVec2f pos) override;

  // Marks the view's texture layers out of date, switches the display to
  // the pass `redrawMode` and draws the active view now.  The frame
  // replaces whatever rubber band was on the screen.
  virtual void RedrawActiveView(int redrawMode);

protected:
  // The pass drawn while the pointer moves, and the full pass after a
  // release.
  static constexpr int kRedrawMoving = 0x10000002;
  static constexpr int kRedrawReleased = 0x10000;
  static constexpr int kLeftButton = 0, kMiddleButton = 1, kRightButton = 2;

  // Press: the pointer is remembered and any stale rotation cleared;
  // release: the rotation is folded into the camera and the pointer shape
  // goes back to idle, redrawn only when bool flag 0x10007 asks for it (the
  // last drag step already showed the rotation).  The button is not looked
  // at.
  virtual int HandleButton(int button, int action, twVec2f pos);
  // The twToolAdaptor grid, whose cells do nothing unless a tool fills them.
  virtual int HandleDrag(twVec2f pos);
  virtual void HandleWheel(int, twVec2f) {}

  bool IsButtonHeld(int button);
  int CursorKind();
  void SetCursorKind(int kind);
  twCamera* ActiveCamera();
  // The camera task's default record; null when no module registered the
  // task.
  twTaskDataCameraOp* DefaultRecord();

  // Which record the operations run on.  The screen-centred rotations take
  // a fresh copy of the default record, so a style a caller left in the
  // default record stays untouched for the other tools.
  enum class Record { Default, Fresh };
  // The operations in order on one record, its points left as they are.
  void RunCameraOps(std::initializer_list<int> operations, Record record = Record::Default);
  // The same with the record's start and end points set first.
  void RunCameraOps(std::initializer_list<int> operations, twVec2f start, twVec2f end,
                    Record record = Record::Default);
  void RunCameraOp(int operation, twVec2f start, twVec2f end) { RunCameraOps({operation}, start, end); }

  // One wheel notch: the operations run on the motion from (10, 10) to
  // `end`, or back from `end` to (10, 10) when not `forward`; then the view
  // is redrawn.
  void WheelNotch(std::initializer_list<int> operations, twVec2f end, bool forward, Record record = Record::Default);
  // The far end of a wheel notch's motion: 10 plus the wheel step of long
  // flag 0x2A001.
  float WheelReach();
  // The wheels shared by several tools: a vertical dolly by the wheel step
  // (inward for delta > 0), and a pan by 10 pixels vertically.
  void DollyWheel(int delta);
  void PanWheel(int delta);
  // Roll, yaw or pitch about the middle of the view: a drag step measured
  // from the press, and a wheel notch that is a finished turn at once.
  int ScreenRotateDrag(int operation, twVec2f pos);
  void ScreenRotateWheel(int operation, int delta);

  // The rubber-band rectangle of the zoom gestures: anchored at the press,
  // its free corner following the drag, drawn by the XOR overlay (shader
  // 12) straight onto the shown picture.  Without that shader nothing is
  // drawn and the gesture still works.
  void StartRubberBand(twVec2f pos);
  void DragRubberBand(twVec2f pos);
  // Takes a rubber band off the screen that no redraw will replace.
  void EraseRubberBand();
  // The release of a zoom rectangle from the last position to `pos`: a
  // diagonal of more than 10 pixels zooms, out when dragged leftwards and in
  // otherwise.  Answers whether it zoomed; nothing zooms in a view without
  // area.
  bool ZoomToRectangle(twVec2f pos);

  twVec2f last_{0, 0};
  twShaderDataBasicXOR rubber_band_;

private:
  // Whether the band drawn last is still on the screen: no frame has
  // replaced the picture since (twFrontBuffer's rule).
  bool BandOnScreen();

  // `points`: start and end, or null to leave the record's.
  void Run(std::initializer_list<int> operations, Record record, const twVec2f* points);

  // The picture the band was last drawn onto.
  twFrontBuffer::Shown band_picture_;
};

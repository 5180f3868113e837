#pragma once
// twToolMayaCamera: navigation by mouse button and modifier keys, meant to
// be held over whatever tool is current.  The tool manager pushes it as
// tool 0x1001 (mode 0) while Alt is held, and as tool 0x100F (mode 1)
// while the right button is held when bool flag 0x10003 is on.
//
// Left drags rotate (Shift: locked to one screen axis; Ctrl: a zoom
// rectangle), middle drags pan (Shift: locked to one axis), left and
// middle together dolly.  The right button depends on the mode: mode 0
// rolls, yaws or pitches about the view's middle; mode 1 rotates, dollies,
// pans or rolls by the modifiers.  The wheel dollies, Escape refits the
// view.
//
// The axis locks: the pointer shape doubles as the lock's state.  Until
// the motion from the press leads along one screen axis by more than 6
// pixels the shape stays undecided (rotate or pan) and nothing moves,
// though every step still redraws like any drag step; then the shape
// names the axis, and the motion across it is ignored until release.
//
// Any rotation still in the camera is folded before a new gesture starts,
// and when another tool is pushed over this one.

#include "twToolCameraBase.h"

#include <optional>

class twToolMayaCamera : public twToolCameraBase {
public:
  explicit twToolMayaCamera(int mode);

  // Centres the camera on the surface under the middle of the view when
  // bool flag 0x10B02 asks for it, then redraws.
  bool Enter(bool sameGroup) override;
  void Suspend() override;
  void Resume() override;
  // Escape (modifier 3) pressed: folds any rotation and refits the view.
  void OnModifierKey(int modifier, int action) override;
  // Finishes the front-buffer drawing first and goes back to the back
  // buffer, so a rubber band is complete before the scene replaces it.
  void RedrawActiveView(int redrawMode) override;

protected:
  // The twToolAdaptor grid (drags already go through it), filled below.
  int HandleButton(int button, int action, twVec2f pos) override;
  void HandleWheel(int delta, twVec2f pos) override;

  int ButtonDownLeftShift(twVec2f pos) override;
  int ButtonDownLeftCtrl(twVec2f pos) override;
  int ButtonDownLeftPlain(twVec2f pos) override;
  int DragLeftShift(twVec2f pos) override;
  int DragLeftCtrl(twVec2f pos) override;
  int DragLeftPlain(twVec2f pos) override;
  int ButtonUpLeftShift(twVec2f pos) override;
  int ButtonUpLeftCtrl(twVec2f pos) override;
  int ButtonUpLeftPlain(twVec2f pos) override;

  int ButtonDownMiddleShift(twVec2f pos) override { return StartMiddleDrag(pos); }
  int ButtonDownMiddlePlain(twVec2f pos) override { return StartMiddleDrag(pos); }
  int DragMiddleShift(twVec2f pos) override;
  int DragMiddlePlain(twVec2f pos) override;
  int ButtonUpMiddleShift(twVec2f pos) override;
  int ButtonUpMiddlePlain(twVec2f pos) override;

  // The right button reads the modifiers itself: its rows are not the
  // grid's Shift-else-Ctrl choice.
  int ButtonDownRight(twVec2f pos) override;
  int DragRight(twVec2f pos) override;
  int ButtonUpRight(twVec2f pos) override;

  // Shared with the Rhino scheme.
  void FoldAndClear();
  int StartMiddleDrag(twVec2f pos);
  void EndMiddleDrag(twVec2f pos);
  // A rotation step from the last position to `pos` (kept), or a pan or
  // dolly step (the last position follows), with its pointer shape; then
  // the view is redrawn.  DollyStep dollies the way the last dolly tool
  // chose.
  int RotateStep(twVec2f pos);
  int PanStep(twVec2f pos);
  int DollyStep(twVec2f pos);
  int VerticalDollyStep(twVec2f pos);
  // The redraw that ends a release: the full pass, only with bool flag
  // 0x10007 on.
  void RedrawAfterRelease();

  int mode_;

private:
  enum class Axis { Undecided, Horizontal, Vertical };
  Axis LeadingAxis(twVec2f pos) const;
  // One step of an axis lock whose pointer shapes are `undecided`,
  // `horizontal` and `vertical`: decides the lock while undecided, then
  // answers the pointer moved along the locked axis alone from the last
  // position; nothing while undecided or under another shape.
  std::optional<twVec2f> AxisLockStep(twVec2f pos, int undecided, int horizontal, int vertical);
  // Horizontal when bool flag 0x10B00 is on.
  int DollyOperation();
  void PickPivot();
};

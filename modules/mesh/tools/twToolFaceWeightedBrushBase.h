#pragma once
// twToolFaceWeightedBrushBase: the base of the brushes that paint a
// per-vertex weight field (float vertex attribute 31) rather than a plain
// selection.  Every stroke step selects the faces under the brush and the
// selection task gives their vertices a weight read from the fall-off table
// by their distance from the brush centre; the table is tabulated from a
// profile curve the user edits in the view, on the screen-box widget
// (widget 7).
//
// Editing the profile draws the scene once into view picture 5 of the
// active view and afterwards only that picture, the box and the buffer
// swap (the profile list), so a drag step never renders the meshes again.
//
// With the plane widget, the weighted vertices are fitted onto a plane (P)
// and follow it when the widget is dragged (ApplyOnRelease), through the
// analytic sculpt task.  The analytic primitive the plane widget edits is
// 0x130000; P without the widget fits onto the analytic base plane.
//
// The base is never registered: the weighted brush and the interactive
// vertex brushes are.

#include "twToolFaceBrush.h"

#include <memory>
#include <vector>

class twBezier2D;
class twScreenBoxWidgetData;
class twShaderDataFrameSetup;
class twShaderDataFrameSwap;
class twWidget;

class twToolFaceWeightedBrushBase : public twToolFaceBrush {
public:
  // Entries of the fall-off table, indexed by squared relative distance.
  static constexpr int kTableSize = 1024;
  // The screen-box widget holding the profile.
  static constexpr int kScreenBoxWidgetId = 7;
  // The view picture the profile edit draws the scene from.
  static constexpr int kProfileImageLayer = 5;
  // The analytic primitive of the plane widget (long flag 0x27000) and the
  // analytic sculpt's base plane.
  static constexpr int kWidgetPlaneId = 0x130000;
  static constexpr int kBasePlaneId = 0x100000;

  twToolFaceWeightedBrushBase(int objectKind, int brushKind);
  ~twToolFaceWeightedBrushBase() override;

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override;
  // P fits the weighted vertices onto a plane.
  void OnKey(int key, int action) override;

  // A press on a handle of the profile box edits the profile instead of
  // brushing.
  int ButtonDownLeft(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;
  // Over the profile box the cursor turns into a handle and the brush
  // outline stays away.
  void OnMoveInMode(float x, float y) override;

  // The weighted vertices onto the moved plane, by their kept plane
  // coordinates and weights.
  bool ApplyOnRelease(float x, float y) override;

  // The table from the widget's profile curve.
  void BuildFalloffTable() override;
  // The table from the profile curve, with a flat lead-in at the first
  // key's height when that key left the box corner, copied into the
  // selection record.
  void UpdateFalloffProfile() override;

  const std::vector<float>& FalloffTable() const { return falloffTable; }
  bool IsEditingProfile() const { return profileEditing_; }
  int ProfileList() const { return profileList_; }

protected:
  twWidget* ScreenBoxWidget();
  twScreenBoxWidgetData* ScreenBoxData();
  // The analytic sculpt (task 0x200F) with `operation` and, when
  // `withWidgetPlane`, the plane of the primitive long flag 0x27000 names;
  // then the tool's edits are recorded and the textures marked.
  bool RunPlaneSculpt(int operation, bool withWidgetPlane);
  // The plane fit of the P key.
  void FitToPlane();

private:
  void BuildProfileList();
  void BeginProfileEdit();
  void EndOpenProfileEdit();
  // Ends a brush stroke still open, the face selection cleared first when
  // weights are not kept, as at the release.
  void EndOpenBrushStroke();
  void RedrawActiveView();
  void StepProfileEdit(float x, float y);
  void EndProfileEdit();
  // Tabulates the curve into the table; a curve that cannot be tabulated
  // (fewer than two keys) leaves the table as it was.
  bool TabulateInto(const twBezier2D& curve);
  // The table into the cached selection record, by value.
  void HandTableToSelection();
  void SetScreenBoxShown(bool on);

  // The profile list: frame set-up (drawing view picture 5), the screen
  // box, the buffer swap.
  int profileList_ = -1;
  std::unique_ptr<twShaderDataFrameSetup> profileFrameSetup_;
  std::unique_ptr<twShaderDataFrameSwap> profileFrameSwap_;
  bool profileEditing_ = false;
};

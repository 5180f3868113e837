#pragma once
// twToolFaceBrush: the face brush.  A left stroke paints the faces under
// the brush into the face selection, or with Ctrl out of it (a pen button
// bound to erasing counts as Ctrl).  Brush kind 0 is a sphere around the
// picked surface point (radius float flag 0x44002, model units), kind 1 a
// circle on the screen (float flag 0x44003, pixels).
//
// The brush owns the screen-box record, hidden here, which the weighted
// brushes show as their fall-off profile editor; its per-view bytes keep
// it to the active view.  Its fall-off table is empty: the face brush
// collects plainly, without weights.  The weighted brushes fill the table
// (BuildFalloffTable, UpdateFalloffProfile); Enter hands it to the
// selection record.

#include "twToolFaceManipulator.h"

#include <memory>
#include <vector>

class twShaderDataScreenBoxWidget;

class twToolFaceBrush : public twToolFaceManipulator {
public:
  static constexpr int kSphereBrush = 0;
  static constexpr int kCircleBrush = 1;

  twToolFaceBrush(int objectKind, int brushKind);
  ~twToolFaceBrush() override;

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override;
  void Resume() override;

  // The widget's hover while it is on; the brush outline otherwise.
  void OnMoveInMode(float x, float y) override;

  // The identity: no face tool calls it.
  void GetWidgetTransform(float out[16]) override;
  bool ApplyOnRelease(float /*x*/, float /*y*/) override { return false; }

  virtual void BuildFalloffTable() {}
  virtual void UpdateFalloffProfile() {}
  // The main list; the screen box in the active view only; every view
  // redrawn.
  virtual void ActivateBrushView();

  // The screen-box and plane-widget records go into the lists.
  void BeforeBuildMainList() override;
  void AddSelectionListRecords(twPassList* list) override;

  int GetBrushKind() const { return brushKind; }

protected:
  // The screen-box record's per-view bytes: only the active view's set,
  // none without an active view.
  void ShowScreenBoxInActiveView();
  void CreateScreenBoxRecord();

  int brushKind;
  std::unique_ptr<twShaderDataScreenBoxWidget> screenBoxRecord;
  // What Enter hands the selection record: empty for plain collection.
  std::vector<float> falloffTable;
};

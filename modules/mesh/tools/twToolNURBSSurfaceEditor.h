#pragma once
// twToolNURBSSurfaceEditor: reshapes a NURBS composite surface by dragging
// one of its surface points with the translation widget.  Composite
// surfaces are selected with the selection tool's screen box; a pick on the
// active (last selected) surface finds the surface point under the cursor
// by its texture coordinates (u, v) and brings the widget there, and every
// drag step asks the surface to move its point (u, v) to the widget.
//
// The composite surfaces belong to the composite-surface manager, which no
// module of this system registers: without it nothing is selected and the
// widget stays hidden.  A pick beside the surface keeps the surface but
// forgets (u, v), so a drag then changes nothing.
//
// The arrow keys step a control point of the net (controlU, controlV);
// nothing here chooses one, so the step waits for a tool that does.

#include "twToolMeshManipulator.h"

#include <memory>

class twNURBSSurface;
class twShaderDataTranslationWidget;

class twToolNURBSSurfaceEditor : public twToolMeshManipulator {
public:
  explicit twToolNURBSSurfaceEditor(int objectKind);
  ~twToolNURBSSurfaceEditor() override;

  // twTool.
  bool Enter(bool sameGroup) override;
  // The position and texture coordinates under the cursor, nothing else.
  int OnMouseMotion(twVec2f pos) override;
  // The arrow keys step the chosen control point; they never reach the
  // manipulator's Left and Right requests.
  int OnCommand(int command, int action) override;

  // Selection base and manipulator hooks.
  void BeforeBuildMainList() override;
  void AfterBuildLists() override;
  // All views, or the active one.
  void RedrawSelection(bool allViews) override;
  void ReportSelection(float x, float y) override;
  void ReportCounts() override;
  void OnSelectionBoxShown() override;
  bool OnWidgetMissed(float x, float y) override;
  bool OnButtonDownWithoutWidget(float x, float y) override;
  bool OnButtonDownWithoutWidgetAfter(float x, float y) override;
  void GetWidgetTransform(twXformf& out) override;
  bool ApplyDragIncrement(const twXformf& increment) override;
  bool FinishWidgetEdit(float x, float y) override;
  void Refresh(bool allViews) override;

  // The pick state, for the tests.
  int EditSurface() const { return editSurface; }
  float PickU() const { return pickU; }
  float PickV() const { return pickV; }

protected:
  // Finds the surface point under (x, y) on the active surface and moves
  // the widget there; `setShown` lets it show or hide the widget as the
  // selection asks (the selection report does, a press does not).
  void Pick(float x, float y, bool setShown);
  twNURBSSurface* EditedNURBS();

  int editSurface = -1;
  int controlU = -1, controlV = -1;
  float pickU = -1.0f, pickV = -1.0f;

private:
  std::unique_ptr<twShaderDataTranslationWidget> widgetRecord_;
};

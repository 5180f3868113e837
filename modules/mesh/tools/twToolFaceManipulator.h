#pragma once
// twToolFaceManipulator: a face tool with an optional plane widget
// (widget 5).  While the widget is switched on (F5) the left button drags
// the widget instead of selecting faces: a press grabs a handle (Shift and
// Ctrl choose the drag mode), each drag step redraws the active view in
// motion style, and the release lets the subclass apply the new plane to
// the selected faces (ApplyOnRelease) before every view is redrawn.  Left
// and Right turn the plane to the next or previous preset orientation.
// The middle button clears the face selection of every mesh at once,
// without leaving changes for the selection task to report.
//
// The manipulator is abstract and never registered: the face brush and
// the brushes built on it are.

#include "twToolMeshFaceSelectionBase.h"

#include <memory>

class twShaderDataPlaneWidget;

class twToolFaceManipulator : public twToolMeshFaceSelectionBase {
public:
  twToolFaceManipulator(int objectKind, bool weightField);
  ~twToolFaceManipulator() override;

  // twTool.
  bool Enter(bool sameGroup) override;
  // A widget still held is let go and switched off first.
  void Exit(bool sameGroup) override;
  // F5, Left and Right (key-down); the rest as the face base.  F5 with the
  // left button held first ends what the button is doing (a brush stroke
  // or a widget drag) as its release would.
  int OnCommand(int command, int action) override;

  // The widget while it is on, the selection base's gestures while not.
  int ButtonDownLeft(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;
  // The fast clear.
  int ButtonDownMiddle(twVec2f pos) override;

  // After the middle button cleared the selection.
  virtual void AfterClearSelection() {}
  // A press grabbed a handle of the widget / the widget was let go.
  virtual void OnWidgetGrabbed() {}
  virtual void OnWidgetReleased() {}
  // The transform the widget stands for (column-major 4x4).
  virtual void GetWidgetTransform(float out[16]) = 0;
  // At the release of a widget drag; true when meshes changed.
  virtual bool ApplyOnRelease(float x, float y) = 0;
  // The scene in motion style while the widget moves: the active view
  // alone, or every view.
  virtual void RedrawAfterDrag(bool allViews);
  // The mesh textures the tool's edits leave out of date.
  virtual void InvalidateTextures();

protected:
  // The widget's data record exists and the widget is switched on.
  bool WidgetOn();
  // OnWidgetReleased, the widget off, its drag ended; nothing without a
  // widget.
  void ReleaseWidget();
  // A widget drag this tool began and that is still under way ends as its
  // release would (the subclass applies the plane), so that a drag the
  // tool will not see the release of is neither lost nor left running on
  // the shared widget.
  void EndOpenWidgetDrag();

  // The plane widget's render record; made with the lists.
  std::unique_ptr<twShaderDataPlaneWidget> planeWidgetRecord;

private:
  // The release of a widget drag at `pos`.
  void FinishWidgetDrag(twVec2f pos);
  // A drag of the widget grabbed by this tool, and where it was last.
  bool widgetHeld_ = false;
  twVec2f widgetLast_{0.0f, 0.0f};
};

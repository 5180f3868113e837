#pragma once
// The base of tools that edit by dragging a widget: it gives the tool a
// pass list of its own that draws the widget's render record, routes the
// left button to the widget (BeginDrag, Drag, EndDrag) and turns each drag
// step into a transform delta for the derived tool.  A tool with no widget,
// or whose widget is not shown, gets the mouse through the Other... hooks.
//
// The virtual operations below follow twToolAdaptor's in their shared slot
// order.

#include "twToolAdaptor.h"
#include "twWidgetDragStep.h"
#include "twXformf.h"

#include <vector>

class twShaderData;

class twToolWidgetAdaptor : public twToolAdaptor {
public:
  static constexpr int kRecordCount = 13;

  // objectKind: the object-manager type code the tool works on.
  explicit twToolWidgetAdaptor(int objectKind, Variant variant = Variant::Basic);
  ~twToolWidgetAdaptor() override;

  // twTool
  int IntQuery1() override { return -1; }
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Resume() override;
  void Activate(int viewCode) override;

  // twToolAdaptor: the left button goes to the widget.
  int ButtonDownLeft(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;

  virtual void BuildPassList();
  virtual void SetWidgetModePlain();
  virtual void SetWidgetModeShift();
  virtual void SetWidgetModeCtrl();
  virtual void Hook5() {}
  virtual void Hook6() {}
  virtual void Hook7() {}
  virtual bool AcceptButtonDown(twVec2f) { return true; }
  virtual bool AcceptButtonUp(twVec2f) { return true; }
  virtual bool AcceptDrag(twVec2f) { return true; }
  virtual void OtherButtonDown(twVec2f) {}
  virtual void OtherDrag(twVec2f) {}
  virtual void OtherButtonUp(twVec2f) {}
  virtual void BeforeButtonDown() {}
  virtual void SetWidgetShown(bool on);
  virtual void AfterDrag() {}
  virtual void SetDragging() { dragging_ = true; }
  virtual void BeforeEndDrag() {}
  virtual void ClearDragging() { dragging_ = false; }
  virtual void GetWidgetTransform(float out[16]);
  virtual bool ApplyDelta(const float delta[16]);
  virtual void RedrawTool(bool allViews);
  virtual void RedrawAll();

  int PassListId() const { return passListId_; }
  bool IsDraggingWidget() const { return dragging_; }
  // The widget state read at the last successful button-down.
  const twVec3d& PositionAtButtonDown() const { return positionAtDown_; }
  const twXformf& MatrixAtButtonDown() const { return matrixAtDown_; }

protected:
  // The tool's own render record of its widget, which BuildPassList puts
  // in the pass list; owned by the tool.  Null for a tool without one.
  twShaderData* widgetRecord_ = nullptr;
  // The marker record, when the derived tool holds one already.
  twShaderData* markerRecord_ = nullptr;

private:
  // Whether the widget's data record exists and is shown.
  bool WidgetShown();

  int passListId_ = -1;
  // The records the tool toggles later; the pass list holds them all.
  twShaderData* records_[kRecordCount] = {};
  std::vector<twShaderData*> owned_;
  bool dragging_ = false;
  int viewAtDown_ = -1;
  twVec3d positionAtDown_{0.0, 0.0, 0.0};
  twXformf matrixAtDown_;
  // What the drag steps since the grab have handed on.
  twWidgetDragStep dragStep_;
};

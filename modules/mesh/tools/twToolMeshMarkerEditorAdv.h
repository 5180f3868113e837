#pragma once
// twToolMeshMarkerEditorAdv: the marker editor (option 0) with the axis
// widget (widget 6) as the handle of the picked marker (tool 0x7004, a
// sub-tool of the marker editor manager 0x7000).  A click with no marker
// selected picks the marker under the mouse and puts the widget on it, or
// places a new marker when there is none; with the widget shown a click
// grabs it, and dragging it turns the marker into a free point at the
// widget's position, off the surface.  The middle button, Delete and Exit
// take the widget away.

#include "twToolMeshMarkerEditor.h"

#include <memory>

class twShaderDataAxisWidget;

class twToolMeshMarkerEditorAdv : public twToolMeshMarkerEditor {
public:
  explicit twToolMeshMarkerEditorAdv(int objectKind);
  ~twToolMeshMarkerEditorAdv() override;

  // The axis widget's record goes into both of the point picker's lists.
  void BeforeBuildLists() override;

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;

  int ButtonDownLeftPlain(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;
  int ButtonDownMiddle(twVec2f pos) override;

protected:
  void SwitchAxisWidgetOff() override;

private:
  void ShowAxisWidgetAt(int marker);
  // The one marker selected while the widget is being dragged.
  bool DraggingOneMarker(int* marker);

  std::unique_ptr<twShaderDataAxisWidget> axisRecord_;
};

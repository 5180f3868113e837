#pragma once
// twToolMeshScale: scales the selected meshes with the scale widget
// (widget 2) about the widget's centre along the widget's axes.  The drag
// steps are always composed into the meshes' transforms under the frame
// key and always applied when the edit is finished, whatever the scale
// task's record holds; of that record the tool reads only
// `keepWorldAxes` (frameSource 1).
//
// A step that would scale by 0 (a handle dragged onto the centre) has no
// inverse and is not handed on.

#include "twToolMeshManipulator.h"

#include <memory>

class twShaderDataScaleWidget;

class twToolMeshScale : public twToolMeshManipulator {
public:
  // The edits are backed up for undo as mesh fields (9) on plain meshes,
  // as the constrained meshes' fields (16) on those.
  explicit twToolMeshScale(int objectKind);
  ~twToolMeshScale() override;

  void BeforeBuildMainList() override;
  void FitWidgetToBox(const twBox3f& box, int how) override;
  void OnWidgetDragEnding() override;
  void GetWidgetTransform(twXformf& out) override;
  bool ApplyDragIncrement(const twXformf& increment) override;
  bool FinishWidgetEdit(float x, float y) override;

private:
  std::unique_ptr<twShaderDataScaleWidget> widgetRecord_;
};

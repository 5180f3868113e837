#pragma once
// twToolMeshRotate: turns the selected meshes with the rotation widget
// (widget 1) about the widget's centre.  The drag steps are composed into
// the meshes' transforms under the frame key; finishing the edit applies
// them.
//
// Options, read from the rotate task's default record (0x2025):
// `composeSteps` is rotateGeometry (off: only the widget turns, finishing
// changes nothing), `turnFrame` is rotateFrame (on: the active mesh's frame
// matrix turns with the widget; off: the widget's matrix goes back to its
// grab state after every step), `rotateAboutOrigin` is pivotSource 1 (the
// widget sits at the origin), `keepWorldAxes` is frameSource 1.
//
// The frame is turned from its state at the grab by the widget's whole
// rotation since the grab, not by that rotation again at every step.

#include "twToolMeshManipulator.h"

#include <memory>

class twShaderDataRotationWidget;
class twTaskDataRotateMesh;

class twToolMeshRotate : public twToolMeshManipulator {
public:
  explicit twToolMeshRotate(int objectKind);
  ~twToolMeshRotate() override;

  void BeforeBuildMainList() override;
  void FitWidgetToBox(const twBox3f& box, int how) override;
  void OnWidgetDragStart() override;
  void OnWidgetDragEnding() override;
  void GetWidgetTransform(twXformf& out) override;
  bool ApplyDragIncrement(const twXformf& increment) override;
  bool FinishWidgetEdit(float x, float y) override;

protected:
  // The task's default record; null while no module registers the task.
  twTaskDataRotateMesh* OptionsRecord();

private:
  const twTaskDataRotateMesh& Options();

  std::unique_ptr<twShaderDataRotationWidget> widgetRecord_;
  // The active mesh's frame matrix under the frame key at the grab.
  twXformf frameAtGrab_;
};

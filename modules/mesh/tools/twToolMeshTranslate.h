#pragma once
// twToolMeshTranslate: moves the selected meshes with the translation
// widget (widget 0).  Each drag step's move is composed into the meshes'
// transforms under the frame key, so the meshes follow the widget without
// their vertices being rewritten; finishing the edit applies them.
//
// Options, read from the translate task's default record (0x2023):
// `composeSteps` is moveGeometry (off: the meshes stay, finishing changes
// nothing), `moveFrame` is updateCentre (off: the active mesh's frame
// centre stays and the widget springs back to its grab point),
// `keepWorldAxes` is frameSource 1 (the widget shows world axes).

#include "twToolMeshManipulator.h"

#include <memory>

class twShaderDataTranslationWidget;
class twTaskDataTranslateMesh;

class twToolMeshTranslate : public twToolMeshManipulator {
public:
  explicit twToolMeshTranslate(int objectKind);
  ~twToolMeshTranslate() override;

  void BeforeBuildMainList() override;
  void FitWidgetToBox(const twBox3f& box, int how) override;
  void PlaceWidgetAtFrame() override;
  void OnWidgetDragEnding() override;
  void GetWidgetTransform(twXformf& out) override;
  bool ApplyDragIncrement(const twXformf& increment) override;
  bool FinishWidgetEdit(float x, float y) override;

private:
  const twTaskDataTranslateMesh& Options();

  std::unique_ptr<twShaderDataTranslationWidget> widgetRecord_;
};

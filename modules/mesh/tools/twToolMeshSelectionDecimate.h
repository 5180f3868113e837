#pragma once
// twToolMeshSelectionDecimate: the mesh selection tool that previews a
// decimation.  Whenever the selection may have changed it tells the host
// the percentage of faces the decimation would remove and has the
// decimation task count the faces it would leave of the selected meshes
// (the task posts the count); nothing is decimated here.

#include "twToolMeshSelection.h"

class twToolMeshSelectionDecimate : public twToolMeshSelection {
public:
  static constexpr int kTaskDecimate = 0x2012;

  explicit twToolMeshSelectionDecimate(int objectKind);

  bool Enter(bool sameGroup) override;
  void ReportSelection(float x, float y) override;
};

#pragma once
// twToolPatchFaceSelection: selects the faces (composite surfaces) of a
// patch model and reports what lies under the cursor.  Entering starts the
// patch editor (task 0x6003) in its face-selection mode; variant 1 also
// shows the surfaces in render style 7 while it is current and reports the
// colour of the texture map under the cursor (status 19).

#include "twToolPatchSelectionBase.h"

class twTriMesh;

class twToolPatchFaceSelection : public twToolPatchSelectionBase {
public:
  twToolPatchFaceSelection(int objectKind, int variant);

  int GetToolGroup() override { return 0; }
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  int OnMouseMotion(twVec2f pos) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;

  // Activation after Enter keeps the redraw mode Enter chose; Resume
  // still brings the main list back.
  void Activate(int backupMode) override;
  void ReportCounts() override;

private:
  // Status 19 {u, v, r, g, b}: the texture coordinates of the pick and the
  // colour of the surface's texture map there; false when the surface has
  // no such map.
  bool ReportTextureColour(twTriMesh* mesh);

  bool variant_;
  int savedRenderStyle_ = 0;
};

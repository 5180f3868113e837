#pragma once
// Methods 0, 1 and 2: removal of interior vertices surrounded by exactly
// three faces, four faces, or first three and then four.  No vertex moves
// and no face target is read: one pass removes whatever qualifies when its
// turn comes.  Afterwards no face of any mesh is selected.

class twApp;
class twTaskDataDecimateMesh;

class twVertexRemovalDecimation {
public:
  explicit twVertexRemovalDecimation(twApp* app) : app_(app) {}

  // method: 0 three faces, 1 four faces, 2 both passes.
  bool Run(const twTaskDataDecimateMesh& record, int method);

private:
  twApp* app_;
};

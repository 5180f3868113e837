#pragma once
// twToolMeshNonLinearXform (tool 0x3072): the non-linear deformation task
// (0x2005) by a sideways drag.  A left press anchors a rubber line, a drag
// moves its end, and the release runs the task once with an axial stretch
// of 1 + 0.05 per pixel dragged to the right (20 pixels: twice as long),
// cross scales 1.2, the zone of length 1 along the world x axis from the
// origin, uniform cross scale (mode 2) and the smooth profile.
//
// A drag more than 20 pixels to the left would give a negative stretch,
// which folds the zone through itself; the tool keeps no undo backup
// (backup mode -1), so such a release runs nothing and only takes the
// line away.  Exactly 20 pixels gives a stretch of 0 and still runs.
//
// The middle button steps a frame (the identity, a quarter turn about z,
// a quarter turn about -y) into the record, but every release sets the
// identity again before the run, so the stepped frame never reaches the
// task.
//
// Unlike the other mesh tools it stands on the tool framework alone, not on
// the selection base.

#include "twShaderDataBasicXOR.h"
#include "twTaskDataMeshNonLinearXform.h"
#include "twToolAdaptor.h"
#include "twXorShape.h"

class twToolMeshNonLinearXform : public twToolAdaptor {
public:
  explicit twToolMeshNonLinearXform(int objectKind);

  // Clears both pending-refresh flags; answers false.
  bool Enter(bool sameGroup) override;
  int OnMouseButton(int button, int action, twVec2f pos) override;
  // Moves the rubber line's end while the left button is held.
  int OnMouseDrag(twVec2f pos) override;
  // The triangle under the cursor (task 0x2000), for the status line.
  int OnMouseMotion(twVec2f pos) override;
  // Delete redraws every view; nothing else.
  int OnCommand(int command, int action) override;
  void OnKey(int, int) override {}

private:
  void Anchor(twVec2f pos);
  void StepFrame();
  void Release();

  twTaskDataMeshNonLinearXform xformData;
  twShaderDataBasicXOR xformOverlay;
  twXorShape xformLine_{xformOverlay};
  // The frame the middle button sets next: 0, 1 or 2.
  int frameIndex = 0;
};

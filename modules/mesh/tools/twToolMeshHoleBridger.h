#pragma once
// twToolMeshHoleBridger: bridges holes by dragging from one boundary vertex
// to another, inside the grabbed hole or, with Shift, to another hole of
// the same mesh.  Being pushed under another tool drops a drag under way.

#include "twToolMeshHoleFillBase.h"

class twToolMeshHoleBridger : public twToolMeshHoleFillBase {
public:
  explicit twToolMeshHoleBridger(int objectKind);

  void Suspend() override;
  void ResetHolePick() override;

  int ButtonDownLeft(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;
};

#pragma once
// From every vertex a line to the point it is attached to (vertex attribute
// 47), the far end coloured by the vertex's value through the RGB
// false-colour table, fading to black at the vertex.  The value range is
// fixed to -20 .. 20 so that pictures of different meshes compare.  Drawn
// directly: it is a debugging overlay, not a surface.

#include "twPointFunc.h"
#include "twVec3.h"

struct ConstrainedPointEx;

class theDebugAttachFunc : public twPointFunc {
public:
  explicit theDebugAttachFunc(int valueAttributeId = 50);

  void Begin() override;
  bool Apply(int vertex) override;
  // Skips the vertices when the mesh has no attachments, no values or no
  // positions.
  bool ProcessAll(int value) override;
  void End() override;

private:
  int valueAttributeId_;
  const ConstrainedPointEx* attached_ = nullptr;
  const float* values_ = nullptr;
  const float* positions_ = nullptr;
  float minimum_ = 0.0f;
  float maximum_ = 0.0f;
  float scale_ = 0.0f;
  const twVec3f* table_ = nullptr;
};

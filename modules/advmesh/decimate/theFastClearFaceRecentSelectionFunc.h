#pragma once
// Forgets the recently selected and deselected faces of every mesh walked
// and keeps the selection itself: a conversion request leaves nothing for
// the selection shaders to redraw.

#include "twMeshFunc.h"

class theFastClearFaceRecentSelectionFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};

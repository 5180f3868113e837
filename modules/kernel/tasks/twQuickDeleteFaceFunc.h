#pragma once
// Quick delete: a mesh's selected faces go with all their vertices and the
// hole records along them, without any neighbour repair.  That is sound
// only when the selection is made of whole pieces, which no unselected face
// touches; a selection that shares a vertex with a face that stays would
// leave that face pointing at a deleted vertex, so such a mesh takes the
// repairing deletion instead (twDeleteFaceFunc).

#include "twMeshFunc.h"

class twQuickDeleteFaceFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;

private:
  // Whether a live face outside the selection uses a vertex of it.
  bool TouchesFacesThatStay() const;
};

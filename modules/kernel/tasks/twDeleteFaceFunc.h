#pragma once
// Deletes a mesh's selected faces in one batch, so that the neighbour
// links and hole records are repaired once per mesh; the selection goes
// with them.  Compacting is left to the caller's choice: a caller that
// compacts every mesh afterwards anyway need not pay for it twice.

#include "twMeshFunc.h"

class twDeleteFaceFunc : public twMeshFunc {
public:
  explicit twDeleteFaceFunc(bool compactAfterDelete) : compact_(compactAfterDelete) {}
  void Apply(int objectIndex) override;

private:
  bool compact_;
};

#pragma once
// Adds, for every face a walk visits, the reversed face over the copies
// that thePointExtendFunc linked through vertex attribute 12.

#include "twFaceFunc.h"

#include <set>

class theFaceExtendFunc : public twFaceFunc {
public:
  void Begin() override;
  void Apply(int face) override;

private:
  // Faces added in this pass, which a walk over the growing set must skip.
  std::set<int> made_;
};

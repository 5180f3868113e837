#pragma once
// Closes each hole of three or four sides from its own corners (one face,
// or two across the diagonal the mesh chooses).  A hole that cannot close
// soundly (corners on one line, no area, a vertex met twice) stays as it
// was and is counted as refused.

#include "twFaceFunc.h"

class twFillTrivialHoleFunc : public twFaceFunc {
public:
  void Apply(int hole) override;

  int GetNumRefusedHoles() const { return refused_; }

private:
  int refused_ = 0;
};

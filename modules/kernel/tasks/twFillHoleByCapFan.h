#pragma once
// Caps each hole with a fan around one new vertex at the centroid of its
// boundary; the new faces are selected.  A hole that cannot close soundly
// (no area, a vertex met twice) stays as it was and is counted as refused:
// a fan over it would fold onto itself.

#include "twFaceFunc.h"

class twFillHoleByCapFan : public twFaceFunc {
public:
  void Apply(int hole) override;

  int GetNumRefusedHoles() const { return refused_; }

private:
  int refused_ = 0;
};

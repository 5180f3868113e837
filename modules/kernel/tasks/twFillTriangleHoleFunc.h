#pragma once
// Closes each hole of exactly three sides with one face.  A three-sided
// hole whose corners lie on one line (or that meets a vertex twice) has no
// sound face to close it: it stays as it was and is counted as refused.

#include "twFaceFunc.h"

class twFillTriangleHoleFunc : public twFaceFunc {
public:
  void Apply(int hole) override;

  int GetNumRefusedHoles() const { return refused_; }

private:
  int refused_ = 0;
};

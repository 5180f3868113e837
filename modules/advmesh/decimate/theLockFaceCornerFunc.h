#pragma once
// Locks (or frees) the three corners of every face it is handed, so that a
// simplifier that leaves locked vertices in place keeps whole faces put.

#include "twFaceFunc.h"

class theLockFaceCornerFunc : public twFaceFunc {
public:
  explicit theLockFaceCornerFunc(bool lock) : lock_(lock) {}
  void Apply(int face) override;

private:
  bool lock_;
};

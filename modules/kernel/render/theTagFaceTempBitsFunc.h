#pragma once
// Marks every face walked with one user-flag bit, so that a later step can
// tell the faces that were drawn.

#include "twFaceFunc.h"

class theTagFaceTempBitsFunc : public twFaceFunc {
public:
  explicit theTagFaceTempBitsFunc(int bit) : bit_(bit) {}

  void Apply(int face) override;

private:
  int bit_;
};

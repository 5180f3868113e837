#pragma once
// Walked over hole ids: selects a hole when a vertex of its boundary
// carries the user flag bit, that is a hole that opened where marked
// faces were deleted.

#include "twFaceFunc.h"

class theSelecteHoleWithPointMarkedFunc : public twFaceFunc {
public:
  explicit theSelecteHoleWithPointMarkedFunc(int bit) : bit_(bit) {}
  void Apply(int hole) override;

private:
  int bit_;
};

#pragma once
// Counts the holes it is walked over and tells whether every one of them
// is selected; the hole fill chooses between filling the selection once
// and filling everything round by round on that answer.

#include "twFaceFunc.h"

class twCountHoleFunc : public twFaceFunc {
public:
  void Apply(int hole) override;

  int GetCount() const { return count_; }
  // True also when no hole was met.
  bool AllSelected() const { return allSelected_; }

private:
  int count_ = 0;
  bool allSelected_ = true;
};

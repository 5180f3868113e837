#pragma once
// Widens holes: every face touching a boundary vertex of a visited hole,
// or a vertex within `rings` rings behind it, is collected, and at End the
// mesh deletes them in one batch and is compacted.  End also clears the
// mesh's hole selection, since the ids of the widened holes change.

#include "twFaceFunc.h"

#include <set>

class twDeleteHoleEdgePointFunc : public twFaceFunc {
public:
  explicit twDeleteHoleEdgePointFunc(int rings) : rings_(rings) {}

  void Begin() override;
  void Apply(int hole) override;
  void End() override;

private:
  int rings_;
  std::set<int> faces_;
};

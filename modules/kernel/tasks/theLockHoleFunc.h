#pragma once
// Locks the vertices on hole rims for the length of a paint step, handed
// hole ids by the mesh manager's hole walk, so that the vertex walks (which
// skip locked vertices) leave the rims alone.  The same functor then walks
// the holes again to unlock, and frees only the vertices that its own lock
// pass locked: a lock the user had put on a rim vertex outlives the step.

#include "twFaceFunc.h"

#include <map>
#include <set>

class twPointSet;

class theLockHoleFunc : public twFaceFunc {
public:
  explicit theLockHoleFunc(bool lock) : lock_(lock) {}

  // Switches between the lock pass and the unlock pass.
  void SetLock(bool lock) { lock_ = lock; }
  void Apply(int hole) override;

private:
  static constexpr int kLockedBit = 1;  // element flag 0x02

  bool lock_;
  std::map<twPointSet*, std::set<int>> lockedHere_;
};

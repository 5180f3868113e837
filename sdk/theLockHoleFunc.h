#pragma once
// Locks the vertices on hole rims for the length of an edit, handed hole
// ids by a hole walk, so that the vertex walks (which skip locked vertices)
// leave the rims alone.  The same functor then walks the holes again to
// unlock, and frees only the vertices that its own lock pass locked: a lock
// the user had put on a rim vertex outlives the edit.  Whatever the unlock
// pass did not reach (an edit that ended early) is freed when the functor
// goes.  The painting and smoothing tasks of every module share it.

#include "twFaceFunc.h"
#include "twVertexLocks.h"

class theLockHoleFunc : public twFaceFunc {
public:
  explicit theLockHoleFunc(bool lock) : lock_(lock) {}

  // Switches between the lock pass and the unlock pass.
  void SetLock(bool lock) { lock_ = lock; }
  void Apply(int hole) override;
  // Frees every lock the lock passes took, walked or not.
  void UnlockAll() { locks_.UnlockAll(); }

private:
  bool lock_;
  twVertexLocks locks_;
};

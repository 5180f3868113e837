#pragma once
// A functor applied to the points of point sets.  The point-set manager
// chooses the sets and the points (live points, or the set's element
// selection) and writes the three fields below before it begins a set.
// Begin and End bracket the points of one set, also when the walk is
// aborted in the middle of the set.

class twApp;
class twPointMgr;
class twPointSet;

class twPointSetPointFunc {
public:
  // Before the first point of the current set; most functors need no set-up.
  virtual void Begin() {}
  virtual void Apply(int pointIndex) = 0;
  // After the last visited point of the current set.
  virtual void End() {}
  virtual ~twPointSetPointFunc() = default;

  // Written by the manager, in this order, before Begin.
  twApp* app = nullptr;
  twPointMgr* manager = nullptr;
  twPointSet* pointSet = nullptr;
};

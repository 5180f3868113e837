#pragma once
// A functor applied to whole point sets.  The point-set manager chooses the
// sets itself (type code, traversal filter, mode) and, before every call,
// writes the three fields below; the functor only does its work on the set.

class twApp;
class twPointMgr;
class twPointSet;

class twPointSetFunc {
public:
  // Called once per collected point set and pass.  The progress range is
  // this set's share of the manager's progress range (0, 0 when the manager
  // reports no progress).
  virtual void Apply(int objectIndex, int progressFrom, int progressTo) = 0;
  virtual ~twPointSetFunc() = default;

  // Written by the manager, in this order, before Apply.
  twApp* app = nullptr;
  twPointMgr* manager = nullptr;
  twPointSet* pointSet = nullptr;
};

#pragma once
// A functor walked over the markers by twMarkerMgr::ApplyMarkerFunc: Begin,
// Apply per marker in index order, End.  Apply answering false ends the walk.

class twMarkerFunc {
public:
  virtual void Begin() {}
  virtual bool Apply(int marker) = 0;
  virtual void End() {}
  virtual ~twMarkerFunc() = default;
};

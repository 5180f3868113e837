#pragma once
// A vertex functor that moves vertices and keeps the list of those it
// moved, so that End brings the normals and the box up to date around them
// and nowhere else.  The list keeps its capacity from walk to walk: a
// stroke step allocates nothing per vertex.

#include "twPointFunc.h"

#include <vector>

class theMovedVertexFunc : public twPointFunc {
public:
  void End() override;

  // What the last walked mesh had moved (sorted once End ran).
  const std::vector<int>& MovedVertices() const { return moved_; }

protected:
  theMovedVertexFunc();
  void ClearMoved() { moved_.clear(); }
  void AddMoved(int vertex) { moved_.push_back(vertex); }

  // Off when the functor writes an attribute other than the positions.
  bool refreshNormals_ = true;

private:
  std::vector<int> moved_;
};

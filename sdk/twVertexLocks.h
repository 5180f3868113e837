#pragma once
// Vertex locks taken for the length of one edit.  The vertex walks skip
// locked vertices (element flag 0x02), so an edit that must keep some
// vertices still locks them first; when it is done it hands back only the
// locks it set itself: a vertex the user had locked stays locked.  What is
// still held when the object goes is handed back then, so an edit that
// ends early (an abort, a failed step) leaves no lock of its own behind.
// The point sets must outlive the locks taken on them.

#include <set>
#include <utility>

class twPointSet;

class twVertexLocks {
public:
  twVertexLocks() = default;
  twVertexLocks(const twVertexLocks&) = delete;
  twVertexLocks& operator=(const twVertexLocks&) = delete;
  ~twVertexLocks() { UnlockAll(); }

  // Locks a live vertex that is not locked yet; anything else is left.
  void Lock(twPointSet* vertices, int vertex);
  // Unlocks the vertex when this object locked it.
  void Unlock(twPointSet* vertices, int vertex);
  void UnlockAll();
  bool Empty() const { return held_.empty(); }

private:
  std::set<std::pair<twPointSet*, int>> held_;
};

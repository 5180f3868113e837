#pragma once
// The locks a user put on vertices and faces, kept across a decimation.
// The decimation locks what must stay and frees every face and vertex
// afterwards; that would also free what the user had locked.  Before it
// starts, every locked element is marked in a user-flag bit, which moves
// with its element through compaction (and through the quadric handover,
// which copies it); afterwards the marked elements are locked again and
// the marks cleared.

class twSurfaceMgr;

class twUserLockMarks {
public:
  // The user-flag bit of the vertex and face sets that carries the mark.
  static constexpr int kBit = 5;

  // Marks the locked vertices and faces of every mesh of the kind.
  static void Mark(twSurfaceMgr* meshes, int typeCode);
  // Locks the marked elements again and clears the marks.
  static void Restore(twSurfaceMgr* meshes, int typeCode);
};

#pragma once
// The vertex lattices that the quads of a base control mesh become level
// by level under subdivision.  Each base quad is a patch, keyed by the
// index of its first face; level L of a patch is a W(L) x W(L) lattice of
// vertex indices of that level's mesh, W(L) = 2^L + 1, cell (i, k) with i
// the first index.  Cells never written hold -1.
//
// The grid records at most kMaxLevels levels: its mesh table has that many
// entries and blocks never grow past them.

#include <set>

class twIndexedGrid {
public:
  static constexpr int kMaxLevels = 10;

  // Levels of the chain, the base included.  Blocks already handed out
  // keep the size they were given.
  virtual void SetNumLevels(int levels) = 0;
  virtual int GetNumLevels() = 0;
  // Patches of the chain about to be filled: the blocks of keys first met
  // after this call come out of one buffer of that many blocks.
  virtual void SetNumPatches(int patches) = 0;
  virtual int GetNumPatches() = 0;
  // The mesh of a level; -1 for a level never set or outside the table.
  virtual void SetLevelMesh(int level, int meshIndex) = 0;
  virtual int GetLevelMesh(int level) = 0;
  // Writes one cell, giving a new key its block (and, at level 0, a place
  // among the keys); false, nothing written, for a level or cell outside
  // the block.
  virtual bool SetCell(int level, int key, int i, int k, int vertex) = 0;
  // -1 for a key without a block or a cell outside it.
  virtual int GetCell(int level, int key, int i, int k) = 0;
  // The keys that have a level-0 cell, ascending.
  virtual const std::set<int>& GetKeys() = 0;
  virtual ~twIndexedGrid() = default;
};

#pragma once
// The indexed grid over flat int blocks.  A block holds the key in element
// 0, then the lattices of levels 0, 1, 2 ... one after the other: level L
// starts at Offset(L) = 1 + sum over j < L of W(j)^2 and cell (i, k) is
// element Offset(L) + W(L) * i + k.  A block covers levels 0 .. n for n
// levels (n + 1 of them, the extra one is room a finer chain would use),
// but never more than the mesh table's ten.
//
// Blocks come in order of first use out of buffers of GetNumPatches()
// blocks, so each chain of a run gets its own buffer, sized to its own
// patch count, and a key beyond that count opens a further buffer.

#include "twIndexedGrid.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

class twIndexedGridImpl : public twIndexedGrid {
public:
  twIndexedGridImpl();

  // W(L): lattice width of level L.
  static int Width(int level) { return (1 << level) + 1; }
  // Where level L's lattice starts in a block.
  static int Offset(int level);

  void SetNumLevels(int levels) override;
  int GetNumLevels() override { return levels_; }
  void SetNumPatches(int patches) override;
  int GetNumPatches() override { return patches_; }
  void SetLevelMesh(int level, int meshIndex) override;
  int GetLevelMesh(int level) override;
  bool SetCell(int level, int key, int i, int k, int vertex) override;
  int GetCell(int level, int key, int i, int k) override;
  const std::set<int>& GetKeys() override { return keys_; }

  // Ints per block for the current number of levels.
  int BlockSize() const;
  // Levels a block covers.
  int BlockLevels() const;

private:
  struct Block {
    int* cells = nullptr;
    int size = 0;
  };
  Block NewBlock(int key);
  static int* Cell(const Block& block, int level, int i, int k);

  int levels_ = 0;
  int patches_ = 0;
  std::array<int, kMaxLevels> meshes_;
  std::set<int> keys_;
  std::map<int, Block> blocks_;
  std::vector<std::unique_ptr<int[]>> buffers_;
  int blockSize_ = 0;
  int freeBlocks_ = 0;
  int* nextBlock_ = nullptr;
};

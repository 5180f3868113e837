// The indexed grid: its block layout, cells written once per key, and the
// bounds a run over several chains or a deep chain must keep.

#include "twIndexedGridImpl.h"

#include <gtest/gtest.h>

namespace IndexedGrid {

TEST(IndexedGrid, BlocksLayLevelsOneAfterTheOther)
{
  struct Row {
    int level, offset, width;
  };
  for (const Row& row : {Row{0, 1, 2}, Row{1, 5, 3}, Row{2, 14, 5}, Row{3, 39, 9}, Row{4, 120, 17}, Row{5, 409, 33},
                         Row{6, 1498, 65}, Row{10, 1 + 4 + 9 + 25 + 81 + 289 + 1089 + 4225 + 16641 + 66049 + 263169, 1025}}) {
    EXPECT_EQ(twIndexedGridImpl::Offset(row.level), row.offset) << row.level;
    EXPECT_EQ(twIndexedGridImpl::Width(row.level), row.width) << row.level;
  }
  twIndexedGridImpl grid;
  grid.SetNumLevels(5);
  EXPECT_EQ(grid.BlockSize(), 1498) << "room for levels 0 .. 5";
  // Cell (16, 16) of level 4 is the last of its lattice: element 408.
  EXPECT_EQ(twIndexedGridImpl::Offset(4) + twIndexedGridImpl::Width(4) * 16 + 16, twIndexedGridImpl::Offset(5) - 1);
}

TEST(IndexedGrid, CellsStartEmptyAndKeysComeFromTheBaseLevel)
{
  twIndexedGridImpl grid;
  grid.SetNumLevels(3);
  grid.SetNumPatches(2);
  EXPECT_EQ(grid.GetLevelMesh(0), -1);
  EXPECT_EQ(grid.GetCell(0, 7, 0, 0), -1) << "no block yet";

  EXPECT_TRUE(grid.SetCell(1, 7, 2, 1, 40));
  EXPECT_TRUE(grid.GetKeys().empty()) << "a key joins the keys at level 0 only";
  EXPECT_TRUE(grid.SetCell(0, 7, 1, 0, 3));
  EXPECT_TRUE(grid.SetCell(0, 9, 0, 1, 4));
  EXPECT_EQ(grid.GetKeys(), (std::set<int>{7, 9}));

  EXPECT_EQ(grid.GetCell(1, 7, 2, 1), 40);
  EXPECT_EQ(grid.GetCell(1, 7, 1, 2), -1) << "(i, k) is not (k, i)";
  EXPECT_EQ(grid.GetCell(0, 7, 1, 0), 3);
  EXPECT_EQ(grid.GetCell(0, 9, 0, 1), 4);
  EXPECT_EQ(grid.GetCell(0, 9, 1, 0), -1);

  // Cells outside the lattice or the block are refused, nothing written.
  EXPECT_FALSE(grid.SetCell(1, 7, 3, 0, 1));
  EXPECT_FALSE(grid.SetCell(0, 7, -1, 0, 1));
  EXPECT_FALSE(grid.SetCell(4, 7, 0, 0, 1)) << "levels 0 .. 3 only";
  EXPECT_EQ(grid.GetCell(4, 7, 0, 0), -1);
  EXPECT_EQ(grid.GetCell(1, 7, 3, 0), -1);
}

// A run over several chains: the buffer was sized by the first chain's
// patch count, and a second chain brings more patches.
TEST(IndexedGrid, EveryChainGetsBlocksOfItsOwn)
{
  twIndexedGridImpl grid;
  grid.SetNumLevels(4);
  grid.SetNumPatches(1);
  ASSERT_TRUE(grid.SetCell(0, 1, 0, 0, 10));
  ASSERT_TRUE(grid.SetCell(4, 1, 16, 16, 11));
  grid.SetNumPatches(3);
  for (int key = 2; key <= 4; ++key) {
    ASSERT_TRUE(grid.SetCell(0, key, 0, 0, 10 * key));
    ASSERT_TRUE(grid.SetCell(4, key, 16, 16, 10 * key + 1));
  }
  // More keys than the chain announced still get blocks.
  ASSERT_TRUE(grid.SetCell(0, 5, 0, 0, 50));
  for (int key = 1; key <= 5; ++key) {
    EXPECT_EQ(grid.GetCell(0, key, 0, 0), 10 * key) << key;
    EXPECT_EQ(grid.GetCell(4, key, 16, 16), key == 5 ? -1 : 10 * key + 1) << key;
  }
}

TEST(IndexedGrid, DeepChainsStopAtTheTenLevelsOfTheMeshTable)
{
  twIndexedGridImpl grid;
  grid.SetNumLevels(12);
  EXPECT_EQ(grid.BlockSize(), twIndexedGridImpl::Offset(10));
  grid.SetLevelMesh(9, 90);
  grid.SetLevelMesh(10, 100);
  EXPECT_EQ(grid.GetLevelMesh(9), 90);
  EXPECT_EQ(grid.GetLevelMesh(10), -1);
  grid.SetNumPatches(1);
  EXPECT_TRUE(grid.SetCell(9, 3, 512, 512, 7));
  EXPECT_EQ(grid.GetCell(9, 3, 512, 512), 7);
  EXPECT_FALSE(grid.SetCell(10, 3, 0, 0, 7));
  EXPECT_EQ(grid.GetCell(10, 3, 0, 0), -1);
}

}  // namespace IndexedGrid

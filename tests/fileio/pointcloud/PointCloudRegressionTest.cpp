// Replays the fuzzer's seeds and the inputs it found troublesome through
// the reader, in every way the handlers run it.  Any of them may read to
// nothing; none may crash, hang or give blocks that break the invariants.

#include "PointCloudTestSupport.h"
#include "twPointCloudTextReader.h"
#include "twReplayInputs.h"
#include "twSliceChainOrder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs() { return twReplayInputs({TW_POINTCLOUD_FUZZ_DIR "/corpus", TW_POINTCLOUD_FUZZ_DIR "/regressions"}); }

class PointCloudRegressionTest : public ::testing::TestWithParam<fs::path> {};

TEST_P(PointCloudRegressionTest, ReadsSafelyInEveryMode)
{
  const std::string text = ReadFile(GetParam());
  twPointCloudTextReader::Options options;
  for (int layout : {0, 1, 2, 3, 4}) {
    options.columnLayout = layout;
    std::vector<twPointCloudTextReader::Block> blocks;
    twPointCloudTextReader(text, options).ReadColumns(blocks);
    EXPECT_LE(blocks.size(), 1u);
    for (const auto& block : blocks)
      ExpectConsistent(block);
  }
  std::vector<twPointCloudTextReader::Block> pts;
  twPointCloudTextReader(text, options).ReadPts(pts);
  for (const auto& block : pts) {
    ExpectConsistent(block);
    EXPECT_LE(twSliceChainOrder::Order(block.positions).size(), block.positions.size());
  }
  options.columnLayout = 0;
  options.skipLines = 1;
  options.clipToBox = true;
  std::vector<twPointCloudTextReader::Block> clipped;
  twPointCloudTextReader(text, options).ReadColumns(clipped);
  for (const auto& block : clipped)
    ExpectConsistent(block);
}

TEST(PointCloudRegressionFolders, HoldTheSeeds)
{
  EXPECT_GE(Inputs().size(), 5u) << "the corpus folder is missing or empty";
}

INSTANTIATE_TEST_SUITE_P(Inputs, PointCloudRegressionTest, ::testing::ValuesIn(Inputs()), twReplayInputName);

}  // namespace

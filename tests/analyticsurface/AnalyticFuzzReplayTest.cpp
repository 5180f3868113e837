// Replays the analytic fuzzer's seeds and every input it once broke the
// reader with: each must pass the fuzzer's own checks.

#include "AnalyticFuzzCheck.h"
#include "twReplayInputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Inputs()
{
  return twReplayInputs({TW_ANALYTIC_FUZZ_DIR "/corpus", TW_ANALYTIC_FUZZ_DIR "/regressions"});
}

TEST(AnalyticFuzzReplayTest, SeedFolderHoldsInputs) { EXPECT_FALSE(fs::is_empty(TW_ANALYTIC_FUZZ_DIR "/corpus")); }

class AnalyticFuzzReplay : public ::testing::TestWithParam<fs::path> {};

TEST_P(AnalyticFuzzReplay, PassesTheFuzzerChecks)
{
  std::ifstream in(GetParam(), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(AnalyticFuzzCheck::Run(bytes.data(), bytes.size()), "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, AnalyticFuzzReplay, ::testing::ValuesIn(Inputs()), twReplayInputName);

}  // namespace

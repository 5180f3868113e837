// Replays the STL fuzzer's seeds and every input it once broke the reader
// with: each must pass the fuzzer's own checks.

#include "StlBytes.h"
#include "StlFuzzCheck.h"
#include "twReplayInputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Inputs() { return twReplayInputs({TW_STL_FUZZ_DIR "/corpus", TW_STL_FUZZ_DIR "/regressions"}); }

TEST(StlFuzzReplayTest, SeedFolderHoldsInputs) { EXPECT_FALSE(fs::is_empty(TW_STL_FUZZ_DIR "/corpus")); }

// Corners drawn from a few points with jitter from 1e-9 to 0.3, so that
// tolerances from 1e-8 to 0.5 merge some and not others, many across the
// cells of the merge table: the merge must still name the rule's vertex.
TEST(StlFuzzReplayTest, ClusteredCornersMergeAsTheRuleSays)
{
  uint64_t state = 99;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  };
  for (int file = 0; file < 30; ++file) {
    const float spread = std::ldexp(1.0f, -int(next() % 30));
    const float scale = file % 3 == 0 ? 2000.0f : 1.0f;
    std::vector<StlFacet> facets;
    for (int i = 0; i < 150; ++i) {
      StlFacet f;
      for (auto& corner : f.corners)
        for (int a = 0; a < 3; ++a) {
          const float base = scale * float(next() % 4) * 0.25f;
          corner[a] = base + spread * (float(next() % 2001) / 1000.0f - 1.0f);
        }
      f.attribute = static_cast<uint16_t>(next());
      facets.push_back(f);
    }
    EXPECT_EQ(StlFuzzCheck::Run(StlBytes::Binary(facets)), "") << "file " << file;
    EXPECT_EQ(StlFuzzCheck::Run(StlBytes::CadText(facets)), "") << "file " << file << " as text";
  }
}

class StlFuzzReplay : public ::testing::TestWithParam<fs::path> {};

TEST_P(StlFuzzReplay, PassesTheFuzzerChecks) { EXPECT_EQ(StlFuzzCheck::Run(StlBytes::Read(GetParam())), ""); }

INSTANTIATE_TEST_SUITE_P(Inputs, StlFuzzReplay, ::testing::ValuesIn(Inputs()), twReplayInputName);

}  // namespace

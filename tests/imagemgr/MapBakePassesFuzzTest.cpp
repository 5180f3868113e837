// The map fillers over constrained-point files they cannot trust: the fuzz
// target's corpus and the inputs it once broke them with, replayed, and
// the header mismatches a bake must refuse (another size, a record short,
// a file shorter than its header) stated on their own.

#include "CpFuzzCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace MapBakePassesFuzzTestDetail {

std::string ReadAll(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Header(int32_t width, int32_t height)
{
  std::string bytes(128, '\0');
  for (int k = 0; k < 4; ++k) {
    bytes[size_t(k)] = char((uint32_t(width) >> (8 * k)) & 0xFF);
    bytes[size_t(4 + k)] = char((uint32_t(height) >> (8 * k)) & 0xFF);
  }
  return bytes;
}

// A record of a point in face `face` of the scene's base mesh (index 1).
std::string FacePoint(int32_t face)
{
  std::string record(20, '\0');
  record[0] = 3;
  record[4] = 1;
  for (int k = 0; k < 4; ++k)
    record[size_t(8 + k)] = char((uint32_t(face) >> (8 * k)) & 0xFF);
  return record;
}

}  // namespace MapBakePassesFuzzTestDetail

TEST(MapBakePassesFuzzTest, CorpusAndRegressionsHold)
{
  int replayed = 0;
  for (const char* folder : {TW_CP_FUZZ_DIR "/corpus", TW_CP_FUZZ_DIR "/regressions"})
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().filename() == ".gitkeep")
        continue;
      EXPECT_EQ(CpFuzzCheck::Run(MapBakePassesFuzzTestDetail::ReadAll(entry.path())), "") << entry.path();
      ++replayed;
    }
  EXPECT_GT(replayed, 0);
}

// Each filler answers true only for a header of the image's size over
// exactly its records; otherwise false with the image cleared (CpFuzzCheck states
// both).
TEST(MapBakePassesFuzzTest, HeaderMismatchesAreRefused)
{
  using namespace MapBakePassesFuzzTestDetail;
  std::string records;
  for (int i = 0; i < 12; ++i)
    records += FacePoint(i);
  const struct {
    const char* what;
    std::string bytes;
  } rows[] = {
      {"whole", Header(4, 3) + records},
      {"longer than its records", Header(4, 3) + records + records},
      {"wider", Header(5, 3) + records + records},
      {"taller", Header(4, 4) + records + records},
      {"a record short", Header(4, 3) + records.substr(0, 11 * 20)},
      {"a byte short", Header(4, 3) + records.substr(0, 12 * 20 - 1)},
      {"header only", Header(4, 3)},
      {"half a header", Header(4, 3).substr(0, 6)},
      {"nothing", ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(CpFuzzCheck::Run(row.bytes), "") << row.what;
}

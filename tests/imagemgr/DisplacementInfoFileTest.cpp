// The statistics a bake reports for a displacement map and the ".info"
// texts it leaves beside the maps: exact texts of both kinds, with and
// without a user clamp, also while the process runs under a locale that
// writes decimal commas; files written through the real kernel's setting.

#include "ImageKernelHost.h"
#include "twDisplacementInfoFile.h"
#include "twDisplacementStats.h"
#include "twImageImpl.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <string>

namespace displacementInfoFileTest {

namespace fs = std::filesystem;

// Fills only the count, mean and deviation. Every expected text below is built from these three
// figures.
twDisplacementStats Stats(size_t count, double mean, double deviation)
{
  twDisplacementStats s;
  s.count = count;
  s.mean = mean;
  s.deviation = deviation;
  return s;
}

const char* const kLevelWithoutClamp =
    "\n"
    "Line two\n"
    "Displacement map info\n"
    "Current Resolution level 2\n"
    "Displacement num valid pixel 1234\n"
    "Displacement min value -0.500000\n"
    "Displacement max value 0.750000\n"
    "Displacement mean value 0.125000\n"
    "Displacement std  value 0.031250\n"
    "Displacement clamping min -0.031250\n"
    "Displacement clamping max 0.281250\n";

// A user clamp puts one line in place of the min and max pair. The mean -1/3 shows rounding to six
// decimals, and the deviation 1234567.125 shows that thousands are not grouped.
const char* const kLevelWithClamp =
    "\n"
    "Line two\n"
    "Displacement map info\n"
    "Current Resolution level 0\n"
    "Displacement num valid pixel 7\n"
    "Displacement min value -1.000000\n"
    "Displacement max value 2.000000\n"
    "Displacement mean value -0.333333\n"
    "Displacement std  value 1234567.125000\n"
    "Displacement clamping value set by user 0.250000\n";

// The mesh kind has no level, min or max line and ends in a single clamping value.
const char* const kMesh =
    "\n"
    "Line two\n"
    "Displacement map info\n"
    "Displacement num valid pixel 42\n"
    "Displacement mean value -0.125000\n"
    "Displacement std  value 0.500000\n"
    "Displacement clamping value 1.625000\n";

void ExpectTexts()
{
  // The user clamp of 0.0f means none was set, so the last two arguments are printed as the
  // clamping limits.
  EXPECT_EQ(twDisplacementInfoFile::LevelText("Line two", 2, Stats(1234, 0.125, 0.03125), -0.5f, 0.75f, 0.0f,
                                              -0.03125f, 0.28125f),
            kLevelWithoutClamp);
  // With a user clamp of 0.25 the limits -0.25 and 0.25 are still passed but do not appear in the
  // text.
  EXPECT_EQ(twDisplacementInfoFile::LevelText("Line two", 0, Stats(7, -1.0 / 3.0, 1234567.125), -1.0f, 2.0f, 0.25f,
                                              -0.25f, 0.25f),
            kLevelWithClamp);
  EXPECT_EQ(twDisplacementInfoFile::MeshText("Line two", Stats(42, -0.125, 0.5), 1.625f), kMesh);
}

TEST(DisplacementInfoFileTest, TextsOfBothKindsWithAndWithoutAUserClamp) { ExpectTexts(); }

// A user's locale that writes 0,5 must not reach the files.
TEST(DisplacementInfoFileTest, TextsStayInTheCLocaleUnderADecimalCommaLocale)
{
  // Copied into a string because a later setlocale call may overwrite the storage the returned
  // pointer refers to.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // A failed setlocale changes nothing, so skipping here leaves no locale to restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed here; the decimal-comma row is skipped";
  // Sets the C++ global locale too, so text built with streams is tested as well as text built
  // with printf.
  std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  // Without this check the test could pass under a locale that still writes points. It does not
  // abort, so the restoring lines below still run.
  EXPECT_STREQ(probe, "0,5") << "the locale writes decimal commas";
  ExpectTexts();
  std::locale::global(previous);
  std::setlocale(LC_ALL, before.c_str());
}

TEST(DisplacementStatsTest, CountsMeanAndDeviationOfTheValuesThatAreNotZero)
{
  twImageImpl image(nullptr, 3, 2, 4);
  image.SetFloatMode(true);
  // Zero, negative zero and NaN are left out, so only 1 and 3 count: the mean is 2 and the
  // deviation sqrt((1 + 1) / 2) = 1. Dividing by count - 1 would give about 1.414 instead.
  const float values[6] = {0.0f, 1.0f, 3.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), -0.0f};
  for (int i = 0; i < 6; ++i)
    image.SetPixelFloat(i % 3, i / 3, values[i]);
  const twDisplacementStats stats = twDisplacementStats::Of(image);
  EXPECT_EQ(stats.count, 2u);
  EXPECT_DOUBLE_EQ(stats.mean, 2.0);
  EXPECT_DOUBLE_EQ(stats.deviation, 1.0);

  twImageImpl empty(nullptr, 2, 2, 4);
  empty.FillFloat(0.0f);
  // With nothing to count, mean and deviation must read 0, not the NaN of a division by zero.
  const twDisplacementStats none = twDisplacementStats::Of(empty);
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.mean, 0.0);
  EXPECT_EQ(none.deviation, 0.0);

  // Equal values: a variance that rounding may push below 0 reads 0.
  twImageImpl flat(nullptr, 97, 31, 4);
  flat.FillFloat(0.1f);
  const twDisplacementStats same = twDisplacementStats::Of(flat);
  EXPECT_EQ(same.count, size_t(97 * 31));
  EXPECT_FALSE(std::isnan(same.deviation));
  EXPECT_LT(same.deviation, 1e-6);
}

class DisplacementInfoFileKernelTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(k_.Started()) << k_.host().startOutput();
    folder_ = (fs::temp_directory_path() / "twinfoXXXXXX").string();
    // mkdtemp replaces the six X characters in place, so folder_ then holds the name of the folder
    // actually made.
    ASSERT_NE(mkdtemp(folder_.data()), nullptr);
  }
  void TearDown() override { fs::remove_all(folder_); }
  static std::string Read(const std::string& path)
  {
    // Binary mode keeps any carriage return visible to the checks. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  ImageKernelHost k_;
  std::string folder_;
};

TEST_F(DisplacementInfoFileKernelTest, LineTwoIsTheSettingAndFilesAreReplacedWhole)
{
  twApp* app = &k_.host().app();
  const std::string level = folder_ + "/x_0.info";
  ASSERT_TRUE(twDisplacementInfoFile::WriteLevel(app, level, 0, Stats(1, 0.5, 0.0), 0.5f, 0.5f, 0.0f, 0.5f, 0.5f));
  const std::string text = Read(level);
  // No text flag has been set yet, so line two is the default text.
  EXPECT_EQ(text.substr(0, text.find("Displacement")),
            "\n" + std::string(twDisplacementInfoFile::kDefaultText) + "\n");
  EXPECT_EQ(text.find('\r'), std::string::npos);

  // Only the part before the line break may reach the file, otherwise the fixed line order would
  // shift.
  app->SetStringFlag(twDisplacementInfoFile::kTextFlag, L"Scan 12 \u00e9\nsecond line", false);
  const std::string mesh = folder_ + "/x_disp_3.info";
  ASSERT_TRUE(twDisplacementInfoFile::WriteMesh(app, mesh, Stats(42, -0.125, 0.5), 1.625f));
  std::string expected = kMesh;
  // Position 1 skips the leading newline and 8 is the length of "Line two"; the accented letter is
  // expected as its two UTF-8 bytes.
  expected.replace(1, 8, "Scan 12 \xc3\xa9");
  EXPECT_EQ(Read(mesh), expected);
  // Written again over the old file.
  ASSERT_TRUE(twDisplacementInfoFile::WriteMesh(app, mesh, Stats(42, -0.125, 0.5), 1.625f));
  // Appending instead of replacing would give the text twice.
  EXPECT_EQ(Read(mesh), expected);

  // A missing folder makes the write fail and is not created on the way.
  EXPECT_FALSE(twDisplacementInfoFile::WriteMesh(app, folder_ + "/missing/x.info", Stats(1, 1, 0), 1.0f));
  EXPECT_FALSE(fs::exists(folder_ + "/missing"));
}

}  // namespace displacementInfoFileTest

/*
 * Checks how colour tables are read from text files in the Texture folder under a root. Each test
 * writes its files first, then asks for a table by its code and compares single entries. The first
 * request for a code settles its table, so the order of writing and asking matters.
 */
#include "twColorLUTs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ColorLUTsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twLUTTestXXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directory(root_ + "/Texture");
  }
  void TearDown() override { fs::remove_all(root_); }
  // Widens byte by byte, which is right only for ASCII paths such as the scratch folder's.
  std::wstring Root() const { return std::wstring(root_.begin(), root_.end()); }
  void Write(const char* name, const char* text) const { std::ofstream(root_ + "/Texture/" + name) << text; }

  std::string root_;
};

TEST_F(ColorLUTsTest, LoadsTheEntriesItCountsAndLeavesTheRestBlack)
{
  Write("RGBFalseColorLUT.dat", "3\n0 0 1\n0.5 0.5\n0.5\n1 0 0\n");
  twColorLUTs luts(Root());
  const twVec3f* table = luts.Get(0x80008);
  EXPECT_EQ(table[0], twVec3f(0, 0, 1));
  EXPECT_EQ(table[1], twVec3f(0.5f, 0.5f, 0.5f)) << "line breaks between numbers are free";
  EXPECT_EQ(table[2], twVec3f(1, 0, 0));
  EXPECT_EQ(table[3], twVec3f(0, 0, 0));
  EXPECT_EQ(table[4095], twVec3f(0, 0, 0));
  EXPECT_EQ(luts.Get(0x80008), table) << "loaded once";
}

TEST_F(ColorLUTsTest, MissingShortOrForeignTablesStayBlack)
{
  // The count promises five entries, but the text holds one whole entry and two of the three
  // numbers of the next. Entry 0 is kept and entry 1 stays black.
  Write("GreyScaleLUT.dat", "5\n1 1 1\n0.5 0.5 ");
  twColorLUTs luts(Root());
  const twVec3f* grey = luts.Get(0x80007);
  EXPECT_EQ(grey[0], twVec3f(1, 1, 1));
  EXPECT_EQ(grey[1], twVec3f(0, 0, 0)) << "an entry cut short is not taken";

  const twVec3f* missing = luts.Get(0x80009);
  EXPECT_EQ(missing[0], twVec3f(0, 0, 0));
  Write("BGRFalseColorLUT.dat", "1\n1 1 1\n");
  EXPECT_EQ(luts.Get(0x80009)[0], twVec3f(0, 0, 0)) << "a file added later is not read";
  EXPECT_EQ(luts.Get(0x12345)[17], twVec3f(0, 0, 0));
}

}  // namespace

/*
 * Checks the path, text, unit and file helpers by calling them on fixed inputs and comparing with
 * literal answers. The path functions run over one shared table. Tests that touch the disk use a
 * fixture that gives each of them a new folder and points TMPDIR there, so its SetUp has to run
 * before any temp-file call and its TearDown puts the environment back.
 */
#include "twFileUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// One path and the answers expected from the five path functions. folder keeps its trailing
// separator, so folder followed by file_name gives back path; extension comes without its dot.
struct PathRow {
  const char* name;
  const wchar_t* path;
  const wchar_t* folder;
  const wchar_t* file_name;
  const wchar_t* stripped;
  const wchar_t* extension;
  const wchar_t* base_name;
};

// Dots in folder names must never be taken for an extension.
const PathRow kPaths[] = {
    {"plain", L"C:/data/scan.twf", L"C:/data/", L"scan.twf", L"C:/data/scan", L"twf", L"scan"},
    {"two dots", L"C:/scans/part.scan.twf", L"C:/scans/", L"part.scan.twf", L"C:/scans/part.scan", L"twf",
     L"part.scan"},
    {"no extension", L"C:/scans/part", L"C:/scans/", L"part", L"C:/scans/part", L"", L"part"},
    {"dot in folder", L"C:/a.b/file", L"C:/a.b/", L"file", L"C:/a.b/file", L"", L"file"},
    {"backslashes", L"C:\\v1.2\\model.stl", L"C:\\v1.2\\", L"model.stl", L"C:\\v1.2\\model", L"stl", L"model"},
    {"no folder", L"scan.twf", L"", L"scan.twf", L"scan", L"twf", L"scan"},
    {"unix path", L"/home/op/.cache/x.asc", L"/home/op/.cache/", L"x.asc", L"/home/op/.cache/x", L"asc", L"x"},
};

TEST(FileUtil, PathPiecesComeFromTheLastComponent)
{
  for (const auto& row : kPaths) {
    SCOPED_TRACE(row.name);
    wchar_t out[256];
    const size_t len = std::wcslen(row.path);

    // The returned pointer lies in the source, not in out. For C:/data/scan.twf it is row.path +
    // 16, although only the 8 characters of C:/data/ are written.
    EXPECT_EQ(twGetFolderW(row.path, out), row.path + len) << "answers the end of the source";
    EXPECT_STREQ(out, row.folder);
    EXPECT_STREQ(twGetFileNameW(row.path), row.file_name);
    EXPECT_EQ(twStripExtensionW(row.path, out), row.path + len);
    EXPECT_STREQ(out, row.stripped);
    EXPECT_STREQ(twGetFileExtension(row.path), row.extension);
    twGetFileBaseName(row.path, out);
    EXPECT_STREQ(out, row.base_name);
  }
}

TEST(FileUtil, NullDestinationAnswersNull)
{
  EXPECT_EQ(twGetFolderW(L"C:/a/b", nullptr), nullptr);
  EXPECT_EQ(twStripExtensionW(L"C:/a/b.c", nullptr), nullptr);
}

TEST(FileUtil, StripExtensionWorksInPlace)
{
  // Source and destination can be one buffer because the result is never longer than the input.
  // The dot in run.7 must survive the cut.
  wchar_t path[] = L"/data/run.7/scan.vrd";
  twStripExtensionW(path, path);
  EXPECT_STREQ(path, L"/data/run.7/scan");
}

TEST(FileUtil, NarrowFileNameAndSlashes)
{
  EXPECT_STREQ(twGetFileNameA("C:\\data\\scan.twf"), "scan.twf");
  EXPECT_STREQ(twGetFileNameA("scan.twf"), "scan.twf");
  wchar_t path[] = L"C:\\data\\scan.twf";
  ToForwardSlashes(path);
  EXPECT_STREQ(path, L"C:/data/scan.twf");
}

TEST(FileUtil, TextConversionsCountCharacters)
{
  wchar_t wide[16];
  EXPECT_EQ(twStrToWide(wide, "Pr\xc3\xa9vue"), 6) << "six characters from seven bytes";
  EXPECT_STREQ(wide, L"Pr\u00e9vue");
  EXPECT_EQ(twStrCopyW(wide, L"abc"), 3);
  EXPECT_STREQ(wide, L"abc");
  EXPECT_EQ(twStrLenW(L"abcd"), 4);
  EXPECT_EQ(twStrLenA("abcd"), 4);

  // A buffer sized for one byte per character holds what fits, whole.
  char narrow[3] = {'?', '?', '?'};
  // Two of these letters need four bytes plus the terminator, but narrow has three. One whole
  // letter and the terminator fill it, and the second letter is dropped rather than split.
  EXPECT_EQ(twWideToAnsi(narrow, L"\u00e9\u00e9"), 2);
  EXPECT_STREQ(narrow, "\xc3\xa9");
  char ascii[8];
  EXPECT_EQ(twWideToAnsi(ascii, L"scan"), 4);
  EXPECT_STREQ(ascii, "scan");
  EXPECT_TRUE(twIsAlpha(L'Q'));
  EXPECT_FALSE(twIsAlpha(L'7'));
}

TEST(FileUtil, UnitScales)
{
  // Codes 1 to 12 have a scale of their own; 0 and 13, just outside that range, fall back to 1.0.
  const struct {
    uint32_t code;
    double metres;
  } rows[] = {{1, 1e-9},   {2, 1e-6},    {3, 0.001},  {4, 0.01},   {5, 1.0},      {6, 1000.0}, {7, 2.54e-8},
              {8, 2.54e-5}, {9, 0.0254}, {10, 0.3048}, {11, 0.9144}, {12, 1609.344}, {0, 1.0},    {13, 1.0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_DOUBLE_EQ(twGetUnitScale(row.code), row.metres);
  }
  EXPECT_DOUBLE_EQ(twGetUnitScale(9) / twGetUnitScale(3), 25.4) << "inch to millimetre";
  EXPECT_DOUBLE_EQ(twGetUnitScale(10) / twGetUnitScale(9), 12.0) << "foot to inch";
}

// Points TMPDIR at a private folder for one test.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twFileUtilTestXXXXXX";
    // mkdtemp replaces the six X characters inside pattern and returns that same array, so it must
    // be writable; folder_ keeps a copy.
    folder_ = mkdtemp(pattern);
    // The text behind getenv may change at the next setenv, so it is copied into saved_ first.
    // had_ tells an unset variable from an empty one.
    const char* saved = std::getenv("TMPDIR");
    had_ = saved != nullptr;
    if (saved)
      saved_ = saved;
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  // gtest runs this even after a fatal assertion in the test body, so neither the variable nor the
  // folder leaks into later tests.
  void TearDown() override
  {
    if (had_)
      setenv("TMPDIR", saved_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    fs::remove_all(folder_);
  }
  std::string folder_;
  std::string saved_;
  bool had_ = false;
};

TEST_F(TempFolderTest, NameFollowsThePatternInTheTempFolder)
{
  wchar_t name[1024];
  wchar_t* end = twMakeTempFileName(name, 1024, 7);
  const std::wstring text = name;
  // Widening byte by byte is right only for ASCII, which the pattern and the characters mkdtemp
  // puts in are.
  const std::wstring prefix = std::wstring(folder_.begin(), folder_.end()) + L"/twTemp";
  EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << "got " << fs::path(text).string();
  EXPECT_EQ(text.back(), L'7') << "the caller number ends the name";
  EXPECT_EQ(end, name + text.size());

  wchar_t tiny[8];
  twMakeTempFileName(tiny, 8, 1);
  EXPECT_EQ(std::wcslen(tiny), 7u) << "cut to the buffer";
}

TEST_F(TempFolderTest, TempFilesAreCreatedFreshAndPrivate)
{
  wchar_t first[1024], second[1024];
  FILE* a = twCreateTempFile(first, 1024, 1);
  // The same caller number is used twice, so that number alone cannot make the two names differ.
  FILE* b = twCreateTempFile(second, 1024, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_STRNE(first, second);
  std::fclose(a);
  std::fclose(b);

  struct stat info {};
  ASSERT_EQ(stat(fs::path(first).c_str(), &info), 0);
  // The mask drops the file type bits. A plain fopen under umask 022 would give 0644 and fail
  // here.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(TempFolderTest, NoTempFileWithoutAWritableFolder)
{
  setenv("TMPDIR", "/nonexistent/twFolder", 1);
  wchar_t name[1024];
  EXPECT_EQ(twCreateTempFile(name, 1024, 1), nullptr);
}

TEST_F(TempFolderTest, WideNamesOpenAsUtf8Paths)
{
  const std::wstring path = std::wstring(folder_.begin(), folder_.end()) + L"/Pr\u00e9vue.twf";
  FILE* out = twOpenFileWrite(path.c_str());
  ASSERT_NE(out, nullptr);
  std::fputs("TWF", out);
  std::fclose(out);
  // The file is looked up by its UTF-8 bytes, so a wide name converted to another encoding would
  // not be found.
  EXPECT_TRUE(fs::exists(folder_ + "/Pr\xc3\xa9vue.twf"));

  FILE* in = twOpenFileRead(path.c_str());
  ASSERT_NE(in, nullptr);
  char buffer[4] = {};
  EXPECT_EQ(std::fread(buffer, 1, 3, in), 3u);
  std::fclose(in);
  EXPECT_STREQ(buffer, "TWF");
  EXPECT_EQ(twOpenFileRead(L"/nonexistent/file"), nullptr);
}

}  // namespace

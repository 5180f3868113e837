/*
 * Exercises the free functions of twFileSystem.h against the real file system and environment.
 * Tests that touch files work below their own ScratchFolder, so names such as Scan1.vrd cannot
 * collide between runs and everything goes when the test returns. The environment tests change
 * process-wide variables instead, and so have to put them back. Where a call must fail, errno is
 * cleared first, so the code checked afterwards comes from that call.
 */
#include "ScopedEnv.h"
#include "twFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A scratch folder of this test, removed with everything in it.
class ScratchFolder {
public:
  ScratchFolder()
  {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/twPlatformTestXXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  const std::string& Path() const { return path_; }
  void Touch(const std::string& name) const { std::ofstream(path_ + "/" + name) << "x"; }

private:
  std::string path_;
};

TEST(FileSystem, ListFolderFiltersAndSortsByName)
{
  ScratchFolder dir;
  // Against "tw" and ".so", libtwAppCore.so fails on the prefix, twNotes.txt on the suffix and
  // readme on both. twMesh.so is created before twBasic.so, the reverse of the order expected
  // back.
  for (const char* name : {"twMesh.so", "twBasic.so", "libtwAppCore.so", "twNotes.txt", "readme"})
    dir.Touch(name);
  // This name passes both filters, so only its being a folder can keep it out of the result.
  fs::create_directory(dir.Path() + "/twFolder.so");

  const auto plugins = twListFolder(dir.Path(), "tw", ".so");
  ASSERT_EQ(plugins.size(), 2u) << "folders and other names are skipped";
  EXPECT_EQ(plugins[0], dir.Path() + "/twBasic.so");
  EXPECT_EQ(plugins[1], dir.Path() + "/twMesh.so");

  const auto kernel = twListFolder(dir.Path(), "libtw", ".so");
  ASSERT_EQ(kernel.size(), 1u);
  EXPECT_TRUE(twListFolder(dir.Path() + "/missing", "tw", ".so").empty());
}

TEST(FileSystem, TempFolderFollowsTmpdir)
{
  const char* saved = std::getenv("TMPDIR");
  // The text is copied because the setenv calls below may invalidate the pointer that getenv
  // returned.
  const std::string keep = saved ? saved : "";
  setenv("TMPDIR", "/var/tmp/", 1);
  // The trailing slash is dropped, so callers can append "/name" without doubling it.
  EXPECT_EQ(twTempFolder(), "/var/tmp");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(twTempFolder(), "/tmp");
  unsetenv("TMPDIR");
  EXPECT_EQ(twTempFolder(), "/tmp");
  // If TMPDIR was unset at the start, the unsetenv above has already restored that state.
  if (saved)
    setenv("TMPDIR", keep.c_str(), 1);
}

TEST(FileSystem, ExclusiveCreateNeverOpensAnExistingFile)
{
  ScratchFolder dir;
  const std::string path = dir.Path() + "/twTemp1";
  FILE* first = twCreateFileExclusive(path);
  ASSERT_NE(first, nullptr);
  std::fputs("mine", first);
  std::fclose(first);

  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "scratch data is private to the user";

  errno = 0;
  EXPECT_EQ(twCreateFileExclusive(path), nullptr);
  EXPECT_EQ(errno, EEXIST);
  std::ifstream in(path);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "mine") << "the existing file is left as it was";
}

TEST(FileSystem, ScanDumpFolderFollowsXdgDataHomeElseHome)
{
  // A null xdg or home stands for an unset variable, which is a separate case from an empty one.
  // In the first row the slash ending "/data/u/" must not be doubled in the result.
  struct Case {
    const char* name;
    const char* xdg;
    const char* home;
    std::string want;
  } cases[] = {
      {"XDG_DATA_HOME wins", "/data/u/", "/home/u", "/data/u/Corvane/Scans"},
      {"unset XDG_DATA_HOME", nullptr, "/home/u", "/home/u/.local/share/Corvane/Scans"},
      {"empty XDG_DATA_HOME", "", "/home/u", "/home/u/.local/share/Corvane/Scans"},
      {"relative XDG_DATA_HOME is ignored", "data", "/home/u", "/home/u/.local/share/Corvane/Scans"},
      {"no home at all", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(twScanDumpFolder(), c.want) << c.name;
  }
}

TEST(FileSystem, CreateFoldersMakesMissingParentsPrivate)
{
  ScratchFolder dir;
  const std::string folder = dir.Path() + "/a/b/c";
  ASSERT_TRUE(twCreateFolders(folder, 0700));
  // Checks the outermost and the innermost new folder: the mode has to reach the parents made on
  // the way, not just the last level.
  for (const std::string& level : {dir.Path() + "/a", folder}) {
    struct stat info {};
    ASSERT_EQ(stat(level.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << level;
  }
  EXPECT_TRUE(twCreateFolders(folder, 0700)) << "an existing folder is fine";
  dir.Touch("file");
  // Here a file stands where a parent is needed; in the next call it is the requested folder
  // itself.
  EXPECT_FALSE(twCreateFolders(dir.Path() + "/file/sub", 0700)) << "a file in the way";
  EXPECT_FALSE(twCreateFolders(dir.Path() + "/file", 0700));
}

TEST(FileSystem, NumberedCreateSkipsTakenNamesAndLeavesThemAlone)
{
  ScratchFolder dir;
  const std::string stem = dir.Path() + "/Scan1";
  dir.Touch("Scan1.vrd");
  // A link is a taken name too, even when it points nowhere: following it
  // would write where someone else chose.
  ASSERT_EQ(symlink((dir.Path() + "/elsewhere").c_str(), (stem + "-2.vrd").c_str()), 0);

  std::string created;
  // Scan1.vrd and Scan1-2.vrd are taken, so numbering, which starts at 2 after the bare name, ends
  // at 3.
  FILE* file = twCreateFileNumbered(stem, ".vrd", created);
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(created, stem + "-3.vrd");
  // Had the dangling link been opened for writing, its target would now exist.
  EXPECT_FALSE(fs::exists(dir.Path() + "/elsewhere"));
  std::ifstream in(stem + ".vrd");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "x");

  file = twCreateFileNumbered(dir.Path() + "/Fresh", ".vrd", created);
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(created, dir.Path() + "/Fresh.vrd");

  errno = 0;
  // Only a taken name may lead to the next number; with any other error retried, a missing folder
  // would never yield a file.
  EXPECT_EQ(twCreateFileNumbered(dir.Path() + "/missing/Scan", ".vrd", created), nullptr);
  EXPECT_EQ(errno, ENOENT) << "a missing folder is not a taken name";
}

}  // namespace

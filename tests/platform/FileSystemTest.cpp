#include "twFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A scratch folder of this test, removed with everything in it.
class ScratchFolder {
public:
  ScratchFolder()
  {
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
  for (const char* name : {"twMesh.so", "twBasic.so", "libtwAppCore.so", "twNotes.txt", "readme"})
    dir.Touch(name);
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
  const std::string keep = saved ? saved : "";
  setenv("TMPDIR", "/var/tmp/", 1);
  EXPECT_EQ(twTempFolder(), "/var/tmp");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(twTempFolder(), "/tmp");
  unsetenv("TMPDIR");
  EXPECT_EQ(twTempFolder(), "/tmp");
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

}  // namespace

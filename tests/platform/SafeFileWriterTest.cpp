// The one way the program replaces a file a user named: the old file stays
// byte for byte until the new one is whole, and nothing of a failed write
// is left behind.

#include "FileSizeLimit.h"
#include "twSafeFileWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SafeFileWriterTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twSafeFileWriterXXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  static void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::string Get(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::set<std::string> Names(const fs::path& folder) const
  {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }
  static mode_t Mode(const std::string& path)
  {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
  }

  fs::path folder_;
};

TEST_F(SafeFileWriterTest, CommitReplacesTheWholeFileAndKeepsItsPermissions)
{
  const std::string target = Path("part.stl");
  Put(target, std::string(5000, 'o'));  // longer than what replaces it
  chmod(target.c_str(), 0640);
  {
    twSafeFileWriter out;
    ASSERT_TRUE(out.Open(target));
    std::fputs("new", out.File());
    EXPECT_EQ(Get(target).size(), 5000u) << "nothing reaches the target before Commit";
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(out.Error(), 0);
    EXPECT_FALSE(out.IsOpen());
  }
  EXPECT_EQ(Get(target), "new");
  EXPECT_EQ(Mode(target), 0640u);
  EXPECT_EQ(Names(folder_), std::set<std::string>{"part.stl"});

  // A new file gets what any program's would: 0666 less the umask.
  const mode_t saved = umask(027);
  twSafeFileWriter fresh;
  const bool opened = fresh.Open(Path("fresh.xyz"));
  umask(saved);
  ASSERT_TRUE(opened);
  ASSERT_TRUE(fresh.Commit());
  EXPECT_EQ(Get(Path("fresh.xyz")), "");
  EXPECT_EQ(Mode(Path("fresh.xyz")), 0640u);
}

// Every way a write can end without Commit succeeding: the target keeps
// its bytes and the folder holds nothing new.
TEST_F(SafeFileWriterTest, AnUnfinishedWriteLeavesTheOldFileAndNoTrace)
{
  struct Case {
    const char* name;
    std::function<bool(twSafeFileWriter&)> finish;  // answers what Commit answered, true without one
    bool fails;                                     // Commit was called and must fail
  };
  const std::string big(1 << 16, 'x');
  const Case cases[] = {
      // The write itself fails on the full disk; the caller did not look.
      {"write fails",
       [&](twSafeFileWriter& out) {
         const FileSizeLimit full(1000);
         std::fwrite(big.data(), 1, big.size(), out.File());
         return out.Commit();
       },
       true},
      // Buffered bytes meet the full disk only when flushed.
      {"flush fails",
       [&](twSafeFileWriter& out) {
         const FileSizeLimit full(10);
         std::fputs("more than ten bytes", out.File());
         return out.Commit();
       },
       true},
      {"dropped", [&](twSafeFileWriter& out) {
         std::fputs("half", out.File());
         out.Discard();
         return true;
       },
       false},
      {"abandoned", [&](twSafeFileWriter& out) {
         std::fputs("half", out.File());
         return true;  // destroyed below without Commit
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = Path("keep.xyz");
    Put(target, "the user's points\n");
    {
      twSafeFileWriter out;
      ASSERT_TRUE(out.Open(target));
      const bool committed = c.finish(out);
      if (c.fails) {
        EXPECT_FALSE(committed);
        EXPECT_NE(out.Error(), 0);
        EXPECT_FALSE(out.Commit()) << "a second Commit has nothing to commit";
      }
    }
    EXPECT_EQ(Get(target), "the user's points\n");
    EXPECT_EQ(Names(folder_), std::set<std::string>{"keep.xyz"});
  }
}

TEST_F(SafeFileWriterTest, OnlyARegularFileIsReplacedAndALinkIsFollowed)
{
  fs::create_directory(folder_ / "folder.stl");
  twSafeFileWriter out;
  EXPECT_FALSE(out.Open(Path("folder.stl")));
  EXPECT_EQ(out.Error(), EISDIR);
  EXPECT_FALSE(out.Open(Path("missing/x.stl")));
  EXPECT_EQ(out.Error(), ENOENT);
  if (access("/dev/null", W_OK) == 0) {
    EXPECT_FALSE(out.Open("/dev/null")) << "a device is not renamed over";
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
  EXPECT_EQ(Names(folder_), std::set<std::string>{"folder.stl"});
  EXPECT_TRUE(fs::is_empty(folder_ / "folder.stl"));

  // A link to a file elsewhere: that file is updated in its own folder and
  // the link stays a link.
  fs::create_directory(folder_ / "real");
  Put(Path("real/model.stl"), "old");
  fs::create_symlink(folder_ / "real" / "model.stl", folder_ / "link.stl");
  ASSERT_TRUE(out.Open(Path("link.stl")));
  EXPECT_EQ(fs::path(out.TemporaryPath()).parent_path(), fs::canonical(folder_ / "real"));
  std::fputs("new", out.File());
  ASSERT_TRUE(out.Commit());
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.stl"));
  EXPECT_EQ(Get(Path("real/model.stl")), "new");
  EXPECT_EQ(Names(folder_ / "real"), std::set<std::string>{"model.stl"});
}

TEST_F(SafeFileWriterTest, KeepPreviousLeavesTheReplacedFileAsBak)
{
  const std::string target = Path("scene.twf");
  Put(target, "first");
  Put(target + ".bak", "stale");
  twSafeFileWriter out;
  ASSERT_TRUE(out.Open(target, twSafeFileWriter::Backup::KeepPrevious));
  std::fputs("second", out.File());
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(Get(target), "second");
  EXPECT_EQ(Get(target + ".bak"), "first");

  // Without the option no backup appears; a failed save makes none either.
  ASSERT_TRUE(out.Open(Path("plain.stl")));
  ASSERT_TRUE(out.Commit());
  ASSERT_TRUE(out.Open(Path("plain.stl")));
  ASSERT_TRUE(out.Commit());
  EXPECT_FALSE(fs::exists(Path("plain.stl.bak")));
  ASSERT_TRUE(out.Open(target, twSafeFileWriter::Backup::KeepPrevious));
  {
    const FileSizeLimit full(4);
    std::fputs("third, too long", out.File());
    EXPECT_FALSE(out.Commit());
  }
  EXPECT_EQ(Get(target), "second");
  EXPECT_EQ(Get(target + ".bak"), "first");
}

}  // namespace

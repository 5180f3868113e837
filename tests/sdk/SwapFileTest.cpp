// Paging of a point set's large attributes to a swap file and back.
//
// The fixture points TMPDIR at a scratch folder of its own, so that the
// files a set makes (and leaves behind, if it does) can be counted.

#include "FakeKernel.h"
#include "twAttributeFactory.h"
#include "twPointSetImpl.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using twTypeCode::kPointSets;
constexpr int kCount = 10;
// Deleted in this order, so that the free list hands out 7 first.
constexpr int kDeleted[] = {2, 5, 7};
constexpr int kHiddenElement = 4;

// Level 0 pages out all of these, level 1 only the grid and UV arrays.
const std::vector<int> kLargeIds = {27, 58, 35, 86, 33};
const std::vector<int> kGridIds = {39, 40, 352};

std::vector<int> AllPagedIds()
{
  std::vector<int> ids = kLargeIds;
  ids.insert(ids.end(), kGridIds.begin(), kGridIds.end());
  return ids;
}

using Snapshot = std::map<int, std::vector<uint8_t>>;

class SwapFileTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder_ = fs::temp_directory_path() / ("twSwapFileTest" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const char* saved = std::getenv("TMPDIR");
    hadTmpDir_ = saved != nullptr;
    savedTmpDir_ = saved ? saved : "";
    PointTmpDirAt(folder_);
  }
  void TearDown() override
  {
    set_.reset();
    if (hadTmpDir_)
      ::setenv("TMPDIR", savedTmpDir_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    fs::remove_all(folder_);
  }

  static void PointTmpDirAt(const fs::path& path) { ::setenv("TMPDIR", path.c_str(), 1); }

  // Ten points with every paged attribute, three of them deleted and one
  // hidden.  Every byte of every array, deleted slots included, is set to
  // a value that depends on the id and the position, so a lost, shifted,
  // packed or zeroed element shows.
  twPointSetImpl& MakeSet()
  {
    set_ = std::make_unique<twPointSetImpl>(&kernel_.app, kPointSets, kPointSets);
    twPointSetImpl& set = *set_;
    for (int id : AllPagedIds())
      set.CreateAttribute(id);
    for (int i = 0; i < kCount; ++i)
      set.AddElement();
    for (int i : kDeleted)
      set.DeleteElement(i);
    set.SetElementHidden(kHiddenElement, true);
    for (int id : AllPagedIds()) {
      auto* data = static_cast<uint8_t*>(set.GetAttributeData(id));
      const size_t bytes = size_t(kCount) * size_t(twAttributeElementSize(id, true));
      for (size_t b = 0; b < bytes; ++b)
        data[b] = static_cast<uint8_t>(id * 7 + b * 13 + 1);
    }
    return set;
  }

  static Snapshot Take(twPointSetImpl& set)
  {
    Snapshot s;
    for (int id : AllPagedIds()) {
      if (!set.HasAttribute(id))
        continue;
      const auto* data = static_cast<const uint8_t*>(set.GetAttributeData(id));
      s[id].assign(data, data + size_t(set.GetNumElements()) * size_t(twAttributeElementSize(id, true)));
    }
    return s;
  }

  static std::vector<int> Absent(twPointSetImpl& set)
  {
    std::vector<int> ids;
    for (int id : AllPagedIds())
      if (!set.HasAttribute(id))
        ids.push_back(id);
    return ids;
  }

  std::vector<fs::path> FilesInFolder() const
  {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder_))
      files.push_back(entry.path());
    return files;
  }

  // The element structure must come back too: used bits, the hidden flag
  // and the order in which deleted indices are handed out again.
  static void ExpectStructureKept(twPointSetImpl& set)
  {
    EXPECT_EQ(set.GetNumElements(), kCount);
    for (int i = 0; i < kCount; ++i) {
      const bool deleted = i == 2 || i == 5 || i == 7;
      EXPECT_EQ(set.IsElementUsed(i), !deleted) << "element " << i;
    }
    EXPECT_TRUE(set.IsElementHidden(kHiddenElement));
    EXPECT_EQ(set.AddElement(), 7);
  }

  FakeKernel kernel_;
  std::unique_ptr<twPointSetImpl> set_;
  fs::path folder_;

private:
  bool hadTmpDir_ = false;
  std::string savedTmpDir_;
};

// --- Round trips ------------------------------------------------------------------

TEST_F(SwapFileTest, LevelZeroPagesOutAndBackByteForByteAndLeavesNoFile)
{
  twPointSetImpl& set = MakeSet();
  const Snapshot before = Take(set);

  set.SetMemoryState(0);
  EXPECT_EQ(set.GetMemoryState(), 0);
  EXPECT_EQ(Absent(set), AllPagedIds());
  EXPECT_EQ(FilesInFolder().size(), 1u);

  set.SetMemoryState(4);
  EXPECT_EQ(set.GetMemoryState(), 4);
  EXPECT_TRUE(Absent(set).empty());
  // Normals in particular: read back through the model-file path they
  // would be packed into attribute 35 and lose their deleted slots.
  EXPECT_EQ(Take(set), before);
  EXPECT_TRUE(FilesInFolder().empty());
  ExpectStructureKept(set);
}

TEST_F(SwapFileTest, DirectSwapOutAndSwapInRoundTrip)
{
  twPointSetImpl& set = MakeSet();
  const Snapshot before = Take(set);
  set.SwapOut(0, true);
  EXPECT_EQ(set.GetMemoryState(), 0);
  EXPECT_EQ(Absent(set), AllPagedIds());
  set.SwapIn();
  EXPECT_EQ(set.GetMemoryState(), 4);
  EXPECT_EQ(Take(set), before);
  EXPECT_TRUE(FilesInFolder().empty());
}

// Each row: the states requested in turn, then the state and the absent
// arrays expected.  Every row ends with a move to state 4, which must
// bring back every array unchanged and leave no file.
TEST_F(SwapFileTest, MemoryStateMovesPageTheRightArrays)
{
  struct Case {
    const char* name;
    std::vector<int> states;
    int expectedState;
    std::vector<int> expectedAbsent;
  };
  const std::vector<int> none;
  const Case cases[] = {
      {"resident to 0", {0}, 0, AllPagedIds()},
      {"resident to 1", {1}, 1, kGridIds},
      {"0 to 1 brings the large arrays back", {0, 1}, 1, kGridIds},
      {"1 to 0", {1, 0}, 0, AllPagedIds()},
      {"0 to 3", {0, 3}, 3, none},
      {"1 to 2", {1, 2}, 2, none},
      {"above 4 keeps what is paged out", {0, 5}, 5, AllPagedIds()},
      {"above 4 to 0 pages nothing", {5, 0}, 0, none},
      {"resident to resident", {3, 2}, 2, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twPointSetImpl& set = MakeSet();
    const Snapshot before = Take(set);
    for (int state : c.states)
      set.SetMemoryState(state);
    EXPECT_EQ(set.GetMemoryState(), c.expectedState);
    EXPECT_EQ(Absent(set), c.expectedAbsent);
    EXPECT_EQ(FilesInFolder().size(), c.expectedAbsent.empty() ? 0u : 1u);

    set.SetMemoryState(c.expectedState == 4 ? 3 : 4);
    EXPECT_TRUE(Absent(set).empty());
    EXPECT_EQ(Take(set), before);
    EXPECT_TRUE(FilesInFolder().empty());
    ExpectStructureKept(set);
  }
}

// --- Files ----------------------------------------------------------------------

TEST_F(SwapFileTest, DestroyingAPagedOutSetRemovesItsFile)
{
  twPointSetImpl& set = MakeSet();
  set.SetMemoryState(1);
  ASSERT_EQ(FilesInFolder().size(), 1u);
  set_.reset();
  EXPECT_TRUE(FilesInFolder().empty());
}

// The names are drawn at random, so the test cannot pre-create the exact
// one; it fills the folder with files of the same pattern and checks that
// making, paging and destroying a set leaves each of them as it was.
TEST_F(SwapFileTest, FilesTheSetDidNotCreateAreLeftAlone)
{
  std::map<fs::path, std::string> theirs;
  for (int k = 0; k < 20; ++k) {
    const fs::path path = folder_ / ("twTemp" + std::to_string(k) + "-1");
    const std::string content = "not yours " + std::to_string(k);
    std::ofstream(path, std::ios::binary) << content;
    theirs[path] = content;
  }
  {
    twPointSetImpl& set = MakeSet();
    set.SetMemoryState(0);
    set.SetMemoryState(4);
    set.SetMemoryState(1);
    set_.reset();
  }
  EXPECT_EQ(FilesInFolder().size(), theirs.size());
  for (const auto& [path, content] : theirs) {
    std::ifstream in(path, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, content) << path;
  }
}

// --- Failures ---------------------------------------------------------------------

TEST_F(SwapFileTest, UnwritableTemporaryFolderKeepsTheSetResident)
{
  twPointSetImpl& set = MakeSet();
  const Snapshot before = Take(set);
  // Root can write anywhere that exists; a folder that does not exist
  // stops it too.
  PointTmpDirAt(folder_ / "missing");
  for (int state : {0, 1}) {
    set.SetMemoryState(state);
    EXPECT_EQ(set.GetMemoryState(), 4);
    set.SwapOut(state, true);
    EXPECT_EQ(set.GetMemoryState(), 4);
    EXPECT_TRUE(Absent(set).empty());
    EXPECT_EQ(Take(set), before);
  }
  EXPECT_TRUE(FilesInFolder().empty());
}

// A swap file that is gone or damaged must not be read into the set: the
// set stays paged out, as it was, rather than half restored.
TEST_F(SwapFileTest, UnreadableSwapFileLeavesTheSetAsItWas)
{
  struct Case {
    const char* name;
    void (*damage)(const fs::path&);
  };
  const Case cases[] = {
      {"deleted", [](const fs::path& p) { fs::remove(p); }},
      {"truncated", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
      {"cut at a chunk end", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) - 8 * 10 - 12); }},
      {"overwritten in place",
       [](const fs::path& p) {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(40);
         f.put('\x7f');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twPointSetImpl& set = MakeSet();
    set.SetMemoryState(0);
    const std::vector<fs::path> files = FilesInFolder();
    ASSERT_EQ(files.size(), 1u);
    c.damage(files[0]);

    set.SetMemoryState(4);
    EXPECT_EQ(set.GetMemoryState(), 0);
    set.SwapIn();
    EXPECT_EQ(set.GetMemoryState(), 0);
    EXPECT_EQ(Absent(set), AllPagedIds());
    ExpectStructureKept(set);

    set_.reset();
    EXPECT_TRUE(FilesInFolder().empty());
  }
}

}  // namespace

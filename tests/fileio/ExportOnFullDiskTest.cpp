// Every writer of a file the user names, on the real modules through the
// kernel's export path, when the disk fills up half-way: the user's old
// file stays byte for byte, nothing of the attempt is left in the folder,
// the export answers false and the host hears of it exactly once.  The same
// exports on a disk with room replace the old file whole.

#include "FileIOHost.h"
#include "FileSizeLimit.h"
#include "twAppImpl.h"
#include "twMsg.h"
#include "twPointMgr.h"
#include "twPointSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWriteFailed = 1020;
constexpr int kNotCarried = 1023;
constexpr int kLeftOut = 1024;
// Far below every export of the scene below but the first per-object file.
constexpr rlim_t kDiskRoom = 256;

std::string ReadBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::set<std::string> Names(const fs::path& folder)
{
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

struct ExportCase {
  const char* name;
  const char* file;                                    // the path the user names
  std::function<void(twImportExportData&)> options;
  std::vector<std::string> written;                    // the files the export writes
  // Of those, the files a failed export must leave as they were (the
  // per-object files finished before the disk filled up are written).
  std::vector<std::string> kept;
  bool writes = true;                                  // false: the format is never written
};

class ExportOnFullDiskTest : public ::testing::Test {
protected:
  ExportOnFullDiskTest() : host_({TW_STL_MODULE, TW_POINTCLOUD_MODULE, TW_VRD_MODULE}) {}

  void SetUp() override
  {
    ASSERT_TRUE(host_.Started());
    // The clouds first: a mesh's vertex set takes an index of the point
    // manager too.
    Cloud(1, 2);
    Cloud(2, 200);
    host_.AddCube(1);
  }

  // Points (k, k + 0.5, -k).
  void Cloud(int index, int count)
  {
    twPointSet* set = host_.Points()->CreatePointSet({index, 0x11000000, nullptr, nullptr});
    set->CreateAttribute(27);
    for (int k = 0; k < count; ++k) {
      const twVec3f p(float(k), k + 0.5f, float(-k));
      set->SetPointV(set->AddElement(), &p);
    }
  }

  // Exports `c` to `folder`; the notices {1, 56, ...} it caused go to `notices`.
  bool Export(const ExportCase& c, const fs::path& folder, std::vector<twMsg>& notices)
  {
    twMsg msg;
    while (host_.App().GetMsg(&msg)) {
    }
    twImportExportData request = FileIOHost::Request(folder / c.file);
    if (c.options)
      c.options(request);
    const bool written = host_.Export(request);
    notices.clear();
    while (host_.App().GetMsg(&msg))
      if (msg.msgClass == 1 && msg.code == 56)
        notices.push_back(msg);
    return written;
  }

  FileIOHost host_;
};

const ExportCase kCases[] = {
    {"binary STL", "part.stl", [](twImportExportData& r) { r.asMesh = 1, r.binaryFormat = 1; }, {"part.stl"},
     {"part.stl"}},
    {"ASCII STL", "part.stl", [](twImportExportData& r) { r.asMesh = 1, r.binaryFormat = 0; }, {"part.stl"},
     {"part.stl"}},
    {"point-cloud text", "cloud.xyz", nullptr, {"cloud.xyz"}, {"cloud.xyz"}},
    {"point-cloud file per object", "out.pts", nullptr, {"out_001.pts", "out_002.pts"}, {"out_002.pts"}},
    {"VRD", "scan.vrd", [](twImportExportData& r) { r.asMesh = 1; }, {"scan.vrd"}, {"scan.vrd"}, false},
    {"model file", "scene.twf", nullptr, {"scene.twf"}, {"scene.twf"}},
};

TEST_F(ExportOnFullDiskTest, AFailedExportKeepsTheOldFileAndSaysSoOnce)
{
  for (const ExportCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = host_.Folder() / "full";
    fs::remove_all(folder);
    fs::create_directory(folder);
    // Old files longer than the new ones: a replacement that does not
    // truncate shows.
    std::set<std::string> before;
    for (const std::string& name : c.written) {
      WriteBytes(folder / name, "the user's " + name + std::string(20000, '.'));
      before.insert(name);
    }

    std::vector<twMsg> notices;
    bool written = true;
    {
      const FileSizeLimit full(kDiskRoom);
      written = Export(c, folder, notices);
    }
    EXPECT_FALSE(written);
    for (const std::string& name : c.kept)
      EXPECT_EQ(ReadBytes(folder / name), "the user's " + name + std::string(20000, '.')) << name;
    EXPECT_EQ(Names(folder), before) << "no temporary file stays behind";
    // A type that is never written says first that it cannot hold the
    // scene, and then fails as every other.
    ASSERT_EQ(notices.size(), c.writes ? 1u : 2u);
    if (!c.writes) {
      EXPECT_EQ(notices[0].GetInt(0), kNotCarried);
    }
    EXPECT_EQ(notices.back().GetInt(0), kWriteFailed);
    ASSERT_NE(notices.back().GetPointer(1), nullptr);
    EXPECT_EQ(static_cast<const wchar_t*>(notices.back().GetPointer(1)), (folder / c.file).wstring());

    // With room on the disk the same export replaces the old files whole,
    // with the bytes it writes where there was no file.
    const fs::path fresh = host_.Folder() / "fresh";
    fs::remove_all(fresh);
    fs::create_directory(fresh);
    if (!c.writes) {
      EXPECT_FALSE(Export(c, folder, notices));
      EXPECT_EQ(Names(folder), before);
      continue;
    }
    ASSERT_TRUE(Export(c, fresh, notices));
    ASSERT_TRUE(Export(c, folder, notices));
    // STL holds the cube but not the scene's clouds, and says so.
    const bool stl = fs::path(c.file).extension() == ".stl";
    ASSERT_EQ(notices.size(), stl ? 1u : 0u);
    if (stl) {
      EXPECT_EQ(notices[0].GetInt(0), kLeftOut);
    }
    for (const std::string& name : c.written)
      EXPECT_EQ(ReadBytes(folder / name), ReadBytes(fresh / name)) << name;
    // The model file keeps the file it replaced as its backup.
    std::set<std::string> after = before;
    if (fs::path(c.file).extension() == ".twf")
      after.insert(std::string(c.file) + ".bak");
    EXPECT_EQ(Names(folder), after);
  }
}

}  // namespace

// Point-cloud import through the kernel's request path, as the desktop
// program runs it: files of every extension, the request's options and the
// clipping-box flags, and failures that must leave the scene as it was.

#include "FileIOHost.h"
#include "PointCloudTestSupport.h"
#include "twAppImpl.h"
#include "twFileIO.h"
#include "twMsg.h"
#include "twPluginMaps.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twStringConv.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Loads small text files through the host and checks the point sets that appear in the scene.
// Write() puts a file into the host's folder, Import() runs the request and turns the messages the
// kernel posts into success or failure, and Clouds() and Xs() read the result back. The constant
// is the number by which Import() knows a failure notice. The table of damaged files looks at the
// notices themselves, and the last test opens the module directly, without a scene.
constexpr int kImportFailed = 1021;

// SetUp() ends a test whose host did not start, so the helpers use host_ without asking again.
class PointCloudImportTest : public ::testing::Test {
protected:
  PointCloudImportTest() : host_({TW_POINTCLOUD_MODULE}) {}

  void SetUp() override { ASSERT_TRUE(host_.Started()); }

  // A file of the same name is overwritten. The path is returned so that the call can stand inside
  // Import().
  fs::path Write(const std::string& name, const std::string& text)
  {
    const fs::path path = host_.Folder() / name;
    WriteFile(path, text);
    return path;
  }

  // Imports and answers whether the handler reported success (the kernel
  // posts its import-failed notice otherwise).
  bool Import(const twImportExportData& request)
  {
    twMsg msg;
    // The queue is emptied first, so that a notice left by an earlier import is not taken for one
    // of this import.
    while (host_.App().GetMsg(&msg)) {
    }
    host_.Import(request);
    bool failed = false;
    // The loop reads on after a match and leaves the queue empty. A failure needs all three: class
    // 1, code 56 and the failure number as the first integer; other messages are dropped.
    while (host_.App().GetMsg(&msg))
      failed = failed || (msg.msgClass == 1 && msg.code == 56 && msg.GetInt(0) == kImportFailed);
    return !failed;
  }
  bool Import(const fs::path& path) { return Import(FileIOHost::Request(path)); }

  // Collects the point sets of kind 0x11000000 in the manager's own order, which the tests expect
  // to be the order of the blocks in a file. The pointers belong to the scene, so they must be
  // fetched again after host_.Clear().
  std::vector<twPointSet*> Clouds()
  {
    std::vector<twPointSet*> sets;
    int index = -1;
    for (bool more = host_.Points()->GetFirstObjectIndex(&index); more;
         more = host_.Points()->GetNextObjectIndex(&index))
      if (twPointSet* set = host_.Points()->GetPointSet(index); set && set->GetKind() == 0x11000000)
        sets.push_back(set);
    return sets;
  }

  static std::vector<float> Xs(twPointSet* set)
  {
    std::vector<float> xs;
    // The loop runs over all slots, and a slot may be unused, so each is asked before its point is
    // read.
    for (int i = 0; i < set->GetNumElements(); ++i)
      if (set->IsElementUsed(i))
        xs.push_back(set->GetPoint(i)->x);
    return xs;
  }

  FileIOHost host_;
};

TEST_F(PointCloudImportTest, XyzWithColoursAndNormalsBecomesOneNamedCloud)
{
  const fs::path path =
      Write("scan.xyz", "# exported\n0.5 0.5 0.5 0.2 0.4 1 0 0 1\n1 2 3 0.2 0.4 1 0 1 0\n");
  ASSERT_TRUE(Import(path));
  const auto clouds = Clouds();
  ASSERT_EQ(clouds.size(), 1u);
  twPointSet* set = clouds[0];
  EXPECT_STREQ(set->GetName(), L"scan");
  EXPECT_EQ(twWideToUtf8(set->GetDescription()), path.string());
  EXPECT_TRUE(set->GetFlag0());
  ASSERT_EQ(set->GetNumLiveElements(), 2);
  EXPECT_EQ(*set->GetPoint(1), twVec3f(1, 2, 3));
  // No component is above 1, so the colours are fractions: 0.2 * 255 = 51, 0.4 * 255 = 102 and 1 *
  // 255 = 255.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Rgba(*set->GetColour(i)), Rgba(51, 102, 255, 255));
  ASSERT_TRUE(set->HasNormals(0));
  EXPECT_NEAR(set->GetNormal(0, 0).z, 1.0f, 1e-3f);
  EXPECT_NEAR(set->GetNormal(1, 0).y, 1.0f, 1e-3f);
  EXPECT_FALSE(set->HasAttribute(15)) << "the intensities' scratch attribute is gone";
  twBox3f box;
  set->GetBoundingBox(box, 0);
  EXPECT_EQ(box, twBox3f(twVec3f(0.5f, 0.5f, 0.5f), twVec3f(1, 2, 3)));
}

TEST_F(PointCloudImportTest, PtsBlocksWithColoursBecomeCloudsWithColourIndices)
{
  const fs::path path =
      Write("blocks.pts", "2\n0 0 0 10 255 0 0\n1 0 0 30 0 255 0\n1\n2 0 0 20 0 0 255\n\n");
  ASSERT_TRUE(Import(path));
  const auto clouds = Clouds();
  ASSERT_EQ(clouds.size(), 2u) << "the trailing blank line opens no third cloud";
  ASSERT_TRUE(clouds[0]->HasAttribute(86));
  // Each block is scaled by its own intensities: 10 and 30 are the ends of the first, so 0 and
  // 4095. The second holds just 20, has no range and gets the middle, 2048.
  EXPECT_EQ(clouds[0]->GetValueUShort(86, 0), 0);
  EXPECT_EQ(clouds[0]->GetValueUShort(86, 1), 4095);
  EXPECT_EQ(clouds[1]->GetValueUShort(86, 0), 2048);
  EXPECT_EQ(Rgba(*clouds[0]->GetColour(1)), Rgba(0, 255, 0, 255));
  EXPECT_EQ(Rgba(*clouds[1]->GetColour(0)), Rgba(0, 0, 255, 255));
  EXPECT_STREQ(clouds[1]->GetName(), L"blocks");
  EXPECT_FALSE(clouds[0]->HasAttribute(15));
}

TEST_F(PointCloudImportTest, RequestOptionsSkipLinesAndClipToTheFlagBox)
{
  std::string text;
  for (int line = 1; line <= 10; ++line)
    text += std::to_string(line) + " 0.5 0.5\n";
  const fs::path path = Write("lines.txt", text);

  twImportExportData skip = FileIOHost::Request(path);
  skip.skipLines = 2;
  ASSERT_TRUE(Import(skip));
  ASSERT_EQ(Clouds().size(), 1u);
  EXPECT_EQ(Xs(Clouds()[0]), (std::vector<float>{3, 6, 9}));
  host_.Clear();

  // The two flags are the box's lower and upper corner. y and z are 0.5 in each line and lie
  // inside, so x alone decides: 2, 3 and 4 are kept.
  host_.App().SetVec3fFlag(0x65006, twVec3f(2, 0, 0), false);
  host_.App().SetVec3fFlag(0x65007, twVec3f(4, 1, 1), false);
  ASSERT_TRUE(Import(path));
  EXPECT_EQ(Xs(Clouds()[0]).size(), 10u) << "the box counts only when the request asks for it";
  host_.Clear();

  twImportExportData clip = FileIOHost::Request(path);
  clip.clipToBox = 1;
  ASSERT_TRUE(Import(clip));
  EXPECT_EQ(Xs(Clouds()[0]), (std::vector<float>{2, 3, 4})) << "points on the box's faces stay";
}

TEST_F(PointCloudImportTest, EveryExtensionReachesItsHandlerWhateverItsCase)
{
  const char* names[] = {"a.asc", "b.XYZ", "c.Xyz", "d.txt", "e.pts", "f.PTS"};
  // Neither line is a count, and a .pts file without one still loads its lines, so the same text
  // serves each extension.
  for (const char* name : names)
    ASSERT_TRUE(Import(Write(name, "1 2 3\n4 5 6\n"))) << name;
  const auto clouds = Clouds();
  ASSERT_EQ(clouds.size(), 6u);
  for (twPointSet* set : clouds)
    EXPECT_EQ(set->GetNumLiveElements(), 2);
}

TEST_F(PointCloudImportTest, FailuresLeaveTheSceneAsItWas)
{
  // This cloud is the scene that must come through the failures below unchanged.
  ASSERT_TRUE(Import(Write("kept.xyz", "1 2 3\n")));
  ASSERT_EQ(Clouds().size(), 1u);

  const fs::path missing = host_.Folder() / "missing.xyz";
  EXPECT_FALSE(Import(missing));
  EXPECT_EQ(host_.Printed(), "Open file " + missing.string() + " failes, abort loading...\n");

  EXPECT_FALSE(Import(Write("comments.xyz", "# nothing\n# here\n\n")));
  EXPECT_FALSE(Import(Write("empty.pts", "")));
  twImportExportData unknown = FileIOHost::Request(Write("layout.xyz", "1 2 3\n"));
  unknown.columnLayout = 9;
  EXPECT_FALSE(Import(unknown)) << "a layout no reader serves is no success";
  // A folder with a fitting extension exists as a path but cannot be read as a file.
  const fs::path folder = host_.Folder() / "folder.xyz";
  fs::create_directory(folder);
  EXPECT_FALSE(Import(folder));

  // One cloud here also means that none of the failed imports left an empty point set behind.
  const auto clouds = Clouds();
  ASSERT_EQ(clouds.size(), 1u);
  EXPECT_EQ(*clouds[0]->GetPoint(0), twVec3f(1, 2, 3));
}

TEST_F(PointCloudImportTest, HostileFilesLoadWhatTheyHoldAndSaySoOnce)
{
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    int layout;
    std::vector<int> points;  // per cloud
    // Words 2 to 5 of the notice; none for a file read whole.
    std::optional<std::array<int, 4>> notice;
  };
  // The notice holds points loaded, points dropped as not finite, malformed lines and the promised
  // count, which is -1 when no count was missed. In cut.pts the blocks promise 2 and 3, so 5;
  // points 0 0 0 and 2 0 0 load, so 2; the nan line and "bad line" give 1 each.
  const Case cases[] = {
      {"clean, with a title and comments", "clean.xyz", "X Y Z\n# scan\n1 2 3\n4 5 6\n", 0, {2}, std::nullopt},
      {"nan, inf, 1e39 and 1e308 coordinates", "poisoned.xyz", "1 2 3\nnan 0 0\n0 inf 0\n0 0 1e39\n1e308 0 0\n4 5 6\n",
       0, {2}, std::array{2, 4, 0, -1}},
      {"comma lines in layout 4", "commas.xyz", "1 2 3\n1,2,3\n4,5,6\n7 8 9\n", 4, {2}, std::array{2, 0, 2, -1}},
      {"twelve columns in layout 0", "wide.xyz", "1 2 3\n1 2 3 4 5 6 7 8 9 10 11 12\n", 0, {1}, std::array{1, 0, 1, -1}},
      {"a count header the lines fall short of", "short.xyz", "10\n1 2 3\n4 5 6\n", 0, {2}, std::array{2, 0, 0, 10}},
      {"pts: one notice for all blocks, the last one cut", "cut.pts",
       "2\n0 0 0 1\n1 nan 0 2\n3\n2 0 0 3\nbad line\n", 0, {1, 1}, std::array{2, 1, 1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Clear();
    twImportExportData request = FileIOHost::Request(Write(c.file, c.text));
    request.columnLayout = c.layout;
    const std::vector<FileIOHost::FileNotice> notices = host_.ImportNotices(request);
    std::vector<int> points;
    for (twPointSet* set : Clouds()) {
      points.push_back(set->GetNumLiveElements());
      for (int i = 0; i < set->GetNumElements(); ++i) {
        const twVec3f p = *set->GetPoint(i);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      }
    }
    EXPECT_EQ(points, c.points);
    // A file read whole must give no notice at all; the checks below need one, so the case ends
    // here.
    if (!c.notice) {
      EXPECT_TRUE(notices.empty());
      continue;
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].number, 1022);
    EXPECT_EQ(notices[0].path, (host_.Folder() / c.file).wstring());
    EXPECT_EQ((std::array{notices[0].loaded, notices[0].nonFinite, notices[0].malformed, notices[0].promised}),
              *c.notice);
  }
}

TEST(PointCloudModule, MapsOfferBothHandlersUnderTheTableIds)
{
  const FileIOHost::ModuleExports module = FileIOHost::OpenModule(TW_POINTCLOUD_MODULE);
  ASSERT_TRUE(module.Complete()) << module.error;
  // A float holds whole numbers exactly up to 16777216, so this comparison needs no tolerance.
  EXPECT_EQ(module.version(0), 4060401.0f);
  EXPECT_TRUE(module.managers()->empty());

  const twFileIOMap& map = *module.handlers();
  ASSERT_EQ(map.size(), 3u);
  // Three entries stand for two objects, so whoever frees the handlers must free the shared one
  // once.
  EXPECT_EQ(map.at(4096), map.at(4097)) << "one object under both ids";
  EXPECT_STREQ(map.at(4096)->GetName(), "PointCloudFileIO");
  EXPECT_STREQ(map.at(8198)->GetName(), "PtsFileIO");
  EXPECT_EQ(map.at(8198)->GetFileType(), -1);

  // The table holds extensions in upper case, while files are found whatever their case.
  EXPECT_EQ(module.ExtensionRows(),
            (std::map<std::string, int>{{"ASC", 4096}, {"PTS", 8198}, {"TXT", 4097}, {"XYZ", 4097}}));
  // The handlers are given back last, after the checks that still look at them through the map.
  FileIOHost::ModuleExports::Release(map);
}

}  // namespace

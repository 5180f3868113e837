// How a bake names, publishes and writes its maps: the record's texts and
// sizes checked before anything is written, images published with the two
// object messages, maps exported and saved through the real kernel.

#include "ImageKernelHost.h"
#include "twMapOutput.h"
#include "twMsg.h"
#include "twTaskDataCreateMeshTextureMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

namespace mapOutputTest {

namespace fs = std::filesystem;

// Each row gives CheckTexts a folder and a stem in UTF-16 and states whether the pair is accepted
// and, if so, which UTF-8 texts come back. Separators and .. are refused in the stem, while the
// folder may hold both.
TEST(MapOutputTest, TextsAreCheckedBeforeAnythingIsWritten)
{
  struct Case {
    const char* what;
    std::u16string folder, stem;
    bool accepted;
    std::string folderOut, stemOut;
  };
  // Together the two texts make 2010 characters, before a separator or a map's suffix is added.
  const std::u16string longFolder(1000, u'f');
  const std::u16string longStem(1010, u's');
  const Case cases[] = {
      {"plain", u"/maps", u"scan", true, "/maps", "scan"},
      {"empty folder: the working folder", u"", u"scan", true, "", "scan"},
      {"empty stem", u"/maps", u"", true, "/maps", ""},
      {"non-ASCII texts become UTF-8", u"/m\u00e4ps", u"\U0001F600", true, "/m\xc3\xa4ps", "\xf0\x9f\x98\x80"},
      {"a relative folder with ..", u"../maps", u"scan", true, "../maps", "scan"},
      {"stem with /", u"/maps", u"a/b", false, "", ""},
      {"stem with \\", u"/maps", u"a\\b", false, "", ""},
      {"stem ..", u"/maps", u"..", false, "", ""},
      {"stem holding ..", u"/maps", u"x..y", false, "", ""},
      {"paths too long for the export request", longFolder, longStem, false, "", ""},
      {"a lone surrogate", u"/maps", std::u16string(1, char16_t(0xD800)) + u"x", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled beforehand so that a refused call that still writes its output shows up below.
    std::string folder = "untouched", stem = "untouched";
    EXPECT_EQ(twMapOutput::CheckTexts(c.folder.c_str(), c.stem.c_str(), &folder, &stem), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(folder, c.folderOut);
      EXPECT_EQ(stem, c.stemOut);
    } else {
      // Most refused rows have a good folder and a bad stem, so the folder must not be handed out
      // before the stem has passed too.
      EXPECT_EQ(folder, "untouched");
    }
  }
  // A record's text without its terminating zero.
  std::vector<char16_t> unterminated(twTaskDataCreateMeshTextureMap::kTextUnits + 8, u'a');
  // No zero lies anywhere in the buffer, so the check has to stop counting at kTextUnits; a plain
  // search for the end would run past the vector. Null outputs are allowed when just the answer is
  // wanted.
  EXPECT_FALSE(twMapOutput::CheckTexts(u"/maps", unterminated.data(), nullptr, nullptr));
  // A zero in the last unit leaves kTextUnits - 1 characters, which must still pass.
  unterminated[twTaskDataCreateMeshTextureMap::kTextUnits - 1] = 0;
  EXPECT_TRUE(twMapOutput::CheckTexts(unterminated.data(), u"x", nullptr, nullptr))
      << "the longest text a record holds";
}

TEST(MapOutputTest, SizesAndJoins)
{
  struct Case {
    int width, height;
    bool accepted;
  };
  // Both sides must lie in 1..16000, ends included; each limit is broken on one side at a time, so
  // a check that looks at one side alone fails.
  const Case cases[] = {{1, 1, true},      {512, 512, true},  {16000, 16000, true}, {0, 5, false},
                        {5, 0, false},     {-1, 5, false},    {16001, 1, false},    {1, 16001, false}};
  for (const Case& c : cases)
    EXPECT_EQ(twMapOutput::CheckSize(c.width, c.height), c.accepted) << c.width << " x " << c.height;
  // An empty folder turns into "./", not "/", which would point at the root.
  EXPECT_EQ(twMapOutput::Join("", "x_base.cp"), "./x_base.cp");
  EXPECT_EQ(twMapOutput::Join("/maps", "x_base.cp"), "/maps/x_base.cp");
}

class MapOutputKernelTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(k_.Started()) << k_.host().startOutput();
    // mkdtemp replaces the six X's in place, so folder_ holds the real folder name afterwards.
    folder_ = (fs::temp_directory_path() / "twmapXXXXXX").string();
    ASSERT_NE(mkdtemp(folder_.data()), nullptr);
  }
  void TearDown() override { fs::remove_all(folder_); }
  twApp* App() { return &k_.host().app(); }
  // Takes messages until the queue is empty and returns them in the order they came.
  std::vector<twMsg> Drain()
  {
    std::vector<twMsg> all;
    twMsg msg;
    while (App()->GetMsg(&msg))
      all.push_back(msg);
    return all;
  }

  ImageKernelHost k_;
  std::string folder_;
};

TEST_F(MapOutputKernelTest, PublishNamesTheImageAndPostsTheTwoObjectMessages)
{
  const int id = k_.Images()->CreateImage(4, 2, 2);
  ASSERT_GE(id, 0);
  // Discards whatever is queued so far, so that the two messages counted below come from Publish.
  Drain();
  // The path mixes both separators: the name is what follows the last one of either sort, while
  // the annotation keeps the whole text.
  twMapOutput::Publish(App(), id, "maps\\sub/scan_normal_map", true);
  twImage* image = k_.Images()->GetImage(id);
  EXPECT_STREQ(image->GetName(), L"scan_normal_map");
  EXPECT_STREQ(image->GetAnnotation(), L"maps\\sub/scan_normal_map");
  const std::vector<twMsg> posted = Drain();
  // Fatal on purpose, since the lines below index both messages.
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].msgClass, 1);
  EXPECT_EQ(posted[0].code, 0xA000);
  // The object id carries the image kind in its high bits and the index in its low ones: image 5
  // gives 0x1C000005.
  EXPECT_EQ(uint32_t(posted[0].GetInt(1)), 0x1C000000u | uint32_t(id));
  EXPECT_STREQ(static_cast<const wchar_t*>(posted[0].GetPointer(0)), L"Image");
  EXPECT_EQ(posted[1].code, 0xA002);
  EXPECT_EQ(uint32_t(posted[1].GetInt(1)), 0x1C000000u | uint32_t(id));
  EXPECT_EQ(posted[1].GetInt(2), 1003);
  EXPECT_STREQ(static_cast<const wchar_t*>(posted[1].GetPointer(3)), L"scan_normal_map");

  // With the last argument false the image is still renamed, but nothing is posted.
  twMapOutput::Publish(App(), id, "quiet", false);
  EXPECT_STREQ(image->GetName(), L"quiet");
  EXPECT_TRUE(Drain().empty());
}

TEST_F(MapOutputKernelTest, ExportAndSaveWriteFilesOrAnswerFalse)
{
  const int id = k_.ColourImage(4, 4, std::vector<uint32_t>(16, 0xFF204080u));
  ASSERT_GE(id, 0);
  const std::string exported = folder_ + "/scan_color_map.tif";
  EXPECT_TRUE(twMapOutput::Export(App(), id, 0xF000, exported));
  EXPECT_GT(fs::file_size(exported), 0u);
  const std::string saved = folder_ + "/scan_lod_0_uv_map.tif";
  EXPECT_TRUE(twMapOutput::Save(App(), id, saved));
  EXPECT_GT(fs::file_size(saved), 0u);

  // A missing folder makes both calls answer false, and neither may create it, as the exists check
  // below confirms.
  EXPECT_FALSE(twMapOutput::Export(App(), id, 0xF000, folder_ + "/missing/x.tif"));
  EXPECT_FALSE(twMapOutput::Save(App(), id, folder_ + "/missing/x.tif"));
  EXPECT_FALSE(twMapOutput::Export(App(), id, 0xF000, "/" + std::string(3000, 'x') + ".tif"));
  EXPECT_FALSE(fs::exists(folder_ + "/missing"));
  Drain();
}

}  // namespace mapOutputTest

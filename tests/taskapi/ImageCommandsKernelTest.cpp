// The image commands on the real kernel with the real twImageMgr: the
// dithering setters choose the method of the real task's default record,
// the combine command stacks the images the manager holds, and the screen
// capture answers the id of an image of the view's size.  ctest runs every
// test in a process of its own, so each starts a fresh kernel with fresh
// default records.

#include "ApiHost.h"
#include "KernelCommandTest.h"
#include "ScopedEnv.h"
#include "tw2DImageMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twTaskApi.h"
#include "twTaskData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kDitherTask = 0x9000;

class ImageCommandsKernelTest : public KernelCommandTest {
protected:
  ImageCommandsKernelTest()
      : KernelCommandTest({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                           {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                           {TW_IMAGEMGR_PLUGIN, "Plugins/twImageMgr.so"}},
                          64, 48)
  {
  }
  void SetUp() override
  {
    KernelCommandTest::SetUp();
    images_ = app_->GetDataBaseMgr()->Get2DImageMgr();
    ASSERT_NE(images_, nullptr);
  }
  int Image(int width, int height, uint32_t word)
  {
    const int id = images_->CreateImage(4, width, height);
    std::vector<uint32_t> words(size_t(width) * height, word);
    std::memcpy(images_->GetImage(id)->GetPixels(), words.data(), words.size() * 4);
    return id;
  }

  static std::set<std::string> Files(const std::string& folder)
  {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }

  tw2DImageMgr* images_ = nullptr;
};

TEST_F(ImageCommandsKernelTest, DitheringSettersChooseTheMethodOfTheRealTask)
{
  struct Row {
    const char* name;
    bool (*command)();
    int method;
  };
  const Row rows[] = {{"doSetStucki", doSetStucki, 1},           {"doSetJarvis", doSetJarvis, 2},
                      {"doSetVictorOstromoukhov", doSetVictorOstromoukhov, 3},
                      {"doSetBayerOrdered4x4", doSetBayerOrdered4x4, 6}, {"doSetBayerOrdered", doSetBayerOrdered, 7},
                      {"doSetDitherFloydSteinberg", doSetDitherFloydSteinberg, 0}};
  for (const Row& row : rows) {
    ASSERT_TRUE(row.command()) << row.name;
    twTaskData* defaults = twApi_GetDefaultTaskData(kDitherTask);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->opCode, row.method) << row.name;
  }
}

TEST_F(ImageCommandsKernelTest, CombineStacksTheImagesOfTheManager)
{
  char pattern[] = "/tmp/twImageCmdXXXXXX";
  const std::string folder = mkdtemp(pattern);
  const ScopedEnv tmpdir("TMPDIR", folder.c_str());
  Image(3, 2, 0xFF0000FFu);
  Image(3, 2, 0xFF00FF00u);
  const int before = images_->GetNumObjects();
  doCombineRGBImage();
  ASSERT_EQ(images_->GetNumObjects(), before + 1);
  // The last index is the combined image.
  int last = -1;
  int index = -1;
  for (bool more = images_->GetFirstObjectIndex(&index); more; more = images_->GetNextObjectIndex(&index))
    last = index;
  twImage* combined = images_->GetImage(last);
  ASSERT_NE(combined, nullptr);
  EXPECT_EQ(combined->GetWidth(), 3);
  EXPECT_EQ(combined->GetHeight(), 4);
  std::vector<uint32_t> words(12);
  std::memcpy(words.data(), combined->GetPixels(), 48);
  EXPECT_EQ(words[0], 0xFF00FF00u) << "the second image from row 0";
  EXPECT_EQ(words[11], 0xFF0000FFu) << "the first in the upper rows";
  std::filesystem::remove_all(folder);
}

TEST_F(ImageCommandsKernelTest, ScreenCaptureAnswersAnImageOfTheViewsSize)
{
  Redraw();
  const int id = doCaptureScreenImage();
  ASSERT_TRUE(images_->HasImage(id)) << id;
  EXPECT_EQ(images_->GetImage(id)->GetWidth(), width_);
  EXPECT_EQ(images_->GetImage(id)->GetHeight(), height_);
  EXPECT_EQ(std::wstring(images_->GetImage(id)->GetName()), L"Screen_Capture");
}

// The two baking commands reach the real task with the default record the
// setters filled.  The current tool hands the request on with its own
// object kind as the target (no tool of this system draws control meshes),
// so both bake with the plain driver here: its colour-map step sets the
// display flags, and a stem the task refuses leaves them as they were.
TEST_F(ImageCommandsKernelTest, BakingCommandsRunTheTaskOnTheDefaultRecord)
{
  constexpr int kShown = 0x10149, kDisplay = 0x20071, kKind = 0x20072;
  char pattern[] = "/tmp/twBakeCmdXXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::wstring wide(folder.begin(), folder.end());
  ASSERT_TRUE(setTextureMapImageBasePath(wide.c_str()));
  ASSERT_TRUE(setTextureMapWidht(16));
  ASSERT_TRUE(setTextureMapHeight(16));
  const auto reset = [&] {
    app_->SetBooleanFlag(kShown, true, false);
    app_->SetLongFlag(kDisplay, 9, false);
    app_->SetLongFlag(kKind, 9, false);
  };
  const auto shownAsNewMap = [&] {
    return !app_->GetBooleanFlag(kShown) && app_->GetLongFlag(kDisplay) == 2 && app_->GetLongFlag(kKind) == 5;
  };
  struct Row {
    const char* name;
    bool (*command)();
  };
  for (const Row& row : {Row{"doCreateTextureMapOnMesh", doCreateTextureMapOnMesh},
                         Row{"doCreateTextureMapOnCMesh", doCreateTextureMapOnCMesh}}) {
    SCOPED_TRACE(row.name);
    reset();
    ASSERT_TRUE(setTextureMapImageBaseName(L"a/b"));
    ASSERT_TRUE(row.command());
    EXPECT_TRUE(app_->GetBooleanFlag(kShown)) << "a stem with a separator is refused";
    EXPECT_EQ(app_->GetLongFlag(kDisplay), 9);
    ASSERT_TRUE(setTextureMapImageBaseName(L"cmd"));
    ASSERT_TRUE(row.command());
    EXPECT_TRUE(shownAsNewMap());
    EXPECT_TRUE(Files(folder).empty()) << "no mesh of the tool's kind, no file";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

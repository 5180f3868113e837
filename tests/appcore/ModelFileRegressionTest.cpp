// Replays the model files the fuzzer has found troublesome (and its seeds)
// through the real kernel: each one is opened and merged into a scene that
// already holds a cloud.  Any of them may fail to load; none may crash,
// hang or disturb the cloud that was there.

#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twImportExportData.h"
#include "twObjectMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twReplayInputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Inputs() { return twReplayInputs({TW_FUZZ_DIR "/corpus", TW_FUZZ_DIR "/regressions"}); }

class ModelFileRegressionTest : public ::testing::TestWithParam<fs::path> {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twModelRegressionXXXXXX";
    root_ = mkdtemp(pattern);
    std::ofstream(root_ / "libtwAppCore.so") << "x";
    fs::create_directory(root_ / "Plugins");
    fs::copy_file(TW_KERNEL_PLUGIN, root_ / "Plugins/twKernel.so");
    testing::internal::CaptureStdout();
    app_ = std::make_unique<twAppImpl>(999, root_.wstring().c_str());
    const bool initialized = app_->Initialize();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(initialized);
    points_ = dynamic_cast<twPointMgr*>(app_->GetDataBaseMgr()->GetObjectMgr(0x11000000));
    ASSERT_NE(points_, nullptr);
  }
  void TearDown() override
  {
    if (app_)
      app_->ClearAll();
    app_.reset();
    fs::remove_all(root_);
  }

  // A cloud of its own at index 1, which no file may disturb.
  void AddKeptCloud()
  {
    twPointSet* set = points_->CreatePointSet({1, 0x11000000, L"kept", nullptr});
    set->CreateAttribute(27);
    set->SetPointXYZ(set->AddElement(), 1.0f, 2.0f, 3.0f);
  }
  void ExpectKeptCloud()
  {
    twPointSet* set = points_->GetPointSet(1);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->GetName(), L"kept");
    ASSERT_EQ(set->GetNumElements(), 1);
    EXPECT_EQ(set->GetPoint(0)->z, 3.0f);
  }

  fs::path root_;
  std::unique_ptr<twAppImpl> app_;
  twPointMgr* points_ = nullptr;
};

TEST_P(ModelFileRegressionTest, OpensAndMergesWithoutHarm)
{
  // Under the kernel's own extensions, so each is read as a model file.
  for (const char* extension : {".twf", ".tws", ".twa"}) {
    SCOPED_TRACE(extension);
    const fs::path model = root_ / (std::string("input") + extension);
    fs::copy_file(GetParam(), model, fs::copy_options::overwrite_existing);

    app_->ClearAll();
    app_->LoadUnicodeFile(model.wstring().c_str());
    app_->OnTimer(0);
    EXPECT_FALSE(app_->IsBusy());

    app_->ClearAll();
    AddKeptCloud();
    twImportExportData request;
    const std::u16string units = model.u16string();
    std::copy(units.begin(), units.end(), request.path);
    ASSERT_TRUE(app_->ImportFile(&request, true));
    app_->OnTimer(0);
    EXPECT_FALSE(app_->IsBusy());
    ExpectKeptCloud();
  }
}

TEST(ModelFileRegressionInputs, TheSeedsAreThere)
{
  EXPECT_TRUE(fs::is_directory(TW_FUZZ_DIR "/regressions"));
  EXPECT_GE(Inputs().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Files, ModelFileRegressionTest, ::testing::ValuesIn(Inputs()), twReplayInputName);

}  // namespace

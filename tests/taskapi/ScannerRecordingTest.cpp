// The scanner commands' road through the real kernel: libtwTaskApi.so and
// libtwAppCore.so as a host links them, over a scratch plug-in root with the
// real twBasic and twKernel and the recording task module standing in for
// the scanner plug-in's control task (0x8036).  Every command works on the
// task's default record, which reaches Execute in the caller's thread; the
// record is never held by a command.  ctest runs every test in a process of
// its own, so each starts a fresh kernel.

#include "ApiHost.h"
#include "KernelCommandTest.h"
#include "RecordingTaskLog.h"
#include "twApi.h"
#include "twApp.h"
#include "twDisplayMgr.h"
#include "twTaskApi.h"
#include "twTaskDataOstrelZnvControl.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

constexpr int kScannerTask = 0x8036;
constexpr const char* kModuleName = "twTestRecordingTasks.so";
using Scanner = twTaskDataOstrelZnvControl;

class ScannerRecordingTest : public KernelCommandTest {
protected:
  ScannerRecordingTest()
      : KernelCommandTest({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                           {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                           {TW_RECORDING_PLUGIN, std::string("Plugins/") + kModuleName}},
                          320, 240)
  {
  }

  void SetUp() override
  {
    KernelCommandTest::SetUp();
    // Only the copy the kernel loaded: RTLD_NOLOAD finds it without loading
    // a second one.
    void* module = dlopen((host_.root() / "Plugins" / kModuleName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto logOf = reinterpret_cast<RecordingTaskLog* (*)()>(dlsym(module, "RecordingLog"));
    dlclose(module);
    ASSERT_NE(logOf, nullptr);
    log_ = logOf();
    scanner_ = dynamic_cast<Scanner*>(twApi_GetDefaultTaskData(kScannerTask));
    ASSERT_NE(scanner_, nullptr) << "the recording module registers the scanner task";
    Redraw();
  }

  // Draws view 0, so that no redraw is pending.
  void Redraw()
  {
    KernelCommandTest::Redraw();
    ASSERT_FALSE(display_->HasPendingRedraw(0));
  }

  // The last run: on the default record, in this thread, with `op`.
  const Scanner& LastRun(int op)
  {
    const RecordedRun& run = log_->runs.back();
    EXPECT_EQ(run.taskId, kScannerTask);
    EXPECT_EQ(run.opCode, op);
    EXPECT_TRUE(run.onDefault);
    EXPECT_EQ(run.thread, std::this_thread::get_id());
    EXPECT_NE(run.As<Scanner>(), nullptr);
    return *run.As<Scanner>();
  }

  RecordingTaskLog* log_ = nullptr;
  Scanner* scanner_ = nullptr;
};

TEST_F(ScannerRecordingTest, ScannerCommandsRunTheTaskOnItsDefaultRecord)
{
  // The task manager's own reference pins every default record.
  const int pinned = scanner_->refCount;
  const RecordCounts defaults = log_->defaults;

  // Options: the record changes, nothing runs.
  ASSERT_TRUE(doSetZnvNumOfPlane(6));
  ASSERT_TRUE(doSetZnvUnitInch(false));
  EXPECT_EQ(doGetZnvNumOfPlane(), 6);
  EXPECT_FALSE(isZnvUnitInch());
  EXPECT_TRUE(log_->runs.empty());

  // A conversion: the request reaches the task without a redraw, and the
  // answer is the record's field after the run.
  EXPECT_EQ(doSetZnvWidthMax(40.0f), 40.0f);
  ASSERT_EQ(log_->runs.size(), 1u);
  EXPECT_EQ(LastRun(10).widthMax, 40.0f);
  EXPECT_EQ(LastRun(10).scanKind, 1);
  EXPECT_FALSE(display_->HasPendingRedraw(0));

  // The quiet estimate: quiet during the run, not after; 30 s per plane on
  // top of what the task left.
  scanner_->estimatedSeconds = 200;
  EXPECT_EQ(doZnvPlanarEstimateTime(true), 200 + 30 * 6);
  EXPECT_EQ(LastRun(5).quietEstimate, 1);
  EXPECT_EQ(scanner_->quietEstimate, 0);

  // The port selection reads the request's answer: the recording task
  // takes it, and found no scanner.
  int found = -1;
  EXPECT_EQ(doSetZnvPortID(3, &found), 0);
  EXPECT_EQ(found, 3);
  EXPECT_EQ(LastRun(23).port, 3);

  // A planar scan starts at its first frame, with a redraw.
  scanner_->frameIndex = 4;
  ASSERT_TRUE(doZnvPlanarStartScan());
  EXPECT_EQ(LastRun(0).frameIndex, 0);
  EXPECT_TRUE(display_->HasPendingRedraw(0));
  Redraw();
  ASSERT_TRUE(doZnvPlanarStopScan());
  EXPECT_EQ(LastRun(1).frameIndex, 6);

  EXPECT_EQ(log_->runs.size(), 5u);
  EXPECT_EQ(log_->fresh.made, 0) << "no command makes a record";
  EXPECT_EQ(scanner_->refCount, pinned) << "no command holds the default record";
  EXPECT_EQ(log_->defaults.addRefs, defaults.addRefs);
  EXPECT_EQ(log_->defaults.releases, defaults.releases);
}

// The text getters take the kernel's application lock around their copy,
// from a host thread, and give it back: later calls still get through.
TEST_F(ScannerRecordingTest, TextsRoundTripUnderTheKernelsLock)
{
  ASSERT_TRUE(doSetZnvFilePath(L"/scans/caf\u00e9"));
  ASSERT_TRUE(doSetZnvFileBaseFileName(L"part\U0001F600"));
  EXPECT_STREQ(doGetZnvFilePath(), L"/scans/caf\u00e9");
  EXPECT_STREQ(doGetZnvFileBaseFileName(), L"part\U0001F600");
  EXPECT_STREQ(doGetZNVDumpFileName(), L"");
  EXPECT_EQ(std::u16string(scanner_->fileBaseFileName), u"part\U0001F600");
  // Another thread finds the application lock free.
  int taken = 0;
  std::thread([&] {
    taken = twApi_LockNoBlock();
    if (taken)
      twApi_Unlock();
  }).join();
  EXPECT_EQ(taken, 1) << "the getters gave the lock back";
}

}  // namespace

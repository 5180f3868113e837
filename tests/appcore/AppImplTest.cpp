/*
 * Runs an application object through its public calls and checks what comes out: console text,
 * flag values, the message queue, callbacks and saved state ids. The fixture builds an object on a
 * scratch folder for each test, so flags and queued messages do not carry over from one test to
 * the next. Most checks follow one path: a call changes the object, the change may post a message,
 * and Drain collects what was posted. Tests that need the managers call Initialize themselves,
 * since the fixture stops after construction.
 */
#include "twAppImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <array>
#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A plug-in root with the kernel library's name in it and no modules.
class AppImplTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/twAppTestXXXXXX";
    root_ = mkdtemp(pattern);
    std::ofstream(root_ + "/libtwAppCore.so") << "x";
    testing::internal::CaptureStdout();
    // Construction prints to stdout, so it runs under capture, and the text is kept for the test
    // that compares it.
    app_ = std::make_unique<twAppImpl>(999, fs::path(root_).wstring().c_str());
    startup_ = testing::internal::GetCapturedStdout();
  }
  void TearDown() override
  {
    // The object goes before the folder it was started on.
    app_.reset();
    fs::remove_all(root_);
  }

  // Takes every queued message in order and leaves the queue empty. Tests also call it just to
  // discard earlier messages, so that the next call shows only what followed.
  std::vector<twMsg> Drain()
  {
    std::vector<twMsg> out;
    twMsg m;
    while (app_->GetMsg(&m))
      out.push_back(m);
    return out;
  }

  std::string root_;
  std::string startup_;
  std::unique_ptr<twAppImpl> app_;
};

TEST_F(AppImplTest, StartsOnTheKernelFolder)
{
  EXPECT_EQ(startup_, "Start TWI on " + root_ + "\ntwi kernel 4060401 started\n");
  EXPECT_EQ(app_->GetPluginPath(), fs::path(root_).wstring());
  EXPECT_EQ(app_->GetAppType(), 999);
  EXPECT_EQ(app_->GetLongFlag(0x2006F), 1245284) << "defaults are in place";
  EXPECT_EQ(app_->AppLockName().rfind(L"twApp", 0), 0u);
  EXPECT_EQ(app_->BusyLockName().rfind(L"twAppBG", 0), 0u);
  EXPECT_EQ(app_->MessageLockName().rfind(L"twAppMsg", 0), 0u);
  // "twApp" has 5 characters and "twAppBG" has 7, so both substrings are the number behind the
  // prefix.
  EXPECT_EQ(app_->AppLockName().substr(5), app_->BusyLockName().substr(7)) << "one number for all three";
}

TEST_F(AppImplTest, WithoutTheKernelFolderNothingLoads)
{
  testing::internal::CaptureStdout();
  twAppImpl lost(999, L"/nonexistent/folder");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("search path failed!\n"), std::string::npos);
  EXPECT_STREQ(lost.GetPluginPath(), L"") << "never the current folder";
}

TEST_F(AppImplTest, InitializeCreatesTheManagersOnce)
{
  EXPECT_EQ(app_->GetDataBaseMgr(), nullptr);
  EXPECT_TRUE(app_->Initialize());
  twTaskMgr* tasks = app_->GetTaskMgr();
  ASSERT_NE(tasks, nullptr);
  ASSERT_NE(app_->GetToolMgr(), nullptr);
  ASSERT_NE(app_->GetDisplayMgr(), nullptr);
  ASSERT_NE(app_->GetDataBaseMgr(), nullptr);
  // A second call still answers true but must keep the managers, because callers may hold pointers
  // such as tasks.
  EXPECT_TRUE(app_->Initialize());
  EXPECT_EQ(app_->GetTaskMgr(), tasks);
}

TEST_F(AppImplTest, FlagChangesPostTheirMessages)
{
  struct Row {
    const char* name;
    std::function<void(twApp&)> change;
    std::vector<std::array<int, 4>> messages;  // class, code, word 0, word 1
  };
  // The rows run in order on one object, and the second relies on the first having set 0x10A00.
  // The first also shows that this flag posts although its message argument is false.
  const Row rows[] = {
      {"modified flag always reports", [](twApp& a) { a.SetBooleanFlag(0x10A00, true, false); },
       {{1, 0xA003, 1, 0}}},
      {"modified flag set again is silent", [](twApp& a) { a.SetBooleanFlag(0x10A00, true, true); }, {}},
      {"bool with message", [](twApp& a) { a.SetBooleanFlag(0x10101, true, true); }, {{1, 2, 0x10101, 1}}},
      {"bool without message", [](twApp& a) { a.SetBooleanFlag(0x10102, true, false); }, {}},
      {"long with message", [](twApp& a) { a.SetLongFlag(0x20001, 7, true); }, {{1, 3, 0x20001, 7}}},
      {"cursor never reports", [](twApp& a) { a.SetLongFlag(0x22002, 5, true); }, {}},
      {"unchanged float is silent", [](twApp& a) { a.SetFloatFlag(0x40001, 2.0f, true); }, {}},
      {"strings and vectors are silent", [](twApp& a) {
         a.SetStringFlag(0x50000, L"x", true);
         a.SetVec3fFlag(0x60000, {1, 2, 3}, true);
       },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.change(*app_);
    const auto got = Drain();
    // Fatal on purpose: the loop below indexes row.messages by the position in got, so the sizes
    // must agree.
    ASSERT_EQ(got.size(), row.messages.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].msgClass, row.messages[i][0]);
      EXPECT_EQ(got[i].code, row.messages[i][1]);
      EXPECT_EQ(got[i].GetInt(0), row.messages[i][2]);
      EXPECT_EQ(got[i].GetInt(1), row.messages[i][3]);
    }
  }
  app_->SetFloatFlag(0x40001, 3.5f, true);
  const auto got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, 4);
  EXPECT_EQ(got[0].GetFloat(1), 3.5f) << "the float travels as its bits";
  // A double vector is read back through the float getter. The three values are exact in binary,
  // so narrowing them loses nothing and plain equality works.
  app_->SetVec3dFlag(0x60001, {0.25, 0.5, 0.75}, false);
  EXPECT_EQ(app_->GetVec3fFlag(0x60001), twVec3f(0.25f, 0.5f, 0.75f));
}

// The callback is a plain function without a context argument, so its count lives outside the test
// and is reset at the start.
int g_callbacks = 0;
void CountCallback(int) { ++g_callbacks; }

TEST_F(AppImplTest, CallbackFollowsEveryRecordButACoalescedOne)
{
  g_callbacks = 0;
  app_->RegistCallBack(CountCallback);
  const twMsg status(0, 15);
  app_->SendMsg(&status);
  // The same status again is merged with the one still queued, so the count stays at 1.
  app_->SendMsg(&status);
  EXPECT_EQ(g_callbacks, 1);
  const twMsg notice(1, 12);
  app_->SendMsg(&notice);
  EXPECT_EQ(g_callbacks, 2);
  app_->SetBooleanFlag(0x1014C, true, false);  // text mode
  const twMsg error = twMsg::Ints(2, 121);
  app_->SendMsg(&error);
  EXPECT_STREQ(app_->GetStatusText(2), "Ostrel Znv Scanner Not Found");
  EXPECT_EQ(g_callbacks, 3);
}

TEST_F(AppImplTest, ProgressAcceptsEachPositionOnce)
{
  Drain();
  app_->SetProgress(5);
  EXPECT_EQ(app_->GetProgress(), -1) << "no range: dropped";
  // With range 100 the calls give: 0 accepted, 0 again dropped, 101 beyond the range dropped, 100
  // accepted. The first EndProgress posts (0, 100) and the second posts nothing, which makes three
  // records.
  app_->SetProgressRange(100);
  app_->SetProgress(0);
  app_->SetProgress(0);
  app_->SetProgress(101);
  app_->SetProgress(100);
  app_->EndProgress();
  app_->EndProgress();
  const auto got = Drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].GetInt(0), 0);
  EXPECT_EQ(got[0].GetInt(1), 100);
  EXPECT_EQ(got[1].GetInt(0), 100);
  EXPECT_EQ(got[2].GetInt(0), 0) << "the end of progress";
  EXPECT_EQ(got[2].GetInt(1), 100);
  EXPECT_EQ(app_->GetProgressRange(), -1);
}

TEST_F(AppImplTest, SavedStateIdsFillGaps)
{
  app_->Initialize();
  EXPECT_EQ(app_->SaveState(0), 1);
  EXPECT_EQ(app_->SaveState(1), 2);
  EXPECT_EQ(app_->SaveState(5), 3) << "other modes call no manager but still take an id";
  EXPECT_TRUE(app_->DeleteState(2));
  EXPECT_FALSE(app_->DeleteState(2));
  EXPECT_FALSE(app_->SetState(9));
  EXPECT_TRUE(app_->SetState(1));
  // Ids 1 and 3 are in use and 2 was deleted, so this save fills the gap. The next one finds 1 to
  // 3 taken and gets 4.
  EXPECT_EQ(app_->SaveState(0), 2);
  EXPECT_EQ(app_->SaveState(0), 4);
  EXPECT_EQ(app_->GetNumStates(), 4);
}

TEST_F(AppImplTest, ClearAllResetsTheDocumentFlags)
{
  app_->Initialize();
  // Each flag is set to the opposite of what ClearAll must leave, so a flag it missed would show.
  app_->SetBooleanFlag(0x1014A, true, false);
  app_->SetBooleanFlag(0x10D00, false, false);
  app_->SetBooleanFlag(0x10A00, true, false);
  // Setting 0x10A00 has just posted a message. Without this drain it would be got[0] below.
  Drain();
  app_->ClearAll();
  EXPECT_FALSE(app_->GetBooleanFlag(0x1014A));
  EXPECT_TRUE(app_->GetBooleanFlag(0x10D00));
  EXPECT_FALSE(app_->GetBooleanFlag(0x10A00));
  const auto got = Drain();
  ASSERT_GE(got.size(), 1u);
  EXPECT_EQ(got[0].code, 2);
  EXPECT_EQ(got[0].GetInt(0), 0x1014A);
  EXPECT_EQ(got[0].GetInt(1), 0);
}

TEST_F(AppImplTest, BusyWhileAWorkerHoldsTheBusyLock)
{
  EXPECT_FALSE(app_->IsBusy());
  // The promises fix the order without sleeping: holding says the lock is taken, release lets the
  // worker give it up.
  std::promise<void> holding, release;
  std::thread worker([&] {
    app_->LockBusy();
    holding.set_value();
    release.get_future().wait();
    app_->UnlockBusy();
  });
  holding.get_future().wait();
  // A non-fatal check, so the test goes on to release and join. Returning here would destroy a
  // joinable thread and end the process.
  EXPECT_TRUE(app_->IsBusy());
  release.set_value();
  worker.join();
  EXPECT_FALSE(app_->IsBusy());
}

}  // namespace


// The frame that every command is built on, on the stand-in kernel: the
// shapes a family table cannot show yet (busy guard, query, import data,
// flags), the waits, the bounded text copy and the exception guard.  The
// waits cost nothing here: the stand-in's twApi_Sleep only counts.

#include "CountedRecord.h"
#include "RecordImage.h"
#include "twImportExportData.h"
#include "twStubKernel.h"
#include "twTaskFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using twTaskFrame::AbortThenWait;
using twTaskFrame::CallersFlag;
using twTaskFrame::CopyText;
using twTaskFrame::EditImportData;
using twTaskFrame::Guard;
using twTaskFrame::kAbortFlag;
using twTaskFrame::Query;
using twTaskFrame::RequestAndWait;
using twTaskFrame::SetLongFlag;
using twTaskFrame::Source;
using twTaskFrame::WaitUntilIdle;
using twTaskFrame::WhenIdle;

constexpr int kProbeTask = 0x7777;

class twTaskDataProbe : public twTaskData {
public:
  int32_t mode = 5;
  float result = 0.0f;
  char16_t text[8] = {u'o', u'l', u'd', 0, u'x', u'x', u'x', u'x'};
};

class TaskFrameTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    stub().Reset();
    stub().newRecords[kProbeTask] = [this]() -> twTaskData* { return new CountedRecord<twTaskDataProbe>(made_); };
    stub().defaultRecords[kProbeTask] = &defaults_;
  }
  void TearDown() override { stub().Reset(); }
  static twStubKernel& stub() { return twStubKernel::Get(); }

  RecordLedger made_, defaultLedger_;
  CountedRecord<twTaskDataProbe> defaults_{defaultLedger_};
};

// The busy guard looks before it writes: a refused command leaves the
// record's operation code and fields as they were.
TEST_F(TaskFrameTest, TheBusyGuardRefusesWithoutTouchingTheRecord)
{
  defaults_.opCode = 3;
  stub().completeAnswers = {0};
  const auto fill = [](twTaskDataProbe& r) { r.mode = 42; };
  EXPECT_FALSE(
      twTaskFrame::Run<twTaskDataProbe>(kProbeTask, Source::kDefault, 13, WhenIdle(twTaskFrame::kRedraw), fill));
  EXPECT_EQ(defaults_.opCode, 3);
  EXPECT_EQ(defaults_.mode, 5);
  EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());

  // The same on a new record: refused, and still freed.
  stub().completeAnswers = {0};
  EXPECT_FALSE(twTaskFrame::Run<twTaskDataProbe>(kProbeTask, Source::kNew, 13, WhenIdle(twTaskFrame::kNoRedraw), fill));
  EXPECT_EQ(made_.releases, 1);
  EXPECT_EQ(made_.deletes, 1);

  // Idle: runs, and the request carries the flag.
  EXPECT_TRUE(
      twTaskFrame::Run<twTaskDataProbe>(kProbeTask, Source::kDefault, 13, WhenIdle(twTaskFrame::kNoRedraw), fill));
  EXPECT_EQ(defaults_.opCode, 13);
  EXPECT_EQ(defaults_.mode, 42);
  const auto requests = stub().CallsOf("OnTaskRequest");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].value, 0);
  EXPECT_TRUE(stub().Sleeps().empty()) << "a guard tests once, it does not wait";
}

TEST_F(TaskFrameTest, TheCallersFlagDecidesTheRedraw)
{
  const auto none = [](twTaskDataProbe&) {};
  EXPECT_TRUE(twTaskFrame::Run<twTaskDataProbe>(kProbeTask, Source::kNew, 1, CallersFlag(true), none));
  EXPECT_TRUE(twTaskFrame::Run<twTaskDataProbe>(kProbeTask, Source::kNew, 1, CallersFlag(false), none));
  const auto requests = stub().CallsOf("OnTaskRequest");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].value, 1);
  EXPECT_EQ(requests[1].value, 0);
}

// A query reads its result after the request, as the task left it; without
// a record it answers zero.
TEST_F(TaskFrameTest, AQueryAnswersTheFieldTheTaskWroteOrZero)
{
  stub().onRequest = [](int, twTaskData* record, int) { dynamic_cast<twTaskDataProbe*>(record)->result = 2.5f; };
  const auto none = [](twTaskDataProbe&) {};
  const auto result = [](const twTaskDataProbe& r) { return r.result; };
  EXPECT_EQ((Query<float, twTaskDataProbe>(kProbeTask, Source::kNew, 4, twTaskFrame::kNoRedraw, none, result)), 2.5f);
  EXPECT_EQ(made_.deletes, 1);

  stub().newRecords.clear();
  EXPECT_EQ((Query<float, twTaskDataProbe>(kProbeTask, Source::kNew, 4, twTaskFrame::kNoRedraw, none, result)), 0.0f);
  stub().defaultRecords.clear();
  EXPECT_EQ((Query<int, twTaskDataProbe>(kProbeTask, Source::kDefault, 4, twTaskFrame::kNoRedraw, none,
                                         [](const twTaskDataProbe& r) { return r.mode; })),
            0);
  EXPECT_EQ(stub().CallsOf("OnTaskRequest").size(), 1u);
}

// Nothing crosses the C interface: an exception while the command runs
// answers false, and the new record it held is still released and freed.
TEST_F(TaskFrameTest, AnExceptionAnswersFalseAndStillFreesTheRecord)
{
  const bool result = Guard(false, [] {
    return twTaskFrame::Run<twTaskDataProbe>(kProbeTask, Source::kNew, 1, twTaskFrame::kRedraw,
                                             [](twTaskDataProbe&) { throw std::runtime_error("task record refused"); });
  });
  EXPECT_FALSE(result);
  EXPECT_EQ(made_.addRefs, 1);
  EXPECT_EQ(made_.releases, 1);
  EXPECT_EQ(made_.deletes, 1);
  EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
  EXPECT_EQ(Guard(0.0f, []() -> float { throw 7; }), 0.0f);
}

TEST_F(TaskFrameTest, FlagAndImportDataCommandsNeedNoTask)
{
  EXPECT_TRUE(SetLongFlag(0x21007, 10));
  EXPECT_EQ(stub().longFlags[0x21007], 10);

  EXPECT_FALSE(EditImportData([](twImportExportData& d) { d.asMesh = 1; })) << "the kernel has no record";
  twImportExportData request;
  stub().importData = &request;
  EXPECT_TRUE(EditImportData([](twImportExportData& d) { d.asMesh = 1; }));
  EXPECT_EQ(request.asMesh, 1);
}

// --- Waits -----------------------------------------------------------------

TEST_F(TaskFrameTest, WaitingPollsOncePerSecondUntilTheKernelIsIdle)
{
  stub().completeAnswers = {0, 0, 0, 1};
  EXPECT_TRUE(WaitUntilIdle());
  EXPECT_EQ(stub().Sleeps(), (std::vector<int>{1000, 1000, 1000}));
  EXPECT_EQ(stub().polls, 4);

  stub().calls.clear();
  EXPECT_TRUE(WaitUntilIdle()) << "idle at once";
  EXPECT_TRUE(stub().Sleeps().empty());
}

TEST_F(TaskFrameTest, RequestAndWaitPausesThreeSecondsBeforeItPolls)
{
  twTaskDataProbe record;
  stub().completeAnswers = {0, 1};
  EXPECT_TRUE(RequestAndWait(kProbeTask, &record));
  std::vector<std::string> order;
  for (const twStubCall& call : stub().calls)
    order.push_back(call.function + (call.function == "Sleep" || call.function == "OnTaskRequest"
                                         ? "(" + std::to_string(call.value) + ")"
                                         : ""));
  EXPECT_EQ(order, (std::vector<std::string>{"OnTaskRequest(0)", "GetBooleanFlag", "Sleep(3000)", "IsTaskComplete",
                                             "GetBooleanFlag", "Sleep(1000)", "IsTaskComplete"}));
}

// The open-ended wait ends when the abort flag goes up while it waits; a
// flag that was already up when the wait began (left by an earlier abort)
// does not end it.
TEST_F(TaskFrameTest, AnAbortDuringTheWaitEndsItWithFalse)
{
  struct Case {
    const char* name;
    int upBefore;                 // the abort flag when the wait begins
    std::vector<int> flagAtPoll;  // and as each poll finds it
    bool result;
    int sleeps;
  };
  const Case cases[] = {
      {"raised at the third poll", 0, {0, 0, 1, 1, 1, 1, 1, 1}, false, 2},
      {"raised before the first poll", 0, {1, 1, 1, 1, 1, 1, 1, 1}, false, 0},
      {"up before the wait, never down", 1, {1, 1, 1, 1, 1, 1, 1, 1}, true, 6},
      {"up before, down, then up again", 1, {1, 0, 1, 1, 1, 1, 1, 1}, false, 2},
      {"never raised", 0, {0, 0, 0, 0, 0, 0, 0, 0}, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stub().Reset();
    // Busy for six polls, idle at the seventh.
    stub().completeAnswers = {0, 0, 0, 0, 0, 0};
    stub().boolFlags[kAbortFlag] = c.upBefore;
    stub().onPoll = [&](int poll) {
      stub().boolFlags[kAbortFlag] = c.flagAtPoll[static_cast<size_t>(std::min(poll, 7))];
    };
    EXPECT_EQ(WaitUntilIdle(), c.result);
    EXPECT_EQ(static_cast<int>(stub().Sleeps().size()), c.sleeps);
    EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
  }
}

// The kernel lowers the flag as the requested run starts; an abort while
// the command pauses after its request ends the wait at the first poll.
TEST_F(TaskFrameTest, AnAbortDuringThePauseAfterARequestEndsTheWait)
{
  twTaskDataProbe record;
  stub().completeAnswers = {0, 0, 0};
  stub().onPoll = [&](int) { stub().boolFlags[kAbortFlag] = 1; };
  EXPECT_FALSE(RequestAndWait(kProbeTask, &record));
  EXPECT_EQ(stub().Sleeps(), (std::vector<int>{3000}));
  EXPECT_EQ(stub().CallsOf("OnTaskRequest").size(), 1u);
}

// Aborting raises the very flag that ends the open-ended wait, so the wait
// after an abort counts its polls instead.
TEST_F(TaskFrameTest, AbortThenWaitGivesUpAfterItsPolls)
{
  stub().completeAnswers.assign(100, 0);
  EXPECT_FALSE(AbortThenWait(60));
  EXPECT_EQ(stub().CallsOf("AbortCurrentTask").size(), 1u);
  EXPECT_EQ(stub().polls, 60);
  EXPECT_EQ(stub().Sleeps(), std::vector<int>(60, 1000));

  stub().Reset();
  stub().completeAnswers = {0, 0, 1};
  EXPECT_TRUE(AbortThenWait(60));
  EXPECT_EQ(stub().Sleeps().size(), 2u);
  EXPECT_EQ(stub().calls.front().function, "AbortCurrentTask");
}

// --- Text ------------------------------------------------------------------

TEST(CopyTextTest, ATextFitsWhenItsUtf16LengthIsBelowTheField)
{
  struct Case {
    const char* name;
    const wchar_t* text;
    bool copied;
    std::u16string field;  // the first units of the field afterwards
  };
  const Case cases[] = {
      {"short", L"ab", true, std::u16string(u"ab\0\0xxxx", 8)},
      {"empty", L"", true, std::u16string(u"\0ld\0xxxx", 8)},
      {"seven units", L"1234567", true, std::u16string(u"1234567\0", 8)},
      {"eight units", L"12345678", false, std::u16string(u"old\0xxxx", 8)},
      // U+1F600 takes two UTF-16 units.
      {"five and a pair", L"12345\U0001F600", true, std::u16string(u"12345\U0001F600\0", 8)},
      {"six and a pair", L"123456\U0001F600", false, std::u16string(u"old\0xxxx", 8)},
      {"null", nullptr, false, std::u16string(u"old\0xxxx", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twTaskDataProbe record;
    EXPECT_EQ(CopyText(record.text, c.text), c.copied);
    EXPECT_EQ(std::u16string(record.text, 8), c.field);
  }
}

}  // namespace

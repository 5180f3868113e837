#pragma once
// The one pattern every task command follows, and its variants.  A command
// obtains its records and tests their class before it changes anything;
// fills the record; requests the task; and answers true, whatever the task
// then did.  false means only: a record was missing (task not registered,
// record of another class), a busy guard refused, or an argument was
// refused before anything changed.  The table of commands
// (twTaskCommands.def) states each command in these terms; what a row
// cannot say is written by hand on the same functions.
//
// Waiting is polling: only twApi_IsTaskComplete and twApi_Sleep, so that a
// stand-in kernel can count every sleep.  The waits that the commands once
// made without limit also end when the kernel's abort flag goes up while
// they wait (Esc, twApi_AbortCurrentTask); the command then requests
// nothing more and answers false, instead of hanging the host behind a
// task the user gave up on.

#include "twApi.h"
#include "twImportExportData.h"
#include "twTaskRecord.h"

#include <cstddef>
#include <cstdint>

namespace twTaskFrame {

// Bool flag 0x10001: raised by twApi_AbortCurrentTask, cleared by the task
// manager when it starts a run.
inline constexpr int kAbortFlag = 0x10001;
inline constexpr int kPollMilliseconds = 1000;
// The pause after a request whose task needs a moment to get going before
// the first poll means anything.
inline constexpr int kSettleMilliseconds = 3000;

enum class Source { kNew, kDefault };

// The operation code column: kNoOp leaves the record's code as it is (the
// options).
inline constexpr int32_t kNoOp = INT32_MIN;

// What a command asks of twApi_OnTaskRequest: the flag (1 redraw after a
// successful run, 0 none; -1 no request at all, as the options do), and
// whether it first refuses while a background task or a file load runs.
struct Request {
  int flag;
  bool whenIdle = false;
};
inline constexpr Request kRedraw{1};
inline constexpr Request kNoRedraw{0};
inline constexpr Request kNoRequest{-1};
// The caller's bool decides the redraw.
constexpr Request CallersFlag(bool redraw) { return Request{redraw ? 1 : 0}; }
// The busy guard: the command answers false without touching its record
// while the kernel is busy.
constexpr Request WhenIdle(Request request) { return Request{request.flag, true}; }

// twApi_OnTaskRequest with the record; its result is not looked at (a
// failed task reports itself).
void Submit(int taskId, twTaskData* record, int flag);

// No background task and no file load holds the kernel.
bool IsIdle();

// Polls until the kernel is idle: true.  false when the abort flag went up
// while waiting: seen down (when the wait began or at a poll) and up at a
// later poll, so that a flag left up by an earlier abort does not end a new
// wait at once.
bool WaitUntilIdle();

// Requested without redraw, a pause for the task to start, then the wait
// (polling every `pollMilliseconds`); the wait begins with the request, so
// an abort during the pause ends it.
bool RequestAndWait(int taskId, twTaskData* record, int settleMilliseconds = kSettleMilliseconds,
                    int pollMilliseconds = kPollMilliseconds);

// Aborts the running task and polls at most `polls` times for the kernel
// to come free: true when it did.  Bounded, because the abort itself has
// raised the flag that ends the open-ended wait.
bool AbortThenWait(int polls);

// Copies `text` into a UTF-16 field of `units` units (terminator included)
// when its UTF-16 length is below `units`; otherwise, and for a null text,
// answers false and leaves the field as it was.  The copy is always
// terminated.
bool CopyText(char16_t* field, size_t units, const wchar_t* text);
template <size_t N>
bool CopyText(char16_t (&field)[N], const wchar_t* text)
{
  return CopyText(field, N, text);
}

// The same rule for 8-bit text, which is UTF-8 here, into a wide field of
// the kernel's own records (wchar_t): decoded first, then measured in
// UTF-16 units, so that a text fits the same fields whichever way it comes.
bool CopyText(wchar_t* field, size_t units, const char* utf8);
template <size_t N>
bool CopyText(wchar_t (&field)[N], const char* utf8)
{
  return CopyText(field, N, utf8);
}

// The flag commands (no task).
bool SetLongFlag(int id, int value);

// Runs `body` and turns any exception into `failed`: nothing a task or the
// kernel throws may cross the C interface.
template <class Result, class Body>
Result Guard(Result failed, Body&& body) noexcept
{
  try {
    return body();
  } catch (...) {
    return failed;
  }
}

// The common course of shapes 1 to 4: obtains and tests the record, applies
// the busy guard, stores the operation code and the fields (`fill`) and
// makes the request.  Answers the record, still held, or none when it was
// missing or the guard refused.
template <class Record, class Fill>
twTaskRecord<Record> Perform(int taskId, Source source, int32_t opCode, Request request, Fill&& fill)
{
  twTaskRecord<Record> record =
      source == Source::kNew ? twTaskRecord<Record>::New(taskId) : twTaskRecord<Record>::Default(taskId);
  if (!record)
    return record;
  if (request.whenIdle && !IsIdle())
    return {};
  if (opCode != kNoOp)
    record->opCode = opCode;
  fill(*record);
  if (request.flag >= 0)
    Submit(taskId, record.get(), request.flag);
  return record;
}

// Shapes 1 to 3: run with a new record, run with the default record, set an
// option.
template <class Record, class Fill>
bool Run(int taskId, Source source, int32_t opCode, Request request, Fill&& fill)
{
  return static_cast<bool>(Perform<Record>(taskId, source, opCode, request, fill));
}

// Shape 4: as Run, then `read` takes the result from the record as the task
// left it; a missing record (or a refusal) answers the zero of the result
// type.
template <class Result, class Record, class Fill, class Read>
Result Query(int taskId, Source source, int32_t opCode, Request request, Fill&& fill, Read&& read)
{
  const twTaskRecord<Record> record = Perform<Record>(taskId, source, opCode, request, fill);
  return record ? static_cast<Result>(read(*record)) : Result{};
}

// Shape 6, the import options: edits the kernel's import request record in
// place; false when the kernel has none to give.
template <class Edit>
bool EditImportData(Edit&& edit)
{
  twImportExportData* request = twApi_GetImportData();
  if (!request)
    return false;
  edit(*request);
  return true;
}

}  // namespace twTaskFrame

// The frame's calls into the kernel and its waits.

#include "twTaskFrame.h"

#include "twStringConv.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace twTaskFrame {

void Submit(int taskId, twTaskData* record, int flag) { twApi_OnTaskRequest(taskId, record, flag); }

bool IsIdle() { return twApi_IsTaskComplete() == 1; }

namespace {

bool AbortFlagUp() { return twApi_GetBooleanFlag(kAbortFlag) != 0; }

// `sawFlagDown`: the flag was down when the wait began.  A flag that is up
// then and never comes down was left by an earlier abort; it must not end
// this wait at its first poll.
bool PollUntilIdle(bool sawFlagDown, int pollMilliseconds)
{
  for (;;) {
    if (IsIdle())
      return true;
    const bool flagUp = AbortFlagUp();
    if (flagUp && sawFlagDown)
      return false;
    sawFlagDown = sawFlagDown || !flagUp;
    twApi_Sleep(pollMilliseconds);
  }
}

}  // namespace

bool WaitUntilIdle() { return PollUntilIdle(!AbortFlagUp(), kPollMilliseconds); }

bool RequestAndWait(int taskId, twTaskData* record, int settleMilliseconds, int pollMilliseconds)
{
  Submit(taskId, record, 0);
  // The kernel lowers the flag when it starts the run, so it is down here
  // unless the user has already aborted; an abort during the pause counts.
  const bool flagDown = !AbortFlagUp();
  twApi_Sleep(settleMilliseconds);
  return PollUntilIdle(flagDown, pollMilliseconds);
}

bool AbortThenWait(int polls)
{
  twApi_AbortCurrentTask();
  for (int poll = 0; poll < polls; ++poll) {
    if (IsIdle())
      return true;
    twApi_Sleep(kPollMilliseconds);
  }
  return false;
}

bool CopyText(char16_t* field, size_t units, const wchar_t* text)
{
  if (!field || !text || units == 0)
    return false;
  const std::wstring_view wide(text);
  if (twUtf16Length(wide) >= units)
    return false;
  const std::u16string converted = twWideToUtf16(wide);
  std::copy(converted.begin(), converted.end(), field);
  field[converted.size()] = 0;
  return true;
}

bool CopyText(wchar_t* field, size_t units, const char* utf8)
{
  if (!field || !utf8 || units == 0)
    return false;
  const std::wstring wide = twUtf8ToWide(utf8);
  if (twUtf16Length(wide) >= units)
    return false;
  std::copy(wide.begin(), wide.end(), field);
  field[wide.size()] = 0;
  return true;
}

bool SetLongFlag(int id, int value)
{
  twApi_SetLongFlag(id, value);
  return true;
}

}  // namespace twTaskFrame

// The C interface as a host sees it: only libtwAppCore.so is linked.  Each
// test runs in a process of its own (ctest), so each starts a fresh kernel.

#include "twApi.h"
#include "twApp.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

namespace {

// The string is static because callers keep only the pointer from c_str(), which must stay valid
// after the return. Bytes are widened one by one, so the directory name must be ASCII.
const wchar_t* Root()
{
  static const std::wstring root = [] {
    const std::string s = TW_TEST_BIN_DIR;
    return std::wstring(s.begin(), s.end());
  }();
  return root.c_str();
}

TEST(Api, StartsTheKernelOnce)
{
  twApi_SetUnicodePluginPath(Root());
  testing::internal::CaptureStdout();
  EXPECT_EQ(twApi_Initialize(999), 1);
  // A repeated call answers 1 as well. That it started nothing new shows only in the output
  // checked below.
  EXPECT_EQ(twApi_Initialize(999), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(std::string("Start TWI on ") + TW_TEST_BIN_DIR + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("twi kernel 4060401 started\n"), std::string::npos) << out;
  // Searches again from one character past the first match, so a second start line anywhere in the
  // output fails the test.
  EXPECT_EQ(out.find("Start TWI", out.find("Start TWI") + 1), std::string::npos) << "one application object";
  // The wrapper makes this a comparison of text. Two bare pointers would be compared by address.
  EXPECT_EQ(std::wstring(twApi_GetUnicodePluginPath()), Root());
  // Exact comparison is sound here: whole numbers up to 16777216 fit a float without rounding.
  EXPECT_EQ(GetTWVersion(0), 4060401.0f);
  EXPECT_STREQ(twApi_VersionInfo(), "Quorvel 3.0\n");
}

TEST(Api, AppTypeOfTheInterfaceAndOfTheObject)
{
  twApi_SetUnicodePluginPath(Root());
  twApi_Initialize(999);
  // Asking with another type returns the existing object and changes only the type that the
  // interface reports.
  twApp* app = twApi_GetApp(100);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(twApi_GetAppType(), 100);
  EXPECT_EQ(app->GetAppType(), 999) << "the object keeps the type it was made with";
}

// Needs a process in which twApi_Initialize has not run, since the managers would otherwise exist.
TEST(Api, ManagersAreMissingBeforeInitialize)
{
  twApi_SetUnicodePluginPath(Root());
  testing::internal::CaptureStdout();
  EXPECT_EQ(twApi_GetCurrentToolID(), 0);
  EXPECT_EQ(twApi_CreateTaskData(0x201A), nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("failed"), std::string::npos) << "no message for a missing manager";
}

TEST(Api, FlagsThroughTheInterface)
{
  twApi_SetUnicodePluginPath(Root());
  twApi_Initialize(999);
  EXPECT_EQ(twApi_GetLongFlag(0x2006F), 1245284);
  EXPECT_EQ(twApi_SetVec3fFlag(0x60016, 1, 2, 3), 1);
  EXPECT_EQ(twApi_GetVec3fFlag(0x60016, 2), 3.0f);
  // Components 0 to 3 are valid. The rows with 4 and -1 show that an index on either side of the
  // range reads as 0 instead of failing.
  const struct {
    int component;
    float value;
  } vec4[] = {{0, 0.7f}, {2, 1.0f}, {3, 1.0f}, {4, 0.0f}, {-1, 0.0f}};
  for (const auto& row : vec4)
    EXPECT_EQ(twApi_GetVec4fFlag(0x71003, row.component), row.value) << row.component;
  EXPECT_EQ(twApi_GetVec3fFlag(0x60016, 3), 0.0f);
  // The queue must be empty here, or the exact count of 1 below would include start-up messages.
  while (twApi_GetNumMsg() > 0)  // start-up notices (the idle tool's abort request)
    twApi_GetMsg();
  twApi_SetBooleanFlagWithMsg(0x10101, 1);
  EXPECT_EQ(twApi_GetNumMsg(), 1);
  const twMsg m = twApi_GetMsg();
  // A flag change arrives as code 2, with the flag's id as its first integer.
  EXPECT_EQ(m.code, 2);
  EXPECT_EQ(m.GetInt(0), 0x10101);
  twApi_SetLongFlag(0x22002, 4);
  EXPECT_EQ(twApi_GetNumMsg(), 0) << "a change without message posts nothing";
  // The cursor is read from the long flag set just above, so the two calls must agree on the id.
  EXPECT_EQ(twApi_GetCursor(), 4);
  // The -1 is distinct from the states of a tracked key: 0 held, 1 released, 2 not seen yet.
  EXPECT_EQ(twApi_GetModifierKeyState(0x41), -1) << "only Shift, Ctrl and Alt are answered";
}

TEST(Api, EmptyQueueGivesZeroedRecords)
{
  twApi_SetUnicodePluginPath(Root());
  EXPECT_EQ(twApi_GetNumMsg(), 0);
  // The record comes back by value and zeroed, so a host must ask twApi_GetNumMsg to tell an empty
  // queue from a message.
  const twMsg m = twApi_GetMsg();
  EXPECT_EQ(m.msgClass, 0);
  EXPECT_EQ(m.code, 0);
  EXPECT_EQ(m.GetInt(0), 0);
  EXPECT_EQ(twApi_PeekMsg().code, 0);
}

TEST(Api, ObjectCallsWithoutAManagerFailAndFreeTheLock)
{
  twApi_SetUnicodePluginPath(Root());
  twApi_Initialize(999);
  testing::internal::CaptureStdout();
  EXPECT_EQ(twApi_SetObjName(0x12000000, 3, L"Scan"), 0);
  EXPECT_EQ(twApi_GetObjName(0x12000000, 3), nullptr);
  EXPECT_EQ(twApi_AppendAnnotation(0x12000000, 3, L"note"), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // The object type is printed in hexadecimal without a prefix, so 0x12000000 reads 12000000.
  EXPECT_NE(out.find("Set name for 12000000 3 Scan failed\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Get name for 12000000 3 failed\n"), std::string::npos) << out;
  EXPECT_NE(out.find("AppendAnnotation failed\n"), std::string::npos) << out;
  EXPECT_EQ(twApi_GetLongFlag(0x26000), 3) << "the API lock is free again";
}

// Holds the API lock on another thread: a host callback runs inside a call
// that holds it, and waits there until the test lets it go.
std::promise<void>* g_inside = nullptr;
// Both pointers refer to locals of the test below, which must let the callback finish before it
// returns.
std::shared_future<void>* g_leave = nullptr;
// Works once: g_inside is cleared after the first signal, so later callbacks return at once.
// Setting the same promise twice would throw.
void BlockInsideKernel(int)
{
  if (!g_inside)
    return;
  g_inside->set_value();
  g_inside = nullptr;
  g_leave->wait();
}

TEST(Api, PointerEventsAreDroppedWhileAnotherThreadIsInside)
{
  twApi_SetUnicodePluginPath(Root());
  twApi_Initialize(999);
  std::promise<void> inside, leave;
  std::shared_future<void> leave_future = leave.get_future().share();
  g_inside = &inside;
  g_leave = &leave_future;
  // Registered after twApi_Initialize, so that no start-up message can use up the one blocking
  // callback.
  twApi_RegistCallBack(BlockInsideKernel);
  std::thread host([] { twApi_SetBooleanFlagWithMsg(0x10102, 1); });
  // From here on the other thread is known to be inside the kernel, so the checks do not depend on
  // timing.
  inside.get_future().wait();

  // These checks are EXPECT, not ASSERT. An early return would skip leave.set_value() and destroy
  // a joinable thread, which ends the process.
  EXPECT_EQ(twApi_OnMouseMove(10, 20), 1) << "skipped: answers true at once";
  EXPECT_EQ(twApi_OnMouseDrag(10, 20), 0) << "skipped drag answers false";
  EXPECT_EQ(twApi_OnTimer(1), 1);
  EXPECT_GE(twApi_GetNumMsg(), 0) << "message calls take no API lock";

  // Must come before join(), because the host thread waits on this future and would otherwise
  // never finish.
  leave.set_value();
  host.join();
  // Removes the callback before the promises it uses go out of scope.
  twApi_RegistCallBack(nullptr);
}

// The offscreen convention: no device and no window open a view whose size
// the host sets with OnResize.
TEST(Api, AnOffscreenViewOpensResizesAndRedraws)
{
  twApi_SetUnicodePluginPath(Root());
  testing::internal::CaptureStdout();
  ASSERT_EQ(twApi_Initialize(999), 1);
  EXPECT_EQ(twApi_OpenDisplay(0, nullptr, 0, -3), 1);
  EXPECT_EQ(twApi_OpenDisplay(9, nullptr, 0, -3), 0) << "no such view";
  EXPECT_EQ(twApi_OnResize(0, 320, 240), 1);
  EXPECT_EQ(twApi_ActivateContext(0, nullptr), 1);
  EXPECT_EQ(twApi_OnRedraw(0), 1);
  EXPECT_EQ(twApi_OnTimer(0), 1);
  EXPECT_EQ(twApi_CloseDisplay(0), 1);
  // Closing answers 1 even for view 7, which was never opened, while opening view 9 above is
  // refused.
  EXPECT_EQ(twApi_CloseDisplay(7), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("OpenGL Render\n"), std::string::npos) << out;
}

// A host with an offscreen view drives the input functions; the kernel
// keeps its own button and modifier state from them.
TEST(Api, InputOnAnOffscreenViewKeepsTheKernelsButtonAndModifierState)
{
  twApi_SetUnicodePluginPath(Root());
  testing::internal::CaptureStdout();
  ASSERT_EQ(twApi_Initialize(999), 1);
  ASSERT_EQ(twApi_OpenDisplay(0, nullptr, 0, -3), 1);
  testing::internal::GetCapturedStdout();
  // The state reads 1 for a button that is up and 0 for one that is held, the reverse of what one
  // might expect.
  EXPECT_EQ(twApi_GetMouseButtonState(0), 1);
  // The second argument follows the same rule: 0 presses, 1 releases.
  EXPECT_EQ(twApi_OnMouseButton(0, 0, 10.0f, 20.0f), 1);
  EXPECT_EQ(twApi_GetMouseButtonState(0), 0) << "held";
  EXPECT_EQ(twApi_OnMouseDrag(12.0f, 22.0f), 1);
  EXPECT_EQ(twApi_OnMouseButton(0, 1, 12.0f, 22.0f), 1);
  EXPECT_EQ(twApi_GetMouseButtonState(0), 1);
  // The same call answered 1 while the button was down, so the answer depends on the state that
  // the kernel keeps.
  EXPECT_EQ(twApi_OnMouseDrag(13.0f, 23.0f), 0) << "no button held";
  EXPECT_EQ(twApi_OnMouseMove(14.0f, 24.0f), 1);
  EXPECT_EQ(twApi_OnMouseWheel(120), 1);

  // The last argument is 1 for down and 0 for up, opposite to the state read back, which is 0
  // while held.
  EXPECT_EQ(twApi_OnKey(0x11, 0, 0, 1), 1);  // Ctrl down
  EXPECT_EQ(twApi_GetModifierKeyState(0x11), 0);
  EXPECT_EQ(twApi_OnKey(0x11, 0, 0, 0), 1);  // Ctrl up
  EXPECT_EQ(twApi_GetModifierKeyState(0x11), 1);
  // A key without any event yet reads 2, which differs from the 1 of a key that was pressed and
  // released.
  EXPECT_EQ(twApi_GetModifierKeyState(0x10), 2) << "Shift never seen";
  EXPECT_EQ(twApi_CloseDisplay(0), 1);
}

}  // namespace

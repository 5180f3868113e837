#include "CKernelMessagePump.h"

#include "CFileOperation.h"
#include "CKernelCalls.h"

#include "twFileNotices.h"

#include <chrono>
#include <cstdio>

std::map<int, std::deque<CFiledMessage>> theKernelMessages;
std::recursive_mutex theKernelMessageLock;

namespace {

// Flag changes the program expects and ignores; any other is printed, as a
// sign that something changed a flag nobody here follows.
constexpr int kQuietLongFlags[] = {0x20071, 0x20072, 0x20075, 0x21008, 0x21009};
constexpr int kQuietFloatFlags[] = {0x42000, 0x44002, 0x4400F};

constexpr int kObjectCreated = 0xA000;
constexpr int kObjectDeleted = 0xA001;
constexpr int kObjectChanged = 0xA002;
constexpr int kScannerFound = 125;
// Sub-codes of an object change whose last word is a text rather than a state.
constexpr int kNameChanged = 1003;
constexpr int kAnnotationChanged = 1004;

template <size_t N>
bool Contains(const int (&list)[N], int value)
{
  for (int item : list)
    if (item == value)
      return true;
  return false;
}

bool IsFiled(int code)
{
  switch (code) {
    case 93:
    case 119:
    case 120:
    case 121:
    case 122:
    case 123:
    case 125:
    case 126:
    case 127:
    case 128:
    case 129:
    case 130:
    case kObjectCreated:
    case kObjectDeleted:
    case kObjectChanged: return true;
    default: return false;
  }
}

// The kernel's texts live in its string ring (and the scanner's in its own
// store) only until the ring comes round again; the page reads its queue
// later, so the filed record points at copies it owns instead.
void OwnWideText(CFiledMessage& filed, int word)
{
  const auto* text = static_cast<const wchar_t*>(filed.msg.GetPointer(word));
  if (!text)
    return;
  auto copy = std::make_shared<const std::wstring>(text);
  filed.msg.SetPointer(word, copy->c_str());
  filed.texts.push_back(std::move(copy));
}

void OwnNarrowText(CFiledMessage& filed, int word)
{
  const auto* text = static_cast<const char*>(filed.msg.GetPointer(word));
  if (!text)
    return;
  auto copy = std::make_shared<const std::string>(text);
  filed.msg.SetPointer(word, copy->c_str());
  filed.narrowTexts.push_back(std::move(copy));
}

}  // namespace

CKernelMessagePump::CKernelMessagePump(CKernelCalls& kernel) : kernel_(kernel) {}

CKernelMessagePump::~CKernelMessagePump() { Stop(); }

void CKernelMessagePump::Start()
{
  if (thread_.joinable())
    return;
  stop_ = false;
  thread_ = std::thread([this] {
    while (!stop_) {
      Round();
      std::unique_lock<std::mutex> hold(pauseLock_);
      pause_.wait_for(hold, std::chrono::milliseconds(100), [this] { return stop_.load(); });
    }
  });
}

void CKernelMessagePump::Stop()
{
  {
    std::lock_guard<std::mutex> hold(pauseLock_);
    stop_ = true;
  }
  pause_.notify_all();
  if (thread_.joinable())
    thread_.join();
}

int CKernelMessagePump::Round()
{
  // Fixed batch sizes: a burst drains at up to 100 messages a round while
  // a trickle costs one call a round.  The lock spans take and filing: a
  // file operation's drain must not fall between them, or the operation
  // would decide without a notice this round holds.
  std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
  const int waiting = kernel_.GetNumMsg();
  const int take = waiting > 100 ? 100 : waiting > 10 ? 10 : waiting > 0 ? 1 : 0;
  for (int i = 0; i < take; ++i)
    FileKernelMessage(kernel_.GetMsg());
  return take;
}

int CKernelMessagePump::TakeWaiting(CKernelCalls& kernel)
{
  std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
  // Only the count waiting now: what the kernel posts meanwhile came after
  // the caller's question, and a busy scanner must not keep it here.
  const int waiting = kernel.GetNumMsg();
  for (int i = 0; i < waiting; ++i)
    FileKernelMessage(kernel.GetMsg());
  return waiting > 0 ? waiting : 0;
}

void CKernelMessagePump::FileKernelMessage(const twMsg& msg)
{
  const int code = msg.code;
  if (code == 3) {
    if (!Contains(kQuietLongFlags, msg.GetInt(0)))
      std::printf("Unhandeled Long Msg %d\n", msg.GetInt(0));
    return;
  }
  if (code == 4) {
    if (!Contains(kQuietFloatFlags, msg.GetInt(0)))
      std::printf("Unhandeled Float Msg %d\n", msg.GetInt(0));
    return;
  }
  if (code == twFileNotice::kCode) {
    CFileOperation::File(msg);
    return;
  }
  if (!IsFiled(code))
    return;

  CFiledMessage filed{msg, {}, {}};
  if (code == kScannerFound) {
    OwnNarrowText(filed, 1);
  } else if (code == kObjectCreated || code == kObjectDeleted || code == kObjectChanged) {
    OwnWideText(filed, 0);
    const int subCode = msg.GetInt(2);
    if (code == kObjectChanged && (subCode == kNameChanged || subCode == kAnnotationChanged))
      OwnWideText(filed, 3);
  }
  std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
  theKernelMessages[0].push_back(std::move(filed));
}

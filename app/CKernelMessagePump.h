#pragma once
// The thread that drains the kernel's message queue every 100 ms and files
// the messages the scan page reads into theKernelMessages, and the kernel's
// notices about files with the file operation that collects them
// (CFileOperation).

#include "twMsg.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CKernelCalls;

// A message as filed: the kernel's record, and copies of the texts its
// words point to, so that the page may read them after the kernel's string
// pool has moved on.  The copy's words point into `texts`, whose strings
// stay where they are however the record is copied or moved.
struct CFiledMessage {
  twMsg msg;
  std::vector<std::shared_ptr<const std::wstring>> texts;
  // The scanner's model text (message 125) is 8-bit.
  std::vector<std::shared_ptr<const std::string>> narrowTexts;
};

extern std::map<int, std::deque<CFiledMessage>> theKernelMessages;
// Held by every round from taking a message off the kernel to filing it,
// and by whoever reads or changes what was filed.
extern std::recursive_mutex theKernelMessageLock;

class CKernelMessagePump {
public:
  explicit CKernelMessagePump(CKernelCalls& kernel);
  ~CKernelMessagePump();

  void Start();
  // Ends the thread after its current round and joins it.
  void Stop();

  // One round: takes 100, 10, 1 or no messages by the count waiting and
  // files them; returns how many were taken.
  int Round();

  // Takes the messages waiting in the kernel now and files them, on the
  // calling thread; returns how many were taken.  Since a round holds the
  // lock from take to file, every message the kernel posted before the
  // call is filed when it returns.
  static int TakeWaiting(CKernelCalls& kernel);

  // Files one message when its code is one the scan page reads, or one of
  // the kernel's notices about files.
  static void FileKernelMessage(const twMsg& msg);

private:
  CKernelCalls& kernel_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  // The pause between rounds ends at once when Stop is called.
  std::mutex pauseLock_;
  std::condition_variable pause_;
};

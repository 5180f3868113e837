#pragma once
// The simulated ZNV scanner behind the driver's procedures: serial ports,
// the scanner answering on one of them, the two scan modes and the scan
// thread that measures the reference object line by line.
//
// Threads: every procedure may come from any thread, the callbacks'
// included.  State is guarded by one mutex that is never held while a
// callback runs, so a callback may call back into the driver (fetch its
// line, stop the scan).  The scan thread is owned: it is joined on a stop,
// when the next scan starts, at Close and when the library unloads, never
// from itself.  A stop raises a flag and wakes the thread, which then delivers
// the finish callback, as the real device reports a stopped scan; a stop
// from any other thread also waits for that, so a callback must never wait
// for a thread that may be stopping the scan.

#include "twZnvDriverApi.h"
#include "twZnvSimReference.h"
#include "twZnvSimSettings.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class twZnvSimScanner {
public:
  // The one device of the loaded library.
  static twZnvSimScanner& Instance();

  twZnvSimScanner();
  ~twZnvSimScanner();
  twZnvSimScanner(const twZnvSimScanner&) = delete;
  twZnvSimScanner& operator=(const twZnvSimScanner&) = delete;

  // The procedure's configured error code, 0 when it is to work.
  int32_t Fault(const char* procedure) const;

  bool Configure(const char* text);
  void Step(int32_t lines);

  int32_t PortNames(char* buffer, int32_t size, int32_t* count);
  int32_t SelectPort(const char* name);
  int32_t PortState();
  int32_t InitVelmo(const twZnv::Callbacks* callbacks);
  int32_t FirmwareVersion(char* buffer, int32_t size);
  int32_t ModeInfo(int32_t mode, twZnv::ModeInfo* info, int32_t size);
  int32_t GetParam(int32_t mode, void* record, int32_t size);
  int32_t SetParam(int32_t mode, const void* record);
  int32_t EstimatedSeconds(int32_t mode, int32_t* seconds, const void* record);
  int32_t StartScan(int32_t mode);
  int32_t StopScan();
  int32_t LineData(twZnv::ScanPoint* buffer, int32_t bytes);
  int32_t Status();
  int32_t ViewStat(int32_t* lineIndex, int32_t* lineCount);
  int32_t Close();

  std::atomic<bool> measureSI{false};

private:
  struct Line {
    int32_t height;  // height step of the line
    std::vector<twZnv::ScanPoint> points;
  };

  void Run(int32_t mode, twZnv::ScanParam param, twZnv::Callbacks callbacks, twZnvSimSettings settings);
  // Waits for the line's turn (pace or step); false when stopped meanwhile.
  bool WaitForLine(std::chrono::steady_clock::time_point due, bool stepMode);
  void Measure(int32_t mode, const twZnv::ScanArea& area, int32_t height, const std::vector<int32_t>& steps,
               const twZnvSimSettings& settings, uint64_t& random, Line& line) const;
  // Makes `line` the current one and calls the data callback with
  // `reportedCount` (the line's size unless a fault says otherwise).
  void Deliver(const twZnv::Callbacks& callbacks, Line&& line, int32_t reportedCount);
  void JoinWorker(std::unique_lock<std::mutex>& lock);
  bool LoadReference(const std::string& meshPath);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  twZnvSimSettings settings_;
  std::string selectedPort_;
  bool answered_ = false;       // InitVelmo found a scanner on the selected port
  bool disconnected_ = false;   // the device went silent during a scan
  twZnv::Callbacks callbacks_{};
  twZnv::ScanParam params_[2];
  std::thread worker_;
  // From the start of a scan until its finish callback is due: a new scan
  // may not start meanwhile unless this one was told to stop.
  std::atomic<bool> busy_{false};
  std::atomic<bool> stopRequested_{false};
  int32_t stepCredits_ = 0;
  int32_t linesDelivered_ = 0;
  int32_t linesPlanned_ = 0;
  Line current_;
  std::unique_ptr<twZnvSimReference> reference_;
  std::string referencePath_;
};

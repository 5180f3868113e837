#pragma once
// The scanner control task (0x8036): every request of the scan page and
// the scanner tool is an operation code of twTaskDataOstrelZnvControl.  The
// task binds the ZNV driver on first use, finds the scanner on the serial
// ports, starts and stops previews and scans, estimates scan times and
// converts the scan range between the user's unit and scanner steps.
//
// Driver, scanner connection and scan state are module-wide: the driver
// calls back into plain functions, and there is one scanner per module.
// Execute runs on the requester's thread; once a scan is started the
// driver's callbacks run on the driver's thread and end the scan by
// clearing `scanning`.  Every wait for that is bounded, so a driver that
// falls silent costs the requester a device-fault message, not a hang.

#include "twTaskAdaptor.h"
#include "twTaskDataOstrelZnvControl.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct twZnvScanState;

class OstrelZnvControl : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x8036;

  // The kernel's task goes before the application does: a scan still
  // running is stopped, its driver thread ended, and nothing parked for
  // the application is left to be applied after it.
  ~OstrelZnvControl() override;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // The header after the reference count and every field; both records
  // must be scanner records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  // Binds the driver "<plug-in root>/ZNVDrv.so" once per load.
  bool LoadZnvDriver();
  // Port search (when no scanner is connected) and selection of the
  // record's port; answers whether a scanner is connected.
  bool doInitializeTask(twTaskDataOstrelZnvControl& record);
  // Reloads the driver and searches again.
  bool InitializeScanner(twTaskDataOstrelZnvControl& record);

  // Ends the scan: stops the running frame and waits for its finish.  A
  // planar scan paused between two frames gets no finish from the device;
  // its end (dump closed, finish posted) is made here.  The scanner tool's
  // flags the scan raised and the tool has not answered are cleared.
  bool StopScan();
  // Ends only the running frame; a planar scan then asks for the next.
  bool StopFrame();

  // The driver's callbacks.  They never wait for the application lock
  // (the requester waiting for the scan's end may hold it): each parks its
  // event and applies the parked ones only when the lock is free at once.
  static int32_t OnScanStart(int32_t);
  static int32_t OnScanData(int32_t pointCount);
  static int32_t OnScanFinish(int32_t);

  // Parked scan events are applied on the task manager's periodic turn, so
  // none stay parked while no requester waits.
  bool IsPeriodic() override { return true; }
  bool OnTimer() override;
  // Scan lines dropped since the module loaded: unusable point counts,
  // heights outside the frame, repeated rows, lines after their finish.
  static int32_t DroppedLines();

  // How long a requester waits for a running scan to end before it takes
  // the driver for silent (10 s).
  static void SetWaitLimit(std::chrono::milliseconds limit);

  // The port the scanner answers on; -1 none.
  int connectedPort = -1;
  char firmwareText[256] = {};
  // Port number -> model text (from the first space of the firmware text).
  // The texts live in `modelTexts`, which only grows: a {1, 125} message
  // still queued points at its text after a later search.
  std::map<int, const char*> scannerModels;
  int portCount = 0;
  int portNamesSize = 0;
  std::vector<char> portNames;

private:
  // Execute's work on a scanner record.
  bool ExecuteOperation(twTaskDataOstrelZnvControl* record);
  bool Preview(const twTaskDataOstrelZnvControl& record);
  bool StartOrEstimate(twTaskDataOstrelZnvControl& record, bool start);
  // Stop a running scan and wait for its end; false after a fault of
  // StopScanning or when the wait ran out (both reported).
  bool StopBeforeStart();
  bool WaitForStop();
  // A scan that does not end in time, or whose stop the device cannot
  // confirm, is ended here as the finish callback would end it, and
  // reported as a device fault ({2, 120}, then {1, 0xA005}).
  void AbandonScan();
  void DeletePreviewMesh();
  // The port names of the last GetIOPortName, each with its number.
  std::vector<std::pair<std::string, int>> PortList() const;
  bool SelectPort(const std::string& name, twTaskDataOstrelZnvControl& record);
  const char* KeepModelText(const char* firmware);

  std::set<std::string> modelTexts;
};

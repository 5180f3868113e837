#pragma once
// A simulated Halvik digitizer: the task under one of the ids 0x8000 to
// 0x8024, which no module of the program registers.  The multi-device
// control (0x8000) keeps a twTaskDataHalvikMultiControl, every other id a
// twTaskDataHalvikControl.  Each run is noted in the log; a scan (an
// automatic turntable step, a scan and triangulation, a calibration scan)
// builds the known scan and writes its index into the record's `scanMesh`.
//
// The known scan is the calibration wedge: a face of 8 x 8 cells at z = 0
// facing +z (x from -1 to 0) and one at x = 0 facing +x (z from -1 to 0),
// y from -1 to 1, meeting at the edge x = z = 0.  Its vertices are listed
// so that a quarter into the list lies well inside the first face and the
// first vertex well inside the other face comes before any vertex near the
// edge: the +z face first unless the log asks for the +x face first.

#include "HalvikDeviceLog.h"
#include "twTaskAdaptor.h"

#include <memory>

class twTaskDataHalvikControl;

class HalvikDeviceStandIn : public twTaskAdaptor {
public:
  static constexpr int kFirstId = 0x8000;
  static constexpr int kLastId = 0x8024;
  static constexpr int kCells = 8;

  HalvikDeviceStandIn(int taskId, HalvikDeviceLog* log);
  ~HalvikDeviceStandIn() override;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override { return default_.get(); }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  // The wedge as a new mesh; its index, -1 when it cannot be made.
  int BuildScan();

  HalvikDeviceLog* log_;
  bool multi_;
  std::unique_ptr<twTaskData> default_;
};

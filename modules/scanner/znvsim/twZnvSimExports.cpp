// The procedures of the ZNV driver, as the scanner plug-in binds them by
// name, over the one simulated scanner; plus two procedures that only the
// stand-in's tests bind (ZnvSimConfigure, ZnvSimStep).
//
// Each procedure first answers with its configured error code, if any, so
// that every guarded call of the plug-in can be made to fail on its own.

#include "twZnvDriverApi.h"
#include "twZnvSimModes.h"
#include "twZnvSimScanner.h"

#define ZNV_EXPORT extern "C" __attribute__((visibility("default")))
#define ZNV_FAULT(name)                                                  \
  if (const int32_t code = twZnvSimScanner::Instance().Fault(name)) \
    return code;

namespace {
constexpr int32_t kDriverVersion = 210;
twZnvSimScanner& Sim() { return twZnvSimScanner::Instance(); }
// The scanner comes up when the library loads, so that it reads ZNVSIM as
// the loading process has it then, not whenever a procedure is first called.
[[maybe_unused]] const bool scannerUp = (Sim(), true);
}  // namespace

ZNV_EXPORT int32_t GetDrvVersion()
{
  ZNV_FAULT("GetDrvVersion");
  return kDriverVersion;
}

ZNV_EXPORT int32_t IsMeasureSI()
{
  ZNV_FAULT("IsMeasureSI");
  return Sim().measureSI ? 1 : 0;
}

ZNV_EXPORT int32_t SetMeasureSI(int32_t si)
{
  ZNV_FAULT("SetMeasureSI");
  Sim().measureSI = si != 0;
  return 1;
}

ZNV_EXPORT int32_t GetIOPortName(char* buffer, int32_t size, int32_t* count)
{
  ZNV_FAULT("GetIOPortName");
  return Sim().PortNames(buffer, size, count);
}

ZNV_EXPORT int32_t SelectIOPort(const char* name)
{
  ZNV_FAULT("SelectIOPort");
  return Sim().SelectPort(name);
}

ZNV_EXPORT int32_t GetIOPortState()
{
  ZNV_FAULT("GetIOPortState");
  return Sim().PortState();
}

ZNV_EXPORT int32_t SetIOPortState(int32_t)
{
  ZNV_FAULT("SetIOPortState");
  return 1;
}

ZNV_EXPORT int32_t Open()
{
  ZNV_FAULT("Open");
  return 1;
}

ZNV_EXPORT int32_t Close()
{
  ZNV_FAULT("Close");
  return Sim().Close();
}

ZNV_EXPORT int32_t GetFirmVersion(char* buffer, int32_t size, int32_t)
{
  ZNV_FAULT("GetFirmVersion");
  return Sim().FirmwareVersion(buffer, size);
}

ZNV_EXPORT int32_t InitVelmo(const twZnv::Callbacks* callbacks)
{
  ZNV_FAULT("InitVelmo");
  return Sim().InitVelmo(callbacks);
}

ZNV_EXPORT int32_t GetNumberOfScanModes()
{
  ZNV_FAULT("GetNumberOfScanModes");
  return twZnvSimModes::kModeCount;
}

ZNV_EXPORT int32_t GetScanModeInfo(int32_t mode, twZnv::ModeInfo* info, int32_t size)
{
  ZNV_FAULT("GetScanModeInfo");
  return Sim().ModeInfo(mode, info, size);
}

ZNV_EXPORT int32_t GetScanParam(int32_t mode, void* record, int32_t size)
{
  ZNV_FAULT("GetScanParam");
  return Sim().GetParam(mode, record, size);
}

ZNV_EXPORT int32_t SetScanParam(int32_t mode, const void* record)
{
  ZNV_FAULT("SetScanParam");
  return Sim().SetParam(mode, record);
}

ZNV_EXPORT int32_t GetScanDataResolution(int32_t mode, int32_t* res0, int32_t* res1, int32_t* res2)
{
  ZNV_FAULT("GetScanDataResolution");
  if (!twZnvSimModes::IsMode(mode)) return -2;
  const twZnv::ModeInfo info = twZnvSimModes::Info(mode);
  if (res0) *res0 = info.resolution0;
  if (res1) *res1 = info.resolution1;
  if (res2) *res2 = info.resolution2;
  return 1;
}

ZNV_EXPORT int32_t DoScanning(int32_t mode, int32_t)
{
  ZNV_FAULT("DoScanning");
  return Sim().StartScan(mode);
}

ZNV_EXPORT int32_t StopScanning()
{
  ZNV_FAULT("StopScanning");
  return Sim().StopScan();
}

ZNV_EXPORT int32_t GetScanData(twZnv::ScanPoint* buffer, int32_t bytes)
{
  ZNV_FAULT("GetScanData");
  return Sim().LineData(buffer, bytes);
}

ZNV_EXPORT int32_t GetRawScanData(twZnv::ScanPoint* buffer, int32_t bytes)
{
  ZNV_FAULT("GetRawScanData");
  return Sim().LineData(buffer, bytes);
}

ZNV_EXPORT int32_t MoveSensor(int32_t, int32_t)
{
  ZNV_FAULT("MoveSensor");
  return 1;
}

ZNV_EXPORT int32_t GetStatus()
{
  ZNV_FAULT("GetStatus");
  return Sim().Status();
}

ZNV_EXPORT int32_t DoEasyScanning(int32_t mode)
{
  ZNV_FAULT("DoEasyScanning");
  return Sim().StartScan(mode);
}

ZNV_EXPORT int32_t GetScanDataEx(twZnv::ScanPoint* buffer, int32_t bytes)
{
  ZNV_FAULT("GetScanDataEx");
  return Sim().LineData(buffer, bytes);
}

ZNV_EXPORT int32_t GetRawScanDataEx(twZnv::ScanPoint* buffer, int32_t bytes)
{
  ZNV_FAULT("GetRawScanDataEx");
  return Sim().LineData(buffer, bytes);
}

// Left out of the second build of the library, which stands for a driver
// of the wrong release: the plug-in must refuse it.
#ifndef TW_ZNVSIM_NO_VIEWSTAT
ZNV_EXPORT int32_t GetViewStat(int32_t* lineIndex, int32_t* lineCount)
{
  ZNV_FAULT("GetViewStat");
  return Sim().ViewStat(lineIndex, lineCount);
}
#endif

ZNV_EXPORT int32_t GetEstimatedProcessTime(int32_t mode, int32_t* seconds, const void* record)
{
  ZNV_FAULT("GetEstimatedProcessTime");
  return Sim().EstimatedSeconds(mode, seconds, record);
}

// Test-only: applies "key=value;..." settings; 1 when every key was understood.
ZNV_EXPORT int32_t ZnvSimConfigure(const char* settings) { return Sim().Configure(settings) ? 1 : 0; }

// Test-only: in step mode, lets the scan thread deliver `lines` more lines.
ZNV_EXPORT void ZnvSimStep(int32_t lines) { Sim().Step(lines); }

// Sources compiled after this one in the same unit must not see these.
#undef ZNV_FAULT
#undef ZNV_EXPORT

#pragma once
// The ZNV driver library as twOZnv binds it: the records it exchanges and
// the 27 procedures, each as a function-pointer type beside its exported
// name.  The scanner plug-in and the stand-in driver both include this one
// header, so a layout change shows up on both sides at compile time.
//
// Every value the driver reads or writes is a 32-bit integer at a fixed byte
// offset; the records are plain structs whose offsets are asserted below.
// Step units: first axis (planar width or turntable step), height and depth
// each have their own resolution, given in the mode's information record.
// A negative result of any procedure is a device fault.

#include <cstddef>
#include <cstdint>

namespace twZnv {

// Scan modes.
constexpr int32_t kModeRotary = 0;
constexpr int32_t kModePlanar = 1;

// Sizes the caller passes and relies on.
constexpr int32_t kModeInfoSize = 80;
constexpr int32_t kFirmwareTextSize = 256;
constexpr int32_t kFirmwareTimeoutMs = 1000;

// Information about one scan mode (GetScanModeInfo).
struct ModeInfo {
  int32_t size;            // 80
  int32_t mode;
  int32_t reserved8;
  int32_t reserved12;
  int32_t resolution0;     // planar: width steps per inch; rotary: turntable steps per revolution
  int32_t resolution1;     // height steps per inch
  int32_t resolution2;     // depth steps per inch
  int32_t min0;            // first-axis minimum (steps)
  int32_t min1;            // height minimum
  int32_t min2;            // depth minimum
  int32_t max0;            // first-axis maximum
  int32_t max1;            // height maximum
  int32_t max2;            // depth maximum
  int32_t reserved52;
  int32_t pitchMin;        // smallest turntable pitch (steps)
  int32_t reserved60;
  int32_t reserved64;
  int32_t revolutionSteps; // turntable steps per revolution (the planar frames' positions)
  int32_t pitchMax;        // largest turntable pitch
  int32_t reserved76;
};
static_assert(sizeof(ModeInfo) == 80);
static_assert(offsetof(ModeInfo, resolution0) == 16);
static_assert(offsetof(ModeInfo, resolution1) == 20);
static_assert(offsetof(ModeInfo, resolution2) == 24);
static_assert(offsetof(ModeInfo, min0) == 28);
static_assert(offsetof(ModeInfo, max0) == 40);
static_assert(offsetof(ModeInfo, max2) == 48);
static_assert(offsetof(ModeInfo, pitchMin) == 56);
static_assert(offsetof(ModeInfo, revolutionSteps) == 68);
static_assert(offsetof(ModeInfo, pitchMax) == 72);

// One scan area of the parameter record.  `size` says where the next area
// starts, so a driver with a longer area stays readable.
struct ScanArea {
  int32_t size;          // bytes of this area (56)
  int32_t pitch0;        // first-axis pitch (steps)
  int32_t pitch1;        // height pitch
  int32_t reserved12;
  int32_t reserved16;
  int32_t turntable;     // turntable position (steps; planar frames)
  int32_t lineCount;     // number of scan lines, written by the driver
  int32_t reserved28;
  int32_t start0;        // first-axis start
  int32_t start1;        // height start
  int32_t start2;        // unused
  int32_t end0;          // first-axis end
  int32_t end1;          // height end
  int32_t end2;          // unused
};
static_assert(sizeof(ScanArea) == 56);
static_assert(offsetof(ScanArea, pitch0) == 4);
static_assert(offsetof(ScanArea, pitch1) == 8);
static_assert(offsetof(ScanArea, turntable) == 20);
static_assert(offsetof(ScanArea, lineCount) == 24);
static_assert(offsetof(ScanArea, start0) == 32);
static_assert(offsetof(ScanArea, start1) == 36);
static_assert(offsetof(ScanArea, end0) == 44);
static_assert(offsetof(ScanArea, end1) == 48);

// Head of the parameter record (GetScanParam / SetScanParam); `areaCount`
// areas follow it from byte 32, each `ScanArea::size` bytes long.
struct ScanParamHeader {
  int32_t size;       // total bytes of the record
  int32_t mode;
  int32_t flags8;     // cleared by the caller
  int32_t reserved12;
  int32_t reserved16;
  int32_t reserved20;
  int32_t flags24;    // cleared by the caller
  int32_t areaCount;
};
static_assert(sizeof(ScanParamHeader) == 32);
static_assert(offsetof(ScanParamHeader, flags8) == 8);
static_assert(offsetof(ScanParamHeader, flags24) == 24);
static_assert(offsetof(ScanParamHeader, areaCount) == 28);

// The record of a one-area scan, the form the stand-in reports.
struct ScanParam {
  ScanParamHeader header;
  ScanArea area;
};
static_assert(sizeof(ScanParam) == 88);
static_assert(offsetof(ScanParam, area) == 32);

// One measured point.  Rotary and preview: x turntable step, y height step,
// z radius in depth steps.  Planar: x width step, y depth step, z height step.
struct ScanPoint {
  int32_t x;
  int32_t y;
  int32_t z;
  int32_t valid;  // non-zero when measured
};
static_assert(sizeof(ScanPoint) == 16);
static_assert(offsetof(ScanPoint, valid) == 12);

// Coordinate of the measured axis of an invalid point: far outside every
// scan volume, so a caller that forgets the flag sees an absurd value.
constexpr int32_t kInvalidCoordinate = 0x7fffffff;

// The callbacks come on the driver's thread, each with one 32-bit value
// (scan data: the line's number of points), and return 0.
using Callback = int32_t (*)(int32_t);

// Pointer-sized members: the layout is asserted for the 64-bit build only.
struct Callbacks {
  int32_t reserved;   // 0
  Callback onScanStart;
  Callback onScanFinish;
  Callback onScanData;
};
static_assert(offsetof(Callbacks, onScanStart) == 8 && sizeof(void*) == 8);
static_assert(sizeof(Callbacks) == 32);

// The procedures, in the order the plug-in binds them.
using GetDrvVersionProc = int32_t (*)();
using IsMeasureSIProc = int32_t (*)();
using SetMeasureSIProc = int32_t (*)(int32_t si);
// With null and 0: the buffer size needed; else fills NUL-separated names.
using GetIOPortNameProc = int32_t (*)(char* buffer, int32_t size, int32_t* count);
using SelectIOPortProc = int32_t (*)(const char* name);
using GetIOPortStateProc = int32_t (*)();
using SetIOPortStateProc = int32_t (*)(int32_t state);
using OpenProc = int32_t (*)();
using CloseProc = int32_t (*)();
using GetFirmVersionProc = int32_t (*)(char* buffer, int32_t size, int32_t timeoutMs);
using InitVelmoProc = int32_t (*)(const Callbacks* callbacks);
using GetNumberOfScanModesProc = int32_t (*)();
using GetScanModeInfoProc = int32_t (*)(int32_t mode, ModeInfo* info, int32_t size);
// With null and 0: the record's size; else fills it.
using GetScanParamProc = int32_t (*)(int32_t mode, void* record, int32_t size);
using SetScanParamProc = int32_t (*)(int32_t mode, const void* record);
using GetScanDataResolutionProc = int32_t (*)(int32_t mode, int32_t* res0, int32_t* res1, int32_t* res2);
using DoScanningProc = int32_t (*)(int32_t mode, int32_t flags);
using StopScanningProc = int32_t (*)();
// The current line's points into `buffer` of `bytes`; the number of points copied.
using GetScanDataProc = int32_t (*)(ScanPoint* buffer, int32_t bytes);
using GetRawScanDataProc = int32_t (*)(ScanPoint* buffer, int32_t bytes);
using MoveSensorProc = int32_t (*)(int32_t axis, int32_t steps);
using GetStatusProc = int32_t (*)();
using DoEasyScanningProc = int32_t (*)(int32_t mode);
using GetScanDataExProc = int32_t (*)(ScanPoint* buffer, int32_t bytes);
using GetRawScanDataExProc = int32_t (*)(ScanPoint* buffer, int32_t bytes);
using GetViewStatProc = int32_t (*)(int32_t* lineIndex, int32_t* lineCount);
using GetEstimatedProcessTimeProc = int32_t (*)(int32_t mode, int32_t* seconds, const void* record);

constexpr int kProcedureCount = 27;
constexpr const char* kProcedureNames[kProcedureCount] = {
    "GetDrvVersion",  "IsMeasureSI",      "SetMeasureSI",     "GetIOPortName",
    "SelectIOPort",   "GetIOPortState",   "SetIOPortState",   "Open",
    "Close",          "GetFirmVersion",   "InitVelmo",        "GetNumberOfScanModes",
    "GetScanModeInfo", "GetScanParam",    "SetScanParam",     "GetScanDataResolution",
    "DoScanning",     "StopScanning",     "GetScanData",      "GetRawScanData",
    "MoveSensor",     "GetStatus",        "DoEasyScanning",   "GetScanDataEx",
    "GetRawScanDataEx", "GetViewStat",    "GetEstimatedProcessTime",
};

// File name of the driver in the plug-in root.
constexpr const char* kDriverFileName = "ZNVDrv.so";

}  // namespace twZnv

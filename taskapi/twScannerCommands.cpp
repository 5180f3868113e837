// The scanner control commands that a table row cannot state: everything
// that answers a value.  All of them work on the default record of the
// scanner control task, which is the scanner's working settings; the task
// rounds lengths and angles to whole scanner steps and clamps them to the
// scanner's limits, so a setter answers the field as the task left it, not
// the value it stored.  The options and the plain runs are in the command
// table.
//
// The record is shared with the scanner plug-in, whose driver thread works
// on it while a scan runs.  The commands take no lock of their own, except
// the text getters: a scan start rewrites the texts, so they copy them out
// under the application lock into a buffer of their own (one per getter
// and thread) and never hand out a pointer into the record.

#include "twStringConv.h"
#include "twTaskApi.h"
#include "twTaskDataOstrelZnvControl.h"
#include "twTaskFrame.h"
#include "twTaskIds.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

using twTaskIds::kScannerTask;
using Scanner = twTaskDataOstrelZnvControl;

using twTaskFrame::kNoOp;
using twTaskFrame::kNoRedraw;
using twTaskFrame::kNoRequest;
using twTaskFrame::Request;
using twTaskFrame::Source::kDefault;

// The scanner task's operation codes used here.
namespace op {
constexpr int32_t kEstimateTime = 5;
constexpr int32_t kHeightMin = 6;
constexpr int32_t kHeightMax = 7;
constexpr int32_t kHeightPitch = 8;
constexpr int32_t kWidthMin = 9;
constexpr int32_t kWidthMax = 10;
constexpr int32_t kWidthPitch = 11;
constexpr int32_t kWidthStepMultiple = 12;
constexpr int32_t kHeightMinSteps = 13;
constexpr int32_t kHeightMaxSteps = 14;
constexpr int32_t kHeightPitchSteps = 15;
constexpr int32_t kWidthMinSteps = 16;
constexpr int32_t kWidthMaxSteps = 17;
constexpr int32_t kWidthPitchSteps = 18;
constexpr int32_t kRotateStart = 19;
constexpr int32_t kRotateEnd = 20;
constexpr int32_t kRotatePitch = 21;
constexpr int32_t kRotatePitchSteps = 22;
constexpr int32_t kSelectPort = 23;
}  // namespace op

constexpr int32_t kRotary = 0;
constexpr int32_t kPlanar = 1;
// Seconds added per planar frame for moving to it and settling.
constexpr int32_t kSecondsPerPlane = 30;

// Sums of steps and seconds saturate instead of overflowing: an absurd
// adjustment ends at the scanner's limit once the task clamps it.
int32_t Saturated(int64_t value)
{
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Fills the default record, requests the task when `request` says so, and
// answers what `read` takes from the record afterwards; `missing` without
// the record.
template <class Result, class Fill, class Read>
Result Ask(Result missing, int32_t opCode, Request request, Fill&& fill, Read&& read)
{
  return twTaskFrame::Guard(missing, [&]() -> Result {
    const twTaskRecord<Scanner> record = twTaskFrame::Perform<Scanner>(kScannerTask, kDefault, opCode, request, fill);
    return record ? static_cast<Result>(read(*record)) : missing;
  });
}

// A field as it stands; nothing is requested.
template <class T>
T GetScannerField(T missing, T Scanner::*field)
{
  return Ask(missing, kNoOp, kNoRequest, [](Scanner&) {}, [field](const Scanner& r) { return r.*field; });
}

// One conversion request (no redraw) after `fill`, answering `field` as the
// task left it.
template <class Fill>
float Convert(float missing, int32_t opCode, float Scanner::*field, Fill&& fill)
{
  return Ask(missing, opCode, kNoRedraw, fill, [field](const Scanner& r) { return r.*field; });
}

float Update(float missing, int32_t opCode, float Scanner::*field)
{
  return Convert(missing, opCode, field, [](Scanner&) {});
}

using Text = char16_t[Scanner::kTextUnits];

// A text option: a text that does not fit with its terminator, or none, is
// refused and the stored one stays.
bool SetScannerText(Text Scanner::*field, const wchar_t* text)
{
  return twTaskFrame::Guard(false, [&] {
    const twTaskRecord<Scanner> record = twTaskRecord<Scanner>::Default(kScannerTask);
    return record && twTaskFrame::CopyText((*record).*field, text);
  });
}

// Holds the application lock for a scope: the lock under which the scanner
// plug-in rewrites the record's texts.
class ApplicationLock {
public:
  ApplicationLock() : held_(twApi_LockBlock() != 0) {}
  ~ApplicationLock()
  {
    if (held_)
      twApi_Unlock();
  }
  ApplicationLock(const ApplicationLock&) = delete;
  ApplicationLock& operator=(const ApplicationLock&) = delete;

private:
  bool held_;
};

// The text copied into `buffer`, which stays valid until the same getter
// runs again on the same thread.  A field without its terminator is read to
// its end.
const wchar_t* CopyTextOut(std::wstring& buffer, Text Scanner::*field)
{
  return twTaskFrame::Guard<const wchar_t*>(nullptr, [&]() -> const wchar_t* {
    // The record first, then the application lock: the kernel's calls take
    // their API lock before the application lock, never the other way, and
    // a default record lives as long as its task.
    const twTaskRecord<Scanner> record = twTaskRecord<Scanner>::Default(kScannerTask);
    if (!record)
      return nullptr;
    const ApplicationLock lock;
    const char16_t* units = (*record).*field;
    const char16_t* end = std::find(units, units + Scanner::kTextUnits, u'\0');
    buffer = twUtf16ToWide(std::u16string_view(units, static_cast<size_t>(end - units)));
    return buffer.c_str();
  });
}

}  // namespace

// Port, unit and mesh options ------------------------------------------------

// The one command that reads its request's answer: the task fails the port
// selection when no scanner is bound afterwards.
TW_TASKAPI int doSetZnvPortID(int port, int* foundPort)
{
  return twTaskFrame::Guard(0, [&] {
    if (!foundPort)
      return 0;
    const twTaskRecord<Scanner> record = twTaskRecord<Scanner>::Default(kScannerTask);
    if (!record)
      return 0;
    record->port = port;
    record->opCode = op::kSelectPort;
    if (twApi_OnTaskRequest(kScannerTask, record.get(), 0) == 0)
      return 0;
    // The port search may have settled on another port than the one asked.
    *foundPort = record->port;
    return static_cast<int>(record->scannersFound);
  });
}

TW_TASKAPI int doGetZnvPortID(void) { return GetScannerField<int32_t>(-1, &Scanner::port); }
TW_TASKAPI bool isZnvUnitInch(void) { return GetScannerField(false, &Scanner::unitInch); }
TW_TASKAPI bool doGetZnvDeleteFloater(void) { return GetScannerField(false, &Scanner::deleteFloater); }
TW_TASKAPI bool doGetZnvDeleteBadFace(void) { return GetScannerField(false, &Scanner::deleteBadFace); }
TW_TASKAPI float doGetZnvFaceAngle(void) { return GetScannerField(-1.0f, &Scanner::faceAngle); }
TW_TASKAPI float doGetZnvAspectRatio(void) { return GetScannerField(0.0f, &Scanner::aspectRatio); }

// Planes and rotary settings -------------------------------------------------

TW_TASKAPI int doGetZnvNumOfPlane(void) { return GetScannerField<int32_t>(-1, &Scanner::numOfPlane); }

// The task converts angles with the rotary resolution, so these set rotary
// mode first.
TW_TASKAPI float doSetZnvRotateStartDeg(float degrees)
{
  return Convert(0.0f, op::kRotateStart, &Scanner::rotateStartDeg, [&](Scanner& r) {
    r.rotateStartDeg = degrees;
    r.scanKind = kRotary;
  });
}

TW_TASKAPI float doSetZnvRotateEndDeg(float degrees)
{
  return Convert(0.0f, op::kRotateEnd, &Scanner::rotateEndDeg, [&](Scanner& r) {
    r.rotateEndDeg = degrees;
    r.scanKind = kRotary;
  });
}

TW_TASKAPI float doSetZnvRotatePitch(float degrees)
{
  return Convert(0.0f, op::kRotatePitch, &Scanner::rotatePitch, [&](Scanner& r) {
    r.rotatePitch = degrees;
    r.scanKind = kRotary;
  });
}

TW_TASKAPI float doSetZnvRotatePitchAdjust(int steps)
{
  return Convert(0.0f, op::kRotatePitchSteps, &Scanner::rotatePitch, [&](Scanner& r) {
    r.rotatePitchSteps = Saturated(int64_t{r.rotatePitchSteps} + steps);
    r.scanKind = kRotary;
  });
}

// Height settings, converted in whichever scan mode is set ----------------

TW_TASKAPI float doSetZnvHeightMin(float length)
{
  return Convert(0.0f, op::kHeightMin, &Scanner::heightMin, [&](Scanner& r) { r.heightMin = length; });
}

TW_TASKAPI float doSetZnvHeightMax(float length)
{
  return Convert(0.0f, op::kHeightMax, &Scanner::heightMax, [&](Scanner& r) { r.heightMax = length; });
}

TW_TASKAPI float doSetZnvHeightPitch(float length)
{
  return Convert(0.0f, op::kHeightPitch, &Scanner::heightPitch, [&](Scanner& r) { r.heightPitch = length; });
}

TW_TASKAPI float doSetZnvHeightPitchAdjust(int steps)
{
  return Convert(0.0f, op::kHeightPitchSteps, &Scanner::heightPitch, [&](Scanner& r) {
    r.heightPitchSteps = Saturated(int64_t{r.heightPitchSteps} + steps);
  });
}

TW_TASKAPI float doGetZnvHeightMin(void) { return GetScannerField(-1.0f, &Scanner::heightMin); }
TW_TASKAPI float doGetZnvHeightMax(void) { return GetScannerField(-1.0f, &Scanner::heightMax); }
TW_TASKAPI float doGetZnvHeightPitch(void) { return GetScannerField(0.0f, &Scanner::heightPitch); }

// The updates change no field: the task clamps the step and recomputes the
// length in the record's current unit.
TW_TASKAPI float doUpdateZnvHeightMin(void) { return Update(0.0f, op::kHeightMinSteps, &Scanner::heightMin); }
TW_TASKAPI float doUpdateZnvHeightMax(void) { return Update(0.0f, op::kHeightMaxSteps, &Scanner::heightMax); }
TW_TASKAPI float doUpdateZnvHeightPitch(void) { return Update(0.0f, op::kHeightPitchSteps, &Scanner::heightPitch); }

// Width settings: the task converts widths with the planar resolution --------

TW_TASKAPI float doSetZnvWidthMin(float length)
{
  return Convert(-100000.0f, op::kWidthMin, &Scanner::widthMin, [&](Scanner& r) {
    r.widthMin = length;
    r.scanKind = kPlanar;
  });
}

TW_TASKAPI float doSetZnvWidthMax(float length)
{
  return Convert(100000.0f, op::kWidthMax, &Scanner::widthMax, [&](Scanner& r) {
    r.widthMax = length;
    r.scanKind = kPlanar;
  });
}

TW_TASKAPI float doSetZnvWidthPitch(float length)
{
  return Convert(0.0f, op::kWidthPitch, &Scanner::widthPitch, [&](Scanner& r) {
    r.widthPitch = length;
    r.scanKind = kPlanar;
  });
}

// In multiples, the task first refreshes the width step multiple, so that
// the adjustment is in whole multiples of the current resolution.
TW_TASKAPI float doSetZnvWidthPitchAdjust(int steps, bool inMultiples)
{
  return twTaskFrame::Guard(0.0f, [&] {
    const twTaskRecord<Scanner> record = twTaskRecord<Scanner>::Default(kScannerTask);
    if (!record)
      return 0.0f;
    int64_t change = steps;
    if (inMultiples) {
      record->opCode = op::kWidthStepMultiple;
      twTaskFrame::Submit(kScannerTask, record.get(), 0);
      change *= record->widthPitchUnit;
    }
    record->widthPitchSteps = Saturated(record->widthPitchSteps + change);
    record->opCode = op::kWidthPitchSteps;
    twTaskFrame::Submit(kScannerTask, record.get(), 0);
    return record->widthPitch;
  });
}

TW_TASKAPI float doGetZnvWidthMin(void) { return GetScannerField(-100000.0f, &Scanner::widthMin); }
TW_TASKAPI float doGetZnvWidthMax(void) { return GetScannerField(100000.0f, &Scanner::widthMax); }
TW_TASKAPI float doGetZnvWidthPitch(void) { return GetScannerField(0.0f, &Scanner::widthPitch); }

TW_TASKAPI float doUpdateZnvWidthMin(void) { return Update(-1.0f, op::kWidthMinSteps, &Scanner::widthMin); }
TW_TASKAPI float doUpdateZnvWidthMax(void) { return Update(-1.0f, op::kWidthMaxSteps, &Scanner::widthMax); }
TW_TASKAPI float doUpdateZnvWidthPitch(void) { return Update(0.0f, op::kWidthPitchSteps, &Scanner::widthPitch); }

// Time estimates ---------------------------------------------------------------

TW_TASKAPI int doZnvRotateEstimateTime(void)
{
  return Ask<int>(0, op::kEstimateTime, kNoRedraw, [](Scanner& r) { r.scanKind = kRotary; },
                  [](const Scanner& r) { return r.estimatedSeconds; });
}

// The task's planar estimate covers every plane's scanning; moving to each
// plane comes on top.  The quiet flag silences only this one estimate.
TW_TASKAPI int doZnvPlanarEstimateTime(bool quiet)
{
  return Ask<int>(
      0, op::kEstimateTime, kNoRedraw,
      [&](Scanner& r) {
        r.scanKind = kPlanar;
        r.quietEstimate = quiet ? 1 : 0;
      },
      [](Scanner& r) {
        r.quietEstimate = 0;
        return Saturated(int64_t{r.estimatedSeconds} + int64_t{kSecondsPerPlane} * r.numOfPlane);
      });
}

// Scan file and dump settings --------------------------------------------------

TW_TASKAPI bool doGetZNVAutoSaveInOriginalFileFormat(void)
{
  return GetScannerField(false, &Scanner::autoSaveInOriginalFileFormat);
}
TW_TASKAPI bool isZnvSmartWidthSetting(void) { return GetScannerField(false, &Scanner::smartWidthSetting); }
TW_TASKAPI bool isZnvDeleteDumppedModel(void) { return GetScannerField(false, &Scanner::deleteDumppedModel); }

TW_TASKAPI bool doSetZnvDumpFileName(const wchar_t* name) { return SetScannerText(&Scanner::dumpFileName, name); }
TW_TASKAPI bool doSetZnvFilePath(const wchar_t* folder) { return SetScannerText(&Scanner::filePath, folder); }
TW_TASKAPI bool doSetZnvFileBaseFileName(const wchar_t* name)
{
  return SetScannerText(&Scanner::fileBaseFileName, name);
}

TW_TASKAPI const wchar_t* doGetZNVDumpFileName(void)
{
  thread_local std::wstring text;
  return CopyTextOut(text, &Scanner::dumpFileName);
}

TW_TASKAPI const wchar_t* doGetZnvFilePath(void)
{
  thread_local std::wstring text;
  return CopyTextOut(text, &Scanner::filePath);
}

TW_TASKAPI const wchar_t* doGetZnvFileBaseFileName(void)
{
  thread_local std::wstring text;
  return CopyTextOut(text, &Scanner::fileBaseFileName);
}

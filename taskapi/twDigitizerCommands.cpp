// The digitizer commands that a table row cannot state: the double scans,
// which wait for the first run before the second; the getters; the two
// texts, which may be refused; the focus start handed to the host through
// a kernel flag; and the auto-exposure switch, which the digitizer does not
// have.  Every command takes the digitizer task's id from its caller, so
// one body serves all of them.  The rest of the family is in the command
// table.

#include "twTaskApi.h"
#include "twTaskDataHalvikControl.h"
#include "twTaskFrame.h"

#include <span>

namespace {

using Halvik = twTaskDataHalvikControl;

// Long flag in which the host shows the focus start.
constexpr int kFocusStartFlag = 0x22001;
// The first run needs a moment before its end can be polled; then the
// digitizer is polled often, because the second run should follow closely.
constexpr int kFirstScanPauseMilliseconds = 1000;
constexpr int kScanPollMilliseconds = 100;

twTaskRecord<Halvik> Defaults(int taskId) { return twTaskRecord<Halvik>::Default(taskId); }

// Two scans in a row: the first with the record's own laser settings, the
// second with the caller's.  The caller's settings are for that one run
// only: the record gets its own back on every path, an exception from the
// kernel included.  An abort while the first run goes ends the command
// before the second request.
bool DoubleScan(int taskId, bool firstScanNew, int laserStrength, int ccdGain)
{
  return twTaskFrame::Guard(false, [&] {
    const twTaskRecord<Halvik> record = Defaults(taskId);
    if (!record)
      return false;
    record->opCode = twHalvikOp::kScanTriangulate;
    record->scanNew = firstScanNew;
    if (!twTaskFrame::RequestAndWait(taskId, record.get(), kFirstScanPauseMilliseconds, kScanPollMilliseconds))
      return false;

    struct Restore {
      Halvik& record;
      const int32_t laserStrength = record.laserStrength;
      const int32_t ccdGain = record.ccdGain;
      ~Restore()
      {
        record.laserStrength = laserStrength;
        record.ccdGain = ccdGain;
      }
    } restore{*record};
    record->laserStrength = laserStrength;
    record->ccdGain = ccdGain;
    record->scanNew = true;
    twTaskFrame::Submit(taskId, record.get(), 1);
    return true;
  });
}

// The getters read the default record; nothing runs.
template <class Result, class Read>
Result GetHalvik(int taskId, Read&& read)
{
  return twTaskFrame::Guard(Result{}, [&] {
    return twTaskFrame::Query<Result, Halvik>(
        taskId, twTaskFrame::Source::kDefault, twTaskFrame::kNoOp, twTaskFrame::kNoRequest, [](Halvik&) {}, read);
  });
}

using HalvikTextField = std::span<char16_t> (*)(Halvik&);

// A text that does not fit its array with its terminating zero, or no text
// at all, is refused and the stored one stays.
bool SetHalvikText(int taskId, HalvikTextField field, const wchar_t* text)
{
  return twTaskFrame::Guard(false, [&] {
    const twTaskRecord<Halvik> record = Defaults(taskId);
    if (!record)
      return false;
    const std::span<char16_t> units = field(*record);
    return twTaskFrame::CopyText(units.data(), units.size(), text);
  });
}

}  // namespace

TW_TASKAPI bool doHalvikDoubleScanTriangulate(int taskId, int laserStrength, int ccdGain)
{
  return DoubleScan(taskId, true, laserStrength, ccdGain);
}

TW_TASKAPI bool doHalvikDoubleRescanTriangulate(int taskId, int laserStrength, int ccdGain)
{
  return DoubleScan(taskId, false, laserStrength, ccdGain);
}

TW_TASKAPI int doGetHalvikZoomValue(int taskId)
{
  return GetHalvik<int>(taskId, [](const Halvik& r) { return r.zoomValue; });
}

TW_TASKAPI float doGetHalvikRefDistance(int taskId)
{
  return GetHalvik<float>(taskId, [](const Halvik& r) { return static_cast<float>(r.refDistance); });
}

TW_TASKAPI int doGetHalvikLaserStrength(int taskId)
{
  return GetHalvik<int>(taskId, [](const Halvik& r) { return r.laserStrength; });
}

TW_TASKAPI int doGetHalvikCCDGain(int taskId)
{
  return GetHalvik<int>(taskId, [](const Halvik& r) { return r.ccdGain; });
}

TW_TASKAPI bool isHalvikContinuousMonitor(int taskId)
{
  return GetHalvik<bool>(taskId, [](const Halvik& r) { return r.continuousMonitor; });
}

TW_TASKAPI bool isHalvikTurnTableEnabled(int taskId)
{
  return GetHalvik<bool>(taskId, [](const Halvik& r) { return r.turnTableEnabled; });
}

// The digitizer has no automatic exposure: hosts that offer the switch are
// told it did not take, whatever the task.
TW_TASKAPI bool doSetHalvikColorAE(int /*taskId*/, bool /*on*/) { return false; }

TW_TASKAPI bool doSetHalvikBaseDirectory(int taskId, const wchar_t* folder)
{
  return SetHalvikText(taskId, [](Halvik& r) { return std::span<char16_t>(r.baseDirectory); }, folder);
}

TW_TASKAPI bool doSetHalvikBaseFileName(int taskId, const wchar_t* name)
{
  return SetHalvikText(taskId, [](Halvik& r) { return std::span<char16_t>(r.baseFileName); }, name);
}

TW_TASKAPI bool doResetHalvikFocusStart(int taskId)
{
  return twTaskFrame::Guard(false, [&] {
    const twTaskRecord<Halvik> record = Defaults(taskId);
    return record && twTaskFrame::SetLongFlag(kFocusStartFlag, record->focusStart);
  });
}

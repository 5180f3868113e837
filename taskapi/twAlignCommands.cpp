// The alignment and merge commands that a table row cannot state: the two
// one-button sequences, the abort of the last alignment pass, the refresh
// rate (a kernel flag), the merge set-up (a flag and a record), and the
// merge options that refuse values the merge cannot take.  The rest of the
// family is in the command table.
//
// The one-button sequences fix every alignment and merge option they rely
// on, so that a scan page run does not depend on what the user last chose;
// the merge's edge confidence follows the number of planar frames of the
// scan.  They obtain all three records before they change a flag or a
// field: a missing merge task (none of our modules registers one) leaves
// everything as it was.

#include "twTaskApi.h"
#include "twTaskDataAlignMesh.h"
#include "twTaskDataMergeMesh.h"
#include "twTaskDataOstrelZnvControl.h"
#include "twTaskFrame.h"
#include "twTaskIds.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kAlignTask = 0x201C;
constexpr int kMergeTask = 0x201D;
using twTaskIds::kScannerTask;

// Long flag: a mode the alignment task reads.
constexpr int kAlignModeFlag = 0x2100A;
// Long flag: alignment iterations between view refreshes.
constexpr int kRefreshRateFlag = 0x21007;
// Float flag: the merge tolerance as a factor of the mean edge length.
constexpr int kMergeResolutionFlag = 0x44011;
constexpr float kOneButtonResolution = 0.6f;

// The abort makes the running task stop; a kernel that has not come free
// after this many polls holds something the undo must not run against.
constexpr int kAbortPolls = 60;
// The global alignment needs this long to get going before the first poll
// means anything.
constexpr int kGlobalAlignSettleMilliseconds = 15000;

using Align = twTaskDataAlignMesh;
using Merge = twTaskDataMergeMesh;
using Scanner = twTaskDataOstrelZnvControl;

// More planar frames overlap more: the merge may trust edges farther in.
int32_t EdgeConfidenceRange(int32_t planes)
{
  if (planes >= 5)
    return 20;
  return planes == 4 ? 10 : 5;
}

// Settings that the merge set-up and both sequences share.
void SetMergeCleanUp(Merge& r)
{
  r.removeSliver = true;
  r.smoothSliver = false;
  r.removeFloater = true;
  r.fillHoleEdge = true;
  r.removeOriginal = true;
  r.ignoreColor = 1;
}

enum class AfterRequest { kWaitForEnd, kReturn };

// The one-button sequences.  `callerSwitch` is null for the first, which
// also fills holes; the second leaves that to the host and passes the
// caller's two values on.
bool GlobalAlignMerge(AfterRequest after, const bool* callerSwitch, int callerValue)
{
  twTaskRecord<Align> align = twTaskRecord<Align>::Default(kAlignTask);
  if (!align)
    return false;
  twTaskRecord<Merge> merge = twTaskRecord<Merge>::Default(kMergeTask);
  if (!merge)
    return false;
  const twTaskRecord<Scanner> scanner = twTaskRecord<Scanner>::Default(kScannerTask);
  if (!scanner)
    return false;

  twApi_SetLongFlag(kAlignModeFlag, 0);
  twApi_SetLongFlag(kRefreshRateFlag, 10);
  twApi_SetFloatFlag(kMergeResolutionFlag, kOneButtonResolution);

  align->iterationCount = 60;
  align->icpMethod = 0;
  align->convergenceRate = 0.004f;
  align->useBoundaryPoint = false;
  align->ignoreNormal = false;
  align->searchMode = 2;
  align->searchRange = 3.0f;
  align->sampleRate = 0.4f;

  SetMergeCleanUp(*merge);
  merge->dontFillLargeHole = 0;
  if (callerSwitch) {
    merge->callerSwitch = *callerSwitch;
    merge->callerValue = callerValue;
  } else {
    merge->fillHole = true;
  }
  merge->edgeConfidenceRange = EdgeConfidenceRange(scanner->numOfPlane);

  if (!twTaskFrame::WaitUntilIdle())
    return false;
  align->globalConvergenceMode = 0;
  align->opCode = twAlignOp::kGlobalWithMerge;
  twTaskFrame::Submit(kAlignTask, align.get(), twTaskFrame::kNoRedraw.flag);
  if (after == AfterRequest::kReturn)
    return true;
  twApi_Sleep(kGlobalAlignSettleMilliseconds);
  return twTaskFrame::WaitUntilIdle();
}

// A merge option that only takes 0 to 3.
template <class Member>
bool SetMergeChoice(Member member, int value)
{
  if (value < 0 || value > 3)
    return false;
  return twTaskFrame::Guard(false, [&] {
    return twTaskFrame::Run<Merge>(kMergeTask, twTaskFrame::Source::kDefault, twTaskFrame::kNoOp,
                                   twTaskFrame::kNoRequest, [&](Merge& r) { r.*member = value; });
  });
}

}  // namespace

TW_TASKAPI bool doMeshICPAbortLast(void)
{
  return twTaskFrame::Guard(false, [] {
    twTaskRecord<Align> align = twTaskRecord<Align>::Default(kAlignTask);
    if (!align)
      return false;
    if (!twTaskFrame::AbortThenWait(kAbortPolls))
      return false;
    align->opCode = twAlignOp::kUndoLast;
    twTaskFrame::Submit(kAlignTask, align.get(), twTaskFrame::kRedraw.flag);
    return true;
  });
}

TW_TASKAPI bool doOneButtonGlobalAlignMerge(void)
{
  return twTaskFrame::Guard(false, [] { return GlobalAlignMerge(AfterRequest::kWaitForEnd, nullptr, 0); });
}

TW_TASKAPI bool doOneButtonGlobalAlignMerge2(bool callerSwitch, int callerValue)
{
  return twTaskFrame::Guard(false, [&] { return GlobalAlignMerge(AfterRequest::kReturn, &callerSwitch, callerValue); });
}

TW_TASKAPI bool doSetICPRefreshRate(int iterations)
{
  return twTaskFrame::Guard(false, [&] { return twTaskFrame::SetLongFlag(kRefreshRateFlag, iterations); });
}

TW_TASKAPI bool doOneButtonMergeSetup(void)
{
  return twTaskFrame::Guard(false, [] {
    twTaskRecord<Merge> merge = twTaskRecord<Merge>::Default(kMergeTask);
    if (!merge)
      return false;
    twApi_SetFloatFlag(kMergeResolutionFlag, kOneButtonResolution);
    SetMergeCleanUp(*merge);
    merge->dontFillLargeHole = 1;
    merge->edgeConfidenceRange = 5;
    return true;
  });
}

TW_TASKAPI bool doSetMergeVolumeEdgeConfidenceRange(float range)
{
  // Truncating a value outside the int32 range (or a NaN) is undefined:
  // such a range is refused, not stored as whatever the conversion gives.
  const double whole = std::trunc(static_cast<double>(range));
  if (!std::isfinite(whole) || whole < static_cast<double>(INT32_MIN) || whole > static_cast<double>(INT32_MAX))
    return false;
  return twTaskFrame::Guard(false, [&] {
    return twTaskFrame::Run<Merge>(kMergeTask, twTaskFrame::Source::kDefault, twTaskFrame::kNoOp,
                                   twTaskFrame::kNoRequest,
                                   [&](Merge& r) { r.edgeConfidenceRange = static_cast<int32_t>(whole); });
  });
}

TW_TASKAPI bool doSetMergeColorMethod(int method) { return SetMergeChoice(&Merge::colorMethod, method); }

TW_TASKAPI bool doSetMergeStyle(int style) { return SetMergeChoice(&Merge::mergeStyle, style); }

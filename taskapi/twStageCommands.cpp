// The profile sensor and motion stage commands that a table row cannot
// state: the per-axis settings, which refuse an axis the stage does not
// have, and the actions, which answer whether the kernel took the request
// rather than only whether the record was there.  The option commands of
// both devices are in the command table.

#include "twTaskApi.h"
#include "twTaskDataLumetraPS2800Control.h"
#include "twTaskDataMotionStager0.h"
#include "twTaskFrame.h"

namespace {

using Sensor = twTaskDataLumetraPS2800Control;
using Stage = twTaskDataMotionStager0;

// Obtains and fills the record as every command does, then requests with
// redraw and answers the request's own result: a device that cannot start
// (no sensor on the bus, a stage that refuses) shows up as false to the
// host.
template <class Record, class Fill>
bool RequestAnswered(twTaskFrame::Source source, int32_t opCode, Fill&& fill)
{
  return twTaskFrame::Guard(false, [&] {
    const twTaskRecord<Record> record =
        twTaskFrame::Perform<Record>(Record::kTaskId, source, opCode, twTaskFrame::kNoRequest, fill);
    return record && twApi_OnTaskRequest(Record::kTaskId, record.get(), twTaskFrame::kRedraw.flag) != 0;
  });
}

// The samplings that go on after the command returns run on the worker
// thread, from the copy it takes of the new record.
bool Sample(int32_t opCode)
{
  return RequestAnswered<Sensor>(twTaskFrame::Source::kNew, opCode, [](Sensor& r) { r.runMode = 1; });
}

bool IsAxis(int axis) { return axis >= 0 && axis < Stage::kAxisCount; }

// An axis outside the three would write past the arrays into the fields
// after them: refused before the record is asked for, so nothing changes.
bool SetPerAxis(float (Stage::*array)[Stage::kAxisCount], int axis, float value)
{
  if (!IsAxis(axis))
    return false;
  return twTaskFrame::Guard(false, [&] {
    return twTaskFrame::Run<Stage>(Stage::kTaskId, twTaskFrame::Source::kDefault, twTaskFrame::kNoOp,
                                   twTaskFrame::kNoRequest, [&](Stage& r) { (r.*array)[axis] = value; });
  });
}

bool StageAction(int32_t opCode)
{
  return RequestAnswered<Stage>(twTaskFrame::Source::kDefault, opCode, [](Stage&) {});
}

// The stage task would drive an axis it does not have: refused, nothing
// requested, the stored axis kept.
bool AxisAction(int axis, int32_t opCode)
{
  if (!IsAxis(axis))
    return false;
  return RequestAnswered<Stage>(twTaskFrame::Source::kDefault, opCode, [&](Stage& r) { r.axis = axis; });
}

}  // namespace

TW_TASKAPI bool doLumetraPSContinuousTimedSample(void) { return Sample(twLumetraPS2800Op::kContinuousTimedSample); }
TW_TASKAPI bool doLumetraPSContinuousStartSample(void) { return Sample(twLumetraPS2800Op::kContinuousStartSample); }
TW_TASKAPI bool doLumetraPSPollStartSample(void) { return Sample(twLumetraPS2800Op::kPollStartSample); }
TW_TASKAPI bool doLumetraPSPollTimedSample(void) { return Sample(twLumetraPS2800Op::kPollTimedSample); }

// One profile, taken in the caller's thread: the new record keeps the run
// mode it came with.
TW_TASKAPI bool doLumetraPSOneShotSample(void)
{
  return RequestAnswered<Sensor>(twTaskFrame::Source::kNew, twLumetraPS2800Op::kOneShotSample, [](Sensor&) {});
}

TW_TASKAPI bool doSetMotionStagger0VEL(int axis, float value) { return SetPerAxis(&Stage::velocity, axis, value); }
TW_TASKAPI bool doSetMotionStagger0ACC(int axis, float value) { return SetPerAxis(&Stage::acceleration, axis, value); }
TW_TASKAPI bool doSetMotionStagger0MoveAmt(int axis, float value) { return SetPerAxis(&Stage::moveAmount, axis, value); }
TW_TASKAPI bool doSetMotionStagger0JogAmt(int axis, float value) { return SetPerAxis(&Stage::jogAmount, axis, value); }

TW_TASKAPI bool doMotionStagger0ConnectLLT(void) { return StageAction(twMotionStager0Op::kConnectSensor); }
TW_TASKAPI bool doMotionStagger0DisconnectLLT(void) { return StageAction(twMotionStager0Op::kDisconnectSensor); }
TW_TASKAPI bool doMotionStagger0StartSCan(void) { return StageAction(twMotionStager0Op::kStartScan); }
TW_TASKAPI bool doMotionStagger0Move(int axis) { return AxisAction(axis, twMotionStager0Op::kMove); }
TW_TASKAPI bool doMotionStagger0Jog(int axis, bool direction)
{
  return AxisAction(axis, direction ? twMotionStager0Op::kJogForward : twMotionStager0Op::kJogBackward);
}
TW_TASKAPI bool doMotionStagger0Stop(void) { return StageAction(twMotionStager0Op::kStop); }

// The control mesh and quick surface command that a table row cannot
// state: it refuses an argument.  The rest of the family is in the command
// table.

#include "twTaskApi.h"
#include "twTaskDataQuickSurface.h"
#include "twTaskFrame.h"

namespace {

constexpr int kQuickSurfaceTask = twTaskDataQuickSurface::kTaskId;

}  // namespace

TW_TASKAPI bool doSetQLODLoop(int index, int count)
{
  // The record holds ten loop counts; any other index would write into the
  // fields after them.  Refused before the record is asked for, so nothing
  // changes.
  if (index < 0 || index >= twTaskDataQuickSurface::kLoopCount)
    return false;
  return twTaskFrame::Guard(false, [&] {
    return twTaskFrame::Run<twTaskDataQuickSurface>(kQuickSurfaceTask, twTaskFrame::Source::kDefault,
                                                    twTaskFrame::kNoOp, twTaskFrame::kNoRequest,
                                                    [&](twTaskDataQuickSurface& r) { r.loop[index] = count; });
  });
}

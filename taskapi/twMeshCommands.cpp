// The two sculpt-offset sequences: several runs of the smoothing and
// sculpting tasks, each waited for before the next is asked for.  The rest
// of the mesh family is in the command table.
//
// Both sequences obtain and test their two records before they change
// either.  The smoothing values they store stay in the smoothing task's
// default record, where later smoothing runs and the brushes find them.
// The sculpt record is held from the moment it is made, so it is freed
// however the sequence ends.  A wait that the user ends with the abort
// flag ends the sequence: nothing more is requested, and the answer is
// false.

#include "twTaskApi.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskFrame.h"

namespace {

constexpr int32_t kMeshes = 0x12000000;

// Smoothing of positions by the plain Laplacian step, without backup or
// weights; the operation picks the vertices.
void PlainPositionSmoothing(twTaskDataSmoothMesh& smooth, int32_t opCode, int32_t iterations)
{
  smooth.targetKind = kMeshes;
  smooth.opCode = opCode;
  smooth.smoothedQuantity = 0;
  smooth.positionMethod = 0;
  smooth.iterationCount = iterations;
  smooth.useBackup = false;
  smooth.weighted = false;
}

// The two sculpt-offset sequences: a new sculpt record and the smoother's
// default record, requested in turn; neither starts unless both are there.
template <class Steps>
bool SculptAndSmooth(Steps steps)
{
  return twTaskFrame::Guard(false, [&] {
    const auto sculpt = twTaskRecord<twTaskDataSculptMesh>::New(twTaskDataSculptMesh::kTaskId);
    const auto smooth = twTaskRecord<twTaskDataSmoothMesh>::Default(twTaskDataSmoothMesh::kTaskId);
    return sculpt && smooth && steps(*sculpt, *smooth);
  });
}

}  // namespace

TW_TASKAPI bool doSculptOffsetSelectedMesh(void)
{
  return SculptAndSmooth([](twTaskDataSculptMesh& sculpt, twTaskDataSmoothMesh& smooth) {
    // Smooth the positions first, then the normals the offset will follow.
    PlainPositionSmoothing(smooth, 1, 5);
    if (!twTaskFrame::RequestAndWait(twTaskDataSmoothMesh::kTaskId, &smooth))
      return false;
    smooth.smoothedQuantity = 1;
    if (!twTaskFrame::RequestAndWait(twTaskDataSmoothMesh::kTaskId, &smooth))
      return false;
    sculpt.targetKind = kMeshes;
    sculpt.opCode = 0;
    sculpt.scope = 1;
    sculpt.direction = 10;
    return twTaskFrame::RequestAndWait(twTaskDataSculptMesh::kTaskId, &sculpt);
  });
}

TW_TASKAPI bool doSculptOffsetSmoothSelectedMesh(void)
{
  return SculptAndSmooth([](twTaskDataSculptMesh& sculpt, twTaskDataSmoothMesh& smooth) {
    // Select the faces whose vertices lie outside the control band, then
    // smooth just those.
    sculpt.direction = 12;
    if (!twTaskFrame::RequestAndWait(twTaskDataSculptMesh::kTaskId, &sculpt))
      return false;
    PlainPositionSmoothing(smooth, 3, 50);
    return twTaskFrame::RequestAndWait(twTaskDataSmoothMesh::kTaskId, &smooth);
  });
}

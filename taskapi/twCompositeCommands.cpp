// The scan-file merge: two scans read from scan files joined into one mesh
// and triangulated again.  The composite-surface commands are in the
// command table.
//
// The sequence asks four tasks in turn.  All four records are obtained and
// tested first, so that a missing task (the triangulation is registered by
// no module of this system) leaves the scene as it was, instead of showing
// every object and merging the meshes before the sequence gives up.

#include "twTaskApi.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataPointCloudTriangulate.h"
#include "twTaskDataTreeUpdate.h"
#include "twTaskFrame.h"

namespace {

// Merges exactly two selected meshes: the points of one that lie inside the
// other's extent in x and y go, and the two become one mesh.
constexpr int32_t kMergeTwoMeshes = 7;
constexpr int32_t kWholeMeshes = 0;
constexpr int32_t kMergedScan = 3;

}  // namespace

TW_TASKAPI bool doMergeVRDScan(void)
{
  return twTaskFrame::Guard(false, [] {
    using Triangulate = twTaskDataPointCloudTriangulate;
    const auto tree = twTaskRecord<twTaskDataTreeUpdate>::Default(twTaskDataTreeUpdate::kTaskId);
    const auto selection = twTaskRecord<twTaskDataMeshSelection>::Default(twTaskDataMeshSelection::kTaskId);
    const auto copy = twTaskRecord<twTaskDataCopyMesh>::Default(twTaskDataCopyMesh::kTaskId);
    const auto triangulate = twTaskRecord<Triangulate>::Default(Triangulate::kTaskId);
    if (!tree || !selection || !copy || !triangulate)
      return false;

    if (!doSetShowAll(false) || !doSelectAllMesh(false))
      return false;
    copy->opCode = kMergeTwoMeshes;
    copy->selectionMode = kWholeMeshes;
    twTaskFrame::Submit(twTaskDataCopyMesh::kTaskId, copy.get(), twTaskFrame::kNoRedraw.flag);
    // The merged mesh is a new object: select again so the triangulation
    // finds it.
    if (!doSelectAllMesh(false))
      return false;
    // Only the scope and the structure: every other triangulation option
    // stays as the host left it.
    triangulate->source = kMergedScan;
    triangulate->option = Triangulate::kXYPlaneDelaunay;
    twTaskFrame::Submit(Triangulate::kTaskId, triangulate.get(), twTaskFrame::kRedraw.flag);
    return true;
  });
}

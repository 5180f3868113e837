#pragma once
// The record of the mesh alignment task (0x201C): iterative closest points
// between pairs of meshes and the global alignment of the selected meshes.
// The alignment tools and the task command library fill the task's default
// record; new records are copies of it.
//
// Operation codes in the header: 0 marker alignment, 1 one pairwise pass,
// 2 blend overlaps, 3 one global iteration, 4 global alignment with merge,
// 5 finish, 6 undo the last pass, 7 forget the alignment of the selected
// meshes, 8 forget all of it, 13 set-up.  The task itself acts on 1, 2, 3,
// 7 and 8; the others are for the alignment tools.
//
// The alignment tools name three fields by their role in the tools' loop:
// the mode word after the operation code is `globalConvergenceMode` (5
// keeps the loop going), the loop's pass limit ("Iteration") is
// `iterationCount`, and the float copied into the pairwise search factor
// (float flag 0x4400F) is `searchRange`.

#include "twTaskData.h"

namespace twAlignOp {
enum Code : int32_t {
  kMarkerAlign = 0,
  kPairwise = 1,
  kBlendOverlaps = 2,
  kGlobal = 3,
  kGlobalWithMerge = 4,
  kFinish = 5,
  kUndoLast = 6,
  kForgetSelected = 7,
  kForgetAll = 8,
  kSetup = 13,
};
}  // namespace twAlignOp

class twTaskDataAlignMesh : public twTaskData {
public:
  twTaskDataAlignMesh()
  {
    targetKind = -1;
    opCode = twAlignOp::kPairwise;
  }

  // When the global operation has converged: 0 by the change of each mesh's
  // error, 1 / 2 / 3 by an error of at most 0.5 / 0.6 / 0.75; any other
  // value never converges (5 also keeps the alignment tool iterating).
  int32_t globalConvergenceMode = 0;
  // Correspondences ignore the normals.
  bool ignoreNormal = false;
  // Change of a mesh's error below which it counts as converged (mode 0).
  float convergenceRate = 0.01f;
  // The mesh that the pairwise operation moves; -1 none.
  int32_t alignMeshIndex = 0;
  // Correspondences may end on boundary vertices of the partner mesh.
  bool useBoundaryPoint = false;
  // 0 vertices spread over normal directions, 1 random; other: no sample.
  int32_t samplingMethod = 1;
  // Fraction of the moving mesh's vertices sampled in each pass.
  float sampleRate = 0.2f;
  // Percentage of the farthest pairs dropped in each pass.
  int32_t trimPercent = 3;
  // Global iterations the alignment tool runs; the task does not read it.
  int32_t iterationCount = 3;
  // 0 point-to-plane, 1 point-to-point.
  int32_t icpMethod = 0;
  // 2: use `searchRange`.  Not read by the task.
  int32_t searchMode = 2;
  // Search-distance factor of the global operation.
  float searchRange = 50.0f;
};

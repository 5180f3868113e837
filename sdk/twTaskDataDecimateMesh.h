#pragma once
// The record of the mesh decimation task (0x2012).  One record carries both
// the choice of meshes and the method; the same task also converts between
// a remaining percentage and a remaining face count for the user interface.
// New records are copies of the task's default record, so the method, the
// boundary option and the loop count set on the default record reach every
// later run.

#include "twTaskData.h"

// The operation codes by name, for the task and for its requesters.  Any
// other code decimates like kDecimate.
namespace twDecimateOp {
enum Code : int32_t {
  kDecimate = 0,
  kPercentToFaceCount = 1,
  // As kPercentToFaceCount, and the count is also posted to the host.
  kPercentToFaceCountWithMessage = 2,
  kFaceCountToPercent = 3,
  kFaceCountToPercentWithMessage = 4,
};
}  // namespace twDecimateOp

// What `scope` chooses.
namespace twDecimateScope {
enum Code : int32_t {
  kAllMeshes = 0,
  kSelectedMeshes = 1,
  kOneMesh = 2,  // the mesh `meshIndex`
  kSelectedFaces = 3,
};
}  // namespace twDecimateScope

class twTaskDataDecimateMesh : public twTaskData {
public:
  twTaskDataDecimateMesh() = default;

  int32_t scope = twDecimateScope::kAllMeshes;
  int32_t meshIndex = 0;
  // Hole boundary vertices stay where they are.
  bool lockBoundary = false;
  // Read by no method; kept because requesters set it.
  int32_t loopCount = 1;
  // 1: the target is `faceCount`, 0: `percent`.  Read by no method.
  int32_t useFaceCount = 0;
  // 0 three faces, 1 four faces, 2 both, 3 edge length, 4 small-edge
  // contraction, 5 blunt-angle contraction, 9 quadric, 11 remove slivers,
  // 12 polygon decimation, 13 combined with hole filling, 14 combination for
  // large models; 6, 7, 8, 10 and any other code run nothing and fail.
  int32_t method = 3;
  // Share of faces to keep, in percent.
  float percent = 100.0f;
  // Faces to keep; also the answer of the conversions.
  int32_t faceCount = 0;
  // Methods 4 and 5: the edge length, or the corner-direction dot limit.
  float contractLimit = 0.0f;
  // Method 11.
  float sliverResolution = 0.0f;
  // Methods 4 and 5: smallest cosine allowed between a face normal and the
  // mean normal around an edge; -1 turns the test off.
  float flatnessLimit = -1.0f;
};

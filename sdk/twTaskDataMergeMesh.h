#pragma once
// The record of the volumetric merge of aligned scans (task 0x201D).  No
// module of ours registers the task; this is the layout that its requesters
// (the task command library, the merge and global-alignment tools) fill,
// for whoever registers it.  Every field starts at zero.
//
// Operation codes in the header: 0 volumetric merge, 1 estimate the merge,
// 2 add a virtual box scan.

#include "twTaskData.h"

namespace twMergeOp {
enum Code : int32_t {
  kMerge = 0,
  kEstimate = 1,
  kAddVirtualBoxScan = 2,
};
}  // namespace twMergeOp

class twTaskDataMergeMesh : public twTaskData {
public:
  twTaskDataMergeMesh() = default;

  // 0 meshes, 1 structured points, 2 unstructured points.
  int32_t mergeInput = 0;
  // 0 to 3.
  int32_t mergeStyle = 0;
  // 0 or 1.
  int32_t ignoreColor = 0;
  // 0 to 3.
  int32_t colorMethod = 0;
  bool addBoxFace = false;
  int32_t edgeConfidenceRange = 0;
  int32_t rampScale = 0;
  // The merge tolerance: the tools set it to a factor (float flag 0x44011)
  // of the meshes' mean edge length.
  float volumeResolution = 0.0f;
  bool removeOriginal = false;
  bool removeSliver = false;
  bool smoothSliver = false;
  bool removeFloater = false;
  bool fillHoleEdge = false;
  bool fillHole = false;
  // Two options that only the scan page's one-button merge passes on.
  bool callerSwitch = false;
  int32_t callerValue = 0;
  int32_t dontFillLargeHole = 0;
  int32_t ballRadius = 0;
};

#pragma once
// The record of the control-mesh morphing task (0x202C), registered by
// twMesh.  The header's operation code is the vertex scope: 0 none (only
// the control-mesh build runs), 1 the source mesh, 2 the selected vertices,
// 3 the vertices of the selected faces; a scope above 4 fails the run.
// `operation` then chooses what is done: 0 create tentacles, 1 remove them,
// 2 attach and relax, 3 relax, 4 move onto the tentacles, 5 snap, 7 relax
// and move, 9 control mesh from the mesh, 10 clone colours, 11 clone
// per-vertex input UV, 12 clone face UV input to output, 13 clone face UV
// input to input, 14 clone UV layer, 15 compute displacement, 16 turn
// control meshes back into plain meshes.  New records are copies of the
// default record, which the option commands edit.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataCMeshMorph : public twTaskData {
public:
  static constexpr int kTaskId = 0x202C;

  twTaskDataCMeshMorph() { targetKind = 0x12000000; }

  int32_t operation = 0;
  // How tentacles are improved after attaching: 0 not at all, 1 closest
  // point, 2 relaxation, 3 ray tracing.
  uint32_t refineMode = 1;
  uint16_t reserved16 = 0;
  // Attaching looks along the vertex normal first.
  bool trustNormal = true;
  // The UV and displacement operations also store the signed distances.
  bool computeDisplacement = false;
  // Kept for the requesters that set it; the task does not read it.
  bool keepCorrespondencePoints = false;
  uint32_t refinePasses = 3;
  uint32_t reserved32 = 0;
};

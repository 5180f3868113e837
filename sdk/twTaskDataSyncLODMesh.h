#pragma once
// The record of the level-of-detail synchronisation task (0x202E),
// registered by twAdvMesh.  The header alone: the operation code chooses
// what travels down a chain (0 positions, colours and constrained points
// with the texture coordinates, 1 texture coordinates, 2 the texture and
// the UV layers' tables), the target kind which meshes start a walk
// (0x1A000000 for control meshes).  New records are copies of the default
// record.

#include "twTaskData.h"

class twTaskDataSyncLODMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x202E;

  twTaskDataSyncLODMesh() { targetKind = 0x12000000; }
};

#pragma once
// What the smoothing (0x200C) saw when the mesh deletion's region
// replacement ran it, as a test module stands it in (DeletePeerPlugin.cpp),
// one log per loaded copy, handed out through its "DeletePeerLog" export.

#include <vector>

struct DeletePeerRequest {
  int taskId = 0;
  int opCode = 0;
  int positionMethod = 0;
  int smoothedQuantity = -1;
  int iterations = 0;
  bool weighted = false;
  // Float flag 0x44000 during the run.
  float strength = 0.0f;
  // Live and selected faces of the watched mesh as the run began.
  int liveFaces = -1;
  int selectedFaces = -1;
  // Selected holes of every mesh as the run began.
  int selectedHoles = -1;
};

class DeletePeerLog {
public:
  std::vector<DeletePeerRequest> requests;
  // The mesh whose faces are counted.
  int watchedMesh = 1;
  // The run of this task id throws, after logging.
  int throwingTask = 0;
};

#pragma once
// What the peer tasks of the mesh deletion saw: the face feature selection
// (0x2003) and the smoothing (0x200C) as a test module stands them in
// (DeletePeerPlugin.cpp), one log per loaded copy, handed out through its
// "DeletePeerLog" export.

#include <vector>

struct DeletePeerRequest {
  int taskId = 0;
  int opCode = 0;
  // The selection mode, or the smoothing's position method.
  int mode = 0;
  float threshold = 0.0f;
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
  // The island search (mode 46) selects this many faces of the watched
  // mesh, its first live ones.
  int islandFaces = 0;
  // The run of this task id throws, after logging.
  int throwingTask = 0;
};

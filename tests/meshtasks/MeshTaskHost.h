#pragma once
// The kernel tasks' host with the real twMesh module beside twKernel and
// twImageMgr: the mesh editing tasks are registered from the built module
// and run through the task manager as a requester runs them.
//
//   MeshTaskHost host;
//   twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1, 24, 48));
//   twTaskData* record = host.NewRecord(0x200C);   // Release it
//   EXPECT_TRUE(host.Run(0x200C, record));

#include "MeshFixture.h"
#include "TaskHost.h"

#include <vector>

class twTriMesh;

class MeshTaskHost : public TaskHost {
public:
  MeshTaskHost();

  // A mesh of the shape under the index (kind: meshes unless given), its
  // topology and normals built, visible, with object flag 0 set (the task
  // walks skip meshes without it); on the selection list when `select`.
  twTriMesh* AddMesh(int index, const MeshShape& shape, bool select = true, int kind = 0x12000000);
  // The positions of every vertex slot of the mesh, deleted ones included.
  static std::vector<twVec3f> Positions(twTriMesh* mesh);
};

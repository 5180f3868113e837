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

#include <array>
#include <set>
#include <string>
#include <vector>

class twSurfaceMgr;
class twTriMesh;

class MeshTaskHost : public TaskHost {
public:
  // moreModules: built modules placed beside twMesh (the analytic-surface
  // module, the tests' curve manager).
  explicit MeshTaskHost(const std::vector<std::string>& moreModules = {});

  // A mesh of the shape under the index (kind: meshes unless given), its
  // topology and normals built, visible, with object flag 0 set (the task
  // walks skip meshes without it); on the selection list when `select`.
  twTriMesh* AddMesh(int index, const MeshShape& shape, bool select = true, int kind = 0x12000000);
  // The positions of every vertex slot of the mesh, deleted ones included.
  static std::vector<twVec3f> Positions(twTriMesh* mesh);
  // The live vertices, and those of them that are locked.
  static std::set<int> LiveVertices(twTriMesh* mesh);
  // The corners of every live face, in face order.
  static std::vector<std::array<int, 3>> LiveFaceTriples(twTriMesh* mesh);
  static std::set<int> LockedVertices(twTriMesh* mesh);
  // The vertices on the two end rings of an open cylinder of this height
  // (MeshTaskShapes::OpenCylinder): its hole rims.
  static std::set<int> RimVertices(twTriMesh* mesh, float height);
  // The vertex slots whose position differs between the two lists.
  static std::set<int> Moved(const std::vector<twVec3f>& before, const std::vector<twVec3f>& after);
  // The indices of every object of the manager.
  static std::set<int> MeshIndices(twSurfaceMgr* meshes);
};

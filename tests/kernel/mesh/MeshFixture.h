#pragma once
// Meshes for tests: a stand-in kernel (application and database manager)
// with a real point-set manager for the vertex sets, and meshes built from
// positions and vertex triples.
//
//   MeshKernel kernel;
//   auto mesh = kernel.Make(MeshShapes::Cube());            // topology built, mode 1
//   auto raw = kernel.Make(shape, MeshKernel::kNoTopology);  // triples only

#include "FakeKernel.h"
#include "twPointMgrImpl.h"
#include "twTriMeshImpl.h"

#include <array>
#include <memory>
#include <vector>

class twPointSet;
class twSurfaceMgr;
class twTriMesh;
class twTriSet;

struct MeshShape {
  std::vector<twVec3f> points;
  std::vector<std::array<int, 3>> faces;

  // Appends the points and faces to a mesh's empty sets, with positions
  // (attribute 27) and vertex triples.
  void WriteTo(twPointSet& vertices, twTriSet& faceSet) const;
  // A mesh of the shape made by the manager under the index, as a finished
  // scan stands: topology and normals built, visible, object flag 0 set
  // (the task walks skip meshes without it).  Null when the manager makes
  // none.
  twTriMesh* AddTo(twSurfaceMgr& meshes, int index, int kind = 0x12000000) const;
};

// Small shapes every mesh test uses; faces counter-clockwise seen from
// outside.
struct MeshShapes {
  static MeshShape Triangle();
  // Unit cube [0,1]^3, twelve faces.
  static MeshShape Cube();
  // The cube without its top two faces: one hole of four edges.
  static MeshShape OpenBox();
  // Two closed cones (tetrahedra) sharing their apex vertex 0.
  static MeshShape ConesTouchingAtApex();
  // A flat n x n grid of quads in z = 0, split into two triangles each.
  static MeshShape Grid(int n);
};

class MeshKernel {
public:
  static constexpr int kNoTopology = 100;

  MeshKernel();
  ~MeshKernel();
  MeshKernel(const MeshKernel&) = delete;
  MeshKernel& operator=(const MeshKernel&) = delete;

  // A mesh with its vertex set in the point-set manager; BuildTopology(mode,
  // 0, 100) unless mode is kNoTopology.
  std::unique_ptr<twTriMeshImpl> Make(const MeshShape& shape, int mode = 1);

  FakeApp app;
  FakeDataBaseMgr database;
  twPointMgrImpl points;

private:
  int nextIndex_ = 1;
};

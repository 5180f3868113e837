#pragma once
// Tiny meshes and a stand-in kernel for the plane walkers: an application
// whose database hands out a real mesh manager, meshes built from shapes
// under chosen indices, and surface points on them.
//
//   WalkerHost host;
//   twTriMeshImpl* strip = host.Add(1, WalkerShapes::Strip(4));
//   ConstrainedPointEx s = host.FacePoint(1, 0);   // centroid of face 0

#include "FakeKernel.h"
#include "MeshFixture.h"
#include "WalkerShapes.h"
#include "twPlane3d.h"
#include "twPointMgrImpl.h"
#include "twSurfaceMgrImpl.h"
#include "twTriMeshImpl.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

// A mesh whose fans can be made to name faces without their vertex, as a
// broken topology does, whose chosen faces cannot give their triangle, and
// whose face set can be made to throw when asked for.
class StaleFanMesh : public twTriMeshImpl {
public:
  using twTriMeshImpl::twTriMeshImpl;
  const std::vector<int>& GetVertexFaces(int vertex) override;
  bool GetFaceTriangle(int face, twTriangle3f& out, int positionAttribute) override;
  twTriSet* GetTriSet() override;

  std::map<int, std::vector<int>> staleFans;
  std::set<int> unreadableFaces;
  bool faceSetLost = false;
};

class WalkerMeshes : public twSurfaceMgrImpl {
protected:
  std::unique_ptr<twTriMeshImpl> NewMesh(twApp* app, int index, int kind) override;
};

class WalkerDataBase : public FakeDataBaseMgr {
public:
  twSurfaceMgr* surfaces = nullptr;
  twSurfaceMgr* GetSurfaceMgr() override { return surfaces; }
};

class WalkerHost {
public:
  WalkerHost();
  WalkerHost(const WalkerHost&) = delete;
  WalkerHost& operator=(const WalkerHost&) = delete;

  // The shape as mesh `index` (replacing one there), topology built.
  StaleFanMesh* Add(int index, const MeshShape& shape);
  StaleFanMesh* Mesh(int index);

  // Surface points with their positions read from the mesh.
  ConstrainedPointEx VertexPoint(int mesh, int vertex);
  // w is the weight of a (the point is w·a + (1 - w)·b); stored lower
  // vertex first.
  ConstrainedPointEx EdgePoint(int mesh, int a, int b, float w);
  ConstrainedPointEx FacePoint(int mesh, int face, float u = 1.0f / 3, float v = 1.0f / 3);
  static ConstrainedPointEx FreePoint(const twVec3f& p);

  twApp* App() { return &app; }

  FakeApp app;
  WalkerDataBase database;
  twPointMgrImpl points;
  WalkerMeshes meshes;
};

// The usual stage of the walker tests: the strip of four quads as mesh
// kStrip of a stand-in kernel.
inline constexpr int kStrip = 1;

class StripWalkerTest : public ::testing::Test {
protected:
  StripWalkerTest() { strip = host.Add(kStrip, WalkerShapes::Strip(4)); }

  WalkerHost host;
  StaleFanMesh* strip = nullptr;
};

twVec3f PositionOf(const ConstrainedPointEx& p);
// The plane through p with normal n.
twPlane3d PlaneAt(const twVec3d& p, const twVec3d& n);

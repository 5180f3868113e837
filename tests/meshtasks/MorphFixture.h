#pragma once
// The morphing task's scene: a source mesh (primary, index 1) around a
// target mesh (secondary, index 2) on the mesh task host with the tests'
// stand-ins for the outside tasks, the task's records, and an exact
// distance from a point to a mesh surface to judge the results by.

#include "MeshTaskHost.h"
#include "twTaskDataCMeshMorph.h"

#include <memory>
#include <string>
#include <vector>

struct ConstrainedPointEx;
class twPointSet;
class twSurfaceMgr;
class twTriSet;

// Attributes of the source mesh's vertices that the morphing task and its
// functors keep.
namespace MorphAttr {

inline constexpr int kAnchors = 3;     // int32, -1 for a vertex without one
inline constexpr int kTentacles = 47;  // ConstrainedPointEx
inline constexpr int kDistances = 50;  // float

}  // namespace MorphAttr

class MorphScene {
public:
  static constexpr int kTask = 0x202C;
  static constexpr int kSource = 1;
  static constexpr int kTarget = 2;

  struct Release {
    void operator()(twTaskData* record) const { record->Release(); }
  };
  using Record = std::unique_ptr<twTaskDataCMeshMorph, Release>;

  // With `meshes`, a sphere of radius 1.4 as the source around an
  // ellipsoid target, both designated, neither selected.
  explicit MorphScene(bool meshes = true);

  MeshTaskHost host;
  twTriMesh* source = nullptr;
  twTriMesh* target = nullptr;

  twSurfaceMgr* Meshes() { return host.Meshes(); }
  Record NewRecord(int scope, int operation);
  bool Run(int scope, int operation);
  bool Run(const Record& record);

  // The stand-ins' log of requests, and the log emptied.
  std::string PeerRuns();
  void ResetPeers();

  static twPointSet* Vertices(twTriMesh* mesh);
  // Null without attribute 47.
  static ConstrainedPointEx* Tentacles(twTriMesh* mesh);
  // The ellipsoid the scene's target is made of (semi-axes 1, 0.8, 1.2).
  static MeshShape Ellipsoid(int rings, int segments);
};

// Exact distance from a point to the nearest live face of the mesh, and
// that nearest point.
double SurfaceDistance(twTriMesh* mesh, const twVec3f& p, twVec3f* nearest = nullptr);
// Length of the diagonal of the box of the mesh's live vertices.
double Diagonal(twTriMesh* mesh);

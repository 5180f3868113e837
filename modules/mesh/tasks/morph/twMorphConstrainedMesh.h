#pragma once
// Constrained meshes of the morphing task: a copy of the morphing source
// whose vertices are tied to vertices of the morphing target, made as a
// mesh of kind 0x1A000000 in the mesh manager, and the way back from such
// meshes to plain ones.

class twApp;
class twDataBaseMgr;
class twSurfaceMgr;
class twTaskDataCMeshMorph;

class twMorphConstrainedMesh {
public:
  static constexpr int kKind = 0x1A000000;

  // Builds the constrained mesh of the manager's primary mesh on its
  // secondary mesh; false, nothing made, when either is missing or the
  // source has no live vertex or face.
  static bool Build(twApp& app, twDataBaseMgr& database, twSurfaceMgr& meshes, const twTaskDataCMeshMorph& record);
  // Every selected constrained mesh of the constrained-mesh manager
  // becomes a plain mesh without its rest positions, rest normals and
  // constraints.
  static void DetachSelected(twDataBaseMgr& database);
};

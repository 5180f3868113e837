#pragma once
// What the scene holds, by the kinds of object an export may or may not
// carry.  An export that would write none of it refuses rather than leave
// a file that passes for the scene (twFileNotice::kNotCarried), and one
// that writes some of it names what it left out (kLeftOut).
//
// Only objects with something in them count: a point cloud with a live
// point, a mesh with a live face (neither the model file nor STL writes a
// mesh without one), and every analytic surface but those the tools keep
// for themselves (twToolPrimitives).  A scene of none of these holds
// nothing, whatever empty objects it keeps.

class twDataBaseMgr;

class twSceneContents {
public:
  // Counted through the database manager (none: nothing held); with
  // selectedOnly only the selected objects count.
  static twSceneContents Of(twDataBaseMgr* database, bool selectedOnly = false);

  bool Any() const { return pointClouds > 0 || meshes > 0 || constrainedMeshes > 0 || analyticSurfaces > 0; }
  int AllMeshes() const { return meshes + constrainedMeshes; }

  int pointClouds = 0;        // kind 0x11000000
  int meshes = 0;             // kind 0x12000000
  int constrainedMeshes = 0;  // kind 0x1A000000, kept by the mesh manager
  int analyticSurfaces = 0;
};

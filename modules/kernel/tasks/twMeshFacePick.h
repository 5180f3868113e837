#pragma once
// The first steps of every task that asks which mesh face lies under a
// screen position (triangle and edge info): the pick picture of the target
// kind's layer read at the position, the mesh and face it names, and the
// active camera's view of them (world-to-window matrix and the viewing ray
// through the position).  The world-to-window matrix is read from the
// camera on first use only: the camera reads it back from OpenGL, and most
// picks (a ray that meets the picked face) never project anything.
//
// A position outside the view, an empty pixel, a number that is no pick
// number of the layer and a mesh or face that has gone since the picture
// was drawn all count as nothing picked.
//
// The picking pass draws a mesh in 3-D where its placement puts it; a task
// that then reads the mesh's stored positions first carries the pick into
// the mesh's own coordinates (IntoMeshCoordinates) and takes what it finds
// back out through `placement`.  For an unplaced mesh both steps change
// nothing.

#include "twLine3.h"
#include "twMat4.h"
#include "twMeshPlacement.h"

#include <cstdint>

class twApp;
class twCamera;
class twTriMesh;

class twMeshFacePick {
public:
  // False when nothing could be picked; the members are then unspecified.
  bool Pick(twApp* app, uint32_t targetKind, float x, float y);
  // Whether the mesh keeps its adjacency (vertex first faces and face
  // neighbours).  Walks around vertices need it; without it the mesh
  // answers them by rebuilding its topology, which a pick must not do.
  static bool HasAdjacency(twTriMesh& mesh);

  // After a successful Pick: the ray and the window matrix from then on
  // take the picked mesh's stored positions, and `placement` is the mesh's.
  // Not for the UV layouts, which the pass draws unplaced.
  void IntoMeshCoordinates();

  // Model point -> window pixel (after the homogeneous divide), as the
  // active camera gives it (a stored point once carried into the mesh's
  // coordinates); valid after a successful Pick.
  const twMat4d& ToWindow() const;

  twTriMesh* mesh = nullptr;
  int meshIndex = -1;
  int face = -1;
  // The viewing ray, in the scene or, once carried, in the mesh's own
  // coordinates.
  twLine3d ray;
  // Unplaced until the pick is carried into the mesh's coordinates.
  twMeshPlacement placement;

private:
  twCamera* camera_ = nullptr;
  mutable twMat4d toWindow_;
  mutable bool haveToWindow_ = false;
};

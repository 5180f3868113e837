#pragma once
// Turns a plane, cylinder or sphere into a triangle mesh of the surface
// manager, at the primitive's resolution and from its frame as it is now.

class twAnalyticObject;

class twAnalyticTessellator {
public:
  // A new mesh for the primitive; its index, or -1 when nothing was made.
  static int CreateMesh(twAnalyticObject& object);
};

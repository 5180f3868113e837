#pragma once
// A plane as one mesh's own vertices see it.  A mesh is drawn, boxed and
// picked where its placement (its transform under key 0) puts it; a plane
// placed in the scene must meet the mesh there, so it is carried back
// through that placement into the coordinates the vertices are stored in.
// Signed distances, rectangle coordinates and line hits measured against
// the carried plane with stored positions are those of the placed
// positions against the plane as given (the axes are not rescaled, so a
// placement that scales keeps the scene's lengths).

#include "twPlane3f.h"

class twTriMesh;

class twMeshLocalPlane {
public:
  // The plane unchanged for a mesh without a placement, with a projective
  // one, or with one that cannot be undone.
  static twPlane3f Of(twTriMesh* mesh, const twPlane3f& plane);
};

#pragma once
// A mesh's placement: its transform under key 0, which puts the stored
// vertex positions where the mesh is drawn, boxed and picked.  Geometry
// given in the scene (a plane, a viewing ray) is carried back through it
// into the coordinates the vertices are stored in, so that stored
// positions can be measured against it as they are; what is found there is
// carried out again to where the mesh is seen.
//
// A mesh without a placement (the identity), with a projective one or with
// one that cannot be undone counts as unplaced: every operation then hands
// its argument back untouched, so such a mesh takes exactly the path it
// took before placements were honoured.

#include "twLine3.h"
#include "twMat4.h"
#include "twPlane3f.h"
#include "twVec3.h"
#include "twXformf.h"

class twTriMesh;

class twMeshPlacement {
public:
  // Unplaced.
  twMeshPlacement() = default;
  // The placement of `mesh` (null: unplaced).
  explicit twMeshPlacement(twTriMesh* mesh);

  bool IsSet() const { return set_; }

  // Where a stored point is placed: A p + t (in single precision as the
  // drawing does it, in double for the picks).
  twVec3f Placed(const twVec3f& stored) const;
  twVec3d Placed(const twVec3d& stored) const;
  // A normal of the stored surface as the unit normal of the placed one
  // (A^-T n); a zero normal stays as it is.
  twVec3d PlacedNormal(const twVec3d& normal) const;

  // A plane of the scene as the stored vertices see it: signed distances,
  // rectangle coordinates and line hits measured against the result with
  // stored positions are those of the placed positions against the plane
  // as given.  The axes are not rescaled, so a placement that scales keeps
  // the scene's lengths.
  twPlane3f Stored(const twPlane3f& plane) const;
  // A ray of the scene in stored coordinates: the same points, its
  // direction made unit again (a placement that scales changes lengths
  // along it, never which points it holds or their order).
  twLine3d Stored(const twLine3d& ray) const;

  // The placement as a row-major matrix, for products with the camera's.
  twMat4d Matrix() const;

private:
  twXformf m_;
  double inverse_[3][3] = {};
  bool set_ = false;
};

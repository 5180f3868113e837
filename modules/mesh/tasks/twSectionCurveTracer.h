#pragma once
// One section curve from a seed face: the seed point halfway between the
// plane's hits on the two edges at the face's lone corner, the plane walk
// of the plane-mesh intersection task (operation 4) from there, and the
// faces the new curve passes through, which the caller no longer needs to
// seed from.

#include "twPlane3f.h"

#include <set>
#include <vector>

class twApp;
class twCurveMgr;
class twTriMesh;

class twSectionCurveTracer {
public:
  twSectionCurveTracer(twApp* app, twCurveMgr* curves, twTriMesh* mesh, int meshIndex);

  // True when the face has corners on both sides of the plane (signed
  // distance above 0 and not).
  bool Crosses(int face, const twPlane3f& plane) const;
  // Traces from the face; the curve's faces are taken out of `pending`
  // (the seed is the caller's to remove), its index appended to `made`.
  // False when no curve resulted.
  bool Trace(int face, const twPlane3f& plane, bool clampSeed, std::set<int>& pending, std::vector<int>* made);

private:
  bool Corners(int face, twVec3f out[3]) const;

  twApp* app_;
  twCurveMgr* curves_;
  twTriMesh* mesh_;
  int meshIndex_;
};

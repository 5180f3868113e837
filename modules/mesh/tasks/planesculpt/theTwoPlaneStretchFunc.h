#pragma once
// Stretches a mesh between two planes that were moved: vertices behind the
// first source plane follow the first plane's shift, vertices beyond the
// second follow the second's, and vertices in the slab between them blend
// the two shifts by their distances from the planes.  With coincident
// source planes the slab is empty and its vertices stay.  The moved
// vertices get their normals and the mesh its box back at the end of the
// pass.

#include "twPlane3f.h"
#include "twPointFunc.h"

#include <vector>

class theTwoPlaneStretchFunc : public twPointFunc {
public:
  // The first two planes of each list are used; both lists must hold them.
  theTwoPlaneStretchFunc(const twPlane3f* source, const twPlane3f* target);

  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

private:
  twPlane3f first_;
  twPlane3f second_;
  twVec3f shift0_;
  twVec3f shift1_;
  float gap_ = 0.0f;
  std::vector<int> moved_;
};

#pragma once
// Flattens the rim of each walked hole onto `plane`: every vertex of the
// hole's loop goes to its orthogonal projection.  The moved vertices get
// their normals and the mesh its box back at the end of the pass.

#include "twFaceFunc.h"
#include "twPlane3f.h"

#include <vector>

class theProjectHoleToPlaneFunc : public twFaceFunc {
public:
  twPlane3f plane;

  void Begin() override;
  void Apply(int hole) override;
  void End() override;

private:
  std::vector<int> moved_;
};

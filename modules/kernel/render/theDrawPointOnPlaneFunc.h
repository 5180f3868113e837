#pragma once
// Dots on the vertices of each mesh that lie closer to a plane than a
// tolerance (strictly), optionally moved onto the plane.  Drawn directly.

#include "twMeshFunc.h"
#include "twPlane3f.h"

class theDrawPointOnPlaneFunc : public twMeshFunc {
public:
  theDrawPointOnPlaneFunc(const twPlane3f& plane, float tolerance, bool project);

  void Apply(int objectIndex) override;

private:
  twPlane3f plane_;
  float tolerance_;
  bool project_;
};

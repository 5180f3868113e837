#pragma once
// Collects the faces a plane crosses: one or two corners on its positive
// side.  With the rectangle limit a face with a corner outside the plane's
// rectangle is left out.

#include "twFaceFunc.h"

#include <set>

class twPlane3f;

class theMarkFaceOnPlaneFunc : public twFaceFunc {
public:
  std::set<int>* marked = nullptr;
  const twPlane3f* plane = nullptr;
  bool limitToRectangle = false;

  void Apply(int face) override;
};

#pragma once
// The section of one mesh by one plane: every connected piece of it
// becomes a curve of the curve manager, seeded in the lowest crossed face
// not yet passed by an earlier curve.  Without a curve manager nothing is
// made.

#include "twMeshFunc.h"

#include <vector>

class twPlane3f;

class theSectionMeshByPlaneFunc : public twMeshFunc {
public:
  const twPlane3f* plane = nullptr;
  // Walk mode of the crossed-face search: 1 every live face, hidden ones too.
  int faceWalkMode = 1;
  bool limitToRectangle = false;
  // Receives the index of every curve made.
  std::vector<int>* curves = nullptr;

  void Apply(int objectIndex) override;
};

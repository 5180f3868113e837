#pragma once
// Reverses the orientation of each walked face: its corners run the other
// way round (corners 0 and 2 swap, so that edge k still runs from corner k
// to corner k + 1 and the neighbours across edges 0 and 1 swap), the
// texture-coordinate corners of both sets follow the vertex corners, and
// a stored face normal is turned round.

#include "twFaceFunc.h"

class RevertFaceNormal : public twFaceFunc {
public:
  void Begin() override;
  void Apply(int face) override;
  void End() override;

private:
  // Which of the face set's arrays exist, read once per walk.
  bool corners_ = false;
  bool neighbours_ = false;
  bool uvA_ = false;
  bool uvB_ = false;
  bool normals_ = false;
  bool changed_ = false;
};

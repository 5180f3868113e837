#pragma once
// Colours a mesh by two planes: faces wholly on the negative side of the
// first or the positive side of the second in colour A, faces wholly
// between them in colour B.  Faces that cross a plane are left out, so each
// plane shows as a gap.

#include "twPlane3f.h"
#include "twPlaneSideFaceFunc.h"

class theDrawColorTwoPlaneFaceFunc : public twPlaneSideFaceFunc {
public:
  // Colours are RGB; the functor keeps copies.
  theDrawColorTwoPlaneFaceFunc(const twPlane3f& first, const twPlane3f& second, const float* colorA,
                               const float* colorB);

  void Apply(int face) override;

protected:
  void AddKey(twRenderKey& key) override;

private:
  twPlane3f first_;
  twPlane3f second_;
};

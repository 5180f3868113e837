#pragma once
// Parting analysis: colours every face by the cosine between its normal
// and a direction (a plane's unit normal).  Faces nearly perpendicular to
// the direction (|cosine| below the tolerance) are yellow when they lean
// along it and cyan otherwise; the others are red facing along it and blue
// facing against it.

#include "twCachedFaceFunc.h"

class theDrawFacePartingColorFunc : public twCachedFaceFunc {
public:
  theDrawFacePartingColorFunc(const float direction[3], float tolerance = 0.1f);

  void Begin() override;
  void Apply(int face) override;
  void End() override;

protected:
  void AddKey(twRenderKey& key) override;

private:
  float direction_[3];
  float tolerance_;
};

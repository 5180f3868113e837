#pragma once
// Colours a mesh by its side of any plane: faces wholly on the negative
// side in colour A, wholly on the other side in colour B, and faces that
// cross the plane split along it, each part in the colour of its side.
// Both parts are cut at the same points, so the split leaves no gap.  A
// corner on the plane counts on the positive side.

#include "twPlane3f.h"
#include "twPlaneSideFaceFunc.h"

class theDrawColorPlaneFaceFunc : public twPlaneSideFaceFunc {
public:
  // Colours are RGB; the functor keeps copies.
  theDrawColorPlaneFaceFunc(const twPlane3f& plane, const float* colorA, const float* colorB);

  void Apply(int face) override;

protected:
  void AddKey(twRenderKey& key) override;

private:
  // Emits the part of the current face on its flagged corners' side.
  void DrawFlaggedPart(const float* color);

  twPlane3f plane_;
  twPlane3f working_;
  bool flags_[3] = {false, false, false};
  int flagCount_ = 0;
  const int32_t* face_ = nullptr;
};

#pragma once
// Colours a mesh by its side of an axis-aligned plane: faces wholly on the
// flagged side in colour A, wholly on the other in colour B, and faces that
// cross the plane split along it into a triangle and a quadrilateral, each
// part in the colour of its side.  The parts share the cut points, so the
// split leaves no gap.
//
// Axis code: 1, 2, 3 a plane whose normal is +x, +y, +z, which flags the
// corners below the coordinate; 4, 5, 6 the same axes with -x, -y, -z,
// which flags the corners above it.  A corner on the plane is never
// flagged, so a face lying in the plane is drawn in colour B.

#include "twPlaneSideFaceFunc.h"

class theDrawClipingAxisPlaneColorBothFaceFunc : public twPlaneSideFaceFunc {
public:
  // Colours are RGB; the functor keeps copies.
  theDrawClipingAxisPlaneColorBothFaceFunc(int axisCode, const float* colorA, const float* colorB, float coordinate);

  void Apply(int face) override;

protected:
  void AddKey(twRenderKey& key) override;
  bool Flagged(int vertex) const;

  int axisCode_;
  float coordinate_;
  bool flags_[3] = {false, false, false};
  int flagCount_ = 0;
  const int32_t* face_ = nullptr;       // the current face's vertex triple
};

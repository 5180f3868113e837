#pragma once
// The faces of one constrained mesh that no layer covered, with the best
// candidate texture triangle found for each so far (already scaled into set
// B's coordinates), and the faces whose candidate was refused.  A fresh
// entry holds a placeholder far outside the texture, whose perimeter every
// real candidate beats.

#include "twTriangle2f.h"

#include <map>
#include <set>

struct twBadFaceList {
  // A candidate is taken only when its perimeter stays below this: a larger
  // triangle would smear the texture over the face.
  static constexpr float kAcceptedPerimeter = 0.1f;

  static twTriangle2f Placeholder()
  {
    return twTriangle2f(twVec2f(-10.0f, -10.0f), twVec2f(-20.0f, -20.0f), twVec2f(-30.0f, -30.0f));
  }

  std::map<int, twTriangle2f> faces;
  std::set<int> stillBad;
};

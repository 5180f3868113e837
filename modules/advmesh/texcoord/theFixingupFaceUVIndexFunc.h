#pragma once
// Writes the accepted candidates of the bad-face list into set B: three
// new points per face, face attribute 41 on them, no layer (face attribute
// 12 = -1) and the candidate's perimeter.  Faces whose candidate was
// refused go to the list's still-bad set.

#include "twMeshFunc.h"

struct twBadFaceList;

class theFixingupFaceUVIndexFunc : public twMeshFunc {
public:
  explicit theFixingupFaceUVIndexFunc(twBadFaceList* list) : list_(list) {}

  void Apply(int meshIndex) override;

private:
  twBadFaceList* list_;
};

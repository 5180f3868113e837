#pragma once
// Faces that no layer covered (face attribute 15 still 0) enter the
// bad-face list with the placeholder triangle, and get face user flag 0 so
// that their quads are broken up at the end.

#include "twFaceFunc.h"

struct twBadFaceList;

class theCollectBadFaceFunc : public twFaceFunc {
public:
  explicit theCollectBadFaceFunc(twBadFaceList* list) : list_(list) {}

  bool ProcessAll(int value) override;
  void Apply(int face) override;

private:
  twBadFaceList* list_;
};

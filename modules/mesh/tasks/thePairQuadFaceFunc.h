#pragma once
// Pairs a face with the first unpaired neighbour across its edges 0, 1, 2
// into a quad (face attribute 36).  Purely topological and greedy: which
// pairs form depends only on the face order of the walk and on what was
// paired before.

#include "twFaceFunc.h"

class thePairQuadFaceFunc : public twFaceFunc {
public:
  // selectedOnly: a neighbour is taken only when it is selected itself, so
  // a quad never reaches out of the face selection.
  explicit thePairQuadFaceFunc(bool selectedOnly) : selectedOnly_(selectedOnly) {}

  // Makes attribute 36 with every link -1 when the face set has none.
  void Begin() override;
  void Apply(int face) override;

private:
  bool selectedOnly_;
};

#pragma once
// Corner indices of every face walked from the points the per-face
// projections gave its vertices (vertex attribute 12).  A face touching
// the texture seam takes, at each seam corner that lies more than half a
// turn from the face's other corners, a split point moved by whole turns
// towards them (one split point per seam vertex, made on first need).

#include "twFaceFunc.h"

#include <map>

class twPointSet;

class theSetPerFaceUVIndexFunc : public twFaceFunc {
public:
  theSetPerFaceUVIndexFunc(int cornerAttribute, int uvAttribute)
      : cornerAttribute(cornerAttribute), uvAttribute(uvAttribute)
  {
  }

  void Begin() override;
  bool ProcessAll(int value) override;
  void Apply(int face) override;
  void End() override;

  int cornerAttribute;
  int uvAttribute;
  twPointSet* setB = nullptr;
  // Seam vertex -> its split point in set B.
  std::map<int, int> split;
};

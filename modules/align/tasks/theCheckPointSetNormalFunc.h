#pragma once
// Whether every walked cloud has normals: the point-to-plane method needs
// them on every partner.

#include "twPointSetFunc.h"

class theCheckPointSetNormalFunc : public twPointSetFunc {
public:
  void Apply(int objectIndex, int progressFrom, int progressTo) override;

  bool allHaveNormals = true;
  bool noneHasNormals = true;
  bool someHaveNormals = false;
};

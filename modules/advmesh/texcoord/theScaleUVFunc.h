#pragma once
// Maps a projected vertex layer from the unit square into a rectangle and
// marks the layer as mapped (transform mode 1 with that rectangle).

#include "twPointFunc.h"

class theScaleUVFunc : public twPointFunc {
public:
  theScaleUVFunc(int layer, const float rect[4])
      : layer(layer), u0(rect[0]), v0(rect[1]), u1(rect[2]), v1(rect[3]), du(rect[2] - rect[0]), dv(rect[3] - rect[1])
  {
  }

  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;

  int layer;
  float u0, v0, u1, v1, du, dv;
};

#pragma once
// Per-face coordinates from the analytic plane named by the id: set B is
// emptied and every vertex walked gets one point at its plane coordinates
// (vertex attribute 12 = the point, -1 for vertices not given one).

#include "twPlane3f.h"
#include "twPointFunc.h"

class twPointSet;

class theSetPerFacePointUVByProjectFromPlaneFunc : public twPointFunc {
public:
  explicit theSetPerFacePointUVByProjectFromPlaneFunc(int id) : id(id) {}

  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;
  void End() override;

  int id;
  twPlane3f plane;
  twPointSet* setB = nullptr;
  int32_t* pointOf = nullptr;

private:
  bool ready_ = false;
};

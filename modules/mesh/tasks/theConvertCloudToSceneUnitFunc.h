#pragma once
// Rewrites each walked point cloud for a new scene unit: its positions and
// the translation of its placement, so that it keeps its size and place.

#include "twPointSetFunc.h"
#include "twSceneUnitChange.h"

class theConvertCloudToSceneUnitFunc : public twPointSetFunc {
public:
  explicit theConvertCloudToSceneUnitFunc(const twSceneUnitChange& change) : change_(change) {}
  void Apply(int objectIndex, int progressFrom, int progressTo) override;

private:
  twSceneUnitChange change_;
};

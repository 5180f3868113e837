#pragma once
// What a mesh keeps of its faces when only its selected, unlocked faces
// are reduced by a remaining ratio.  A mesh without selected faces leaves
// the counts alone.  `result` is the count of the last mesh that had a
// selection; `perMesh` keeps each such mesh's own count.

#include "twMeshFunc.h"

#include <map>

class theFaceComputeRemainFaceCountFunc : public twMeshFunc {
public:
  explicit theFaceComputeRemainFaceCountFunc(float ratio) : ratio_(ratio) {}

  void Apply(int objectIndex) override;

  int result = 0;
  std::map<int, int> perMesh;

private:
  float ratio_;
};

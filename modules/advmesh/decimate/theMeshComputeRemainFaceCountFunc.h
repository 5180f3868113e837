#pragma once
// What a mesh keeps of its faces at a remaining ratio: the unlocked faces
// scaled by the ratio, the locked ones in full.  `result` is the count of
// the last mesh walked (what the conversions report); `perMesh` keeps
// every mesh's own count for the runs that aim each mesh by its size.

#include "twMeshFunc.h"

#include <map>

class theMeshComputeRemainFaceCountFunc : public twMeshFunc {
public:
  explicit theMeshComputeRemainFaceCountFunc(float ratio) : ratio_(ratio) {}

  void Apply(int objectIndex) override;

  int result = 0;
  std::map<int, int> perMesh;

private:
  float ratio_;
};

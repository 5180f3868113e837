#pragma once
// Reverses the orientation of every used face of each walked mesh, hidden
// faces included: a mesh turned inside out must not keep hidden faces the
// old way round beside its reversed vertex normals and hole loops.

#include "RevertFaceNormal.h"
#include "twMeshFunc.h"

class theReverseMeshFacesFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;

private:
  RevertFaceNormal revert_;
};

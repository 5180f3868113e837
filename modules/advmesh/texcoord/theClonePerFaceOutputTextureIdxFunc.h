#pragma once
// Corner indices of set B equal to the faces' vertex triples (face
// attribute 27 copied into 41), for sets B that hold one point per vertex.

#include "twMeshFunc.h"

class theClonePerFaceOutputTextureIdxFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};

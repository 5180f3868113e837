#pragma once
// Ends a per-face mode: the face scratch (15, 12) and vertex scratch (12,
// 13) go, and set B is shrunk to its points.

#include "twMeshFunc.h"

class theFinishPerFaceOutputTextureFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};

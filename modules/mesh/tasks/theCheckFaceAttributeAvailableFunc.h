#pragma once
// Reports whether any walked mesh's face set has a given attribute.

#include "twMeshFunc.h"

class theCheckFaceAttributeAvailableFunc : public twMeshFunc {
public:
  explicit theCheckFaceAttributeAvailableFunc(int attributeId = 0) : attribute(attributeId) {}

  int attribute = 0;
  bool found = false;

  void Apply(int objectIndex) override;
};

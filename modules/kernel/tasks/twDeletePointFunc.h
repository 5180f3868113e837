#pragma once
// Deletes every face around a mesh's selected vertices (the vertices go
// with their last face) and clears the vertex selection.

#include "twMeshFunc.h"

class twDeletePointFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};

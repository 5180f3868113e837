#pragma once
// Gives every walked mesh a vertex attribute it lacks, every byte of it set
// to one value; a mesh that has the attribute keeps what it holds.

#include "twMeshFunc.h"

class theCreateMissingPointAttributeFunc : public twMeshFunc {
public:
  theCreateMissingPointAttributeFunc(int id, int fillByte) : id_(id), fillByte_(fillByte) {}
  void Apply(int objectIndex) override;

private:
  int id_;
  int fillByte_;
};

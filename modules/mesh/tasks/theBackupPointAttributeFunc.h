#pragma once
// Takes a backup of a vertex attribute on every walked mesh, so that later
// steps read the values as they were now.

#include "twMeshFunc.h"

#include <cstdint>

class theBackupPointAttributeFunc : public twMeshFunc {
public:
  explicit theBackupPointAttributeFunc(int id) : id_(id) {}
  void Apply(int objectIndex) override;

private:
  int id_;
};

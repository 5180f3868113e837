#pragma once
// Bakes one map of every mesh it is applied to (plain-mesh bakes).  Every
// map but the colour map is written and deleted; the colour map becomes
// texture 0 of the mesh.  `failed` is set when a map could not be written.

#include "twMeshFunc.h"

#include <string>

class theCreateMapFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;

  int mode = 0;
  int width = 512;
  int height = 512;
  std::string folder;  // UTF-8, checked by the caller
  std::string prefix;
  bool save = true;
  bool wrap = true;
  float maxUVLength = 0.1f;
  bool failed = false;
};

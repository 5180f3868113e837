#pragma once
// Bakes the displacement maps of every mesh it is applied to (plain-mesh
// bakes): the statistics file, the 16-bit and 8-bit encodings and the
// float map, as the flags ask.  `failed` is set when a map could not be
// written.

#include "twMeshFunc.h"

#include <string>

class theCreateDisplacementMapFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;

  bool floatMap = false;
  bool map16Bit = false;
  bool map8Bit = false;
  int width = 512;
  int height = 512;
  std::string folder;  // UTF-8, checked by the caller
  std::string prefix;
  float maxUVLength = 0.1f;
  bool failed = false;
};

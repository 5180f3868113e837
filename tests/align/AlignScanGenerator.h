#pragma once
// Scan pairs for the alignment tests and the benchmark: a closed,
// asymmetric, bumpy shape, and two "scans" of it that keep the faces
// facing two viewpoints 60 degrees apart (n . d > 0.2), each with its own
// noise along the normals; the second is then moved by a known rotation
// about its centroid and a translation.  The same seed gives the same
// pair.

#include "twVec3.h"

#include <array>
#include <cstdint>
#include <vector>

struct AlignScan {
  std::vector<twVec3f> points;
  std::vector<twVec3f> normals;
  std::vector<std::array<int, 3>> faces;
};

struct AlignScanPair {
  AlignScan fixed;
  // Where the moving scan's points belong (before the motion).
  AlignScan truth;
  AlignScan moving;
  float diagonal = 0.0f;
  twVec3f axis;
  float angleDegrees = 0.0f;
  twVec3f translation;
  twVec3f centroid;
};

struct AlignScanSettings {
  // Grid of the shape: rings x segments vertices (the poles added).
  int rings = 60;
  int segments = 120;
  float shapeNoise = 2e-4f;  // of the diagonal, along the normals
  float scanNoise = 1e-4f;   // of the diagonal, per scan
  float angleDegrees = 3.0f;
  float shiftOfDiagonal = 0.02f;
  uint32_t seed = 7;
};

class AlignScanGenerator {
public:
  static AlignScanPair Make(const AlignScanSettings& settings);
  // Root mean square distance of the moving scan's points from their true
  // place, as a fraction of the diagonal.
  static double ErrorOfDiagonal(const AlignScanPair& pair, const std::vector<twVec3f>& movingNow);
};

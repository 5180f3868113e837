#pragma once
// One UV layer as the per-face assembly reads it: the layer's parameters,
// copied from the attribute that holds the coordinates, and one (u, v, w)
// entry per vertex.  w is the vertex's UV point in the output set B, -1
// when the vertex has coordinates but no point yet, and the entry is
// (-2, -2, -2) when the vertex has no usable coordinates in the layer.
//
// The vertex functors fill it, the face functors that follow on the same
// mesh read it; one array serves one mesh at a time.

#include "twVec2.h"
#include "twVec3.h"

#include <array>
#include <vector>

class twPointSet;
class twTriSet;

class twUVLayerArray {
public:
  static constexpr float kNoCoordinates = -2.0f;
  static constexpr float kNoPoint = -1.0f;

  // Transform mode, rectangle (u0, v0, u1, v1), scale, offset and image of
  // the layer attribute of the set.
  void ReadParameters(twPointSet* set, int attribute);
  // One entry per vertex slot plus one, all without coordinates; the count
  // starts again at 0.
  void Reset(int vertexCount);

  // (u, v) as a point of set B stores it: scaled, then offset.
  twVec2f Scaled(float u, float v) const;
  // A new element of set B (UV attribute 474) at the scaled (u, v).
  int AddPoint(twPointSet* setB, float u, float v) const;

  static bool IsKnown(const twVec3f& entry) { return entry.z > -1.5f; }
  static bool InUnitSquare(float u, float v) { return u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f; }
  // The entry of a vertex; a vertex beyond the array has no coordinates.
  const twVec3f& Entry(int vertex) const;

  // The seam shift of a face whose corners lie on both ends of a layer
  // narrower than the texture: corners in the lower half move up by the
  // layer's width (at most to 1).  `moved` gets the shifted corners.
  void ShiftAcrossSeam(twVec2f corner[3], const bool known[3], bool moved[3]) const;

  int mode = 0;
  std::array<float, 4> rect = {0.0f, 0.0f, 1.0f, 1.0f};
  twVec2f scale = {1.0f, 1.0f};
  twVec2f offset = {0.0f, 0.0f};
  int imageId = -1;
  std::vector<twVec3f> entries;
  // Points made (or, without points, coordinates found) by the last walk.
  int found = 0;
};

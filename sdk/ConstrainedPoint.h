#pragma once
// A point on a mesh surface, 20 bytes as stored in attribute arrays and
// files: a vertex, a point on an edge (weight t between two vertices) or a
// point in a face (two barycentric coordinates), or an explicit position.
// Tools hand such records to the kernel as picks.

#include "twVec3.h"

#include <bit>
#include <cstdint>

struct ConstrainedPoint {
  struct EdgeWeight {
    int32_t vertex;  // the point is t * element + (1 - t) * vertex
    float t;
  };
  struct FaceCoords {
    float u;  // barycentric; the third weight is 1 - u - v
    float v;
  };
  static constexpr uint8_t kExplicit = 0;
  static constexpr uint8_t kVertex = 1;
  static constexpr uint8_t kEdge = 2;
  static constexpr uint8_t kFace = 3;
  static constexpr uint8_t kNone = 255;

  uint8_t kind = kNone;
  int32_t meshId = 0;
  int32_t element = 0;  // vertex (kinds 1, 2) or face (kind 3)
  union {
    EdgeWeight edge;
    FaceCoords face = {0.0f, 0.0f};
  };

  // An explicit position keeps x in the element word and y, z in the two
  // words after it.
  twVec3f ExplicitPosition() const { return {std::bit_cast<float>(element), face.u, face.v}; }
  static ConstrainedPoint Explicit(const twVec3f& position)
  {
    ConstrainedPoint p;
    p.kind = 0;
    p.meshId = -1;
    p.element = std::bit_cast<int32_t>(position.x);
    p.face = {position.y, position.z};
    return p;
  }
};
static_assert(sizeof(ConstrainedPoint) == 20);

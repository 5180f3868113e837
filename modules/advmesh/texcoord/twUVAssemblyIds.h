#pragma once
// Attribute numbers the per-face texture-coordinate assembly shares between
// its functors.

namespace twUVAssembly {

// Vertex set.
inline constexpr int kLayerMasks = 8;          // int64: bit k, the vertex lies in layer k
inline constexpr int kConstrainedPoints = 32;  // ConstrainedPoint on the constraining mesh
inline constexpr int kNormals = 58;
inline constexpr int kFirstLayer = 474;  // vertex UV layers 474 + k
inline constexpr int kLayerCount = 61;

// Point sets A and B.
inline constexpr int kSetAUVs = 352;
inline constexpr int kSetBUVs = 474;

// Face set.
inline constexpr int kLayerOfFace = 12;  // uint32: the layer a face took, -1 none
inline constexpr int kPerimeter = 15;    // float: perimeter of the face's UV triangle, 0 none
inline constexpr int kCornersA = 40;
inline constexpr int kCornersB = 41;
inline constexpr int kQuadLinks = 36;

// Face user flag: a corner of the face was moved across the seam, or the
// face was repaired.
inline constexpr int kShiftedBit = 0;

}  // namespace twUVAssembly

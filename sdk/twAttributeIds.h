#pragma once
// Numbers of the attributes that many modules share.  An attribute of an
// element set is addressed by its number, and one number holds different
// things on a vertex set and on a mesh's face set (27 is a vertex's position
// but a face's vertex triple), so the names are kept per kind of set.

// Attributes of a point set's elements: a cloud's points, a mesh's vertices.
namespace twVertexAttr {

inline constexpr int kPositions = 27;          // twVec3f
inline constexpr int kWeights = 31;            // float, painted by the weighted brushes
inline constexpr int kConstrainedPoints = 32;  // ConstrainedPoint: the vertex on another mesh
inline constexpr int kColours = 33;            // TData32, red in the low byte
inline constexpr int kPackedNormals = 35;      // twPackedNormal
inline constexpr int kNormals = 58;            // twVec3f

}  // namespace twVertexAttr

// Attributes of a mesh's faces.
namespace twFaceAttr {

inline constexpr int kTriples = 27;     // twLong3: the face's vertex indices
inline constexpr int kNormals = 29;     // twVec3f
inline constexpr int kQuadLinks = 36;   // the partner face of a quad and its flags
inline constexpr int kCornerUVs = 40;   // three UV-point indices per face

}  // namespace twFaceAttr

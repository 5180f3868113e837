#pragma once
// What several mesh tasks and their functors must agree on beyond the
// system-wide codes (twAttributeIds.h, twViewFlags.h, twWalkModes.h): the
// attribute numbers and flags only they share, the codes of the records
// they read, and a few small helpers.  Each is kept
// here once; a source names the ones it uses with using-declarations.

#include "twVec3.h"
#include "twViewFlags.h"
#include "twWalkModes.h"

#include <cmath>
#include <cstdint>

namespace twMeshTask {

// Attributes of a mesh's vertices that only the mesh tasks use.
inline constexpr int kDistances = 50;   // float: signed distance to the tentacle's end
inline constexpr int kVertexAreas = 51; // float: the area share of each vertex
inline constexpr int kFirstAxes = 59;   // twVec3f: principal curvature frame
inline constexpr int kSecondAxes = 60;  // twVec3f

// Attributes of a mesh's faces.
inline constexpr int kCornerAreas = 34;      // twVec3f: the area share of each corner
inline constexpr int kSecondCornerUVs = 41;  // the corners in the second UV family
                                             // (twFaceAttr::kCornerUVs is the first)

// Scratch attributes of an element set, which a copy leaves out; the
// copies keep each element's copy (their maps) in the first two.
inline constexpr int kFirstMap = 12;
inline constexpr int kSecondMap = 13;
inline constexpr int kFirstScratch = 12;
inline constexpr int kLastScratch = 23;

// Layers of one UV family (UV attributes 352-412 and 474-534).
inline constexpr int kLayers = 61;

// The partner face's index in a quad link (twFaceAttr::kQuadLinks); the
// high bits are the link's flags.
inline constexpr uint32_t kQuadPartnerMask = 0x0FFFFFFFu;

// The user flag bit of the vertices on the positive side of a cutting plane.
inline constexpr int kPositiveMark = 0;

// Application flags.
inline constexpr int kFrameKeyFlag = 0x20081;   // long: the key a mesh's transform is applied under
inline constexpr int kLayerAFlag = twViewFlag::kUVLayerA;
inline constexpr int kLayerBFlag = twViewFlag::kUVLayerB;

// Operation codes of the rotate and scale records, and their pivotSource
// and frameSource codes.
inline constexpr int kAllMeshesOperation = 0;
inline constexpr int kSelectedMeshesOperation = 1;
inline constexpr int kFromObject = 0;
inline constexpr int kFromRecord = 2;

// tw2DImageMgr::InvalidateMeshTextures layer of the mesh textures.
inline constexpr int kTextureLayer = 1;

// Closest-point searches with no distance limit.
inline constexpr float kUnlimitedSearchDistance = 1e20f;

inline constexpr double kRadiansPerDegree = 0.017453292519943295;

// How the Coons smoothers blend the ring mean and the parallelogram
// estimate.
inline constexpr float kRingShare = 0.5f;
inline constexpr float kParallelogramShare = 0.5f;

inline bool Finite(const twVec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace twMeshTask

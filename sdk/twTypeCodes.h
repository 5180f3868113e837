#pragma once
// Type codes of the object managers.  A module reaches another module's
// objects only through the database manager, by these codes
// (twDataBaseMgr::GetObjectMgr), and an object's id carries its manager's
// code in its high byte.  Codes that no module of this system registers are
// here too: tasks still ask for them and must find nothing.

namespace twTypeCode {

inline constexpr int kPointSets = 0x11000000;
inline constexpr int kMeshes = 0x12000000;
inline constexpr int kCurves = 0x13000000;
inline constexpr int kCompositeSurfaces = 0x14000000;
inline constexpr int kPatches = 0x15000000;
inline constexpr int kMarkers = 0x16000000;
// Meshes that follow another mesh's surface; kept by the mesh manager.
inline constexpr int kConstrainedMeshes = 0x1A000000;
inline constexpr int kAnalyticSurfaces = 0x1B000000;
inline constexpr int kImages = 0x1C000000;

}  // namespace twTypeCode

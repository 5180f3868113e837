#pragma once
// Modes of the mesh manager's walks (twSurfaceMgr::ApplyMeshFunc and the
// element walks) that many tasks and tools share.  A mode names which
// meshes a walk admits; the element walks pass it on to each mesh, where
// it also chooses the elements.

// twSurfaceMgr::ApplyMeshFunc.
namespace twMeshWalk {

inline constexpr int kEveryMesh = 0;
inline constexpr int kSelectedMeshes = 1;
inline constexpr int kMeshesWithSelectedFaces = 3;

}  // namespace twMeshWalk

// Modes of the element walks (twSurfaceMgr::ApplyPointFunc, ApplyFaceFunc,
// ApplyHoleFunc and a mesh's own ForEachPoint, ForEachFace, ForEachHole).
// A mode admits meshes as the mesh manager's table says and chooses the
// elements within each one.
namespace twElementWalk {

// Vertex walks.
inline constexpr int kUnlockedVertices = 1;
inline constexpr int kVerticesOfSelectedMeshes = 9;
inline constexpr int kUnlockedVerticesOfSelectedMeshes = 10;
inline constexpr int kUnlockedSelectedVertices = 17;
inline constexpr int kVerticesOfSelectedFaces = 22;
inline constexpr int kUnlockedVerticesOfSelectedFaces = 27;

// Face walks.
inline constexpr int kEveryUsedFace = 1;
inline constexpr int kShownFacesOfSelectedMeshes = 15;
inline constexpr int kSelectedFaces = 29;

// Hole walks.
inline constexpr int kEveryHole = 0;
inline constexpr int kHolesOfSelectedMeshes = 15;
inline constexpr int kSelectedHoles = 29;

}  // namespace twElementWalk

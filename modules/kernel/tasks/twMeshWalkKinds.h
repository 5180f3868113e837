#pragma once
// The kinds a mesh task walks for the target kind of its request.  The
// mesh manager's walks match a kind exactly, so a request for any kind
// (0xFF000000, what the camera and light tools write into every request
// they pass on) would walk nothing: it stands for both kinds the mesh
// manager holds.

#include <cstdint>
#include <vector>

inline constexpr uint32_t twAnyObjectKind = 0xFF000000u;

inline std::vector<int> twMeshWalkKinds(uint32_t targetKind)
{
  if (targetKind == twAnyObjectKind)
    return {0x12000000, 0x1A000000};
  return {static_cast<int>(targetKind)};
}

#pragma once
// A triangle soup loaded into a kernel mesh as the task benchmarks need it:
// positions and vertex triples written straight into the sets, topology,
// normals and box built, visible and with object flag 0 set (the task walks
// skip meshes without it).

#include "twVec3.h"

#include <array>
#include <vector>

class twSurfaceMgr;
class twTriMesh;

class SoupMesh {
public:
  // Null when the manager made no mesh under the index.
  static twTriMesh* Load(twSurfaceMgr& meshes, int index, const std::vector<twVec3f>& points,
                         const std::vector<std::array<int, 3>>& faces);
};

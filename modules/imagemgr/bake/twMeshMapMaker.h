#pragma once
// Bakes one map of a plain mesh from the mesh's own data (colours, colour
// layers, textures, normals, displacement values, UV outlines), drawn face
// by face in UV space: the map modes of tw2DImageMgrImpl::CreateMeshMap.
// The colour kind, colour attribute and layer list it settles on belong to
// the call.

#include <string>

class twApp;

class twMeshMapMaker {
public:
  explicit twMeshMapMaker(twApp* app);

  // The new image's id, -1 when no map is made.
  int CreateMeshMap(int mesh, int mode, int width, int height, const std::string& folder,
                    const std::string& prefix, bool save, bool wrap, float maxUVLength);

private:
  twApp* app_;
};

#pragma once
// Deletes each walked mesh's listed faces and rebuilds its topology and
// normals from scratch, then compacts it.  Vertices that lose their faces
// stay.  Every walked mesh is rebuilt, also one without listed faces.

#include "twMeshFunc.h"

#include <map>
#include <vector>

class theDeleteFacesAndBuildTopology : public twMeshFunc {
public:
  theDeleteFacesAndBuildTopology() = default;
  explicit theDeleteFacesAndBuildTopology(std::map<int, std::vector<int>>* lists) : faceLists(lists) {}

  std::map<int, std::vector<int>>* faceLists = nullptr;

  void Apply(int objectIndex) override;
};

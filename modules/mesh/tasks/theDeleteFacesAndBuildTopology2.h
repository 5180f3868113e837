#pragma once
// Deletes each walked mesh's listed faces through the mesh's own face
// deletion, which repairs neighbour links and hole records in place instead
// of rebuilding the whole topology.

#include "twMeshFunc.h"

#include <map>
#include <vector>

class theDeleteFacesAndBuildTopology2 : public twMeshFunc {
public:
  theDeleteFacesAndBuildTopology2() = default;
  explicit theDeleteFacesAndBuildTopology2(std::map<int, std::vector<int>>* lists) : faceLists(lists) {}

  std::map<int, std::vector<int>>* faceLists = nullptr;

  void Apply(int objectIndex) override;
};

#pragma once
// Records the enclosed volume of every mesh a mesh walk visits, under the
// mesh's index, so that a caller can compare the volumes before and after
// an edit (the smoothing task restores each mesh's volume with it).

#include "twMeshFunc.h"

#include <map>

class theCollectVolumeFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;

  std::map<int, double> volumes;
};

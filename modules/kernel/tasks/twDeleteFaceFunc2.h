#pragma once
// Deletes, per mesh, the faces a map lists under the mesh's index (a mesh
// the map does not name loses nothing) and drops the face selection.  The
// faces were chosen before any mesh changed, so the map must be taken
// whole before the walk starts.

#include "twMeshFunc.h"

#include <map>
#include <set>
#include <utility>

class twDeleteFaceFunc2 : public twMeshFunc {
public:
  twDeleteFaceFunc2(std::map<int, std::set<int>> facesByMesh, bool shrinkAfterDelete)
      : faces_(std::move(facesByMesh)), shrink_(shrinkAfterDelete)
  {
  }
  void Apply(int objectIndex) override;

private:
  std::map<int, std::set<int>> faces_;
  bool shrink_;
};

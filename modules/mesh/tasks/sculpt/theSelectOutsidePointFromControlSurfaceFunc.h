#pragma once
// Selects the faces around each walked vertex that lies outside the band
// around the control surface (hidden faces stay unselected), grown by
// `rings` rings of neighbours.  Moves nothing.

#include "theControlSurfaceFuncBase.h"

#include <set>
#include <vector>

class theSelectOutsidePointFromControlSurfaceFunc : public theControlSurfaceFuncBase {
public:
  theSelectOutsidePointFromControlSurfaceFunc(int controlMesh, float minimum, float maximum, int rings)
    : theControlSurfaceFuncBase(controlMesh, 0.0f, minimum, maximum), rings_(rings)
  {
    refreshNormals_ = false;
  }
  void Begin() override;
  bool Apply(int vertex) override;
  // The faces are selected once the walk of a mesh is over, so that the
  // selection the walk was chosen by does not change under it.
  void End() override;

private:
  void AddFacesOf(int vertex);

  int rings_;
  std::vector<int> faces_;
  std::set<int> grown_;
};

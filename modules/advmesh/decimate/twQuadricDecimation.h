#pragma once
// Method 9: each chosen mesh is copied into the quadric simplifier's own
// model, reduced there to its face target, and replaced under its index by
// a new mesh holding the simplified surface (positions and faces only; the
// user-lock mark of twUserLockMarks rides along).  Vertices that are locked
// in the mesh are fixed in the model, so the faces outside a face selection
// and the user's locked faces stay exactly where they were.
//
// The old mesh goes only once the new surface exists: a mesh the model
// cannot take, or a simplification that runs out of memory, leaves the
// mesh as it was and the method reports false.

#include <vector>

class twApp;
class twFaceTargets;
class twSurfaceMgr;
class twTaskDataDecimateMesh;

class twQuadricDecimation {
public:
  // The simplifier's settings; every simplifier the method makes gets them.
  struct Settings {
    int targetPlacement = 3;
    int quadricWeighting = 1;
    bool joinOnly = false;
    double boundaryWeight = 1000.0;
    double compactnessThreshold = 0.0;
    double penaltyFactor = 1.0;
  };
  static Settings& ModuleSettings();

  explicit twQuadricDecimation(twApp* app) : app_(app) {}

  bool Run(const twTaskDataDecimateMesh& record, const twFaceTargets& targets);

private:
  std::vector<int> ChooseMeshes(twSurfaceMgr* meshes, const twTaskDataDecimateMesh& record) const;
  bool Replace(twSurfaceMgr* meshes, int index, int targetFaces, bool reselect);

  twApp* app_;
};

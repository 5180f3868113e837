#pragma once
// Lays the indexed grid over the level-of-detail chain of each control
// mesh it is applied to: every quad of the chain's base becomes a patch,
// whose lattice is traced level by level through the finer meshes, and the
// finest lattice of every patch goes to the composite-surface manager as
// one surface.  A chain is handled once, whichever of its levels the walk
// meets first.

#include "twMeshFunc.h"

#include <array>
#include <set>
#include <vector>

class twCompSurfaceMgr;
class twIndexedGrid;
class twTriMesh;

class theSetIndexedGridFunc : public twMeshFunc {
public:
  theSetIndexedGridFunc(twIndexedGrid& grid, std::set<int>& handled, twCompSurfaceMgr* surfaces)
      : grid_(grid), handled_(handled), surfaces_(surfaces)
  {
  }
  void Apply(int objectIndex) override;

  // The quads around vertex v of the mesh, each as its four corners turned
  // so that v comes first: (v, a, b, c), b opposite v.
  static std::vector<std::array<int, 4>> QuadsAround(twTriMesh& mesh, int v);

  // Surfaces handed to the manager so far.
  int SurfacesMade() const { return made_; }

private:
  void SeedBase(twTriMesh& base, int baseIndex, std::vector<int>& keys);
  void TraceLevel(twTriMesh& finer, int level, const std::vector<int>& keys);
  void MakeSurfaces(const std::vector<int>& keys);

  twIndexedGrid& grid_;
  std::set<int>& handled_;
  twCompSurfaceMgr* surfaces_;
  int made_ = 0;
};

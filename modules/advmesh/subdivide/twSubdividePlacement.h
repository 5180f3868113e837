#pragma once
// Puts a vertex of a constrained mesh (vertex attribute 32 present) back on
// the mesh its surface points refer to: the vertex's current position is
// located on that mesh, seeded with the surface points and positions of
// the given vertices, and the vertex takes the surface point found and the
// position it evaluates to.  Meshes without constrained points, or whose
// constraining mesh is gone, are left as they are.

class twDataBaseMgr;
class twPointSet;
class twSurfaceMgr;

class twSubdividePlacement {
public:
  twSubdividePlacement(twDataBaseMgr* database, twSurfaceMgr* meshes, twPointSet* vertices);

  bool IsConstrained() const { return constrained_; }
  // `owner`: the seed whose surface point names the constraining mesh.
  bool Place(int vertex, const int* seeds, int count, int owner) const;

private:
  twDataBaseMgr* database_;
  twSurfaceMgr* meshes_;
  twPointSet* vertices_;
  bool constrained_;
};

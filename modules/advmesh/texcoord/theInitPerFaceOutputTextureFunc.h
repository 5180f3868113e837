#pragma once
// Prepares a mesh for a per-face mode that rebuilds corner set B from
// scratch: face attribute 41 all -1, the face scratch (perimeter 15 at 0,
// layer 12 at -1, user bits 0 and 1 clear), and set B emptied, with room
// for the points to come.  Set B is made, of the functor's kind, when the
// mesh has none.

#include "twMeshFunc.h"

class twPointSet;

class theInitPerFaceOutputTextureFunc : public twMeshFunc {
public:
  explicit theInitPerFaceOutputTextureFunc(int kind) : kind_(kind) {}

  void Apply(int objectIndex) override;

  // Set B of the mesh, made through the point manager under its next free
  // index when absent; null without a point manager.
  static twPointSet* EnsureSetB(twApp* app, twTriMesh* mesh, int kind, float capacity);

  // Gives set B its UV attribute and, when it has fewer live points than
  // the mesh has vertices, one slot per vertex (and some room), so that a
  // vertex's UV point can sit under the vertex's own index.
  static void SizeForVertices(twPointSet* setB, twPointSet* vertices);

private:
  int kind_;
};

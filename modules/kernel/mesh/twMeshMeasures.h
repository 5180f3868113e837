#pragma once
// Measures of a mesh: volume, surface area, face triangles, point-in-face
// tests, dihedral angles, scaling and the mean edge length.
// The mesh forwards the operations of its interface here.
//
// The sums run straight over the face and position arrays and accumulate in
// double: a scan has millions of faces, and float sums of that length lose
// the small terms.  The volume is the signed sum of the tetrahedra from the
// origin, so it is exact for closed meshes and still defined for open ones.

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twTriMesh.h"

class twPointSet;
class twTriMeshImpl;

class twMeshMeasures {
public:
  explicit twMeshMeasures(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshMeasures(const twMeshMeasures&) = delete;
  twMeshMeasures& operator=(const twMeshMeasures&) = delete;

  double GetVolume();
  double GetSurfaceArea();
  bool GetFaceTriangle(int face, twTriangle3f& out, int positionAttribute);
  bool IsPointInFace(int face, const twVec3f& p, int positionAttribute);
  void ScaleVertices(double factor, const twVec3f& centre);
  double GetDihedralAngle(int va, int vb);
  // The mean length of the mesh's edges over every live face, hidden ones
  // included; the alignment tolerance of a mesh that was given none.  0 for
  // a mesh without edges.
  double MeanEdgeLength();
  // A triangle whose corners lie on one point or one line, as far as
  // float positions can tell: its height over its longest side is below a
  // millionth of that side or below the rounding of its coordinates.  The
  // hole edits make no such face.
  static bool IsFlatTriangle(const twVec3f& a, const twVec3f& b, const twVec3f& c);
  // Whether a face on the vertices a, b and c of `vertices` would have
  // area: three distinct vertices, not on one line.
  static bool FaceHasArea(twPointSet& vertices, int a, int b, int c);

private:
  // The triangle of any face slot below the count with valid corners, the
  // use flag not consulted.
  bool ReadTriangle(int face, twTriangle3f& out, int positionAttribute);

  twTriMeshImpl& mesh_;
};

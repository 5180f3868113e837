#pragma once
// Measures of a mesh: volume, surface area, face triangles, point-in-face
// tests, dihedral angles, scaling and the mean edge length.
// The mesh forwards the operations of its interface here.

#include "ConstrainedPoint.h"
#include "twAttributeTypes.h"
#include "twTriMesh.h"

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
  // The mean length of the mesh's edges, from a face walk; the alignment
  // tolerance of a mesh that was given none.
  double MeanEdgeLength();

private:
  twTriMeshImpl& mesh_;
};

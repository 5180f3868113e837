#pragma once
// A mesh of the shared scan (a frame or their join) as a shape for the
// kernel's mesh tests.

#include "MeshFixture.h"
#include "twScannedShape.h"

inline MeshShape ScannedMeshShape(const twScannedShape::Mesh& mesh)
{
  MeshShape shape;
  for (size_t v = 0; v < mesh.VertexCount(); ++v)
    shape.points.emplace_back(mesh.positions[3 * v], mesh.positions[3 * v + 1], mesh.positions[3 * v + 2]);
  for (size_t f = 0; f < mesh.FaceCount(); ++f)
    shape.faces.push_back({mesh.faces[3 * f], mesh.faces[3 * f + 1], mesh.faces[3 * f + 2]});
  return shape;
}

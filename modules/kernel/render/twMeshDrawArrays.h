#pragma once
// The vertex arrays that the mesh overlay and false-colour functors draw
// from: positions by geometry source, and the arrays a face functor names
// by vertex index (twGLSink::VertexAt, NormalAt); and the transform the
// directly drawn overlays place them with.

#include "twGLSink.h"

class twPointSet;
class twTriMesh;

class twMeshDrawArrays {
public:
  // Positions of vertex attribute 27 with the normals of kind 0.
  static twGLVertexArrays Of(twPointSet* vertices);
  // The 3-D positions of a geometry source: attribute 27 for source 0, the
  // alternate positions (attribute 28) for source 1; null for the UV
  // layouts (5, 6) and any other source, which have no 3-D positions.
  static const float* Positions(twPointSet* vertices, int geometrySource);
  // Pushes the current matrix and multiplies it by the mesh's transform
  // of the geometry source; without a mesh, the push alone.  The caller
  // pops it.
  static void PushTransform(twTriMesh* mesh, int geometrySource);
};

/*
 * Collects pointers to a point set's positions and normals, and puts a mesh's transform on the GL
 * matrix stack. Nothing is copied, so the point set must outlive the arrays.
 */
#include "twMeshDrawArrays.h"

#include "twPointSet.h"
#include "twTriMesh.h"

#include <GL/gl.h>

twGLVertexArrays twMeshDrawArrays::Of(twPointSet* vertices)
{
  twGLVertexArrays arrays;
  if (!vertices)
    return arrays;
  // Colours and owner stay null, so ColorAt must not be used with these arrays.
  arrays.positions = static_cast<const float*>(vertices->GetAttributeData(27));
  arrays.normalSource = vertices;
  arrays.normalKind = 0;
  arrays.count = vertices->GetNumElements();
  return arrays;
}

const float* twMeshDrawArrays::Positions(twPointSet* vertices, int geometrySource)
{
  if (!vertices)
    return nullptr;
  switch (geometrySource) {
  case 0: return static_cast<const float*>(vertices->GetAttributeData(27));
  case 1: return static_cast<const float*>(vertices->GetAttributeData(28));
  default: return nullptr;
  }
}

void twMeshDrawArrays::PushTransform(twTriMesh* mesh, int geometrySource)
{
  glPushMatrix();
  if (mesh) {
    float m[16];
    mesh->GetTransform(m, geometrySource);
    glMultMatrixf(m);
  }
}

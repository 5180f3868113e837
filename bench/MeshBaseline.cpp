/*
 * Copies the mesh once into static GL buffers at construction; Draw then works from the stored
 * buffer names, index count and normal offset alone, so later changes to the mesh do not show.
 */
#include "MeshBaseline.h"

#include "twAttributeIds.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec3.h"

#include <GL/glext.h>

#include <cstdint>
#include <cstring>
#include <vector>

MeshBaseline::MeshBaseline(twTriMesh& mesh)
{
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  twTriSet& faces = *mesh.GetTriSet();
  const size_t n = size_t(vertices.GetNumElements());
  // Positions and normals are not interleaved: all n positions come first, then all n normals.
  // With n = 4 the normals start at float 12, byte 48.
  std::vector<float> data(n * 6);
  const twVec3f* positions = vertices.GetAttributeArrayVec3f(twVertexAttr::kPositions);
  for (size_t v = 0; v < n; ++v) {
    const twVec3f normal = vertices.GetNormal(int(v), 0);
    std::memcpy(&data[3 * v], &positions[v], 3 * sizeof(float));
    std::memcpy(&data[3 * (n + v)], &normal, 3 * sizeof(float));
  }
  count_ = GLsizei(3 * faces.GetNumElements());
  normalOffset_ = n * 3 * sizeof(float);
  glGenBuffers(1, &vertexBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &indexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  // Uploaded as they lie in memory, so the triples must be tightly packed 32-bit indices.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count_ * sizeof(int32_t)),
               faces.GetAttributeData(twFaceAttr::kTriples), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

MeshBaseline::~MeshBaseline()
{
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteBuffers(1, &indexBuffer_);
}

void MeshBaseline::Draw() const
{
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  // With a buffer bound, the pointer argument is a byte offset into it, so the bind must come
  // first.
  glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(normalOffset_));
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  // Left bound, it would turn a later caller's client-memory pointers into offsets.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

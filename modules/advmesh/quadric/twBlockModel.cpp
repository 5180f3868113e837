/*
 * Appends vertices and triangles to flat arrays and reports each new index to virtual hooks that
 * are empty here, with the packed normals held in step with the faces.
 */
#include "twBlockModel.h"

twBlockModel::twBlockModel(int vertexCapacity, int faceCapacity) {
  vertices_.reserve(static_cast<std::size_t>(vertexCapacity > 0 ? vertexCapacity : 0));
  // Three corner slots per face: a capacity of 100 reserves 300. A negative count becomes 0 before
  // it could wrap to a huge unsigned size.
  faces_.reserve(3 * static_cast<std::size_t>(faceCapacity > 0 ? faceCapacity : 0));
}

int twBlockModel::AppendVertex(float x, float y, float z) {
  vertices_.push_back(VertexRecord{{x, y, z}, 0});
  return VertexCount() - 1;
}

void twBlockModel::OnVertexAdded(int) {}

void twBlockModel::DropVertex(int) {}

void twBlockModel::DropFace(int) {}

int twBlockModel::AppendFace(int v1, int v2, int v3) {
  const int corners[3] = {v1, v2, v3};
  faces_.push_back(corners, 3);
  // Keeps three normal components per face, so Normal(f) stays in range for the new face.
  if (hasNormals_) {
    const int16_t zero[3] = {0, 0, 0};
    normals_.push_back(zero, 3);
  }
  return FaceCount() - 1;
}

void twBlockModel::AttachFace(int) {}

int twBlockModel::NewVertex(float x, float y, float z) {
  const int v = AppendVertex(x, y, z);
  OnVertexAdded(v);
  return v;
}

int twBlockModel::NewFace(int v1, int v2, int v3, bool link) {
  const int f = AppendFace(v1, v2, v3);
  if (link)
    AttachFace(f);
  return f;
}

void twBlockModel::CreateNormals() {
  if (hasNormals_)
    return;
  hasNormals_ = true;
  normals_ = twLargeArray<int16_t>(faces_.capacity());
  normals_.resize(faces_.size());
}

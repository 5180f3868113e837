#include "twBlockModel.h"

twBlockModel::twBlockModel(int vertexCapacity, int faceCapacity) {
  vertices_.reserve(3 * static_cast<std::size_t>(vertexCapacity > 0 ? vertexCapacity : 0));
  faces_.reserve(3 * static_cast<std::size_t>(faceCapacity > 0 ? faceCapacity : 0));
}

int twBlockModel::AppendVertex(float x, float y, float z) {
  vertices_.push_back(x);
  vertices_.push_back(y);
  vertices_.push_back(z);
  return VertexCount() - 1;
}

void twBlockModel::OnVertexAdded(int) {}

int twBlockModel::AppendFace(int v1, int v2, int v3) {
  faces_.push_back(v1);
  faces_.push_back(v2);
  faces_.push_back(v3);
  if (hasNormals_)
    normals_.insert(normals_.end(), {0, 0, 0});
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
  normals_.assign(faces_.size(), 0);
}

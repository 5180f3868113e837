#pragma once
// What the hardware path of a viewer does with a mesh, as the drawing
// benchmarks' yardstick: one buffer of positions and normals, one buffer of
// indices and one glDrawElements, nothing else.  Made in the current GL
// context, which it must be drawn and deleted in.

#include <GL/gl.h>

#include <cstddef>

class twTriMesh;

class MeshBaseline {
public:
  explicit MeshBaseline(twTriMesh& mesh);
  ~MeshBaseline();
  MeshBaseline(const MeshBaseline&) = delete;
  MeshBaseline& operator=(const MeshBaseline&) = delete;

  void Draw() const;

private:
  GLuint vertexBuffer_ = 0, indexBuffer_ = 0;
  GLsizei count_ = 0;
  size_t normalOffset_ = 0;
};

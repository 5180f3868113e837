#pragma once
// A plain triangle model: vertex positions and vertex triples in flat
// arrays, with an optional block of packed per-face normals.  The
// simplifier's model derives from it and adds its bookkeeping through the
// virtual append and attach steps.
//
// Each position is kept in a 16-byte record with a 32-bit word that the
// model never reads: whoever works on the model stamps vertices there
// (the simplifier marks neighbourhoods with it), and a stamp then arrives
// on the same cache line as the position it is read with.

#include <cstddef>
#include <cstdint>
#include "twLargeArray.h"

class twBlockModel {
public:
  twBlockModel(int vertexCapacity, int faceCapacity);
  virtual ~twBlockModel() = default;
  twBlockModel(const twBlockModel&) = delete;
  twBlockModel& operator=(const twBlockModel&) = delete;

  virtual int AppendVertex(float x, float y, float z);
  virtual void OnVertexAdded(int v);
  // Hooks for a model that keeps its own bookkeeping per vertex or face:
  // the slot's bookkeeping goes and the last slot's moves into it.  The
  // plain blocks keep none, so here they do nothing; the positions and
  // corners are the caller's to move.
  virtual void DropVertex(int v);
  virtual int AppendFace(int v1, int v2, int v3);
  virtual void AttachFace(int f);
  virtual void DropFace(int f);

  // AppendVertex then OnVertexAdded.
  int NewVertex(float x, float y, float z);
  // AppendFace, then AttachFace when link is true.
  int NewFace(int v1, int v2, int v3, bool link);

  int VertexCount() const { return static_cast<int>(vertices_.size()); }
  int FaceCount() const { return static_cast<int>(faces_.size() / 3); }
  float* Vertex(int v) { return vertices_[v].p; }
  const float* Vertex(int v) const { return vertices_[v].p; }
  // The vertex's free word, 0 when the vertex is appended.
  uint32_t& VertexStamp(int v) { return vertices_[v].stamp; }
  uint32_t VertexStamp(int v) const { return vertices_[v].stamp; }
  // Asks for the line holding the vertex's position and word.
  void PrefetchVertexRecord(int v) const { __builtin_prefetch(vertices_.data() + v); }
  int* Face(int f) { return &faces_[3 * static_cast<std::size_t>(f)]; }
  const int* Face(int f) const { return &faces_[3 * static_cast<std::size_t>(f)]; }

  // Binding 1 of the normals means one normal per face.
  uint8_t NormalBinding() const { return bindings_[1]; }
  void SetNormalBinding(uint8_t binding) { bindings_[1] = binding; }
  uint8_t BindingMask() const { return bindingMask_; }
  void SetBindingMask(uint8_t mask) { bindingMask_ = mask; }

  // The normals block: absent until created, then one packed normal per
  // face, grown with the faces.
  void CreateNormals();
  bool HasNormals() const { return hasNormals_; }
  int16_t* Normal(int f) { return &normals_[3 * static_cast<std::size_t>(f)]; }
  const int16_t* Normal(int f) const { return &normals_[3 * static_cast<std::size_t>(f)]; }

private:
  struct VertexRecord {
    float p[3];
    uint32_t stamp;
  };
  static_assert(sizeof(VertexRecord) == 16, "a position and its word on one cache line");

  uint8_t bindings_[3] = {0, 0, 0};
  twLargeArray<VertexRecord> vertices_;
  twLargeArray<int> faces_;
  bool hasNormals_ = false;
  twLargeArray<int16_t> normals_;
  uint8_t bindingMask_ = 0x3F;
};

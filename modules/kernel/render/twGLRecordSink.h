#pragma once
// The sink that records: it follows GL's current-attribute rule as
// immediate mode would (a vertex takes the colour, normal and texture
// coordinate last set, or GL's own current value when nothing was set
// since the recording began) and builds a twRenderBatch from the calls.
//
// Vertices are placed a primitive at a time (a triangle, a line, a point;
// a whole Begin/End block of a strip or loop), so that a run never splits
// a primitive; a triangle left incomplete at End is dropped, as GL drops
// it.

#include "twGLSink.h"
#include "twRenderBatch.h"

#include <memory>
#include <vector>

class twGLRecordSink final : public twGLSink {
public:
  // `hash`: also take the content hashes that twRenderBatch::Equals
  // compares (for verification runs).
  explicit twGLRecordSink(bool hash = false);

  void SetArrays(const twGLVertexArrays& arrays) override;
  void Face(int face) override { face_ = face; }

  void Begin(unsigned mode) override;
  void End() override;

  void Color4fv(const float* c) override;
  void Color4ubv(const uint8_t* c) override;
  void Normal3fv(const float* n) override;
  void Normal3dv(const double* n) override;
  void TexCoord2f(float s, float t) override;
  void TexCoord2dv(const double* st) override;
  void Vertex2fv(const float* p) override;
  void Vertex3fv(const float* p) override;
  void Vertex3dv(const double* p) override;

  void NormalAt(int v) override;
  void ColorAt(int v) override;
  void VertexAt(int v) override;

  // The batch recorded so far; the sink starts afresh.
  std::unique_ptr<twRenderBatch> Finish();

private:
  enum class Kind : uint8_t { Inherited, Value, Index };
  struct Attribute {
    Kind kind = Kind::Inherited;
    int index = -1;          // Index: the vertex of the object's arrays
    float value[4] = {0, 0, 0, 0};
  };
  struct Vertex {
    int face;
    int position;            // vertex of the object's arrays, or -1
    float xyz[3];
    Attribute normal, colour, texCoord;
  };
  using Source = twRenderBatch::Source;
  using Run = twRenderBatch::Run;

  void Emit(int position, float x, float y, float z);
  void PlaceUnit();
  bool PlaceIndexed();
  void PlaceStreamed();
  void NewRun(bool indexed);
  void AddFaces();
  void AddPiece();
  void FillFinal(const Attribute& a, twRenderBatch::Final& out, int size) const;

  twGLVertexArrays arrays_;
  bool hash_;
  std::unique_ptr<twRenderBatch> batch_;
  int face_ = -1;
  unsigned primitive_ = 0;
  bool inBlock_ = false;
  bool separable_ = true;
  size_t unitSize_ = 1;
  // A new block of a non-separable primitive starts a piece.
  Attribute normal_, colour_, texCoord_;
  std::vector<Vertex> unit_;
  // The run being filled, or -1.
  int open_ = -1;
};

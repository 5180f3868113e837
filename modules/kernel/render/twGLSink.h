#pragma once
// Where the mesh and point functors send what they draw, in the words of
// GL's immediate mode.  Two sinks stand behind it: twGLDirectSink calls GL
// at once; twGLRecordSink keeps the calls as vertex arrays that
// twRenderBatch draws again, frame after frame, until the object changes.
//
// Besides the plain calls, a functor names data of the object's own
// per-vertex arrays by vertex index (VertexAt, NormalAt, ColorAt): the
// direct sink reads the arrays, the recording one keeps the index, so that
// runs of such vertices draw from one buffer per array instead of copies.
// Face tells which face the calls that follow draw, for the choices made
// per draw (the view's visibility marks, wire culling).

#include <cstdint>

class twPointSet;

// An object's per-vertex arrays, as the functor found them.  Any may be
// missing; a functor names only data that it has.
struct twGLVertexArrays {
  const float* positions = nullptr;      // 3 floats per vertex
  twPointSet* normalSource = nullptr;    // twPointSet::GetNormal(v, normalKind)
  int normalKind = 0;
  const uint8_t* colours = nullptr;      // RGBA bytes per vertex
  int count = 0;                         // vertices in the arrays
  // What the arrays hold, for drawings that share their GL copy: the
  // object they belong to, a serial of its content and the view context
  // drawn in (0: not known, nothing shared).
  const void* owner = nullptr;
  uint64_t contentSerial = 0;
  uint32_t contextSerial = 0;
};

class twGLSink {
public:
  virtual ~twGLSink() = default;

  virtual void SetArrays(const twGLVertexArrays& arrays) = 0;
  virtual void Face(int face) = 0;

  virtual void Begin(unsigned mode) = 0;
  virtual void End() = 0;

  virtual void Color4fv(const float* c) = 0;
  virtual void Color4ubv(const uint8_t* c) = 0;
  void Color4f(float r, float g, float b, float a)
  {
    const float c[4] = {r, g, b, a};
    Color4fv(c);
  }
  void Color3f(float r, float g, float b) { Color4f(r, g, b, 1.0f); }

  virtual void Normal3fv(const float* n) = 0;
  virtual void Normal3dv(const double* n) = 0;

  virtual void TexCoord2f(float s, float t) = 0;
  void TexCoord2fv(const float* st) { TexCoord2f(st[0], st[1]); }
  virtual void TexCoord2dv(const double* st) = 0;

  virtual void Vertex2fv(const float* p) = 0;
  virtual void Vertex3fv(const float* p) = 0;
  virtual void Vertex3dv(const double* p) = 0;

  // Vertex v of the arrays: its normal, its colour, its position.
  virtual void NormalAt(int v) = 0;
  virtual void ColorAt(int v) = 0;
  virtual void VertexAt(int v) = 0;
};

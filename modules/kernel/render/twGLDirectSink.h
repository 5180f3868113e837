#pragma once
// The sink that calls GL at once: the drawing as immediate mode does it,
// which the recorded arrays must match pixel for pixel.

#include "twGLSink.h"

class twGLDirectSink final : public twGLSink {
public:
  void SetArrays(const twGLVertexArrays& arrays) override { arrays_ = arrays; }
  void Face(int) override {}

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

private:
  twGLVertexArrays arrays_;
};

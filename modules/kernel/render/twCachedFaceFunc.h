#pragma once
// A face functor whose drawing may be kept (twCachedDraw): Begin does its
// GL set-up, calls OpenDrawing and opens its primitive on gl(); Apply
// starts with gl().Face(face) and emits through gl() only (a GL call made
// past the sink inside the faces would be lost from a recording); End
// closes the primitive on gl(), calls CloseDrawing, then undoes the
// set-up.  AddKey names every value besides the mesh, its sets and the
// walk that decides what Apply emits.

#include "twCachedDraw.h"
#include "twFaceFunc.h"

#include <cstdint>

class twCachedFaceFunc : public twFaceFunc {
public:
  // Whether the kept or recorded drawing took care of the faces.
  bool ProcessAll(int value) override { return value == 0 && draw_.TakeFaces(this); }

protected:
  twGLSink& gl() { return draw_.Sink(); }
  void OpenDrawing(const twGLVertexArrays& arrays, bool cacheable = true);
  void CloseDrawing(const twRenderBatch::FaceFilter* own = nullptr) { draw_.Close(own); }
  virtual void AddKey(twRenderKey& /*key*/) {}

  // The face's three corners as the colouring functors send them: each
  // vertex with its own normal and position, after cornerColour(v) sent
  // the colour of vertex v; a face highlighted whole gets the highlight
  // once instead (highlight null: none).
  template <class CornerColour>
  void LitCorners(const int* v, const uint8_t* highlight, CornerColour cornerColour)
  {
    if (highlight)
      gl().Color4ubv(highlight);
    for (int k = 0; k < 3; ++k) {
      if (!highlight)
        cornerColour(v[k]);
      gl().NormalAt(v[k]);
      gl().VertexAt(v[k]);
    }
  }
  // The corners in the current colour.
  void LitCorners(const int* v) { LitCorners(v, nullptr, [](int) {}); }

  twCachedDraw draw_;
};

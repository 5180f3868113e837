#pragma once
// The GL copies of an object's own per-vertex arrays (positions, normals,
// colours) in one view context, shared by every kept drawing that draws
// from them by index: the drawing of all of a cloud's points, that of its
// selected points, the thinned one of a moving view and a mesh's passes
// then hold one copy of the arrays between them instead of one each.
//
// Drawings share a copy when their arrays name the same owner, content
// serial and context (twGLVertexArrays); arrays that do not say get a copy
// of their own.  Each array is copied when the first drawing needs it.
// Colours are copied as the floats c / 255 that glColor4ubv makes of them:
// llvmpipe converts a byte colour array differently, a step off here and
// there.
//
// The copies belong to their context: the last drawing to let go deletes
// them with that context current, unless the context went first (Forget).

#include "twGLSink.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class twObjectArrayBuffers {
public:
  // The copies of `arrays` in the current context.
  static std::shared_ptr<twObjectArrayBuffers> For(const twGLVertexArrays& arrays);
  // `arrays` named for sharing in the context: the point set they were
  // taken from (their normal source) and its content serial.
  static twGLVertexArrays Named(const twGLVertexArrays& arrays, uint32_t contextSerial);
  // Memory of all live copies.
  static size_t LiveBytes();

  twObjectArrayBuffers() = default;
  twObjectArrayBuffers(const twObjectArrayBuffers&) = delete;
  twObjectArrayBuffers& operator=(const twObjectArrayBuffers&) = delete;
  ~twObjectArrayBuffers();

  // Copies what a drawing needs and no drawing copied yet, from `arrays`
  // as they are now (their content is the one the key names).
  void Provide(const twGLVertexArrays& arrays, bool normals, bool colours);
  unsigned Positions() const { return positions_; }
  unsigned Normals() const { return normals_; }
  unsigned Colours() const { return colours_; }
  // The context is gone: the names are dropped without GL calls.
  void Forget();

private:
  void Count(size_t bytes);

  unsigned positions_ = 0, normals_ = 0, colours_ = 0;
  size_t bytes_ = 0;
  bool forgotten_ = false;
};

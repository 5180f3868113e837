#pragma once
// An offscreen GL context for the tests that read live GL state: made
// current on creation and deleted when the test lets go of it.  Null where
// the machine offers no context, so that a test can assert on it.

#include "twGLContext.h"

#include <memory>

struct ContextDeleter {
  void operator()(twGLContext* context) const { twGLDeleteContext(context); }
};
using ContextPtr = std::unique_ptr<twGLContext, ContextDeleter>;

inline ContextPtr MakeCurrentOffscreen()
{
  ContextPtr context(twGLCreateContext(nullptr, 0, twGLChooseFormat(nullptr, 0, 24), 16, 16));
  if (context && !twGLMakeCurrent(context.get()))
    context.reset();
  return context;
}

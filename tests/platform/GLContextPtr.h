#pragma once
// An offscreen context the tests own: deleted when the test lets go of it.

#include "twGLContext.h"

#include <memory>

struct ContextDeleter {
  void operator()(twGLContext* context) const { twGLDeleteContext(context); }
};
using ContextPtr = std::unique_ptr<twGLContext, ContextDeleter>;

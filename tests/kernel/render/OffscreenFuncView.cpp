/*
 * Gives drawing tests a square GL context made without a window handle, and reads what was drawn
 * back as RGB bytes to be checked. The constructor makes the context current, and Describe passes
 * it on with its size to the code that draws. Read takes its pixels from whichever context is
 * current, so check IsReady first.
 */
#include "OffscreenFuncView.h"

#include "twGLContext.h"
#include "twShaderDataContext.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

OffscreenFuncView::OffscreenFuncView(int size) : size_(size)
{
  context_ = twGLCreateContext(nullptr, 0, twGLChooseFormat(nullptr, 0, 24), size, size);
  if (context_)
    twGLMakeCurrent(context_);
}

OffscreenFuncView::~OffscreenFuncView()
{
  if (context_)
    twGLDeleteContext(context_);
}

// Also false once another context has become current.
bool OffscreenFuncView::IsReady() const { return context_ && twGLIsCurrent(context_); }

void OffscreenFuncView::Describe(twShaderDataContext& view) const
{
  view.renderContext = context_;
  view.contextSerial = 1;
  view.width = size_;
  view.height = size_;
}

OffscreenFuncView::Picture OffscreenFuncView::Read(int size)
{
  Picture picture{size, std::vector<uint8_t>(3 * static_cast<size_t>(size) * size)};
  glFinish();
  // With the default alignment of 4, a size of 50 would pad its 150-byte rows to 152 and overrun
  // the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
  return picture;
}

OffscreenFuncView::Pixel OffscreenFuncView::Picture::At(int x, int y) const
{
  // Rows count from the bottom; x and y must lie in 0 to size - 1, as nothing checks them.
  const size_t i = 3 * (static_cast<size_t>(y) * size + x);
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

OffscreenFuncView::Pixel OffscreenFuncView::Picture::AtPoint(float x, float y) const
{
  // At size 100, 0 gives pixel 50; 1 gives 100, already outside.
  const auto pixel = [this](float ndc) { return static_cast<int>((ndc + 1.0f) * 0.5f * size); };
  return At(pixel(x), pixel(y));
}

int OffscreenFuncView::Picture::Count(const Pixel& colour) const
{
  int n = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      n += At(x, y) == colour;
  return n;
}

int OffscreenFuncView::Picture::Lit() const
{
  int n = 0;
  for (size_t i = 0; i < rgb.size(); i += 3)
    n += rgb[i] || rgb[i + 1] || rgb[i + 2];
  return n;
}

OffscreenFuncView::Pixel OffscreenFuncView::Bytes(const float* rgb)
{
  // Rounds to nearest: 0.5 becomes 128.
  return {int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))};
}

::testing::AssertionResult OffscreenFuncView::Near(const Pixel& got, const Pixel& want)
{
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > 1)
      return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << "), want ("
                                           << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

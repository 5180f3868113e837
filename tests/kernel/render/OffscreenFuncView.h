#pragma once

// The offscreen picture the functor tests draw into: a square pbuffer
// context, current from construction until destruction, the view record
// that names it (so that the drawing cache and the front buffer find a view
// to work in), and its pixels read back.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

struct twGLContext;
class twShaderDataContext;

class OffscreenFuncView {
public:
  using Pixel = std::array<int, 3>;

  // A square picture as read back, rows bottom-up, three bytes a pixel.
  struct Picture {
    int size = 0;
    std::vector<uint8_t> rgb;
    Pixel At(int x, int y) const;
    // The pixel a coordinate of -1..1 on either axis falls in.
    Pixel AtPoint(float x, float y) const;
    int Count(const Pixel& colour) const;
    // Pixels other than black.
    int Lit() const;
    bool operator==(const Picture&) const = default;
  };

  explicit OffscreenFuncView(int size);
  ~OffscreenFuncView();
  OffscreenFuncView(const OffscreenFuncView&) = delete;
  OffscreenFuncView& operator=(const OffscreenFuncView&) = delete;

  // Whether the context was made and is the current one.
  bool IsReady() const;
  twGLContext* Context() const { return context_; }
  // Points a view record at this context and its size.
  void Describe(twShaderDataContext& view) const;
  Picture Read() const { return Read(size_); }
  // The same of whatever square context is current, for views made elsewhere.
  static Picture Read(int size);

  // A float colour as the bytes it is stored in.
  static Pixel Bytes(const float* rgb);
  // Float colours reach the picture rounded: one step either way is the same.
  static ::testing::AssertionResult Near(const Pixel& got, const Pixel& want);

private:
  int size_;
  twGLContext* context_ = nullptr;
};

#include "twImageImpl.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

twImageImpl::twImageImpl(int channels, int width, int height)
    : channels_(std::clamp(channels, 1, 4)), width_(std::max(width, 0)), height_(std::max(height, 0))
{
  pixels_.assign(PixelCount() * size_t(channels_), 0);
}

void twImageImpl::Fill(int value) { std::fill(pixels_.begin(), pixels_.end(), static_cast<unsigned char>(value)); }

uint32_t twImageImpl::Word(size_t i) const
{
  uint32_t word = 0;
  std::memcpy(&word, pixels_.data() + 4 * i, 4);
  return word;
}

void twImageImpl::SetWord(size_t i, uint32_t word) { std::memcpy(pixels_.data() + 4 * i, &word, 4); }

int twImageImpl::GetPixelMasked(size_t i) const
{
  const int word = static_cast<int>(Word(i));
  return word == -1 ? -1 : word & mask_;
}

bool twImageImpl::ReadColorBuffer(int which)
{
  if (channels_ != 4 || PixelCount() == 0)
    return false;
  GLint readFramebuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  // Scale, bias and maps would change the pick numbers read back.
  glPushAttrib(GL_PIXEL_MODE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelTransferf(GL_RED_SCALE, 1.0f);
  glPixelTransferf(GL_GREEN_SCALE, 1.0f);
  glPixelTransferf(GL_BLUE_SCALE, 1.0f);
  glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
  glPixelTransferf(GL_RED_BIAS, 0.0f);
  glPixelTransferf(GL_GREEN_BIAS, 0.0f);
  glPixelTransferf(GL_BLUE_BIAS, 0.0f);
  glPixelTransferf(GL_ALPHA_BIAS, 0.0f);
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
  GLint readBuffer = GL_BACK;
  const bool window = readFramebuffer == 0;
  if (window) {
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    if (which == 0 || which == 1)
      glReadBuffer(which == 0 ? GL_FRONT : GL_BACK);
  }
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  if (window)
    glReadBuffer(readBuffer);
  glPopClientAttrib();
  glPopAttrib();
  return true;
}

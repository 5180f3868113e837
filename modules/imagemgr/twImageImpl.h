#pragma once
// An image of the image module: width x height pixels of 1 to 4 bytes.  A
// pick picture is a 4-channel image read as one 32-bit word per pixel
// (the RGBA bytes of a pixel, red in the low byte), -1 where nothing was
// drawn, and the mask that turns a word into a pick number.

#include "twImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class twImageImpl : public twImage {
public:
  // Non-positive sizes give an empty image rather than a huge allocation.
  twImageImpl(int channels, int width, int height);

  unsigned char* GetPixels() override { return pixels_.data(); }
  void SetPickMask(int mask) override { mask_ = mask; }
  int GetPickMask() override { return mask_; }
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  int GetNumChannels() override { return channels_; }

  // Every byte set to the low byte of the value.
  void Fill(int value);
  // The word of pixel i (4-channel images).
  uint32_t Word(size_t i) const;
  void SetWord(size_t i, uint32_t word);
  // -1 stays -1 whatever the mask: background is never a pick number.
  int GetPixelMasked(size_t i) const;
  size_t PixelCount() const { return size_t(width_) * size_t(height_); }

  // Reads the image's size from the bound read framebuffer as RGBA bytes,
  // rows from the bottom.  On the window's own framebuffer `which` selects
  // the front (0) or back (1) buffer, other values keep the current one; an
  // application framebuffer object is read as bound, since front and back
  // mean nothing there.  Pixel-store and transfer state are set to the
  // defaults for the read and restored after it.
  bool ReadColorBuffer(int which);

private:
  int channels_ = 4;
  int width_ = 0;
  int height_ = 0;
  int mask_ = -1;
  std::vector<unsigned char> pixels_;
};

#pragma once
// An image object of the image module (twImageMgr).  Only the operations
// that the kernel's object managers call are declared so far, in the
// image's order.

class twImage {
public:
  // width x height x channels bytes, rows of RGB or RGBA.  A pick image
  // holds one 32-bit value per pixel instead, -1 where no element was drawn.
  virtual unsigned char* GetPixels() = 0;
  // The mask that turns a pick image's pixel value into a pick number.
  virtual void SetPickMask(int mask) = 0;
  virtual int GetPickMask() = 0;
  // What twDisplayMgr::CreateTexture reads besides the pixels: the channel
  // count is 3 (RGB) or 4 (RGBA).
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual int GetNumChannels() = 0;

  virtual ~twImage() = default;

  // Parameter k (0-3) of the four float values an image carries for the
  // mesh shaders to publish; 0 for an image without them.
  virtual float GetFloatParameter(int /*k*/) { return 0.0f; }
};

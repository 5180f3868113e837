#pragma once
// An image object of the image module (twImageMgr, type code 0x1C000000):
// width x height pixels of 3 (R, G, B) or 4 (R, G, B, A) bytes, rows from
// the bottom (row 0 is the bottom row, as glReadPixels and glDrawPixels
// order them).  A 4-channel pixel read as one little-endian 32-bit word is
// R + G x 256 + B x 65536 + A x 16777216.  Pick pictures hold one int per
// pixel (-1 where nothing was drawn); in float mode each 4-byte pixel holds
// a float (grey value, depth, height or distance).
//
// The operations are in the image's shared order; modules other than the
// image module reach images only through this table and the image manager.
// The neutral bodies are what an image without pixels answers.
//
// Coordinates are checked: a pixel call outside the image reads -1 (ints),
// 0 (floats) or transparent black and writes nothing; u, v samplers clamp
// to 0..1.  Word operations (32-bit pixels) on a 3-channel image go byte by
// byte: the word's alpha byte is neither stored nor read (reads give 255).
//
// Several operations carry the names other parts of the system call them
// by; the second name is an inline forwarder, never a second slot.

#include "twBasicObject.h"

#include <cstdint>

class twImagePickSource;
class twImageSurface;

class twImage : public virtual twBasicObject {
public:
  // 0: empties the image (Clear), then drops the texture map and the users.
  ~twImage() override = default;

  // 1: a new, uninitialised buffer of w x h pixels when the pixel count
  // changes (the content is not kept); the float layers keep their size.
  // False, nothing changed, for sizes below 1 or a failed allocation.
  virtual bool SetSize(int /*w*/, int /*h*/) { return false; }
  virtual int GetWidth() { return 0; }
  virtual int GetHeight() { return 0; }
  virtual int GetChannels() { return 0; }
  // 5, 6: 1..60 while the image is the manager's selected image, else -1.
  virtual void SetTagNumber(int /*number*/) {}
  virtual int GetTagNumber() { return -1; }
  // 7, 8: float layers 0 and 1 (width x height floats, 0 when allocated);
  // other layers are ignored.
  virtual void AllocFloatLayer(int /*layer*/) {}
  virtual void FreeFloatLayer(int /*layer*/) {}
  virtual void SetFloatMode(bool /*on*/) {}
  virtual bool IsFloatMode() { return false; }
  // 11-13: ids of the objects that use the image (a texture of a mesh).
  virtual void AddUser(int /*id*/) {}
  virtual void RemoveUser(int /*id*/) {}
  virtual int GetNumUsers() { return 0; }
  // 14: as Fill.
  virtual void Erase(int /*value*/) {}
  // 15: every word = v (4 channels); answers the pixel count written.
  virtual int FillFloat(float /*v*/) { return 0; }
  // 16-19: one pixel; nothing outside the image.
  virtual void SetPixel32(int /*x*/, int /*y*/, uint32_t /*rgba*/) {}
  virtual void SetPixelRGBA(int /*x*/, int /*y*/, int /*r*/, int /*g*/, int /*b*/, int /*a*/) {}
  virtual void SetPixelInt(int /*x*/, int /*y*/, int /*value*/) {}
  virtual void SetPixelFloat(int /*x*/, int /*y*/, float /*value*/) {}
  // 20-25: the pixel buffer, width x height x channels bytes, read as bytes
  // (texture upload), floats (float mode) or ints (pick pictures).  Null
  // for an empty image.
  virtual unsigned char* GetPixels() { return nullptr; }
  virtual const unsigned char* GetConstPixels() { return nullptr; }
  virtual float* GetFloatPixels() { return nullptr; }
  virtual const float* GetConstFloatPixels() { return nullptr; }
  virtual int* GetIntPixels() { return nullptr; }
  virtual const int* GetConstIntPixels() { return nullptr; }
  // 26: the word AND the mask, -1 kept as -1 (no element drawn).
  virtual int GetPixelMasked(int /*x*/, int /*y*/) { return -1; }
  virtual int GetPixelInt(int /*x*/, int /*y*/) { return -1; }
  // 28: bilinear in the words at (u (width-1), v (height-1)), truncated.
  virtual int SampleIntBilinear(float /*u*/, float /*v*/) { return 0; }
  virtual float GetPixelFloat(int /*x*/, int /*y*/) { return 0.0f; }
  virtual float SampleFloatBilinear(float /*u*/, float /*v*/) { return 0.0f; }
  // 31: the colour word (3 channels: alpha 255); with gamma, R, G and B go
  // through the gamma table.  Answers out.
  virtual uint32_t* GetPixelRGBA(uint32_t* out, int /*x*/, int /*y*/, bool /*gamma*/)
  {
    *out = 0;
    return out;
  }
  // 32: colour at a fractional pixel (clamped), mode 0 bilinear, 1 nearest.
  virtual uint32_t* SampleRGBA(uint32_t* out, float /*x*/, float /*y*/, int /*mode*/, bool /*gamma*/)
  {
    *out = 0;
    return out;
  }
  // 33: u, v clamped to 0..1, then SampleRGBA at (u (width-1), v (height-1)).
  virtual uint32_t* SampleRGBAUV(uint32_t* out, float /*u*/, float /*v*/, int /*mode*/, bool /*gamma*/)
  {
    *out = 0;
    return out;
  }
  // 34-37: reserved slots; nothing done.
  virtual int Reserved34(int, int) { return -1; }
  virtual int Reserved35(int, int) { return -1; }
  virtual void Reserved36(int, int) {}
  virtual void Reserved37(int, int) {}
  // 38: mode 3: the signed distance, along the surface's normal, from the
  // picked point of each pixel to the surface at the pixel's (u, v), as the
  // range map of the edit task (|d| <= |min| -> 0, beyond |max| -> +-1),
  // then grey bytes; pixels without a point 0.
  virtual void BuildSurfaceDistanceMap(twImagePickSource* /*source*/, twImageSurface* /*surface*/, int /*mode*/,
                                       int /*progressFrom*/, int /*progressTo*/)
  {
  }
  // 39: mode 0 the picked colour, mode 7 the packed normal of each pixel.
  virtual int BuildPickColorMap(twImagePickSource* /*source*/, int /*mode*/, int /*progressFrom*/,
                                int /*progressTo*/)
  {
    return 0;
  }
  // 40: the image becomes the text, drawn in the font at (x, y), on black.
  // The text is drawn as text only: it never names a file or a command.
  virtual void DrawText(const char* /*font*/, float /*pointSize*/, uint32_t /*rgba*/, int /*x*/, int /*y*/,
                        const char* /*text*/)
  {
  }
  // 41-44: grey conversions (luminance 0.3 R + 0.59 G + 0.11 B).  False
  // when the channel count does not fit (ConvertToFloatGrey needs 4).
  virtual bool ConvertToFloatGrey() { return false; }
  virtual bool ConvertToGrey() { return false; }
  virtual bool ConvertFloatToGrey(int /*offset*/) { return false; }
  virtual bool ConvertFloatToInt(int /*offset*/) { return false; }
  // 45, 46: read-back of the active view (its context current): the image
  // takes the view's size and 4 channels.  which: 0 what the view shows,
  // 1 the back buffer.
  virtual bool ReadColorBuffer(int /*which*/) { return false; }
  virtual bool ReadDepthBuffer() { return false; }
  // 47: every byte = value & 0xFF.
  virtual void Fill(int /*value*/) {}
  // 48, 49: the pick mask of GetPixelMasked, -1 when made.
  virtual void SetMask(int /*mask*/) {}
  virtual int GetMask() { return -1; }
  // 50-53: one GL texture name per view, made in that view's context.
  virtual void SetTexture(int /*view*/, unsigned /*texture*/) {}
  // The view's texture, made from the pixels when missing or stale.
  virtual unsigned GetTexture(int /*view*/) { return 0; }
  // View -1: every texture, each handed to the display manager for its
  // own view.
  virtual void ReleaseTextures(int /*view*/) {}
  virtual void ReleaseTexture(int /*view*/) {}
  // 54, 55: gamma of the gamma table (1.0 when made).
  virtual void SetGamma(float /*gamma*/) {}
  virtual float GetGamma() { return 1.0f; }
  // 56-60: statistics of the non-zero floats (float mode); answers the
  // count.
  virtual int ComputeStatistics() { return 0; }
  virtual float GetStatMin() { return 0.0f; }
  virtual float GetStatMax() { return 0.0f; }
  virtual float GetStatMean() { return 0.0f; }
  virtual float GetStatStdDev() { return 0.0f; }

  // --- Names other parts use ------------------------------------------------------
  int GetNumChannels() { return GetChannels(); }
  void SetPickMask(int mask) { SetMask(mask); }
  int GetPickMask() { return GetMask(); }
  int GetPixelId(int x, int y) { return GetPixelMasked(x, y); }
  // The colour at u, v as bytes R, G, B, A; flag is the sampling mode
  // (0 bilinear, 1 nearest), the second value asks for gamma.
  unsigned char* GetColorAtUV(unsigned char rgba[4], float u, float v, int flag, int gamma)
  {
    uint32_t word = 0;
    SampleRGBAUV(&word, u, v, flag, gamma != 0);
    rgba[0] = static_cast<unsigned char>(word);
    rgba[1] = static_cast<unsigned char>(word >> 8);
    rgba[2] = static_cast<unsigned char>(word >> 16);
    rgba[3] = static_cast<unsigned char>(word >> 24);
    return rgba;
  }
  // The value scale of a texture layer is the image's gamma.
  float GetValueScale() { return GetGamma(); }
  void SetValueScale(float scale) { SetGamma(scale); }
  // The layer number of a texture layer is the image's tag number.
  void SetLayerIndex(int layer) { SetTagNumber(layer); }
  int GetLayerIndex() { return GetTagNumber(); }
  // Statistics 0-3: minimum, maximum, mean, standard deviation.
  float GetFloatParameter(int k)
  {
    switch (k) {
    case 0:
      return GetStatMin();
    case 1:
      return GetStatMax();
    case 2:
      return GetStatMean();
    case 3:
      return GetStatStdDev();
    default:
      return 0.0f;
    }
  }
};

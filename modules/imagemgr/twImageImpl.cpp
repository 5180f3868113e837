/*
 * Holds one picture as packed bytes of one to four channels; with four channels each pixel also
 * serves as a 32-bit integer or a float. Most pixel work goes through Word and SetWord, which hide
 * the channel count. Textures are made on demand, one per view, and remembered with the serial of
 * the context they belong to. Conversions, resizing and whole-triangle drawing drop those
 * textures, while the pixel setters, the fills and the row-band drawing leave them in place. Map
 * baking, at the end, feeds each triangle's interpolated values to a pixel writer chosen by mode.
 */
#include "twImageImpl.h"

#include "ConstrainedPoint.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twFrontBuffer.h"
#include "twImageMagick.h"
#include "twImagePickSource.h"
#include "twImageSurface.h"
#include "twShaderDataContext.h"
#include "twConstrainedPointFile.h"
#include "twRasterContext.h"
#include "twRasterVertex.h"
#include "twTriangleSetup.h"
#include "twTriMesh.h"

#include <GL/gl.h>
#include <sys/mman.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <thread>
#include <vector>

namespace twImageImplDetail {

// A large picture is first touched a page at a time; on a virtual machine
// each 4 KiB fault is costly, and a 4096 x 4096 image takes 16,384 of them.
// Huge pages, where the system grants them on request, cut that to a few
// dozen.  Only the 2 MiB-aligned inside of the block is advised; the
// allocator keeps owning the block and frees it as usual.
void AdviseHugePages(void* block, size_t bytes)
{
  // The range is rounded inwards, so a block from 1 MiB to 6 MiB is advised from 2 to 6 MiB. A
  // block of at least two huge pages contains a whole one wherever it starts. The result of the
  // call is ignored because the advice is only a hint.
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  if (bytes < 2 * kHuge)
    return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHuge - 1);
  if (end > begin)
    (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The division by 255 is folded into the weights, so Luminance turns channel bytes into 0 to 1:
// white gives 1 and pure green 0.59.
constexpr float kRed = 0.3f / 255.0f;
constexpr float kGreen = 0.59f / 255.0f;
constexpr float kBlue = 0.11f / 255.0f;

// Floats held to the int range before truncation: a cast of a float beyond
// it is undefined and wraps in practice.
int TruncToInt(float f)
{
  // NaN is the only value unequal to itself; it becomes 0 because casting it to int is undefined.
  if (!(f == f))
    return 0;
  // 2147483520 is the largest float below 2^31, so whatever gets past this test and the next one
  // fits an int.
  if (f >= 2147483520.0f)
    return std::numeric_limits<int>::max();
  if (f <= -2147483648.0f)
    return std::numeric_limits<int>::min();
  return static_cast<int>(f);
}

uint8_t GreyByte(float f) { return static_cast<uint8_t>(std::clamp(TruncToInt(f), 0, 255)); }

float Luminance(uint32_t word)
{
  return static_cast<float>(word & 0xFF) * kRed + static_cast<float>((word >> 8) & 0xFF) * kGreen +
         static_cast<float>((word >> 16) & 0xFF) * kBlue;
}

float WordAsFloat(uint32_t word)
{
  // Copying the bytes keeps the bit pattern and avoids reading an integer object through a float
  // pointer, which the language does not allow.
  float f;
  std::memcpy(&f, &word, 4);
  return f;
}

uint32_t FloatAsWord(float f)
{
  uint32_t word;
  std::memcpy(&word, &f, 4);
  return word;
}

twDisplayMgr* Display(twApp* app) { return app ? app->GetDisplayMgr() : nullptr; }

// The four corners of the bilinear rule at a fractional pixel position and
// the weights of the lower column and row.
struct Corners {
  int x0, x1, y0, y1;
  float wx, wy;
};

Corners CornersAt(float px, float py)
{
  Corners c;
  c.x0 = static_cast<int>(std::floor(px));
  c.x1 = static_cast<int>(std::ceil(px));
  c.y0 = static_cast<int>(std::floor(py));
  c.y1 = static_cast<int>(std::ceil(py));
  // The weight belongs to the lower column: at px = 2.25 the columns are 2 and 3 and wx is 0.75.
  // On a whole position floor and ceil agree, and the weight is set to 1 instead of dividing by
  // zero.
  c.wx = c.x1 == c.x0 ? 1.0f : (static_cast<float>(c.x1) - px) / static_cast<float>(c.x1 - c.x0);
  c.wy = c.y1 == c.y0 ? 1.0f : (static_cast<float>(c.y1) - py) / static_cast<float>(c.y1 - c.y0);
  return c;
}

template <typename Value>
float Bilinear(const Corners& c, Value value)
{
  // Where corners coincide only the distinct ones are read. The full formula would multiply the
  // surplus terms by 0, which turns an infinite float pixel into NaN.
  if (c.x0 == c.x1 && c.y0 == c.y1)
    return value(c.x0, c.y0);
  if (c.x0 == c.x1)
    return c.wy * value(c.x0, c.y0) + (1.0f - c.wy) * value(c.x0, c.y1);
  if (c.y0 == c.y1)
    return c.wx * value(c.x0, c.y0) + (1.0f - c.wx) * value(c.x1, c.y0);
  return c.wx * (c.wy * value(c.x0, c.y0) + (1.0f - c.wy) * value(c.x0, c.y1)) +
         (1.0f - c.wx) * (c.wy * value(c.x1, c.y0) + (1.0f - c.wy) * value(c.x1, c.y1));
}

// NaN becomes 0 here because std::clamp would pass it through, and CornersAt would then cast it to
// int.
float Clamp01(float f) { return f == f ? std::clamp(f, 0.0f, 1.0f) : 0.0f; }

// Pushes an orthographic projection of the view's pixels and an identity
// model-view; PopPixelSpace restores both.
void PushPixelSpace(int width, int height)
{
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, width, 0.0, height, -100000.0, 100000.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void PopPixelSpace()
{
  // The pushes and pops must nest. Both functions leave the model-view matrix mode current,
  // whatever mode was set before.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

// Read-back with the pixel transfer and pack state at their defaults, so
// that neither scale, bias, maps nor a caller's row length change what is
// read.
void PushReadState()
{
  glPushAttrib(GL_PIXEL_MODE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelTransferf(GL_RED_SCALE, 1.0f);
  glPixelTransferf(GL_GREEN_SCALE, 1.0f);
  glPixelTransferf(GL_BLUE_SCALE, 1.0f);
  glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
  glPixelTransferf(GL_DEPTH_SCALE, 1.0f);
  glPixelTransferf(GL_RED_BIAS, 0.0f);
  glPixelTransferf(GL_GREEN_BIAS, 0.0f);
  glPixelTransferf(GL_BLUE_BIAS, 0.0f);
  glPixelTransferf(GL_ALPHA_BIAS, 0.0f);
  glPixelTransferf(GL_DEPTH_BIAS, 0.0f);
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  // The callers read four bytes per pixel, so each row is already a multiple of 4 and this
  // alignment adds no padding; the rows fill the pixel block exactly.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
}

void PopReadState()
{
  glPopClientAttrib();
  glPopAttrib();
}

}  // namespace twImageImplDetail

using namespace twImageImplDetail;

twImageImpl::twImageImpl(twApp* app, int width, int height, int channels)
    : twBasicObjectAdaptor(app, kTypeCode, kTypeCode)
{
  if (channels >= 1 && channels <= 4 && width >= 0 && height >= 0) {
    // The channel count has to be set before Allocate, which multiplies by it. If memory runs out
    // it goes back to 0, and SetSize then refuses the image. A width or height of 0 is accepted
    // and leaves no pixel block.
    channels_ = channels;
    if (!Allocate(width, height))
      channels_ = 0;
  }
}

// Clear also hands the textures back to the display manager; freeing the pixels alone would leave
// them alive in their contexts.
twImageImpl::~twImageImpl() { Clear(); }

// Replaces the pixel block and the size together. The new block is obtained before any member
// changes, so a failure leaves the old picture whole. Neither the old pixels are copied nor the
// new ones initialised; a caller has to fill them. An empty size succeeds with a null block, which
// is why the other methods test pixels_.
bool twImageImpl::Allocate(int w, int h)
{
  // Callers index pixels with an int word index (x + y x width).
  if (size_t(w) * size_t(h) > size_t(std::numeric_limits<int>::max()))
    return false;
  const size_t bytes = size_t(w) * size_t(h) * size_t(channels_);
  std::unique_ptr<unsigned char[]> fresh;
  if (bytes > 0) {
    fresh.reset(new (std::nothrow) unsigned char[bytes]);
    if (!fresh)
      return false;
    twImageImplDetail::AdviseHugePages(fresh.get(), bytes);
  }
  pixels_ = std::move(fresh);
  width_ = w;
  height_ = h;
  return true;
}

void twImageImpl::Clear()
{
  ReleaseTextures(-1);
  pixels_.reset();
  layers_[0].reset();
  layers_[1].reset();
  gammaTable_.reset();
  width_ = 0;
  height_ = 0;
  channels_ = 0;
  std::lock_guard<std::mutex> lock(texturesLock_);
  textures_.clear();
}

bool twImageImpl::SetSize(int w, int h)
{
  if (w < 1 || h < 1 || channels_ < 1)
    return false;
  // Only the pixel count decides about new memory. Going from 200 x 100 to 100 x 200 keeps the
  // block and its bytes, now split into rows of another length; any other count gives a block with
  // undefined contents. A caller that needs the old picture must copy it first.
  if (size_t(w) * size_t(h) != PixelCount() || !pixels_) {
    const int oldW = width_, oldH = height_;
    if (!Allocate(w, h)) {
      width_ = oldW;
      height_ = oldH;
      return false;
    }
  }
  width_ = w;
  height_ = h;
  ReleaseTextures(-1);
  return true;
}

// Gives the layer one zeroed float per pixel of the present size and drops what it held. If memory
// runs out the layer stays null, which the accessors treat as absent.
void twImageImpl::AllocFloatLayer(int layer)
{
  if (layer != 0 && layer != 1)
    return;
  layers_[layer].reset();
  if (PixelCount() > 0)
    layers_[layer].reset(new (std::nothrow) float[PixelCount()]());
}

void twImageImpl::FreeFloatLayer(int layer)
{
  if (layer == 0 || layer == 1)
    layers_[layer].reset();
}

void twImageImpl::SetFloatMode(bool on) { mode_ = on ? (mode_ | 1) : (mode_ & ~1); }

void twImageImpl::SetLayerValue(int layer, int x, int y, float value)
{
  if ((layer == 0 || layer == 1) && layers_[layer] && Contains(x, y))
    layers_[layer][size_t(x) + size_t(y) * size_t(width_)] = value;
}

float twImageImpl::GetLayerValue(int layer, int x, int y)
{
  if ((layer == 0 || layer == 1) && layers_[layer] && Contains(x, y))
    return layers_[layer][size_t(x) + size_t(y) * size_t(width_)];
  // A missing layer and a place outside the picture read as 0, just like a stored 0.
  return 0.0f;
}

// Reads pixel i as a word with red in the low byte. Missing colour channels read as 0 and missing
// alpha as 255, so the single byte 0x40 gives 0xFF000040. Nothing is checked: the caller makes
// sure there are pixels and that i is below the pixel count. The four-channel copy agrees with the
// shifts of the other cases on a little-endian machine.
uint32_t twImageImpl::Word(size_t i) const
{
  const unsigned char* p = pixels_.get() + i * size_t(channels_);
  switch (channels_) {
  case 4: {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
  }
  case 3:
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | 0xFF000000u;
  case 2:
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | 0xFF000000u;
  case 1:
    return uint32_t(p[0]) | 0xFF000000u;
  default:
    return 0;
  }
}

// The reverse of Word. Bytes beyond the channel count are dropped, so integers and floats survive
// the round trip only in a four-channel picture. The index is as unchecked as in Word.
void twImageImpl::SetWord(size_t i, uint32_t word)
{
  unsigned char* p = pixels_.get() + i * size_t(channels_);
  if (channels_ == 4) {
    std::memcpy(p, &word, 4);
    return;
  }
  for (int c = 0; c < channels_; ++c)
    p[c] = static_cast<unsigned char>(word >> (8 * c));
}

int twImageImpl::GetPixelMasked(size_t i) const
{
  const int word = static_cast<int>(Word(i));
  // A word of -1 means that nothing was drawn and must come back unmasked: a mask of 0x00FFFFFF
  // would turn it into 16777215, which looks like an ordinary value. Opaque white has the same
  // bits and reads as -1 too.
  return word == -1 ? -1 : word & mask_;
}

int twImageImpl::FillFloat(float v)
{
  if (!pixels_)
    return 0;
  const uint32_t word = FloatAsWord(v);
  for (size_t i = 0, n = PixelCount(); i < n; ++i)
    SetWord(i, word);
  return static_cast<int>(PixelCount());
}

void twImageImpl::SetPixel32(int x, int y, uint32_t rgba)
{
  if (pixels_ && Contains(x, y))
    SetWord(size_t(x) + size_t(y) * size_t(width_), rgba);
}

void twImageImpl::SetPixelRGBA(int x, int y, int r, int g, int b, int a)
{
  // Each component is cut to its low 8 bits, not clamped: 256 becomes 0 and -1 becomes 255.
  // Callers must bring values into range first.
  SetPixel32(x, y, uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16 | uint32_t(a & 0xFF) << 24);
}

void twImageImpl::SetPixelInt(int x, int y, int value) { SetPixel32(x, y, static_cast<uint32_t>(value)); }

void twImageImpl::SetPixelFloat(int x, int y, float value) { SetPixel32(x, y, FloatAsWord(value)); }

int twImageImpl::GetPixelMasked(int x, int y)
{
  if (!pixels_ || !Contains(x, y))
    return -1;
  return GetPixelMasked(size_t(x) + size_t(y) * size_t(width_));
}

int twImageImpl::GetPixelInt(int x, int y)
{
  if (!pixels_ || !Contains(x, y))
    return -1;
  return static_cast<int>(Word(size_t(x) + size_t(y) * size_t(width_)));
}

float twImageImpl::GetPixelFloat(int x, int y)
{
  if (!pixels_ || !Contains(x, y))
    return 0.0f;
  return WordAsFloat(Word(size_t(x) + size_t(y) * size_t(width_)));
}

// Blends whole words as numbers, which suits pictures that hold values but not packed colours.
// Coordinates 0 and 1 fall on the first and last pixel: in a picture 101 wide, u = 0.255 is
// position 25.5, halfway between columns 25 and 26. The blend runs in float, so integers beyond
// 2^24 lose their low bits.
int twImageImpl::SampleIntBilinear(float u, float v)
{
  if (!pixels_ || PixelCount() == 0)
    return 0;
  const Corners c = CornersAt(static_cast<float>(width_ - 1) * Clamp01(u), static_cast<float>(height_ - 1) * Clamp01(v));
  return TruncToInt(Bilinear(c, [this](int x, int y) { return static_cast<float>(GetPixelInt(x, y)); }));
}

float twImageImpl::SampleFloatBilinear(float u, float v)
{
  if (!pixels_ || PixelCount() == 0)
    return 0.0f;
  const Corners c = CornersAt(static_cast<float>(width_ - 1) * Clamp01(u), static_cast<float>(height_ - 1) * Clamp01(v));
  return Bilinear(c, [this](int x, int y) { return GetPixelFloat(x, y); });
}

const unsigned char* twImageImpl::GammaTable()
{
  // The table is built on first use and kept until SetGamma drops it.
  if (!gammaTable_) {
    gammaTable_.reset(new unsigned char[256]);
    BuildGammaTable(gamma_, gammaTable_.get());
  }
  return gammaTable_.get();
}

void twImageImpl::BuildGammaTable(float gamma, unsigned char table[256])
{
  // A gamma of 0, a negative one or NaN gives the exponent 1 and so an identity table. With gamma
  // 2 the entry for 64 is 255 x (64 / 255)^0.5 = 127.75, rounded to 128.
  const double exponent = gamma > 0.0f ? 1.0 / gamma : 1.0;
  for (int i = 0; i < 256; ++i) {
    const double v = std::floor(255.0 * std::pow(i / 255.0, exponent) + 0.5);
    table[i] = static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
  }
}

uint32_t* twImageImpl::GetPixelRGBA(uint32_t* out, int x, int y, bool gamma)
{
  if (!pixels_ || !Contains(x, y)) {
    *out = 0;
    return out;
  }
  uint32_t word = Word(size_t(x) + size_t(y) * size_t(width_));
  if (gamma) {
    const unsigned char* table = GammaTable();
    // Only the three colour bytes go through the table; alpha is copied as it is.
    word = uint32_t(table[word & 0xFF]) | uint32_t(table[(word >> 8) & 0xFF]) << 8 |
           uint32_t(table[(word >> 16) & 0xFF]) << 16 | (word & 0xFF000000u);
  }
  *out = word;
  return out;
}

uint32_t* twImageImpl::SampleRGBA(uint32_t* out, float x, float y, int mode, bool gamma)
{
  *out = 0;
  if (!pixels_ || PixelCount() == 0)
    return out;
  // Positions are in pixels and are held to the picture, so the corners computed from them always
  // exist. NaN would pass through the clamp and is made 0 instead.
  x = x == x ? std::clamp(x, 0.0f, static_cast<float>(width_ - 1)) : 0.0f;
  y = y == y ? std::clamp(y, 0.0f, static_cast<float>(height_ - 1)) : 0.0f;
  const Corners c = CornersAt(x, y);
  uint32_t result = 0;
  if (mode == 1) {
    // Mode 1 takes the nearest pixel, and a tie goes to the higher one: x = 2.5 reads column 3. On
    // a whole position both candidates are the same column.
    const int col = x - static_cast<float>(c.x0) >= static_cast<float>(c.x1) - x ? c.x1 : c.x0;
    const int row = y - static_cast<float>(c.y0) >= static_cast<float>(c.y1) - y ? c.y1 : c.y0;
    GetPixelRGBA(&result, col, row, false);
  } else {
    // Each channel is blended by itself, since a blend of whole words would carry fractions from
    // one channel into the next. The result is truncated, so 254.9 becomes 254.
    for (int channel = 0; channel < 4; ++channel) {
      const int shift = 8 * channel;
      const float v = Bilinear(c, [&](int px, int py) {
        uint32_t w = 0;
        GetPixelRGBA(&w, px, py, false);
        return static_cast<float>((w >> shift) & 0xFF);
      });
      result |= uint32_t(std::clamp(TruncToInt(v), 0, 255)) << shift;
    }
  }
  // Gamma is applied once, to the finished sample; that is why the pixel reads above ask for none.
  if (gamma) {
    const unsigned char* table = GammaTable();
    result = uint32_t(table[result & 0xFF]) | uint32_t(table[(result >> 8) & 0xFF]) << 8 |
             uint32_t(table[(result >> 16) & 0xFF]) << 16 | (result & 0xFF000000u);
  }
  *out = result;
  return out;
}

uint32_t* twImageImpl::SampleRGBAUV(uint32_t* out, float u, float v, int mode, bool gamma)
{
  // For an empty picture the factors are -1, but SampleRGBA answers 0 before it uses the position.
  return SampleRGBA(out, Clamp01(u) * static_cast<float>(width_ - 1), Clamp01(v) * static_cast<float>(height_ - 1),
                    mode, gamma);
}

// Works in two passes: the first stores the signed distance of each picked point as a float pixel
// and gathers the extremes, the second scales the distances by those extremes and turns them into
// greys. Only mode 3 on a four-channel picture does anything.
void twImageImpl::BuildSurfaceDistanceMap(twImagePickSource* source, twImageSurface* surface, int mode,
                                          int progressFrom, int progressTo)
{
  twApp* app = GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  if (app)
    app->SetProgressRange(100);
  // A refused call leaves the pixels alone but still ends the progress that was started above.
  if (mode != 3 || !source || !surface || !database || !pixels_ || channels_ != 4 || PixelCount() == 0) {
    if (app)
      app->EndProgress();
    return;
  }
  // ConvertFloatToGrey at the end does nothing unless float mode is on, so it is set before the
  // distances are written.
  SetFloatMode(true);
  float minimum = 1e20f, maximum = -1e20f;
  const double step = height_ > 0 ? double(progressTo - progressFrom) / height_ : 0.0;
  // Hits are marked separately because a distance of 0 is a genuine result and cannot stand for a
  // pixel without one.
  std::vector<uint8_t> hit(PixelCount(), 0);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      ConstrainedPoint p;
      float position[3];
      float s[3], n[3];
      float d = 0.0f;
      if (source->GetPickRecord(x, y, &p) && database->GetPickPosition(&p, position, 0, true) &&
          surface->Evaluate(width_ > 1 ? float(x) / float(width_ - 1) : 0.0f,
                            height_ > 1 ? float(y) / float(height_ - 1) : 0.0f, s, n)) {
        // The offset from the picked point to the surface point, measured along the surface
        // normal. With the normal (0, 0, 1), a surface point at z = 5 over a picked point at z = 3
        // gives 2; exchanged, they give -2.
        d = (s[0] - position[0]) * n[0] + (s[1] - position[1]) * n[1] + (s[2] - position[2]) * n[2];
        minimum = std::min(minimum, d);
        maximum = std::max(maximum, d);
        hit[size_t(x) + size_t(y) * size_t(width_)] = 1;
      }
      SetPixelFloat(x, y, d);
    }
    // The application needs no null test here, because the database was found through it.
    app->SetProgress(static_cast<int>(progressFrom + step * (y + 1)));
  }
  // The range map of the grey editing task: |d| up to |minimum| is 0, from
  // |maximum| on +-1, between a linear ramp; negatives mirror positives.
  const float lo = std::fabs(minimum), hi = std::fabs(maximum);
  // With distances from 2 to 10 the span is 8, so a distance of 6 becomes (6 - 2) / 8 = 0.5 and
  // later the grey 127. When the two magnitudes are equal, the tests on span avoid a division by
  // zero.
  const float span = hi - lo;
  for (size_t i = 0, count = PixelCount(); i < count; ++i) {
    if (!hit[i]) {
      SetWord(i, FloatAsWord(0.0f));
      continue;
    }
    const float p = WordAsFloat(Word(i));
    float r;
    if (std::fabs(p) <= lo)
      r = 0.0f;
    else if (p >= hi)
      r = 1.0f;
    else if (p <= -hi)
      r = -1.0f;
    else if (p > lo)
      r = span > 0.0f ? (p - lo) / span : 1.0f;
    else
      r = span > 0.0f ? (p + lo) / span : -1.0f;
    SetWord(i, FloatAsWord(r));
  }
  // The conversion clamps negatives to 0, so negative distances end up as black as pixels without
  // a hit.
  ConvertFloatToGrey(0);
  ReleaseTextures(-1);
  app->EndProgress();
}

// Mode 0 writes surface colours and mode 7 surface normals; any other mode writes nothing. Pixels
// without a pick record, or whose lookup fails, keep what they held, so the caller decides the
// background. The answer counts the pixels written.
int twImageImpl::BuildPickColorMap(twImagePickSource* source, int mode, int progressFrom, int progressTo)
{
  twApp* app = GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  if (!app)
    return 0;
  app->SetProgressRange(100);
  int written = 0;
  const double step = height_ > 0 ? double(progressTo - progressFrom) / height_ : 0.0;
  if (source && database && pixels_ && (mode == 0 || mode == 7)) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        ConstrainedPoint p;
        if (!source->GetPickRecord(x, y, &p))
          continue;
        if (mode == 0) {
          unsigned char rgba[4];
          if (database->GetSurfacePointColor(&p, rgba, 0, 0)) {
            SetPixelRGBA(x, y, rgba[0], rgba[1], rgba[2], rgba[3]);
            ++written;
          }
        } else {
          float n[3];
          if (database->GetSurfacePointNormal(&p, n, true)) {
            // Each component is stored as a signed byte: 1 becomes 0x7F and -1 becomes 0x81. The
            // top byte of the word stays 0. This differs from the 0 to 255 coding that map baking
            // uses for its normals.
            auto packed = [](float f) { return uint32_t(static_cast<uint8_t>(static_cast<int8_t>(TruncToInt(f * 127.0f)))); };
            SetPixel32(x, y, packed(n[0]) | packed(n[1]) << 8 | packed(n[2]) << 16);
            ++written;
          }
        }
      }
      app->SetProgress(static_cast<int>(progressFrom + step * (y + 1)));
    }
    ReleaseTextures(-1);
  }
  app->EndProgress();
  return written;
}

void twImageImpl::DrawText(const char* font, float pointSize, uint32_t rgba, int x, int y, const char* text)
{
  if (twImageMagick::DrawText(GetApp(), *this, font, pointSize, rgba, x, y, text))
    ReleaseTextures(-1);
}

bool twImageImpl::ConvertToFloatGrey()
{
  // Converting a second time would read the floats as packed colours, so a picture already in
  // float mode is left alone.
  if (IsFloatMode())
    return true;
  if (channels_ != 4 || !pixels_)
    return false;
  for (size_t i = 0, n = PixelCount(); i < n; ++i)
    SetWord(i, FloatAsWord(Luminance(Word(i))));
  SetFloatMode(true);
  ReleaseTextures(-1);
  return true;
}

bool twImageImpl::ConvertToGrey()
{
  if (channels_ != 4 || !pixels_)
    return true;
  for (size_t i = 0, n = PixelCount(); i < n; ++i) {
    // The factor 255 cancels the scale inside Luminance. Pure red gives 76.5, cut to 76. Alpha is
    // set to 255 whatever it was.
    const uint32_t l = GreyByte(Luminance(Word(i)) * 255.0f);
    SetWord(i, l | l << 8 | l << 16 | 0xFF000000u);
  }
  ReleaseTextures(-1);
  return true;
}

bool twImageImpl::ConvertFloatToGrey(int offset)
{
  if (!IsFloatMode() || !pixels_)
    return true;
  if (channels_ != 4)
    return false;
  for (size_t i = 0, n = PixelCount(); i < n; ++i) {
    const float f = WordAsFloat(Word(i));
    // Offset 0 maps 0 to 1 onto the full byte range. Any other offset becomes the grey of zero:
    // with 128, the values -1, 0 and 1 become 1, 128 and 255. Results outside the byte range are
    // clamped.
    const uint32_t b = offset == 0 ? GreyByte(f * 255.0f) : GreyByte(float(offset - 1) * f + float(offset));
    SetWord(i, b | b << 8 | b << 16 | 0xFF000000u);
  }
  SetFloatMode(false);
  ReleaseTextures(-1);
  return true;
}

bool twImageImpl::ConvertFloatToInt(int offset)
{
  if (!IsFloatMode() || !pixels_)
    return true;
  if (channels_ != 4)
    return false;
  for (size_t i = 0, n = PixelCount(); i < n; ++i) {
    const float f = WordAsFloat(Word(i));
    // The result stays a whole integer in the word, with no clamp to a byte. With offset 0 the
    // fraction is cut towards zero, so 3.9 gives 3 and -3.9 gives -3.
    const int v = offset == 0 ? TruncToInt(f) : TruncToInt(float(offset - 1) * f + float(offset));
    SetWord(i, static_cast<uint32_t>(v));
  }
  SetFloatMode(false);
  ReleaseTextures(-1);
  return true;
}

bool twImageImpl::ReadFramebuffer(int which)
{
  if (channels_ != 4 || !pixels_ || PixelCount() == 0)
    return false;
  GLint readFramebuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  PushReadState();
  GLint readBuffer = GL_BACK;
  // Front and back buffers exist only for the window's own framebuffer 0; naming them while a
  // framebuffer object is bound is a GL error. In that case the object's current read buffer is
  // used.
  const bool window = readFramebuffer == 0;
  if (window) {
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    if (which == 0 || which == 1)
      glReadBuffer(which == 0 ? GL_FRONT : GL_BACK);
  }
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.get());
  if (window)
    glReadBuffer(readBuffer);
  PopReadState();
  return true;
}

bool twImageImpl::ReadColorBuffer(int which)
{
  twDisplayMgr* display = Display(GetApp());
  if (!display)
    return false;
  const int view = display->GetActiveView();
  const int w = display->GetActiveViewWidth(), h = display->GetActiveViewHeight();
  if (w < 1 || h < 1)
    return false;
  // The read-back sizes the image to the view, with one word per pixel.
  if (channels_ != 4 || w != width_ || h != height_ || !pixels_) {
    // Allocate sizes the block by the channel count, so that is set first. After a failure the old
    // pixels are still there and need their old count back.
    const int oldChannels = channels_;
    channels_ = 4;
    if (!Allocate(w, h)) {
      channels_ = oldChannels;
      return false;
    }
  }
  bool read = false;
  if (which == 0) {
    // What the view shows: a window's front buffer is not that picture
    // (frames are shown from a kept copy), so the shown picture is read.
    read = twFrontBuffer::ReadShownPicture(display, pixels_.get());
  } else {
    // The matching glPopAttrib undoes the switches below. The matrices lie on stacks of their own,
    // so PopPixelSpace has to restore them separately.
    glPushAttrib(0xFFFFF);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_COLOR_LOGIC_OP);
    PushPixelSpace(w, h);
    read = ReadFramebuffer(which);
    PopPixelSpace();
    glPopAttrib();
  }
  ReleaseTextures(view);
  return read;
}

bool twImageImpl::ReadDepthBuffer()
{
  twDisplayMgr* display = Display(GetApp());
  if (!display || channels_ != 4 || !pixels_ || PixelCount() == 0)
    return false;
  PushReadState();
  // One depth float fills exactly the four bytes of a pixel, so GetPixelFloat can read it
  // afterwards. The area read is the picture's own size, which the caller must have set to suit
  // the view. Float mode is not switched on here.
  glReadPixels(0, 0, width_, height_, GL_DEPTH_COMPONENT, GL_FLOAT, pixels_.get());
  PopReadState();
  ReleaseTextures(display->GetActiveView());
  return true;
}

void twImageImpl::Fill(int value)
{
  // Sets bytes, not words: -1 gives words of -1, but 1 gives 0x01010101.
  if (pixels_)
    std::memset(pixels_.get(), value & 0xFF, ByteCount());
}

uint32_t twImageImpl::ContextSerialOf(int view)
{
  twDisplayMgr* display = Display(GetApp());
  twShaderDataContext* info = display ? display->GetViewInfo(view) : nullptr;
  // Serial 0 stands for a view without a context; HandOver does not delete a texture that carries
  // it.
  return info && info->renderContext ? info->contextSerial : 0;
}

void twImageImpl::SetTexture(int view, unsigned texture)
{
  // The serial is fetched before the lock, so the display manager is not called while it is held.
  // A name already stored for the view is overwritten and not deleted.
  const uint32_t serial = ContextSerialOf(view);
  std::lock_guard<std::mutex> lock(texturesLock_);
  textures_[view] = Texture{texture, serial};
}

// Answers the view's texture, made from the pixels when none is remembered. The view's context has
// to be current, because glIsTexture asks the current one. A remembered name is used only if the
// serial still matches and GL knows it. Pictures of one or two channels, or without pixels, get 0.
unsigned twImageImpl::GetTexture(int view)
{
  twDisplayMgr* display = Display(GetApp());
  const uint32_t serial = ContextSerialOf(view);
  {
    std::lock_guard<std::mutex> lock(texturesLock_);
    const auto it = textures_.find(view);
    if (it != textures_.end()) {
      // A name of an earlier context means nothing in this one (it may
      // even name another texture there): forgotten, not deleted.
      if (it->second.contextSerial == serial && glIsTexture(it->second.name) == GL_TRUE)
        return it->second.name;
      textures_.erase(it);
    }
  }
  if (!display || !pixels_ || (channels_ != 3 && channels_ != 4) || PixelCount() == 0)
    return 0;
  // The lock is not held here. The display manager is given this image, and a call back into
  // SetTexture under the lock would block for ever.
  const unsigned name = display->CreateTexture(this, view, true);
  std::lock_guard<std::mutex> lock(texturesLock_);
  textures_[view] = Texture{name, serial};
  return name;
}

void twImageImpl::HandOver(int view, const Texture& texture)
{
  twDisplayMgr* display = Display(GetApp());
  // A texture of a context that is gone went with it.
  if (display && texture.name != 0 && texture.contextSerial != 0 && texture.contextSerial == ContextSerialOf(view))
    display->DeleteTexture(view, texture.name);
}

void twImageImpl::ReleaseTextures(int view)
{
  if (view != -1) {
    ReleaseTexture(view);
    return;
  }
  // The names are moved out under the lock and handed over after it is released, so the display
  // manager is not called with the lock held. The map is empty by then, and nobody can pick up a
  // name about to be deleted.
  std::map<int, Texture> released;
  {
    std::lock_guard<std::mutex> lock(texturesLock_);
    released.swap(textures_);
  }
  // Each name to its own view: another view's context never deletes it.
  for (const auto& [owner, texture] : released)
    HandOver(owner, texture);
}

void twImageImpl::ReleaseTexture(int view)
{
  Texture texture;
  {
    std::lock_guard<std::mutex> lock(texturesLock_);
    const auto it = textures_.find(view);
    if (it == textures_.end())
      return;
    texture = it->second;
    textures_.erase(it);
  }
  HandOver(view, texture);
}

void twImageImpl::SetGamma(float gamma)
{
  gamma_ = gamma;
  gammaTable_.reset();
}

// Gathers count, extremes, mean and deviation of a float picture. Zeros are skipped along with
// NaN, so the pixels 0, 2 and 4 give a count of 2, a mean of 3 and a deviation of 1. With a count
// of 0 the extremes keep their start values of 1e20 and -1e20; check the count before using them.
int twImageImpl::ComputeStatistics()
{
  statCount_ = 0;
  statMin_ = 1e20f;
  statMax_ = -1e20f;
  statMean_ = 0.0f;
  statStdDev_ = 0.0f;
  if (!IsFloatMode() || !pixels_ || channels_ != 4)
    return 0;
  double sum = 0.0, sumSq = 0.0;
  for (size_t i = 0, n = PixelCount(); i < n; ++i) {
    const float f = WordAsFloat(Word(i));
    if (f == 0.0f || !(f == f))
      continue;
    ++statCount_;
    statMin_ = std::min(statMin_, f);
    statMax_ = std::max(statMax_, f);
    sum += f;
    sumSq += double(f) * f;
  }
  if (statCount_ > 0) {
    const double mean = sum / statCount_;
    statMean_ = static_cast<float>(mean);
    // For nearly equal values rounding can push the difference slightly below 0, and its square
    // root would be NaN.
    statStdDev_ = static_cast<float>(std::sqrt(std::max(0.0, sumSq / statCount_ - mean * mean)));
  }
  return statCount_;
}

// Exchanges block, size and channel count, so the other image receives this one's old picture.
// Float layers, gamma and float mode stay where they are. Both images drop their textures, as
// neither still matches its pixels.
void twImageImpl::TakePixels(twImageImpl& other)
{
  std::swap(pixels_, other.pixels_);
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  std::swap(channels_, other.channels_);
  ReleaseTextures(-1);
  other.ReleaseTextures(-1);
}

void twImageImpl::DrawToView(int view)
{
  twApp* app = GetApp();
  twDisplayMgr* display = Display(app);
  twShaderDataContext* info = display ? display->GetViewInfo(view) : nullptr;
  if (!pixels_ || !info || info->width < 1 || info->height < 1 || (channels_ != 3 && channels_ != 4))
    return;
  const int w = info->width, h = info->height;
  glPushAttrib(0xFFFFF);
  // The whole view, whatever viewport the last pass left.
  glViewport(0, 0, w, h);
  PushPixelSpace(w, h);
  glDisable(GL_COLOR_LOGIC_OP);
  glDisable(GL_DEPTH_TEST);
  // The flag chooses between a textured rectangle, which stretches the picture over the whole
  // view, and a direct copy of the pixels at their own size.
  if (app->GetBooleanFlag(0x10004)) {
    const unsigned texture = GetTexture(view);
    // Targets of higher precedence (the front buffer's rectangle copy of
    // the frame among them) would shadow the 2-D texture.
    GLint unit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_TEXTURE_RECTANGLE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    // White leaves the picture unchanged where the texture environment multiplies by the current
    // colour.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glMatrixMode(GL_TEXTURE);
    // glPushAttrib does not cover matrices, so the texture matrix is saved by hand. It belongs to
    // the active unit and has to be popped before the unit is switched back.
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(0, 0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(w, 0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(w, h);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(0, h);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glActiveTexture(static_cast<GLenum>(unit));
  } else {
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are packed without padding. A row of five RGB pixels has 15 bytes, and the default
    // alignment of 4 would step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glRasterPos4i(0, 0, 0, 1);
    // Never more than the image holds: a view grown since the picture was
    // made shows the picture at its own size.
    glDrawPixels(width_, height_, channels_ == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, pixels_.get());
    glPopClientAttrib();
  }
  PopPixelSpace();
  glPopAttrib();
}

// --- Map baking -------------------------------------------------------------------------------

namespace twImageRasterDetail {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// Modes 0, 1 and 5 paint pixels flagged as edge white and the others opaque black.
uint32_t SpanEnd(bool edge) { return edge ? kWhite : kBlack; }

int Channel(double value) { return static_cast<int>(std::clamp(value, 0.0, 255.0)); }

uint32_t Rgba(int r, int g, int b, int a)
{
  return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16 | uint32_t(a & 0xFF) << 24;
}

uint32_t EncodedNormal(const twVec3f& n)
{
  // Maps -1 to 1 onto 0 to 255 and cuts the fraction, so the normal (0, 0, 1) is stored as 127,
  // 127, 255.
  return Rgba(Channel((n.x + 1.0) * 127.5), Channel((n.y + 1.0) * 127.5), Channel((n.z + 1.0) * 127.5), 255);
}

uint32_t FloatWord(float value)
{
  uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

bool InUnitRange(double s, double t) { return s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0; }

// The current face's point at barycentric (s, t) with the current mesh's
// position and normal there.
bool FacePoint(twRasterContext& context, double s, double t, ConstrainedPoint& point, twVec3f& p, twVec3f& n)
{
  twTriMesh* mesh = context.Mesh();
  if (!mesh || !InUnitRange(s, t))
    return false;
  point.kind = ConstrainedPoint::kFace;
  point.meshId = context.MeshIndex();
  point.element = context.FaceIndex();
  point.face = {static_cast<float>(s), static_cast<float>(t)};
  return mesh->GetSurfacePointPosition(point, p, 0) && mesh->GetSurfacePointNormal(point, n);
}

// The current mesh's point at (s, t) carried along its normal onto the
// constraint mesh, starting from the context's candidates; the point found
// and its position on the constraint mesh join the candidates.  `p` and `n`
// are the current mesh's point and normal.
bool Project(twRasterContext& context, double s, double t, ConstrainedPoint& found, twVec3f& q, twVec3f& p,
             twVec3f& n)
{
  twTriMesh* constraint = context.ConstraintMesh();
  ConstrainedPoint point;
  if (!constraint || !FacePoint(context, s, t, point, p, n))
    return false;
  if (!constraint->FindSurfacePointOnLine(context.Candidates(), &found, &p, &n, true, false))
    return false;
  if (!constraint->GetSurfacePointPosition(found, q, 0))
    return false;
  // A candidate is added only after both the search and the position lookup succeeded. It then
  // helps the search for the next pixel, so the result of one pixel can depend on those drawn
  // before it.
  ConstrainedPointEx candidate;
  candidate.point = found;
  candidate.position[0] = q.x;
  candidate.position[1] = q.y;
  candidate.position[2] = q.z;
  context.PushCandidate(candidate);
  return true;
}

}  // namespace twImageRasterDetail

// Draws the part of one triangle that lies in the given rows. The values in v are interpolated
// from the corners, and their meaning depends on the mode: kS and kT are a place on the current
// face in modes 0, 1 and 7 to 10, but coordinates in the source image in modes 2 and 3. The caller
// has checked the mode, the pixels and that the triangle is drawable.
void twImageImpl::DrawTriangle(twRasterContext& context, int mode, const twTriangleSetup& setup, int rowBegin,
                               int rowEnd)
{
  namespace detail = twImageRasterDetail;
  using V = twTriangleSetup;
  const size_t width = size_t(width_);
  const auto index = [width](int x, int y) { return size_t(y) * width + size_t(x); };
  twImage* source = context.SourceImage();
  twDataBaseMgr* database = context.App() ? context.App()->GetDataBaseMgr() : nullptr;
  switch (mode) {
  case 0: {
    twConstrainedPointFile* file = context.LevelPointFile();
    setup.DrawRows(width_, height_, rowBegin, rowEnd, [&](int x, int y, bool edge, const double* v) {
      const size_t i = index(x, y);
      // A pixel whose interpolated place falls outside 0 to 1 is still painted but gets no record
      // in the file.
      if (file && detail::InUnitRange(v[V::kS], v[V::kT])) {
        ConstrainedPoint point;
        point.kind = ConstrainedPoint::kFace;
        point.meshId = context.MeshIndex();
        point.element = context.FaceIndex();
        point.face = {static_cast<float>(v[V::kS]), static_cast<float>(v[V::kT])};
        file->Write(i, point);
      }
      SetWord(i, detail::SpanEnd(edge));
    });
    break;
  }
  case 1: {
    twConstrainedPointFile* file = context.BasePointFile();
    setup.DrawRows(width_, height_, rowBegin, rowEnd, [&](int x, int y, bool edge, const double* v) {
      const size_t i = index(x, y);
      ConstrainedPoint found;
      twVec3f q, p, n;
      // The projection comes before the test for a file, so the candidates grow even when nothing
      // is recorded. The pixel is painted whether or not it projects.
      if (detail::Project(context, v[V::kS], v[V::kT], found, q, p, n) && file)
        file->Write(i, found);
      SetWord(i, detail::SpanEnd(edge));
    });
    break;
  }
  case 2:
    if (!source)
      return;
    setup.DrawRows(width_, height_, rowBegin, rowEnd, [&](int x, int y, bool, const double* v) {
      const double w = v[V::kW];
      // Written this way round the test also refuses NaN, and it keeps the divisor held + w above
      // zero.
      if (!(w > 0.0))
        return;
      const size_t i = index(x, y);
      uint32_t sample = 0;
      source->SampleRGBAUV(&sample, static_cast<float>(v[V::kS]), static_cast<float>(v[V::kT]), 1, false);
      float* weights = layers_[0].get();
      // Layer 0 holds the weight already gathered at each pixel. Without that layer the held
      // weight is 0, and each sample simply replaces the one before.
      const double held = weights ? weights[i] : 0.0;
      const uint32_t old = Word(i);
      int rgb[3];
      for (int c = 0; c < 3; ++c) {
        const double before = (old >> (8 * c)) & 0xFF;
        const double add = (sample >> (8 * c)) & 0xFF;
        // A running weighted mean: a value of 100 held with weight 1, joined by 200 with weight 3,
        // gives (100 + 600) / 4 = 175, and the held weight becomes 4.
        rgb[c] = detail::Channel((held * before + w * add) / (held + w));
      }
      SetWord(i, detail::Rgba(rgb[0], rgb[1], rgb[2], 255));
      if (weights)
        weights[i] = static_cast<float>(held + w);
    });
    break;
  case 3:
    if (!source)
      return;
    setup.DrawRows(width_, height_, rowBegin, rowEnd, [&](int x, int y, bool, const double* v) {
      uint32_t sample = 0;
      source->SampleRGBAUV(&sample, static_cast<float>(v[V::kS]), static_cast<float>(v[V::kT]), 1, false);
      SetWord(index(x, y), (sample & 0x00FFFFFFu) | 0xFF000000u);
    });
    break;
  case 4:
    setup.DrawRows(width_, height_, rowBegin, rowEnd, [&](int x, int y, bool, const double* v) {
      SetWord(index(x, y), detail::Rgba(detail::Channel(v[V::kRed]), detail::Channel(v[V::kGreen]),
                                        detail::Channel(v[V::kBlue]), 255));
    });
    break;
  case 5:
    setup.DrawRows(width_, height_, rowBegin, rowEnd,
               [&](int x, int y, bool edge, const double*) { SetWord(index(x, y), detail::SpanEnd(edge)); });
    break;
  case 6:
    setup.DrawRows(width_, height_, rowBegin, rowEnd, [&](int x, int y, bool, const double* v) {
      // The pixel receives the bits of the float itself, not a colour, so it takes a four-channel
      // picture to hold it.
      SetWord(index(x, y), detail::FloatWord(static_cast<float>(v[V::kW])));
    });
    break;
  default: {
    // 7-10: what the constraint mesh shows where the current mesh's point
    // projects onto it; pixels that do not project stay as they are.
    twTriMesh* constraint = context.ConstraintMesh();
    if (!constraint)
      return;
    setup.DrawRows(width_, height_, rowBegin, rowEnd, [&](int x, int y, bool, const double* v) {
      ConstrainedPoint found;
      twVec3f q, p, n;
      if (!detail::Project(context, v[V::kS], v[V::kT], found, q, p, n))
        return;
      const size_t i = index(x, y);
      if (mode == 7) {
        unsigned char rgba[4] = {0, 0, 0, 0};
        if (database)
          database->GetSurfacePointColor(&found, rgba, 0, 0);
        SetWord(i, detail::Rgba(rgba[0], rgba[1], rgba[2], rgba[3]));
      } else if (mode == 10) {
        const twVec3f d = q - p;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The sign tells on which side of the current mesh the constraint point lies: with the
        // normal (0, 0, 1) and an offset of (0, 0, -2) the stored distance is -2.
        const bool below = d.x * n.x + d.y * n.y + d.z * n.z < 0.0f;
        SetWord(i, detail::FloatWord(below ? -length : length));
      } else {
        // Modes 8 and 9 both end here. Starting from a zero vector gives the normal a defined
        // value, stored as 127, 127, 127, if the lookup leaves it untouched.
        twVec3f normal{0.0f, 0.0f, 0.0f};
        constraint->GetSurfacePointNormal(found, normal);
        SetWord(i, detail::EncodedNormal(normal));
      }
    });
    break;
  }
  }
}

void twImageImpl::RasterizeTriangle(twRasterContext& context, int mode, const twRasterVertex& v0,
                                    const twRasterVertex& v1, const twRasterVertex& v2)
{
  if (mode < 0 || mode > 10 || !pixels_)
    return;
  const twTriangleSetup setup(v0, v1, v2);
  if (!setup.Drawable())
    return;
  // Covers all rows and then drops the textures, so a view never shows a picture from before this
  // triangle.
  DrawTriangle(context, mode, setup, 0, height_);
  ReleaseTextures(-1);
}

// Draws only the rows from rowBegin up to but not including rowEnd, so that bands can be drawn
// separately. Unlike RasterizeTriangle it keeps the cached textures; the caller has to release
// them once the bands are done, or the views go on showing the old pixels.
void twImageImpl::RasterizeTriangleRows(twRasterContext& context, int mode, const twRasterVertex& v0,
                                        const twRasterVertex& v1, const twRasterVertex& v2, int rowBegin,
                                        int rowEnd)
{
  if (mode < 0 || mode > 10 || !pixels_)
    return;
  // Most triangles of a band's caller lie in other bands: they are left
  // before any setup (the rows drawn are ceil(min y) .. ceil(max y) - 1).
  // A corner that is not finite leaves the triangle to the setup, which
  // draws nothing of it.
  const float low = std::min({v0.y, v1.y, v2.y});
  const float high = std::max({v0.y, v1.y, v2.y});
  // For rows 64 to 127 this drops a triangle whose lowest corner is at 128 or above, or whose
  // highest is at 63 or below. The test is slightly generous: one that reaches up to 63.5 passes,
  // though its last row is 63.
  if (!(low < float(rowEnd)) || !(high > float(rowBegin) - 1.0f))
    return;
  const twTriangleSetup setup(v0, v1, v2);
  if (setup.Drawable())
    DrawTriangle(context, mode, setup, rowBegin, rowEnd);
}

namespace twImageRasterDetail {
// Atomic, because one thread may change the limit while another reads it in RasterBands.
std::atomic<int> g_rasterThreads{twImageImpl::kMaxRasterThreads};
}  // namespace twImageRasterDetail

void twImageImpl::SetRasterThreads(int most)
{
  // A limit of 1 switches banding off, since RasterBands asks for at least two threads.
  twImageRasterDetail::g_rasterThreads = std::clamp(most, 1, kMaxRasterThreads);
}

int twImageImpl::RasterBands(int mode, size_t triangles) const
{
  constexpr size_t kLeastPixels = size_t(512) * 512;
  constexpr size_t kLeastTriangles = 4096;
  // Only these modes qualify: their pixels come from the interpolated values and the edge flag
  // alone, with no point file, source image or constraint mesh involved.
  const bool pixelLocal = mode == 4 || mode == 5 || mode == 6;
  // hardware_concurrency may answer 0 when the number is unknown; that counts as one core and so
  // as a single band.
  const int cores = static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
  const int threads = std::min(cores, twImageRasterDetail::g_rasterThreads.load());
  if (!pixelLocal || !pixels_ || threads < 2 || PixelCount() < kLeastPixels || triangles < kLeastTriangles)
    return 1;
  // A band gets at least 64 rows where the picture has that many. With 8 threads, 256 rows make 4
  // bands and 1024 rows are capped at 8; a wide picture of fewer than 64 rows stays in one piece.
  return std::clamp(height_ / 64, 1, threads);
}

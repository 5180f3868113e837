#pragma once
// The one image class of the image module: every image of the system is
// one (textures of meshes, loaded files, the per-view pick and depth
// pictures, maps of the image tasks).  Pixel layout and the checked access
// rules are those of twImage.
//
// GL textures are kept per view together with the serial of the context
// they were made in: a name of an earlier context of the view (closed and
// reopened, a new context) is forgotten, never bound or deleted in the new
// one.  The texture map is guarded: the worker thread releases textures
// after an edit while the view thread binds them.

#include "twBasicObjectAdaptor.h"
#include "twImage.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

class twRasterContext;
class twTriangleSetup;
struct twRasterVertex;

class twImageImpl : public twBasicObjectAdaptor, public virtual twImage {
public:
  static constexpr uint32_t kTypeCode = 0x1C000000;

  // Channel counts other than 1-4, sizes below 0, more than INT_MAX pixels
  // or a failed allocation make an empty image (IsEmpty); the manager
  // refuses to register those.
  twImageImpl(twApp* app, int width, int height, int channels);
  ~twImageImpl() override;
  twImageImpl(const twImageImpl&) = delete;
  twImageImpl& operator=(const twImageImpl&) = delete;

  // --- twBasicObject ---------------------------------------------------------------
  // Releases every texture and frees the pixels, the float layers and the
  // gamma table; width, height and channels become 0.
  void Clear() override;

  // --- twImage ---------------------------------------------------------------------
  bool SetSize(int w, int h) override;
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  int GetChannels() override { return channels_; }
  void SetTagNumber(int number) override { tagNumber_ = number; }
  int GetTagNumber() override { return tagNumber_; }
  void AllocFloatLayer(int layer) override;
  void FreeFloatLayer(int layer) override;
  void SetFloatMode(bool on) override;
  bool IsFloatMode() override { return (mode_ & 1) != 0; }
  void AddUser(int id) override { users_.insert(id); }
  void RemoveUser(int id) override { users_.erase(id); }
  int GetNumUsers() override { return static_cast<int>(users_.size()); }
  void Erase(int value) override { Fill(value); }
  int FillFloat(float v) override;
  void SetPixel32(int x, int y, uint32_t rgba) override;
  void SetPixelRGBA(int x, int y, int r, int g, int b, int a) override;
  void SetPixelInt(int x, int y, int value) override;
  void SetPixelFloat(int x, int y, float value) override;
  unsigned char* GetPixels() override { return pixels_.get(); }
  const unsigned char* GetConstPixels() override { return pixels_.get(); }
  float* GetFloatPixels() override { return reinterpret_cast<float*>(pixels_.get()); }
  const float* GetConstFloatPixels() override { return reinterpret_cast<const float*>(pixels_.get()); }
  int* GetIntPixels() override { return reinterpret_cast<int*>(pixels_.get()); }
  const int* GetConstIntPixels() override { return reinterpret_cast<const int*>(pixels_.get()); }
  int GetPixelMasked(int x, int y) override;
  int GetPixelInt(int x, int y) override;
  int SampleIntBilinear(float u, float v) override;
  float GetPixelFloat(int x, int y) override;
  float SampleFloatBilinear(float u, float v) override;
  uint32_t* GetPixelRGBA(uint32_t* out, int x, int y, bool gamma) override;
  uint32_t* SampleRGBA(uint32_t* out, float x, float y, int mode, bool gamma) override;
  uint32_t* SampleRGBAUV(uint32_t* out, float u, float v, int mode, bool gamma) override;
  void BuildSurfaceDistanceMap(twImagePickSource* source, twImageSurface* surface, int mode, int progressFrom,
                               int progressTo) override;
  int BuildPickColorMap(twImagePickSource* source, int mode, int progressFrom, int progressTo) override;
  // Through the image-file layer (twImageMagick::DrawText).
  void DrawText(const char* font, float pointSize, uint32_t rgba, int x, int y, const char* text) override;
  bool ConvertToFloatGrey() override;
  bool ConvertToGrey() override;
  bool ConvertFloatToGrey(int offset) override;
  bool ConvertFloatToInt(int offset) override;
  bool ReadColorBuffer(int which) override;
  bool ReadDepthBuffer() override;
  void Fill(int value) override;
  void SetMask(int mask) override { mask_ = mask; }
  int GetMask() override { return mask_; }
  void SetTexture(int view, unsigned texture) override;
  unsigned GetTexture(int view) override;
  void ReleaseTextures(int view) override;
  void ReleaseTexture(int view) override;
  void SetGamma(float gamma) override;
  float GetGamma() override { return gamma_; }
  int ComputeStatistics() override;
  float GetStatMin() override { return statMin_; }
  float GetStatMax() override { return statMax_; }
  float GetStatMean() override { return statMean_; }
  float GetStatStdDev() override { return statStdDev_; }

  // --- Inside the module ------------------------------------------------------------
  void SetStatMean(float v) { statMean_ = v; }
  void SetStatMin(float v) { statMin_ = v; }
  void SetStatMax(float v) { statMax_ = v; }
  void SetStatStdDev(float v) { statStdDev_ = v; }
  void SetStatCount(int n) { statCount_ = n; }
  float GetStatCount() const { return static_cast<float>(statCount_); }
  // Float layers 0 and 1; outside the image or without the layer: nothing
  // written, 0 read.
  void SetLayerValue(int layer, int x, int y, float value);
  float GetLayerValue(int layer, int x, int y);
  // Map baking: draws one triangle given in pixel units into this image
  // by scan lines in one of the pixel modes 0-10 (other modes draw
  // nothing): 0 records the current mesh's point, 1 its projection onto the
  // constraint mesh, into the context's point files (pixels white at span
  // ends, else black); 2 blends and 3 copies the context's source image at
  // (s, t), 2 weighted by w against the weight kept in float layer 0; 4 the
  // colour; 5 the outline; 6 the float w; 7-10 the constraint mesh's
  // colour, normal (8, 9) or signed distance (10) at the projection.
  void RasterizeTriangle(twRasterContext& context, int mode, const twRasterVertex& v0, const twRasterVertex& v1,
                         const twRasterVertex& v2);
  // RasterizeTriangle for the rows rowBegin .. rowEnd - 1 alone, the
  // textures kept: a pixel of those rows gets what RasterizeTriangle gives
  // it, so that horizontal bands of one map can be drawn on threads of
  // their own, each band's triangles in their order.  The caller releases
  // the textures once all bands are drawn.
  void RasterizeTriangleRows(twRasterContext& context, int mode, const twRasterVertex& v0, const twRasterVertex& v1,
                             const twRasterVertex& v2, int rowBegin, int rowEnd);
  // The bands worth drawing `triangles` triangles of a pixel mode in at
  // once, one a thread: 1 unless the mode touches nothing but the pixels
  // drawn (4-6) and both the image and the batch are large.
  int RasterBands(int mode, size_t triangles) const;
  // The most threads, and so bands, a map is drawn on: the machine's cores
  // up to kMaxRasterThreads; 1 draws every map in one pass (tests compare
  // both).
  static constexpr int kMaxRasterThreads = 8;
  static void SetRasterThreads(int most);
  // Draws the image over the whole view (its context current): a textured
  // quad with bool flag 0x10004, else as pixels.
  void DrawToView(int view);

  // No pixels (a failed allocation, a cleared image).
  bool IsEmpty() const { return !pixels_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  size_t PixelCount() const { return size_t(width_) * size_t(height_); }
  size_t ByteCount() const { return PixelCount() * size_t(channels_); }
  // The 32-bit word of pixel i (x + y x width); a 3-channel pixel reads
  // with alpha 255 and writes without it.
  uint32_t Word(size_t i) const;
  void SetWord(size_t i, uint32_t word);
  // -1 stays -1 whatever the mask: background is never a pick number.
  int GetPixelMasked(size_t i) const;
  // The image takes the size (4 channels) and the pixels of the bound read
  // framebuffer; `which` as ReadColorBuffer, other values keep the current
  // read buffer.  Used by the pick pictures, which are read with their own
  // size.
  bool ReadFramebuffer(int which);
  // Swaps pixels and size with another image (rotation, filters); the
  // textures of both are released.
  void TakePixels(twImageImpl& other);
  // The gamma table of a gamma (floor(255 (i/255)^(1/gamma) + 0.5)).
  static void BuildGammaTable(float gamma, unsigned char table[256]);

private:
  struct Texture {
    unsigned name = 0;
    uint32_t contextSerial = 0;
  };
  // One prepared triangle of RasterizeTriangle in its rows rowBegin ..
  // rowEnd - 1.
  void DrawTriangle(twRasterContext& context, int mode, const twTriangleSetup& setup, int rowBegin, int rowEnd);
  // A fresh buffer of w x h x channels bytes; false when it cannot be had.
  bool Allocate(int w, int h);
  const unsigned char* GammaTable();
  uint32_t ContextSerialOf(int view);
  // Hands one texture to the display manager for deletion in its view.
  void HandOver(int view, const Texture& texture);

  int width_ = 0;
  int height_ = 0;
  int channels_ = 0;
  int mask_ = -1;
  std::unique_ptr<unsigned char[]> pixels_;
  int tagNumber_ = -1;
  float gamma_ = 1.0f;
  std::unique_ptr<unsigned char[]> gammaTable_;
  int statCount_ = 0;
  float statMin_ = 1e20f;
  float statMax_ = -1e20f;
  float statMean_ = 0.0f;
  float statStdDev_ = 0.0f;
  std::unique_ptr<float[]> layers_[2];
  uint8_t mode_ = 0;
  std::mutex texturesLock_;
  std::map<int, Texture> textures_;
  std::set<int> users_;
};

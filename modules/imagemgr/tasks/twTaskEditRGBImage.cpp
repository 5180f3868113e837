/*
 * Captures the screen, derives hue images and masks, fills transparent holes, combines images and
 * draws random test patterns. Execute picks one private method by operation code and passes it the
 * record's fields, some by reference so that new image ids travel back. The methods mostly read an
 * image into packed 32-bit words or floats, work on that vector and write it to a new image from
 * NewImage or back into the given one. Split, combined and pattern images are also saved through
 * Write, to the paths this task holds.
 */
#include "twTaskEditRGBImage.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twColorSpace.h"
#include "twDisplayMgr.h"
#include "twFileSystem.h"
#include "twGLContext.h"
#include "twImage.h"
#include "twRandom15.h"
#include "twShaderDataContext.h"
#include "twStringConv.h"
#include "twTaskDataCopy.h"
#include "twTaskDataEditRGBImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <list>
#include <vector>

namespace twEditRGBDetail {

twTaskDataEditRGBImage g_editRGBDefaults;

constexpr int kImageKind = 0x1C000000;
constexpr int kImageFileType = 0xF000;

// Indexed by OutputPath, so the order here must follow that enum.
const wchar_t* const kDefaultNames[twTaskEditRGBImage::kOutputPathCount] = {
    L"twCombinedImage.jpg", L"twHueImage.tif",     L"twSaturationImage.tif", L"twValueImage.tif",
    L"twPatternA1600.png",  L"twPatternA2400.png", L"twPatternB1600.png",    L"twPatternB2400.png"};

// Red is the lowest byte: Pack(1, 2, 3, 255) is 0xFF030201. Values are cut to their low 8 bits, so
// 256 would turn into 0; clamp beforehand where a level can run over.
uint32_t Pack(int r, int g, int b, int a)
{
  return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16 | uint32_t(a & 0xFF) << 24;
}
int Red(uint32_t c) { return int(c & 0xFF); }
int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return int((c >> 16) & 0xFF); }
int Alpha(uint32_t c) { return int(c >> 24); }

void HSV(uint32_t c, float& h, float& s, float& v)
{
  RGBToHSV(Red(c) / 255.0f, Green(c) / 255.0f, Blue(c) / 255.0f, &h, &s, &v);
}
float Hue(uint32_t c)
{
  float h, s, v;
  HSV(c, h, s, v);
  return h;
}

// A grey level held to 0..255 before it becomes a byte.
int Level(float f)
{
  const double t = std::trunc(double(f));
  return std::isnan(t) ? 0 : int(std::clamp(t, 0.0, 255.0));
}

constexpr uint32_t kBlack = 0xFF000000u;
// Black with alpha 254 instead of 255. The difference lets EditMask tell a pixel its spreading has
// already painted from one that may still act as a centre.
constexpr uint32_t kMaskBlack = 0xFE000000u;

// One layer of a pattern: bands of rows and blocks of columns at one level
// per block, the next level at least 10 from the last.
struct Layer {
  int rowStart, rowStep, bandHeight;
  int columnStart, columnStep, blockWidth;
  int base, span;
  int channel;  // 0 red (clears green and blue), 1 green, 2 blue
};

// In pattern A red takes rows 0 to 2, green 2 to 5 and blue 4 to 7 of every 8, so neighbouring
// bands overlap and mix their channels. The red layer must stay first, because Put clears green
// and blue when it writes red.
constexpr Layer kPatternA[3] = {{0, 8, 3, 0, 10, 10, 32, 198, 0},
                                {2, 8, 4, 3, 10, 10, 48, 182, 1},
                                {4, 8, 4, 6, 10, 10, 64, 176, 2}};
constexpr Layer kPatternB[3] = {{0, 6, 2, 0, 8, 8, 16, 184, 0},
                                {2, 6, 2, 2, 8, 8, 32, 198, 1},
                                {4, 5, 2, 4, 8, 8, 64, 192, 2}};

void Put(uint32_t& word, int channel, int value)
{
  value &= 0xFF;
  if (channel == 0)
    word = Pack(value, 0, 0, 255);
  else if (channel == 1)
    word = (word & ~0x0000FF00u) | uint32_t(value) << 8;
  else
    word = (word & ~0x00FF0000u) | uint32_t(value) << 16;
}

// Pattern A adds a fresh 0..10 to every pixel; pattern B shifts the
// blocks of each band by one more column (1, 2 ... 7, 0, 1 ...).
void DrawPattern(std::vector<uint32_t>& words, int width, int height, bool patternA, twRandom15& random)
{
  const Layer* layers = patternA ? kPatternA : kPatternB;
  // Declared outside the layer loop, so the shift runs on from one layer to the next instead of
  // starting again.
  int shift = 1;
  for (int l = 0; l < 3; ++l) {
    const Layer& layer = layers[l];
    int previous = 0;
    for (int band = layer.rowStart; band < height; band += layer.rowStep) {
      const int s = patternA ? 0 : shift;
      if (!patternA)
        shift = (shift + 1) % 8;
      for (int column = layer.columnStart + s; column < width; column += layer.columnStep) {
        int v = 0;
        // Draws again until the level is at least 10 away from the last block's: after 100, the
        // levels 91 to 109 are rejected. The spans in the tables are far wider than that gap, so a
        // fitting level exists. The last level carries over from band to band and returns to 0
        // with a new layer.
        do {
          v = int(std::trunc(double(random.Next()) * layer.span / twRandom15::kMax + layer.base));
        } while (std::abs(v - previous) < 10);
        previous = v;
        for (int y = band; y < band + layer.bandHeight && y < height; ++y)
          for (int x = column; x < column + layer.blockWidth && x < width; ++x) {
            const int n = patternA ? int(std::trunc(double(random.Next()) * 10 / twRandom15::kMax)) : 0;
            Put(words[size_t(y) * width + x], layer.channel, (v + n) % 256);
          }
      }
    }
  }
}

}  // namespace twEditRGBDetail

void twTaskEditRGBImage::SetOutputPath(OutputPath which, const std::wstring& path)
{
  if (which >= 0 && which < kOutputPathCount)
    paths_[which] = path;
}

std::wstring twTaskEditRGBImage::GetOutputPath(OutputPath which) const
{
  if (which < 0 || which >= kOutputPathCount)
    return {};
  return paths_[which].empty() ? DefaultOutputPath(which) : paths_[which];
}

std::wstring twTaskEditRGBImage::DefaultOutputPath(OutputPath which)
{
  if (which < 0 || which >= kOutputPathCount)
    return {};
  return twUtf8ToWide(twTempFolder()) + L"/" + twEditRGBDetail::kDefaultNames[which];
}

twTaskData* twTaskEditRGBImage::CreateTaskData()
{
  auto* record = new twTaskDataEditRGBImage;
  CopyTaskData(&twEditRGBDetail::g_editRGBDefaults, record);
  return record;
}

twTaskData* twTaskEditRGBImage::GetDefaultTaskData() { return &twEditRGBDetail::g_editRGBDefaults; }

void twTaskEditRGBImage::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataEditRGBImage>(source, destination);
}

bool twTaskEditRGBImage::Execute(twTaskData* data)
{
  auto* r = dynamic_cast<twTaskDataEditRGBImage*>(data);
  // The methods below use Images() without a test of their own, so a missing manager has to stop
  // here.
  if (!r || !Images())
    return false;
  // Codes 4 and 6 share HueMask and differ in the background flag. A capture stores its new image
  // in imageId, the field other operations read as their source. Codes 7 to 10 fall to the default
  // and fail.
  switch (r->opCode) {
  case 0:
  case 1: return Capture(r->opCode, r->imageId);
  case 2: return HueImage(r->imageId, r->resultImageId);
  case 3: return SplitHSV(r->resultImageId);
  case 4: return HueMask(r->imageId, r->hueLow, r->hueHigh, false, r->radius, r->resultImageId);
  case 5: return EditMask(r->imageId, r->secondImageId, r->hueLow, r->hueHigh, r->radius);
  case 6: return HueMask(r->imageId, r->hueLow, r->hueHigh, true, r->radius, r->resultImageId);
  case 11: return FillHoles(r->imageId, r->passes);
  case 12: return Combine(r->resultImageId);
  case 13: return Patterns(r->resultImageId);
  default: return false;
  }
}

int twTaskEditRGBImage::NewImage(int width, int height, bool floatMode)
{
  tw2DImageMgr* images = Images();
  const int id = images->CreateImage(4, width, height);
  twImage* image = id >= 0 ? images->GetImage(id) : nullptr;
  if (!image)
    return -1;
  image->SetFloatMode(floatMode);
  return id;
}

bool twTaskEditRGBImage::Write(int imageId, OutputPath which)
{
  const std::wstring path = GetOutputPath(which);
  int id = imageId;
  return Images()->Save(path.c_str(), nullptr, twEditRGBDetail::kImageKind, twEditRGBDetail::kImageFileType, &id,
                        nullptr, nullptr, 0, 100, false);
}

bool twTaskEditRGBImage::Capture(int which, int& imageId)
{
  twApp* app = GetApp();
  twDisplayMgr* display = app ? app->GetDisplayMgr() : nullptr;
  twShaderDataContext* view = display ? display->GetActiveViewInfo() : nullptr;
  // GL belongs to the thread that draws the views: anywhere else (the
  // worker) the view's context is not current and nothing may be read.
  if (!view || !view->renderContext || !twGLIsCurrent(static_cast<const twGLContext*>(view->renderContext)))
    return false;
  const int width = display->GetActiveViewWidth();
  const int height = display->GetActiveViewHeight();
  tw2DImageMgr* images = Images();
  const int id = NewImage(width, height, false);
  if (id < 0)
    return false;
  twImage* image = images->GetImage(id);
  image->SetName(L"Screen_Capture");
  if (!image->ReadColorBuffer(which)) {
    // The image had to exist before the read, so a failed read removes it again, and imageId keeps
    // its old value.
    images->DeleteObject(id, false);
    return false;
  }
  imageId = id;
  return true;
}

bool twTaskEditRGBImage::HueImage(int sourceId, int& resultId)
{
  using namespace twEditRGBDetail;
  twImage* source = ImageOf(sourceId);
  if (!source)
    return false;
  const std::vector<uint32_t> colours = ReadColours(*source);
  const int id = NewImage(source->GetWidth(), source->GetHeight(), true);
  if (id < 0)
    return false;
  std::vector<float> hue(colours.size());
  std::transform(colours.begin(), colours.end(), hue.begin(), Hue);
  WriteFloats(*Images()->GetImage(id), hue);
  resultId = id;
  return true;
}

bool twTaskEditRGBImage::SplitHSV(int& resultId)
{
  using namespace twEditRGBDetail;
  tw2DImageMgr* images = Images();
  std::list<int>* selection = images->GetSelectionList();
  // The ids are copied before new images are made, so the loop does not depend on the manager's
  // live list. Sorting fixes the order, which matters because the sources share the same three
  // output paths and resultId ends as the hue image of the last one processed.
  std::vector<int> ids = selection ? std::vector<int>(selection->begin(), selection->end()) : std::vector<int>{};
  std::sort(ids.begin(), ids.end());
  bool written = true;
  for (const int sourceId : ids) {
    twImage* source = ImageOf(sourceId);
    if (!source)
      continue;
    const std::vector<uint32_t> colours = ReadColours(*source);
    const int width = source->GetWidth(), height = source->GetHeight();
    std::vector<uint32_t> planes[3];
    for (auto& plane : planes)
      plane.resize(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
      float h, s, v;
      HSV(colours[i], h, s, v);
      // Hue is scaled from degrees: 120 becomes level 85.
      const int levels[3] = {Level(h * 255.0f / 360.0f), Level(s * 255.0f), Level(v * 255.0f)};
      for (int k = 0; k < 3; ++k)
        planes[k][i] = Pack(levels[k], levels[k], levels[k], 255);
    }
    const OutputPath outputs[3] = {kHueImage, kSaturationImage, kValueImage};
    for (int k = 0; k < 3; ++k) {
      const int id = NewImage(width, height, false);
      if (id < 0)
        return false;
      WriteColours(*images->GetImage(id), planes[k]);
      if (k == 0)
        resultId = id;
      // Write stands first so that an earlier failed save does not keep this one from being tried.
      written = Write(id, outputs[k]) && written;
    }
  }
  return written;
}

bool twTaskEditRGBImage::HueMask(int sourceId, float hueLow, float hueHigh, bool greenBackground, int radius,
                                 int& resultId)
{
  using namespace twEditRGBDetail;
  twImage* source = ImageOf(sourceId);
  if (!source)
    return false;
  const std::vector<uint32_t> colours = ReadColours(*source);
  const int width = source->GetWidth(), height = source->GetHeight();
  const int id = NewImage(width, height, true);
  if (id < 0)
    return false;
  // The mask's codes start here: -100 is background or the untested margin, -200 is a hue inside
  // the range, and the other examined pixels keep their hue. The steps below tell them apart by
  // sign and size.
  std::vector<float> m(colours.size(), -100.0f);
  auto at = [&](int x, int y) -> float& { return m[size_t(y) * width + x]; };
  for (int y = 5; y <= height - 6; ++y)
    for (int x = 5; x <= width - 21; ++x) {
      const uint32_t c = colours[size_t(y) * width + x];
      const bool background =
          greenBackground ? (Red(c) == 0 && Green(c) == 255 && Blue(c) == 0) : (Red(c) == 0 && Blue(c) == 0);
      if (background)
        continue;
      const float h = Hue(c);
      // Both ends are excluded and the range does not wrap past 360: 350 to 10 matches no hue.
      at(x, y) = (hueLow < h && h < hueHigh) ? -200.0f : h;
    }
  if (!greenBackground) {
    // Draws an outline one pixel wide around the areas that kept their hue. The mark 0.0001 lies
    // below the 0.0002 test, so a pixel marked earlier in this scan does not turn its own
    // neighbours into outline.
    for (int y = 1; y <= height - 2; ++y)
      for (int x = 1; x <= width - 2; ++x) {
        if (!(at(x, y) < 0.0f))
          continue;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx)
            near = at(x + dx, y + dy) > 0.0002f;
        if (near)
          at(x, y) = 0.0001f;
      }
  } else if (radius > 0) {
    const int r = radius;
    // Wears the kept areas away by r pixels wherever they meet background or in-range pixels. Worn
    // pixels get -50, which fails the -99 test, so they do not wear away others in turn. The loop
    // limits keep the whole window inside the image.
    for (int y = r; y <= height - r - 1; ++y)
      for (int x = r; x <= width - r - 1; ++x) {
        if (!(at(x, y) <= -99.0f))
          continue;
        for (int yy = y - r; yy <= y + r; ++yy)
          for (int xx = x - r; xx <= x + r; ++xx)
            if (at(xx, yy) > 0.0f)
              at(xx, yy) = -50.0f;
      }
  }
  WriteFloats(*Images()->GetImage(id), m);
  resultId = id;
  return true;
}

bool twTaskEditRGBImage::EditMask(int sourceId, int maskId, float hueLow, float hueHigh, int radius)
{
  using namespace twEditRGBDetail;
  twImage* source = ImageOf(sourceId);
  twImage* mask = ImageOf(maskId);
  if (!source || !mask || mask->GetChannels() != 4 || !SameSize(*source, *mask))
    return false;
  const std::vector<uint32_t> s = ReadColours(*source);
  std::vector<uint32_t> m = ReadColours(*mask);
  const int width = source->GetWidth(), height = source->GetHeight();
  for (size_t i = 0; i < m.size(); ++i) {
    const float h = Hue(s[i]);
    // A pixel turns black when source or mask has neither red nor blue, whatever its green, or
    // when the source hue lies in the range. Black left at alpha 254 by an earlier edit becomes
    // kBlack again here, so repeating an edit with a positive radius can spread it further.
    if ((Red(s[i]) == 0 && Blue(s[i]) == 0) || (Red(m[i]) == 0 && Blue(m[i]) == 0) || (hueLow < h && h < hueHigh))
      m[i] = kBlack;
  }
  // A negative radius would reach outside the image: it acts as 0.
  const int r = std::max(radius, 0);
  for (int y = r; y <= height - r - 1; ++y)
    for (int x = r; x <= width - r - 1; ++x) {
      // A black pixel that an earlier centre has painted is kMaskBlack by now and does not spread
      // itself. With radius 0 the window is the pixel alone, and black just changes to alpha 254.
      if (m[size_t(y) * width + x] != kBlack)
        continue;
      for (int yy = y - r; yy <= y + r; ++yy)
        for (int xx = x - r; xx <= x + r; ++xx) {
          uint32_t& c = m[size_t(yy) * width + xx];
          if (Alpha(c) == 255)
            c = kMaskBlack;
        }
    }
  WriteColours(*mask, m);
  return true;
}

bool twTaskEditRGBImage::FillHoles(int imageId, int passes)
{
  using namespace twEditRGBDetail;
  twImage* image = ImageOf(imageId);
  if (!image || image->GetChannels() != 4)
    return false;
  const int width = image->GetWidth(), height = image->GetHeight();
  // The pixels are filled where they are, each pass reading what the pass
  // has filled before it: no copy of a map of millions of pixels.
  unsigned char* pixels = image->GetPixels();
  // Stays empty when the image gives direct access to its pixels, and the test at the end relies
  // on that to choose between writing back and releasing the textures. In the other case pixels
  // points into this vector, so it must not be resized.
  std::vector<uint32_t> copy;
  if (!pixels) {
    copy = ReadColours(*image);
    pixels = reinterpret_cast<unsigned char*>(copy.data());
  }
  const auto word = [pixels](size_t i) {
    uint32_t w;
    std::memcpy(&w, pixels + 4 * i, 4);
    return w;
  };
  // A pass that fills nothing leaves the picture as it found it, and so
  // would every pass after it.
  bool filled = true;
  // Holes are pixels of alpha 0. In a single row, the holes to the right of a coloured pixel all
  // fill in one pass, while those to its left gain one pixel a pass. A count of zero or less fills
  // nothing and still succeeds.
  for (int pass = 0; pass < passes && filled; ++pass) {
    filled = false;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t i = size_t(y) * width + x;
        if (Alpha(word(i)) != 0)
          continue;
        int n = 0, r = 0, g = 0, b = 0;
        for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, height - 1); ++yy)
          for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, width - 1); ++xx) {
            const uint32_t q = word(size_t(yy) * width + xx);
            if (Alpha(q) == 0)
              continue;
            ++n;
            r += Red(q);
            g += Green(q);
            b += Blue(q);
          }
        if (n > 0) {
          // The mean covers just the neighbours that have colour and is rounded down: reds of 10
          // and 15 give 12. Alpha 255 makes this pixel a source for the ones after it.
          const uint32_t c = Pack(r / n, g / n, b / n, 255);
          std::memcpy(pixels + 4 * i, &c, 4);
          filled = true;
        }
      }
  }
  if (!copy.empty())
    WriteColours(*image, copy);
  else
    image->ReleaseTextures(-1);
  return true;
}

bool twTaskEditRGBImage::Combine(int& resultId)
{
  tw2DImageMgr* images = Images();
  resultId = -1;
  std::vector<int> ids;
  int index = -1;
  for (bool more = images->GetFirstObjectIndex(&index); more; more = images->GetNextObjectIndex(&index))
    ids.push_back(index);
  std::vector<uint32_t> result;
  int width = 0, height = 0;
  for (const int id : ids) {
    twImage* image = ImageOf(id);
    if (!image)
      continue;
    const std::vector<uint32_t> colours = ReadColours(*image);
    const int w = image->GetWidth(), h = image->GetHeight();
    int rowOffset = 0;
    // The first image with pixels sets the canvas to its own width and twice its height, and takes
    // the rows from h on. Later images start at row 0, are cropped to the canvas and cover what is
    // there. After a 100 x 50 image, one of 120 x 60 fills rows 0 to 59 and so replaces ten rows
    // of the first.
    if (result.empty()) {
      width = w;
      height = 2 * h;
      result.assign(size_t(width) * size_t(height), 0u);
      rowOffset = h;
    }
    for (int y = 0; y < h && y + rowOffset < height; ++y)
      for (int x = 0; x < w && x < width; ++x)
        result[size_t(y + rowOffset) * width + x] = colours[size_t(y) * w + x];
  }
  // With nothing to combine the operation succeeds, and resultId stays at -1.
  if (result.empty())
    return true;
  const int id = NewImage(width, height, false);
  if (id < 0)
    return false;
  WriteColours(*images->GetImage(id), result);
  resultId = id;
  return Write(id, kCombinedImage);
}

bool twTaskEditRGBImage::Patterns(int& resultId)
{
  struct Kind {
    bool patternA;
    int height;
    OutputPath path;
  };
  const Kind kinds[4] = {
      {true, 1600, kPatternA1600}, {true, 2400, kPatternA2400}, {false, 1600, kPatternB1600}, {false, 2400, kPatternB2400}};
  constexpr int kWidth = 2400;
  bool written = true;
  for (const Kind& kind : kinds) {
    // A generator of this image's own, seeded anew: no other user of a
    // process-wide generator sees its sequence change.
    twRandom15 random(twRandomSeed());
    // Starts as opaque black: places no block reaches stay black, and the green and blue layers
    // rely on the alpha already set here.
    std::vector<uint32_t> words(size_t(kWidth) * size_t(kind.height), twEditRGBDetail::kBlack);
    twEditRGBDetail::DrawPattern(words, kWidth, kind.height, kind.patternA, random);
    const int id = NewImage(kWidth, kind.height, false);
    if (id < 0)
      return false;
    WriteColours(*Images()->GetImage(id), words);
    resultId = id;
    written = Write(id, kind.path) && written;
  }
  return written;
}

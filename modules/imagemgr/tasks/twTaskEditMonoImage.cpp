/*
 * Runs one numbered operation on a grey float image, such as a stretch, a threshold, a median
 * fill, a gap fill or a conversion to integers or colours. Execute checks the record and its
 * images, reads the pixels into the vector v, changes v with the helpers and writes it back at the
 * end. The two conversions return earlier because they write their own pixels. The record's high,
 * mid and low change meaning with the operation, and operations 10 and 11 also use a second image
 * of equal size.
 */
#include "twTaskEditMonoImage.h"

#include "twApp.h"
#include "twImage.h"
#include "twImageImpl.h"
#include "twTaskDataCopy.h"
#include "twTaskDataEditMonoImage.h"
#include "twVec3.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace twEditMonoDetail {

twTaskDataEditMonoImage g_editMonoDefaults;

constexpr int kFalseColourTable = 0x80008;
constexpr int kTableSize = 4096;

// Works on magnitudes, so the signs of lo and hi do not matter: with 10 and 110, 60 gives 0.5 and
// -60 gives -0.5. If |hi| is not above |lo|, a number that passes the first test is caught by the
// +1 or -1 test, so the division by e is not reached.
float Range(float p, float lo, float hi)
{
  const float d = std::fabs(lo), f = std::fabs(hi), e = f - d;
  if (std::fabs(p) <= d)
    return 0.0f;
  if (p >= f)
    return 1.0f;
  if (p <= -f)
    return -1.0f;
  return p > d ? (p - d) / e : (p + d) / e;
}

void MinMax(const std::vector<float>& v, float& lo, float& hi)
{
  lo = std::numeric_limits<float>::max();
  hi = std::numeric_limits<float>::lowest();
  for (const float p : v) {
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
}

void NonZeroRange(const std::vector<float>& v, float& lo, float& hi)
{
  bool any = false, zero = false;
  lo = std::numeric_limits<float>::max();
  hi = std::numeric_limits<float>::lowest();
  for (const float p : v) {
    if (p == 0.0f) {
      zero = true;
      continue;
    }
    any = true;
    lo = std::min(lo, p);
    hi = std::max(hi, p);
  }
  if (!any) {
    lo = hi = 0.0f;
    return;
  }
  // Pixels holding just 0 and 5 leave both bounds at 5, and Range would then send 5 to 0. With lo
  // moved to 0 it becomes 1.
  if (lo == hi && zero)
    lo = 0.0f;
  if (hi < 0.0f)
    hi = 0.0f;
}

// Puts low at 0, mid at 0.5 and high at 1, with its own slope on either side: for 0, 2 and 10, p =
// 1 gives 0.25 and p = 6 gives 0.75. When mid equals low or high, the outer tests have already
// taken the values of the side without width, so nothing is divided by zero.
float ThreePoint(float p, float low, float mid, float high)
{
  if (p <= low)
    return 0.0f;
  if (p >= high)
    return 1.0f;
  if (p <= mid)
    return std::clamp((p - low) / (2.0f * (mid - low)), 0.0f, 0.5f);
  return std::clamp((p - mid) / (2.0f * (high - mid)) + 0.5f, 0.5f, 1.0f);
}

// The value of rank trunc((n - 0.5) / 2) in ascending order.
float Median(std::vector<float>& values)
{
  // Nine values give rank 4 and eight give rank 3, the lower of the two middle ones, so the result
  // is a value from the window and not an average. The vector must not be empty, and nth_element
  // reorders it.
  const size_t k = size_t(std::trunc((double(values.size()) - 0.5) * 0.5));
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(k), values.end());
  return values[k];
}

// The strictly positive values of the 3 x 3 window around (x, y), which
// lies at least one pixel inside the image.
void PositiveWindow(const std::vector<float>& v, int width, int x, int y, std::vector<float>& out)
{
  out.clear();
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const float q = v[size_t(y + dy) * width + size_t(x + dx)];
      if (q > 0.0f)
        out.push_back(q);
    }
}

void FillLinear(std::vector<float>& a, int from, int to)
{
  for (int i = 1; i < to - from; ++i)
    a[size_t(from + i)] = a[size_t(from)] + (a[size_t(to)] - a[size_t(from)]) * float(i) / float(to - from);
}

void FillRowGaps(std::vector<float>& a, const std::vector<float>& b, float low, float high)
{
  const int width = int(a.size());
  int s = 0;
  while (s < width && !(b[size_t(s)] > low))
    ++s;
  if (s == width)
    return;
  // The first anchor needs a guide value above low; each later one needs a guide value above high
  // and a pixel value greater than the anchor before it. Pixels between two anchors are replaced
  // by a straight line, whatever they held. The anchors therefore rise from left to right, and
  // this loop leaves the pixels after the last one as they are.
  for (int k = s; k < width - 1;) {
    int x = k + 1;
    while (x < width && !(b[size_t(x)] > high && a[size_t(x)] > a[size_t(k)]))
      ++x;
    if (x == width)
      break;
    if (x > k + 1)
      FillLinear(a, k, x);
    k = x;
  }
  for (int k = s; k > 0;) {
    int x = k - 1;
    while (x >= 0 && !(b[size_t(x)] > high))
      --x;
    if (x < 0)
      break;
    FillLinear(a, x, k);
    k = x;
  }
}

}  // namespace twEditMonoDetail

twTaskData* twTaskEditMonoImage::CreateTaskData()
{
  auto* record = new twTaskDataEditMonoImage;
  CopyTaskData(&twEditMonoDetail::g_editMonoDefaults, record);
  return record;
}

twTaskData* twTaskEditMonoImage::GetDefaultTaskData() { return &twEditMonoDetail::g_editMonoDefaults; }

void twTaskEditMonoImage::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataEditMonoImage>(source, destination);
}

bool twTaskEditMonoImage::Execute(twTaskData* data)
{
  using namespace twEditMonoDetail;
  auto* record = dynamic_cast<twTaskDataEditMonoImage*>(data);
  if (!record)
    return false;
  const int op = record->opCode;
  if (op < 0 || op > 14)
    return false;
  twImage* image = ImageOf(record->imageId);
  if (!image)
    return false;
  const float high = record->high, mid = record->mid, low = record->low;
  // The negated comparison also refuses a NaN in either limit.
  if (op == 4 && !(high - low > 0.0f))
    return false;

  // 13 and 14 turn a float image into integers or colours; a byte image
  // is left alone.
  if ((op == 13 || op == 14) && !image->IsFloatMode())
    return true;
  const twVec3f* table = nullptr;
  if (op == 14) {
    table = GetApp() ? GetApp()->GetColorLUT(kFalseColourTable) : nullptr;
    if (!table)
      return false;
  }
  twImage* second = nullptr;
  if (op == 10 || op == 11) {
    // The second image must be a different one, since operation 10 writes its marks there and the
    // filled values into the first.
    second = ImageOf(record->secondImageId);
    if (!second || second == image || !second->IsFloatMode() || second->GetChannels() != 4 ||
        !SameSize(*image, *second))
      return false;
  }
  if (op >= 6 && !image->IsFloatMode())
    return false;
  // The float words live in a 4-channel buffer; a float-mode image of
  // three channels has none to read.
  if (image->GetChannels() != 4)
    return false;
  if (!image->IsFloatMode() && !image->ConvertToFloatGrey())
    return false;

  std::vector<float> v = ReadFloats(*image);
  if (v.empty())
    return false;
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  float lo = 0.0f, hi = 0.0f;
  switch (op) {
  case 0:
    MinMax(v, lo, hi);
    if (hi != 0.0f && hi != 1.0f)
      for (float& p : v)
        p /= hi;
    break;
  case 1:
  case 2:
    MinMax(v, lo, hi);
    for (float& p : v)
      p = Range(p, lo, hi);
    break;
  case 3:
    NonZeroRange(v, lo, hi);
    for (float& p : v)
      p = Range(p, lo, hi);
    break;
  case 4:
    for (float& p : v)
      p = Range(p, low, high);
    break;
  case 5:
    for (float& p : v)
      p = p > high ? low : high;
    break;
  case 6:
    MinMax(v, lo, hi);
    for (float& p : v)
      p = p <= lo ? 0.0f : p >= hi ? 1.0f : (p - lo) / (hi - lo);
    break;
  case 7:
    for (float& p : v)
      p = ThreePoint(p, low, mid, high);
    break;
  case 8: {
    // For this operation high carries the mean and mid the standard deviation. A mean of 100 and a
    // sigma of 10 send 70 to 0, 100 to 0.5 and 130 to 1.
    const float mean = high, sigma = mid;
    if (auto* impl = dynamic_cast<twImageImpl*>(image)) {
      impl->SetStatMean(mean);
      impl->SetStatStdDev(sigma);
      impl->SetStatMin(mean - 3.0f * sigma);
      impl->SetStatMax(mean + 3.0f * sigma);
    }
    for (float& p : v)
      p = ThreePoint(p, mean - 3.0f * sigma, mean, mean + 3.0f * sigma);
    break;
  }
  case 9:
    // Folds the values around mid: with mid 10 and high 20, both 5 and 15 give 0.75.
    for (float& p : v)
      p = p >= high ? 1.0f : std::clamp(std::fabs(p - mid) / (2.0f * (high - mid)) + 0.5f, 0.5f, 1.0f);
    break;
  case 10: {
    std::vector<float> marks = ReadFloats(*second);
    std::vector<float> window;
    // The border is left out because the window needs a neighbour on each side. Results go
    // straight into v, so a pixel filled here counts as a positive neighbour for those scanned
    // after it.
    for (int y = 1; y < height - 1; ++y)
      for (int x = 1; x < width - 1; ++x) {
        float& p = v[size_t(y) * width + x];
        if (!(p < 0.0f))
          continue;
        PositiveWindow(v, width, x, y, window);
        if (window.empty())
          continue;
        p = Median(window);
        marks[size_t(y) * width + x] = 0.1f;
      }
    WriteFloats(*second, marks);
    break;
  }
  case 11: {
    const std::vector<float> guide = ReadFloats(*second);
    for (int y = 0; y < height; ++y) {
      std::vector<float> a(v.begin() + std::ptrdiff_t(y) * width, v.begin() + std::ptrdiff_t(y + 1) * width);
      const std::vector<float> b(guide.begin() + std::ptrdiff_t(y) * width,
                                 guide.begin() + std::ptrdiff_t(y + 1) * width);
      FillRowGaps(a, b, low, high);
      std::copy(a.begin(), a.end(), v.begin() + std::ptrdiff_t(y) * width);
    }
    break;
  }
  case 12: {
    std::vector<float> window;
    for (int y = 1; y < height - 1; ++y)
      for (int x = 1; x < width - 1; ++x) {
        PositiveWindow(v, width, x, y, window);
        if (window.empty())
          continue;
        float& p = v[size_t(y) * width + x];
        const float median = Median(window);
        // Here low is a tolerance: smaller departures from the median stay, and a replaced value
        // is seen by the windows that follow.
        if (std::fabs(median - p) > low)
          p = median;
      }
    break;
  }
  case 13: {
    // Held within 0..high before the conversion, so no float wraps an int.
    const double top = std::clamp(std::trunc(double(high)), 0.0, double(std::numeric_limits<int>::max()));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const double q = std::trunc(double(v[size_t(y) * width + x]) * double(high));
        image->SetPixelInt(x, y, int(std::isnan(q) ? 0.0 : std::clamp(q, 0.0, top)));
      }
    image->SetFloatMode(false);
    image->ReleaseTextures(-1);
    // Leaving here keeps the WriteFloats at the end from putting floats over the integers.
    return true;
  }
  case 14: {
    auto channel = [](float c) { return int(std::clamp(std::trunc(double(c) * 255.0), 0.0, 255.0)); };
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const double q = std::trunc(double(v[size_t(y) * width + x]) * kTableSize);
        // 0.5 picks entry 2048; 1.0 would give 4096, one past the last, and is held to 4095. A NaN
        // takes entry 0.
        const int i = int(std::isnan(q) ? 0.0 : std::clamp(q, 0.0, double(kTableSize - 1)));
        image->SetPixelRGBA(x, y, channel(table[i].x), channel(table[i].y), channel(table[i].z), 255);
      }
    image->SetFloatMode(false);
    image->ReleaseTextures(-1);
    return true;
  }
  }
  WriteFloats(*image, v);
  return true;
}

/*
 * Turns an image into one of 0 and 1 values by one of eight dithering methods. Execute fetches the
 * image, converts it to float grey if needed, copies the values out, runs the method that opCode
 * selects and copies the result back. Codes 0 to 2 share one error-diffusion routine with
 * different weight tables, code 3 picks its weights by grey level, and codes 4 to 7 compare each
 * pixel with a repeated matrix. The record's threshold matters only to codes 0 to 3.
 */
#include "twTaskDitherImage.h"

#include "twImage.h"
#include "twTaskDataCopy.h"
#include "twTaskDataDitherImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace twDitherDetail {

// Built when the module is loaded; the task commands edit it in place.
twTaskDataDitherImage g_ditherDefaults;

// The share w of a pixel's error that goes to the pixel dx to the right and dy below. In the
// tables dy is never negative, and dx is positive where dy is 0, so error reaches only pixels not
// yet visited. Diffuse depends on this.
struct Weight {
  int dx, dy;
  float w;
};

// In each of the three tables the weights add up to 1, here 7 + 3 + 5 + 1 = 16 sixteenths, so away
// from the borders the whole error is passed on.
const std::vector<Weight> kFloydSteinberg = {{1, 0, 7 / 16.0f}, {-1, 1, 3 / 16.0f}, {0, 1, 5 / 16.0f}, {1, 1, 1 / 16.0f}};
const std::vector<Weight> kStucki = {{1, 0, 8 / 42.0f},  {2, 0, 4 / 42.0f},  {-2, 1, 2 / 42.0f}, {-1, 1, 4 / 42.0f},
                                     {0, 1, 8 / 42.0f},  {1, 1, 4 / 42.0f},  {2, 1, 2 / 42.0f},  {-2, 2, 1 / 42.0f},
                                     {-1, 2, 2 / 42.0f}, {0, 2, 4 / 42.0f},  {1, 2, 2 / 42.0f},  {2, 2, 1 / 42.0f}};
const std::vector<Weight> kJarvis = {{1, 0, 7 / 48.0f},  {2, 0, 5 / 48.0f},  {-2, 1, 3 / 48.0f}, {-1, 1, 5 / 48.0f},
                                     {0, 1, 7 / 48.0f},  {1, 1, 5 / 48.0f},  {2, 1, 3 / 48.0f},  {-2, 2, 1 / 48.0f},
                                     {-1, 2, 3 / 48.0f}, {0, 2, 5 / 48.0f},  {1, 2, 3 / 48.0f},  {2, 2, 1 / 48.0f}};

// Ostromoukhov's variable coefficients for input levels 0..127: to the
// next pixel of the row, down and back, straight down, and their sum.  The
// table is symmetric: level 255 - g uses the entry of g.
struct Coefficients {
  int r, dl, dn, sum;
};
constexpr Coefficients kOstromoukhov[128] = {
    {13, 0, 5, 18},       {13, 0, 5, 18},       {21, 0, 10, 31},      {7, 0, 4, 11},
    {8, 0, 5, 13},        {47, 3, 28, 78},      {23, 3, 13, 39},      {15, 3, 8, 26},
    {22, 6, 11, 39},      {43, 15, 20, 78},     {7, 3, 3, 13},        {501, 224, 211, 936},
    {249, 116, 103, 468}, {165, 80, 67, 312},   {123, 62, 49, 234},   {489, 256, 191, 936},
    {81, 44, 31, 156},    {483, 272, 181, 936}, {60, 35, 22, 117},    {53, 32, 19, 104},
    {237, 148, 83, 468},  {471, 304, 161, 936}, {3, 2, 1, 6},         {481, 314, 185, 980},
    {354, 226, 155, 735}, {1389, 866, 685, 2940}, {227, 138, 125, 490}, {267, 158, 163, 588},
    {327, 188, 220, 735}, {61, 34, 45, 140},    {627, 338, 505, 1470}, {1227, 638, 1075, 2940},
    {20, 10, 19, 49},     {1937, 1000, 1767, 4704}, {977, 520, 855, 2352}, {657, 360, 551, 1568},
    {71, 40, 57, 168},    {2005, 1160, 1539, 4704}, {337, 200, 247, 784}, {2039, 1240, 1425, 4704},
    {257, 160, 171, 588}, {691, 440, 437, 1568}, {1045, 680, 627, 2352}, {301, 200, 171, 672},
    {177, 120, 95, 392},  {2141, 1480, 1083, 4704}, {1079, 760, 513, 2352}, {725, 520, 323, 1568},
    {137, 100, 57, 294},  {2209, 1640, 855, 4704}, {53, 40, 19, 112},   {2243, 1720, 741, 4704},
    {565, 440, 171, 1176}, {759, 600, 209, 1568}, {1147, 920, 285, 2352}, {2311, 1880, 513, 4704},
    {97, 80, 19, 196},    {335, 280, 57, 672},  {1181, 1000, 171, 2352}, {793, 680, 95, 1568},
    {599, 520, 57, 1176}, {2413, 2120, 171, 4704}, {405, 360, 19, 784}, {2447, 2200, 57, 4704},
    {11, 10, 0, 21},      {158, 151, 3, 312},   {178, 179, 7, 364},   {1030, 1091, 63, 2184},
    {248, 277, 21, 546},  {318, 375, 35, 728},  {458, 571, 63, 1092}, {878, 1159, 147, 2184},
    {5, 7, 1, 13},        {172, 181, 37, 390},  {97, 76, 22, 195},    {72, 41, 17, 130},
    {119, 47, 29, 195},   {4, 1, 1, 6},         {4, 1, 1, 6},         {4, 1, 1, 6},
    {4, 1, 1, 6},         {4, 1, 1, 6},         {4, 1, 1, 6},         {4, 1, 1, 6},
    {4, 1, 1, 6},         {4, 1, 1, 6},         {65, 18, 17, 100},    {95, 29, 26, 150},
    {185, 62, 53, 300},   {30, 11, 9, 50},      {35, 14, 11, 60},     {85, 37, 28, 150},
    {55, 26, 19, 100},    {80, 41, 29, 150},    {155, 86, 59, 300},   {5, 3, 2, 10},
    {5, 3, 2, 10},        {5, 3, 2, 10},        {5, 3, 2, 10},        {5, 3, 2, 10},
    {5, 3, 2, 10},        {5, 3, 2, 10},        {5, 3, 2, 10},        {5, 3, 2, 10},
    {5, 3, 2, 10},        {5, 3, 2, 10},        {5, 3, 2, 10},        {5, 3, 2, 10},
    {305, 176, 119, 600}, {155, 86, 59, 300},   {105, 56, 39, 200},   {80, 41, 29, 150},
    {65, 32, 23, 120},    {55, 26, 19, 100},    {335, 152, 113, 600}, {85, 37, 28, 150},
    {115, 48, 37, 200},   {35, 14, 11, 60},     {355, 136, 109, 600}, {30, 11, 9, 50},
    {365, 128, 107, 600}, {185, 62, 53, 300},   {25, 8, 7, 40},       {95, 29, 26, 150},
    {385, 112, 103, 600}, {65, 18, 17, 100},    {395, 104, 101, 600}, {4, 1, 1, 6},
};

// Evaluated at compile time. If rows were missing, the array would be padded with zeros, and the
// test for a positive sum catches that as well as a mistyped number. Ostromoukhov divides by the
// sum.
constexpr bool SumsHold()
{
  for (const Coefficients& c : kOstromoukhov)
    if (c.r + c.dl + c.dn != c.sum || c.sum <= 0)
      return false;
  return true;
}
static_assert(SumsHold(), "each row of coefficients must add up to its sum");

// The level must lie in 0 to 255. Level 200 uses the entry of 55, and 127 and 128 share one entry.
const Coefficients& CoefficientsOf(int level)
{
  return kOstromoukhov[level < 128 ? level : 255 - level];
}

// Ordered matrices, first index x mod n, second y mod n.
constexpr int kBayer2[2][2] = {{0, 2}, {3, 1}};
constexpr int kBayer3[3][3] = {{7, 2, 3}, {5, 0, 1}, {6, 4, 8}};
constexpr int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
constexpr int kBayer8[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                               {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                               {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                               {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

// Visits the pixels row by row and adds each one's error to later neighbours in place. With
// threshold 0.5 a value of 0.6 will become 1, so its error is -0.4, and under Floyd-Steinberg the
// pixel to the right receives -0.4 x 7/16 = -0.175.
void Diffuse(std::vector<float>& v, int width, int height, float t, const std::vector<Weight>& weights)
{
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float value = v[size_t(y) * width + x];
      const float error = value >= t ? value - 1.0f : value;
      for (const Weight& w : weights) {
        const int nx = x + w.dx, ny = y + w.dy;
        // Shares that would fall outside the image are dropped. The row needs no lower test
        // because dy is never negative.
        if (nx >= 0 && nx < width && ny < height)
          v[size_t(ny) * width + nx] += error * w.w;
      }
    }
  // Nothing is added to a pixel after its visit, so this test decides exactly as the one that
  // computed its error. Writing 0 or 1 during the pass would also work, but a weight reaching
  // backwards would break either way.
  for (float& value : v)
    value = value >= t ? 1.0f : 0.0f;
}

// Diffuses error with weights that depend on the pixel's own level, running rows alternately
// rightwards and leftwards. Only two rows of error are kept: what the current row has still to
// receive and what goes to the next.
void Ostromoukhov(std::vector<float>& v, int width, int height, float threshold)
{
  // Column x is stored at x + 1. The spare cell at each end takes error pushed past the border, so
  // no bounds test is needed; those cells are never read, and that error is lost.
  std::vector<double> current(size_t(width) + 2, 0.0), next(size_t(width) + 2, 0.0);
  const double t = threshold * 255.0;
  std::vector<float> out(v.size(), 0.0f);
  for (int y = 0; y < height; ++y) {
    // Even rows run to the right and odd rows to the left. The "next" and "back" shares follow d,
    // so they swap sides with the direction.
    const int d = (y % 2 == 0) ? 1 : -1;
    for (int i = 0; i < width; ++i) {
      const int x = d > 0 ? i : width - 1 - i;
      const double scaled = std::trunc(double(v[size_t(y) * width + x]) * 255.0);
      // Clamped before the conversion, since turning a float outside the range of int into an int
      // is undefined.
      const int level = std::isnan(scaled) ? 0 : int(std::clamp(scaled, 0.0, 255.0));
      const double sum = level + current[size_t(x) + 1];
      const int result = sum > t ? 255 : 0;
      const double e = sum - result;
      // Chosen by the pixel's own level, not by the sum with carried error, which can leave 0 to
      // 255 and so the table.
      const Coefficients& c = CoefficientsOf(level);
      const double toNext = e * c.r / c.sum;
      const double toBack = e * c.dl / c.sum;
      current[size_t(x + d) + 1] += toNext;
      next[size_t(x - d) + 1] += toBack;
      // The pixel below gets what is left over, so rounding loses nothing. Level 100 with no
      // carried error and threshold 0.5 gives 0 and error 100; its entry 5, 3, 2 of 10 sends 50
      // on, 30 back and 20 down.
      next[size_t(x) + 1] += e - (toNext + toBack);
      // A pixel whose own level is 0 stays 0 even when carried error lifts its sum over the
      // threshold, so black areas get no dots.
      out[size_t(y) * width + x] = (result == 255 && level != 0) ? 1.0f : 0.0f;
    }
    current.swap(next);
    // After the swap this holds the errors of the finished row, which would be counted again if
    // not cleared.
    std::fill(next.begin(), next.end(), 0.0);
  }
  v.swap(out);
}

// Compares each pixel with one matrix cell, without regard to its neighbours or the threshold.
// Each matrix holds the numbers 0 to N x N - 1 once, so a brighter level turns on more cells: with
// N = 4 a value of 0.5 gives 7.5, cut to level 7, and the seven cells 0 to 6 of every full 4 x 4
// tile become 1.
template <int N>
void Ordered(std::vector<float>& v, int width, int height, const int (&m)[N][N])
{
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float& value = v[size_t(y) * width + x];
      // Held before the conversion: a float beyond int range must not wrap.
      const double scaled = std::fmax(std::fmin(double(value) * (N * N - 1), 1e9), -1e9);
      const int level = int(std::trunc(std::isnan(scaled) ? 0.0 : scaled));
      value = m[x % N][y % N] < level ? 1.0f : 0.0f;
    }
}

}  // namespace twDitherDetail

twTaskData* twTaskDitherImage::CreateTaskData()
{
  auto* record = new twTaskDataDitherImage;
  CopyTaskData(&twDitherDetail::g_ditherDefaults, record);
  return record;
}

twTaskData* twTaskDitherImage::GetDefaultTaskData() { return &twDitherDetail::g_ditherDefaults; }

void twTaskDitherImage::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataDitherImage>(source, destination);
}

bool twTaskDitherImage::Execute(twTaskData* data)
{
  using namespace twDitherDetail;
  auto* record = dynamic_cast<twTaskDataDitherImage*>(data);
  // The range is checked before the image is touched, and it lets the default case of the switch
  // stand for code 7 alone.
  if (!record || record->opCode < 0 || record->opCode > 7)
    return false;
  twImage* image = ImageOf(record->imageId);
  // The conversion changes the image itself, before the values are copied out, and is not undone
  // if a later step gives up.
  if (!image || (!image->IsFloatMode() && !image->ConvertToFloatGrey()))
    return false;
  std::vector<float> v = ReadFloats(*image);
  // ReadFloats returns nothing for an image that does not have four channels.
  if (v.empty())
    return false;
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  const float t = record->threshold;
  switch (record->opCode) {
  case 0: Diffuse(v, width, height, t, kFloydSteinberg); break;
  case 1: Diffuse(v, width, height, t, kStucki); break;
  case 2: Diffuse(v, width, height, t, kJarvis); break;
  case 3: Ostromoukhov(v, width, height, t); break;
  case 4: Ordered(v, width, height, kBayer2); break;
  case 5: Ordered(v, width, height, kBayer3); break;
  case 6: Ordered(v, width, height, kBayer4); break;
  default: Ordered(v, width, height, kBayer8); break;
  }
  WriteFloats(*image, v);
  return true;
}

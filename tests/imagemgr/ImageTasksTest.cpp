// The image tasks as a requester meets them: the built twImageMgr in a
// scratch plug-in root of the real kernel, each record made by the task
// manager and run through it (RunTask, the caller's thread).  Expected
// pixels are worked out by hand from the operations' rules.

#include "ImageKernelHost.h"
#include "twAppearance.h"
#include "twTaskDataDitherImage.h"
#include "twTaskDataEditMonoImage.h"
#include "twTaskDataEditRGBImage.h"
#include "twTaskDataSurfaceMap.h"
#include "twTaskDataTransformImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace imageTasksTest {

namespace fs = std::filesystem;

// Runs the dither, grey, colour, transform and surface map tasks on small images and compares the
// pixels read back with expected values. A test creates its images through the host, a callback
// fills the task record, the run happens at once, and a second callback can fetch the result id.
// Where the output lands depends on the task: dithering and grey operations change the named
// image, hue images, hue masks and transforms arrive as a new image in resultImageId, and the mask
// edit changes the second image. The surface map names no image or mesh in its record and works on
// the current selection.
constexpr int kDither = 0x9000, kMono = 0x9003, kRGB = 0x9004, kTransform = 0x9001, kSurfaceMap = 0x9;

using Dither = twTaskDataDitherImage;
using Mono = twTaskDataEditMonoImage;
using RGB = twTaskDataEditRGBImage;
using Transform = twTaskDataTransformImage;
using SurfaceMap = twTaskDataSurfaceMap;

// Alpha defaults to 255, so a bare 0 in a word list is a different pixel from Rgba(0, 0, 0): it is
// black with alpha 0.
uint32_t Rgba(int r, int g, int b, int a = 255) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }

// GoogleTest builds a new fixture for each test, so each starts with its own host and no image ids
// carry over.
class ImageTasksTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(k_.Started()) << k_.host().startOutput(); }

  // The width is widened to size_t before the multiplication, so the pixel count is not computed
  // in int.
  int Uniform(int width, int height, float v) { return k_.FloatImage(width, height, std::vector<float>(size_t(width) * height, v)); }
  // The method number is passed as the operation code: 0 to 3 are the error diffusions, 4 to 7 the
  // ordered matrices. The image is changed in place.
  bool DitherWith(int method, int id, float threshold = 0.5f)
  {
    return k_.Run<Dither>(kDither, method, [&](Dither& r) {
      r.imageId = id;
      r.threshold = threshold;
    });
  }
  // Writes all five fields on each call, so a parameter left out is 0 and not the record's own
  // default. Mind the order high, mid, low: the upper level comes first.
  bool MonoOp(int op, int id, float high = 0, float mid = 0, float low = 0, int second = 0)
  {
    return k_.Run<Mono>(kMono, op, [&](Mono& r) {
      r.imageId = id;
      r.secondImageId = second;
      r.high = high;
      r.mid = mid;
      r.low = low;
    });
  }
  // Comparing floats exactly is sound here because a dithered pixel is set to exactly 0 or 1, not
  // computed to something close.
  static double WhiteShare(const std::vector<float>& v)
  {
    return double(std::count(v.begin(), v.end(), 1.0f)) / double(v.size());
  }

  ImageKernelHost k_;
};

// ---------------------------------------------------------------- dithering

TEST_F(ImageTasksTest, FloydSteinbergCarriesTheErrorToTheNextPixel)
{
  // Pixel 0 turns from 0.5 to 1, an error of -0.5. Its right neighbour gets 7/16 of that: 0.5 -
  // 0.21875 = 0.28125, which is below the threshold and turns black.
  const int id = Uniform(4, 3, 0.5f);
  ASSERT_TRUE(DitherWith(0, id));
  const std::vector<float> v = k_.Floats(id);
  EXPECT_EQ(v[0], 1.0f) << "0.5 >= 0.5 is white";
  EXPECT_EQ(v[1], 0.0f) << "it holds 0.5 - 0.5 x 7/16 when its turn comes";
  for (const float p : v)
    EXPECT_TRUE(p == 0.0f || p == 1.0f);
}

TEST_F(ImageTasksTest, ErrorDiffusionKeepsTheGreyLevelOnAverage)
{
  const char* names[] = {"Floyd-Steinberg", "Stucki", "Jarvis", "Ostromoukhov"};
  for (int method = 0; method <= 3; ++method)
    for (const float level : {0.25f, 0.7f}) {
      const int id = Uniform(64, 48, level);
      ASSERT_TRUE(DitherWith(method, id)) << names[method];
      // The tolerance of 0.03 allows about 92 of the 3072 pixels to differ from the ideal count.
      EXPECT_NEAR(WhiteShare(k_.Floats(id)), level, 0.03) << names[method] << " at " << level;
    }
}

TEST_F(ImageTasksTest, OstromoukhovLeavesBlackInputBlack)
{
  // A grey just under the threshold everywhere but every fifth pixel 0:
  // the carried error pushes many zero pixels over the threshold, and
  // every one of them must stay black.
  std::vector<float> values(40 * 30, 0.49f);
  // 40 is a multiple of 5, so the zeros form whole columns 0, 5, 10 and so on, and each has grey
  // pixels to its left or right that pass error on.
  for (size_t i = 0; i < values.size(); i += 5)
    values[i] = 0.0f;
  const int id = k_.FloatImage(40, 30, values);
  ASSERT_TRUE(DitherWith(3, id));
  const std::vector<float> v = k_.Floats(id);
  for (size_t i = 0; i < values.size(); i += 5)
    ASSERT_EQ(v[i], 0.0f) << "pixel " << i;
  // Guards against an image that is simply black. Four fifths of the pixels at 0.49 give a mean of
  // 0.392, so a working diffusion lands well above 0.3.
  EXPECT_GT(WhiteShare(v), 0.3);
}

TEST_F(ImageTasksTest, OrderedDitheringComparesTheLevelWithTheMatrix)
{
  struct Row {
    const char* name;
    int method, n;
    int white;  // entries below trunc(0.5 x (n x n - 1))
  };
  // The limits are 0.5 x 3 = 1.5, cut to 1, then 0.5 x 8 = 4, 0.5 x 15 = 7.5, cut to 7, and 0.5 x
  // 63 = 31.5, cut to 31. With matrix entries counting from 0 without repeats, each limit is also
  // the number of white pixels in one tile.
  const Row rows[] = {{"2x2", 4, 2, 1}, {"3x3", 5, 3, 4}, {"4x4", 6, 4, 7}, {"8x8", 7, 8, 31}};
  for (const Row& row : rows) {
    const int id = Uniform(16, 16, 0.5f);
    ASSERT_TRUE(DitherWith(row.method, id)) << row.name;
    const std::vector<float> v = k_.Floats(id);
    int white = 0;
    // Counts the tile at the origin alone; 16 is not a multiple of 3, so a count over the whole
    // image would include cut tiles for the 3x3 matrix.
    for (int y = 0; y < row.n; ++y)
      for (int x = 0; x < row.n; ++x)
        white += v[size_t(y) * 16 + x] == 1.0f;
    EXPECT_EQ(white, row.white) << row.name;
  }
  // Checks positions as well as the count: for the 2x2 matrix one entry lies below the limit of 1,
  // and it belongs to even columns and even rows.
  const int id = Uniform(4, 4, 0.5f);
  ASSERT_TRUE(DitherWith(4, id));
  const std::vector<float> v = k_.Floats(id);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(v[size_t(y) * 4 + x], (x % 2 == 0 && y % 2 == 0) ? 1.0f : 0.0f) << x << ", " << y;
}

TEST_F(ImageTasksTest, ADitheringThatCannotRunChangesNothing)
{
  const int colour = k_.ColourImage(3, 2, {Rgba(10, 20, 30), Rgba(200, 100, 0), 0, 0, 0, Rgba(255, 255, 255)});
  const std::vector<uint8_t> before = k_.Bytes(colour);
  // 8 is one past the last method. The method has to be checked before the image is converted to
  // float grey, or the bytes compared next would already have changed.
  EXPECT_FALSE(DitherWith(8, colour)) << "unknown method";
  EXPECT_EQ(k_.Bytes(colour), before) << "an unknown method converts nothing";
  EXPECT_FALSE(k_.Images()->GetImage(colour)->IsFloatMode());
  EXPECT_FALSE(DitherWith(0, 999)) << "unknown image";

  const int rgb = k_.Images()->CreateImage(3, 3, 2);
  ASSERT_GE(rgb, 0);
  // Fills the whole buffer: 3 x 2 pixels of 3 bytes are 18 bytes.
  std::fill_n(k_.Images()->GetImage(rgb)->GetPixels(), 18, uint8_t(77));
  EXPECT_FALSE(DitherWith(0, rgb)) << "three channels cannot become float grey";
  EXPECT_EQ(k_.Bytes(rgb), std::vector<uint8_t>(18, 77));

  ASSERT_TRUE(DitherWith(4, colour)) << "a byte image of four channels is made float grey first";
  EXPECT_TRUE(k_.Images()->GetImage(colour)->IsFloatMode());
}

// ---------------------------------------------------------- grey operations

TEST_F(ImageTasksTest, RangeKeepsTheSignAndClampsBeyondTheUpperLevel)
{
  // The magnitude is mapped by (|v| - low) / (high - low), held to 0..1, and then gets its sign
  // back. With 0.2 and 1.2, -0.7 gives (0.7 - 0.2) / 1 = 0.5 and so -0.5, while 0.1 lies below the
  // lower level and gives 0.
  const std::vector<float> in = {0.1f, -0.1f, 0.7f, -0.7f, 2.0f, -2.0f, 0.2f, 1.2f};
  const std::vector<float> want = {0.0f, 0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.0f, 1.0f};
  const int id = k_.FloatImage(8, 1, in);
  ASSERT_TRUE(MonoOp(4, id, 1.2f, 0, 0.2f));
  const std::vector<float> out = k_.Floats(id);
  for (size_t i = 0; i < in.size(); ++i)
    EXPECT_NEAR(out[i], want[i], 1e-6) << in[i];
}

TEST_F(ImageTasksTest, GreyOperationsMapPixelsByTheirRules)
{
  // The three levels stand in the order that MonoOp takes them, and their meaning changes with the
  // operation.
  struct Row {
    const char* name;
    int op;
    float high, mid, low;
    std::vector<float> in, want;
  };
  // Worked values: operation 3 leaves zeros out of the range, so 4 in 2..6 gives 0.5. Operation 5
  // turns values above 0.5 into the low level 0.1 and the others, 0.5 included, into 0.5.
  // Operation 7 maps -2..2, so 1 gives 3 / 4. Operation 8 spans the mean plus and minus three
  // sigma, here -2..4, so 2.5 gives 4.5 / 6 = 0.75. Operation 9 grows from 0.5 with the distance
  // from mid, so 0 and 2 both give 1. The -0.0f compares equal to 0.
  const std::vector<Row> rows = {
      {"0 by the maximum", 0, 0, 0, 0, {1, 2, 4, -2}, {0.25f, 0.5f, 1, -0.5f}},
      {"0 leaves a maximum of 1", 0, 0, 0, 0, {0.5f, 1, 0.25f, 0}, {0.5f, 1, 0.25f, 0}},
      {"1 min to max", 1, 0, 0, 0, {-1, 0, 2, 3}, {0, -0.0f, 0.5f, 1}},
      {"3 non-zero range", 3, 0, 0, 0, {0, 2, 4, 6}, {0, 0, 0.5f, 1}},
      {"3 one level and zeros", 3, 0, 0, 0, {0, 5, 5, 0}, {0, 1, 1, 0}},
      {"5 threshold", 5, 0.5f, 0, 0.1f, {0.2f, 0.6f, 0.5f, 1}, {0.5f, 0.1f, 0.5f, 0.1f}},
      {"6 constant", 6, 0, 0, 0, {3, 3, 3, 3}, {0, 0, 0, 0}},
      {"6 two levels", 6, 0, 0, 0, {3, 5, 5, 3}, {0, 1, 1, 0}},
      {"7 as baking uses it", 7, 2, 0, -2, {-2, 0, 2, 1}, {0, 0.5f, 1, 0.75f}},
      {"8 mean 1 sigma 1", 8, 1, 1, 0, {-2, 1, 4, 2.5f}, {0, 0.5f, 1, 0.75f}},
      {"9 deviation", 9, 2, 1, 0, {2, 1, 0, 1.5f}, {1, 0.5f, 1, 0.75f}},
  };
  for (const Row& row : rows) {
    const int id = k_.FloatImage(int(row.in.size()), 1, row.in);
    ASSERT_TRUE(MonoOp(row.op, id, row.high, row.mid, row.low)) << row.name;
    const std::vector<float> out = k_.Floats(id);
    for (size_t i = 0; i < row.in.size(); ++i)
      EXPECT_NEAR(out[i], row.want[i], 1e-6) << row.name << ", pixel " << i;
  }
}

TEST_F(ImageTasksTest, StatisticsMapSetsTheImageStatistics)
{
  const int id = k_.FloatImage(2, 1, {1, 2});
  // For operation 8 high is the mean and mid the deviation. The image then reports these values
  // and not those of its pixels 1 and 2: the minimum is 5 - 3 x 2 = -1 and the maximum 5 + 3 x 2 =
  // 11.
  ASSERT_TRUE(MonoOp(8, id, 5.0f, 2.0f));
  twImage* image = k_.Images()->GetImage(id);
  EXPECT_FLOAT_EQ(image->GetStatMean(), 5.0f);
  EXPECT_FLOAT_EQ(image->GetStatStdDev(), 2.0f);
  EXPECT_FLOAT_EQ(image->GetStatMin(), -1.0f);
  EXPECT_FLOAT_EQ(image->GetStatMax(), 11.0f);
}

TEST_F(ImageTasksTest, MedianRepairFillsNegativePixelsAndMarksThem)
{
  // 4 x 3, row 0 first; the two inner pixels of row 1 are holes.
  const std::vector<float> in = {1, 2, 3, 4,  //
                                 5, -1, -1, 6,  //
                                 7, 8, 9, 10};
  const int id = k_.FloatImage(4, 3, in);
  const int marks = k_.FloatImage(4, 3, std::vector<float>(12, 0.0f));
  // The repair works in place and in row order, so a hole filled earlier counts as a neighbour of
  // the next one. Another scan order would change the values expected below.
  ASSERT_TRUE(MonoOp(10, id, 0, 0, 0, marks));
  const std::vector<float> out = k_.Floats(id);
  // (1, 1): positives 1 2 3 5 7 8 9 -> rank trunc(6.5 / 2) = 3 -> 5.
  EXPECT_EQ(out[5], 5.0f);
  // (2, 1) sees the repaired 5: 2 3 4 5 6 8 9 10 -> rank 3 -> 5.
  EXPECT_EQ(out[6], 5.0f);
  // Indexes 5 and 6 are the two holes, (1, 1) and (2, 1). The second image receives 0.1 there and
  // keeps its zeros elsewhere.
  EXPECT_EQ(k_.Floats(marks), (std::vector<float>{0, 0, 0, 0, 0, 0.1f, 0.1f, 0, 0, 0, 0, 0}));
}

TEST_F(ImageTasksTest, DespeckleReplacesPixelsFarFromTheirMedian)
{
  const std::vector<float> in = {1, 1, 1, 1, 50, 1, 1, 1, 1};
  const int id = k_.FloatImage(3, 3, in);
  // The low level is the tolerance. The median around the centre is 1, so 50 is off by 49 and is
  // replaced, while the 5 in the second image is off by 4 and stays.
  ASSERT_TRUE(MonoOp(12, id, 0, 0, 10.0f));
  EXPECT_EQ(k_.Floats(id)[4], 1.0f);
  const int kept = k_.FloatImage(3, 3, {1, 1, 1, 1, 5, 1, 1, 1, 1});
  ASSERT_TRUE(MonoOp(12, kept, 0, 0, 10.0f));
  EXPECT_EQ(k_.Floats(kept)[4], 5.0f) << "within the tolerance";
}

TEST_F(ImageTasksTest, RowGapFillingInterpolatesBetweenGuidedPixels)
{
  // Row 0 has guides at 1 and 4 (b > high) with a rising value: 2 and 3
  // are filled linearly.  Row 1 never passes `low`: unchanged.
  const std::vector<float> a = {9, 1, 0, 0, 4, 9,  //
                                5, 0, 0, 0, 7, 0};
  const std::vector<float> b = {0, 1, 0, 0, 1, 0,  //
                                0, 0.1f, 0, 0, 0.1f, 0};
  const int id = k_.FloatImage(6, 2, a);
  const int guide = k_.FloatImage(6, 2, b);
  // From 1 at column 1 to 4 at column 4 there are three steps of 1, which puts 2 and 3 between
  // them. The guides in row 1 hold 0.1, below the level of 0.5.
  ASSERT_TRUE(MonoOp(11, id, 0.5f, 0, 0.5f, guide));
  const std::vector<float> out = k_.Floats(id);
  EXPECT_EQ(out[2], 2.0f);
  EXPECT_EQ(out[3], 3.0f);
  EXPECT_EQ(out[1], 1.0f);
  EXPECT_EQ(out[4], 4.0f);
  // Index 6 is the start of row 1 in an image six pixels wide.
  EXPECT_EQ(std::vector<float>(out.begin() + 6, out.end()), std::vector<float>(a.begin() + 6, a.end()));
}

TEST_F(ImageTasksTest, IntegersAndFalseColourLeaveFloatMode)
{
  // Each value is scaled by high = 100 and then limited: 0.5 gives 50, -1 stops at 0, and 2 and
  // 1e30 stop at 100. The last one would not fit an int if it were converted before being limited.
  const int id = k_.FloatImage(4, 1, {0.5f, -1.0f, 2.0f, 1e30f});
  ASSERT_TRUE(MonoOp(13, id, 100.0f));
  EXPECT_FALSE(k_.Images()->GetImage(id)->IsFloatMode());
  const std::vector<uint32_t> ints = k_.Words(id);
  EXPECT_EQ(ints, (std::vector<uint32_t>{50, 0, 100, 100})) << "held within 0..high, never wrapped";

  const std::vector<uint32_t> bytes = k_.Words(id);
  // A second run meets an image that is no longer in float mode. That counts as success, not
  // refusal, and the words stay.
  ASSERT_TRUE(MonoOp(13, id, 100.0f)) << "a byte image is left as it is";
  EXPECT_EQ(k_.Words(id), bytes);
}

TEST_F(ImageTasksTest, FalseColourReadsTheKernelsTable)
{
  // The kernel reads its colour tables from the Texture folder of the
  // plug-in root on first use.
  const fs::path folder = fs::path(k_.host().root()) / "Texture";
  // The table has to be on disk before operation 14 first runs, or the kernel would not find these
  // values when it loads it.
  fs::create_directories(folder);
  {
    // The stream lives in its own block so that it is flushed and closed before the kernel opens
    // the file.
    std::ofstream lut(folder / "RGBFalseColorLUT.dat");
    lut << 4096 << "\n";
    // Makes the entries recognisable: red is 1 at entry 4095 alone, green is 1 at entry 2048 alone
    // and 0.5 elsewhere, and blue rises steadily from 0 to 1.
    for (int i = 0; i < 4096; ++i)
      lut << (i == 4095 ? 1.0 : 0.0) << " " << (i == 2048 ? 1.0 : 0.5) << " " << i / 4095.0 << "\n";
  }
  const int id = k_.FloatImage(3, 1, {1.0f, 0.5f, -3.0f});
  ASSERT_TRUE(MonoOp(14, id));
  EXPECT_FALSE(k_.Images()->GetImage(id)->IsFloatMode());
  const std::vector<uint32_t> words = k_.Words(id);
  // Colour parts are cut, not rounded, when they become bytes: green 0.5 x 255 = 127.5 gives 127.
  EXPECT_EQ(words[0], Rgba(255, 127, 255)) << "1.0 reads entry 4095";
  // Blue is 2048 / 4095 x 255, about 127.5, and is cut to 127 in the same way.
  EXPECT_EQ(words[1], Rgba(0, 255, int(2048 / 4095.0 * 255))) << "0.5 reads entry 2048";
  EXPECT_EQ(words[2], Rgba(0, 127, 0)) << "below 0 reads entry 0";
}

TEST_F(ImageTasksTest, RefusedGreyOperationsChangeNothing)
{
  const int byteImage = k_.ColourImage(2, 2, {Rgba(1, 2, 3), Rgba(4, 5, 6), Rgba(7, 8, 9), Rgba(9, 9, 9)});
  const int floatImage = k_.FloatImage(2, 2, {1, 2, 3, 4});
  const int wide = k_.FloatImage(3, 2, {1, 2, 3, 4, 5, 6});
  const int rgb = k_.Images()->CreateImage(3, 2, 2);
  struct Row {
    const char* name;
    int op, image;
    float high, low;
    int second;
  };
  // 15 is one past the last operation used here. Equal levels in operation 4 leave a range of
  // width zero, by which no value could be divided.
  const Row rows[] = {
      {"unknown operation", 15, floatImage, 0, 0, 0},
      {"negative operation", -1, floatImage, 0, 0, 0},
      {"high <= low", 4, floatImage, 1, 1, 0},
      {"6 off float mode", 6, byteImage, 0, 0, 0},
      {"12 off float mode", 12, byteImage, 0, 0, 0},
      {"0 on three channels", 0, rgb, 0, 0, 0},
      {"unknown image", 1, 999, 0, 0, 0},
      {"median repair without its second image", 10, floatImage, 0, 0, 999},
      {"median repair of unequal sizes", 10, floatImage, 0, 0, wide},
      {"gap filling of unequal sizes", 11, floatImage, 0, 0, wide},
      {"gap filling guided by a byte image", 11, floatImage, 0, 0, byteImage},
  };
  for (const Row& row : rows) {
    // Copies of all four images are taken for each row, so damage to the second image or to one
    // the row does not name is noticed too.
    std::vector<std::vector<uint8_t>> before;
    for (const int id : {byteImage, floatImage, wide, rgb})
      before.push_back(k_.Bytes(id));
    EXPECT_FALSE(MonoOp(row.op, row.image, row.high, 0, row.low, row.second)) << row.name;
    size_t i = 0;
    for (const int id : {byteImage, floatImage, wide, rgb})
      EXPECT_EQ(k_.Bytes(id), before[i++]) << row.name;
    // Equal bytes alone would not show a changed mode, so the float flag is checked separately.
    EXPECT_FALSE(k_.Images()->GetImage(byteImage)->IsFloatMode()) << row.name;
  }
}

// ---------------------------------------------------------- colour operations

TEST_F(ImageTasksTest, HueImageHoldsHueAndMinusOneForGreys)
{
  // Grey and black have no hue and must differ from red, whose hue is a real 0; hence the -1.
  const int id = k_.ColourImage(4, 1, {Rgba(128, 128, 128), Rgba(0, 0, 0), Rgba(0, 255, 0), Rgba(255, 0, 0)});
  int result = -1;
  ASSERT_TRUE(k_.Run<RGB>(kRGB, 2, [&](RGB& r) { r.imageId = id; }, [&](RGB& r) { result = r.resultImageId; }));
  ASSERT_TRUE(k_.Images()->HasImage(result));
  EXPECT_TRUE(k_.Images()->GetImage(result)->IsFloatMode());
  EXPECT_EQ(k_.Floats(result), (std::vector<float>{-1, -1, 120, 0}));
}

TEST_F(ImageTasksTest, HueMaskOnBlackMarksRejectedHuesAndTheBackground)
{
  // 28 x 11: the window of step 2 is x 5..7, y 5..5.
  std::vector<uint32_t> words(28 * 11, Rgba(0, 0, 0));
  // Pixels are addressed as row x 28 + column, so this is column 5 of row 5, the left end of the
  // window.
  words[5 * 28 + 5] = Rgba(40, 200, 40);  // hue 120, rejected by (100, 140)
  words[5 * 28 + 6] = Rgba(255, 0, 0);    // hue 0
  words[5 * 28 + 7] = Rgba(0, 255, 0);    // no red, no blue: background
  words[5 * 28 + 8] = Rgba(255, 0, 0);    // outside the window
  const int id = k_.ColourImage(28, 11, words);
  int result = -1;
  ASSERT_TRUE(k_.Run<RGB>(
      kRGB, 4,
      [&](RGB& r) {
        r.imageId = id;
        r.hueLow = 100;
        r.hueHigh = 140;
      },
      [&](RGB& r) { result = r.resultImageId; }));
  const std::vector<float> m = k_.Floats(result);
  // Three negative codes or values must stay apart here: -200 for a hue inside the rejected range,
  // -100 for background and for pixels outside the window, and 0 for the red pixel's real hue.
  EXPECT_EQ(m[5 * 28 + 5], -200.0f);
  EXPECT_EQ(m[5 * 28 + 6], 0.0f) << "hue 0 is not greater than 0.0002 for its neighbours";
  EXPECT_EQ(m[5 * 28 + 7], -100.0f);
  EXPECT_EQ(m[5 * 28 + 8], -100.0f);
  EXPECT_EQ(m[0], -100.0f);
  EXPECT_TRUE(k_.Images()->GetImage(result)->IsFloatMode());

  // A hue above 0.0002 lifts its negative neighbours to 0.0001.
  words[5 * 28 + 6] = Rgba(255, 128, 0);
  // Orange has the hue 60 x 128 / 255, about 30.1, which is above 0.0002 and outside 100..140, so
  // it is kept and acts on its neighbours.
  const int lifted = k_.ColourImage(28, 11, words);
  ASSERT_TRUE(k_.Run<RGB>(
      kRGB, 4,
      [&](RGB& r) {
        r.imageId = lifted;
        r.hueLow = 100;
        r.hueHigh = 140;
      },
      [&](RGB& r) { result = r.resultImageId; }));
  const std::vector<float> n = k_.Floats(result);
  EXPECT_GT(n[5 * 28 + 6], 30.0f);
  // The rejected pixel beside the orange one and the background pixel above it are both lifted,
  // whether they held -200 or -100. Two rows up is out of reach and stays at -100.
  EXPECT_EQ(n[5 * 28 + 5], 0.0001f);
  EXPECT_EQ(n[4 * 28 + 6], 0.0001f);
  EXPECT_EQ(n[3 * 28 + 6], -100.0f);
}

TEST_F(ImageTasksTest, HueMaskOnGreenErodesHuesNextToTheBackground)
{
  // 28 x 11, window x 5..7, y 5: pure green is the background, orange
  // (hue 30) is kept, and with radius 1 every kept pixel that touches a
  // background pixel (-100) turns to -50.
  std::vector<uint32_t> words(28 * 11, Rgba(0, 0, 0));
  words[5 * 28 + 5] = Rgba(0, 255, 0);
  words[5 * 28 + 6] = Rgba(255, 128, 0);
  words[5 * 28 + 7] = Rgba(255, 128, 0);
  const int id = k_.ColourImage(28, 11, words);
  // Radius 0 gives the mask without erosion, so the second round shows what the radius alone
  // changes.
  for (const int radius : {0, 1}) {
    int result = -1;
    ASSERT_TRUE(k_.Run<RGB>(
        kRGB, 6,
        [&](RGB& r) {
          r.imageId = id;
          r.radius = radius;
        },
        [&](RGB& r) { result = r.resultImageId; }));
    const std::vector<float> m = k_.Floats(result);
    EXPECT_EQ(m[5 * 28 + 5], -100.0f) << "radius " << radius;
    if (radius == 0) {
      EXPECT_NEAR(m[5 * 28 + 6], 30.1f, 0.2f);
      EXPECT_NEAR(m[5 * 28 + 7], 30.1f, 0.2f);
    } else {
      EXPECT_EQ(m[5 * 28 + 6], -50.0f);
      // Column 7 does not touch the green pixel in column 5. It is eroded because the pixels
      // outside the window, such as column 8, are background as well.
      EXPECT_EQ(m[5 * 28 + 7], -50.0f);
    }
  }
}

TEST_F(ImageTasksTest, HoleFillingAveragesOpaqueNeighbours)
{
  const std::vector<uint32_t> words = {Rgba(10, 20, 30), Rgba(0, 0, 0, 0), Rgba(20, 40, 61),
                                       Rgba(0, 0, 0, 0), Rgba(0, 0, 0, 0), Rgba(0, 0, 0, 0)};
  const int id = k_.ColourImage(3, 2, words);
  // Fills the image in place in a single pass. Pixel (1, 0) gets the mean of its two opaque
  // neighbours: (10 + 20) / 2 = 15, (20 + 40) / 2 = 30 and (30 + 61) / 2 = 45.5, cut to 45.
  ASSERT_TRUE(k_.Run<RGB>(kRGB, 11, [&](RGB& r) {
    r.imageId = id;
    r.passes = 1;
  }));
  const std::vector<uint32_t> out = k_.Words(id);
  EXPECT_EQ(out[1], Rgba(15, 30, 45));
  // (0, 1) sees (0, 0) and the filled (1, 0).
  EXPECT_EQ(out[3], Rgba(12, 25, 37));

  const int rgb = k_.Images()->CreateImage(3, 3, 2);
  EXPECT_FALSE(k_.Run<RGB>(kRGB, 11, [&](RGB& r) { r.imageId = rgb; })) << "no alpha to fill";
}

TEST_F(ImageTasksTest, MaskEditBlackensBackgroundAndMarksItsSurroundings)
{
  // 5 x 5, all red but the centre black in the source: the mask's centre
  // becomes opaque black, its 3 x 3 window (radius 1) alpha 254.
  std::vector<uint32_t> source(25, Rgba(255, 0, 0));
  // Index 12 is 2 x 5 + 2, the centre of the 5 x 5 image.
  source[12] = Rgba(0, 0, 0);
  const int s = k_.ColourImage(5, 5, source);
  const int m = k_.ColourImage(5, 5, std::vector<uint32_t>(25, Rgba(200, 200, 200)));
  ASSERT_TRUE(k_.Run<RGB>(kRGB, 5, [&](RGB& r) {
    r.imageId = s;
    r.secondImageId = m;
    r.radius = 1;
  }));
  const std::vector<uint32_t> out = k_.Words(m);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      // The window is columns 1 to 3 and rows 1 to 3. It includes the centre, so that pixel is
      // also expected to end with alpha 254, and the colour is black throughout the window.
      const bool window = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1;
      EXPECT_EQ(out[size_t(y) * 5 + x], window ? 0xFE000000u : Rgba(200, 200, 200)) << x << ", " << y;
    }
  // One column narrower than the source, so the two images have no pixel-by-pixel match and the
  // mask must stay as it was.
  const int small = k_.ColourImage(4, 5, std::vector<uint32_t>(20, Rgba(1, 1, 1)));
  const std::vector<uint32_t> before = k_.Words(small);
  EXPECT_FALSE(k_.Run<RGB>(kRGB, 5, [&](RGB& r) {
    r.imageId = s;
    r.secondImageId = small;
  })) << "unequal sizes";
  EXPECT_EQ(k_.Words(small), before);
}

TEST_F(ImageTasksTest, UnknownColourOperationsAndImagesFail)
{
  // These numbers must be refused by the operation check itself, since the record is given no
  // image.
  for (const int op : {7, 8, 9, 10, 14, -1})
    EXPECT_FALSE(k_.Run<RGB>(kRGB, op, [](RGB&) {})) << op;
  // These operations are known, so here it is the image lookup that has to fail.
  for (const int op : {2, 4, 5, 6, 11})
    EXPECT_FALSE(k_.Run<RGB>(kRGB, op, [](RGB& r) { r.imageId = 999; })) << op;
}

// ------------------------------------------------------------- transforms

TEST_F(ImageTasksTest, TransformTakesTheNearestSampleOncePerRecord)
{
  // Each value spells its own position, x + 1000 y, so a result pixel tells which source pixel it
  // was taken from. The largest, 49099, is held exactly by a float.
  std::vector<float> values(100 * 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x)
      values[size_t(y) * 100 + x] = float(x + 1000 * y);
  const int source = k_.FloatImage(100, 50, values);
  twTaskData* data = k_.Tasks()->CreateTaskData(kTransform);
  auto* r = dynamic_cast<Transform*>(data);
  ASSERT_NE(r, nullptr);
  // The same record is run twice and read in between, so the test keeps a reference until its
  // Release.
  r->AddRef();
  EXPECT_EQ(r->resultImageId, -1);
  r->imageId = source;
  r->width = 10;
  r->height = 5;
  // Counted after the source exists, so the difference at the end is the number of images the two
  // runs made.
  const int before = k_.Images()->GetNumObjects();
  ASSERT_TRUE(k_.Tasks()->RunTask(kTransform, r));
  const int result = r->resultImageId;
  ASSERT_TRUE(k_.Images()->HasImage(result));
  const std::vector<float> out = k_.Floats(result);
  EXPECT_EQ(out[0], 0.0f);
  // The last result pixel takes the last source pixel, (99, 49): the corners of both images
  // coincide, and the steps between them are spread over the rest.
  EXPECT_EQ(out[4 * 10 + 9], float(99 + 1000 * 49));
  EXPECT_TRUE(k_.Images()->GetImage(result)->IsFloatMode());
  // The record still holds its result, and the second run must report success with the same id
  // instead of making another image.
  ASSERT_TRUE(k_.Tasks()->RunTask(kTransform, r));
  EXPECT_EQ(r->resultImageId, result);
  EXPECT_EQ(k_.Images()->GetNumObjects(), before + 1) << "the second run makes nothing";
  r->Release();
}

TEST_F(ImageTasksTest, TransformDeletesItsSourceOnlyAfterAResult)
{
  // The transform gives no result for an image that is not in float mode. Deleting the source
  // before knowing this would lose the picture.
  const int byteImage = k_.ColourImage(2, 2, {1, 2, 3, 4});
  EXPECT_FALSE(k_.Run<Transform>(kTransform, 0, [&](Transform& r) {
    r.imageId = byteImage;
    r.width = r.height = 1;
    r.deleteSource = 1;
  }));
  EXPECT_TRUE(k_.Images()->HasImage(byteImage)) << "no result, so the source stays";

  const int source = k_.FloatImage(4, 4, std::vector<float>(16, 3.0f));
  int result = -1;
  ASSERT_TRUE(k_.Run<Transform>(
      kTransform, 0,
      [&](Transform& r) {
        r.imageId = source;
        // With a size of 1 the first and last pixel are the same, so there is no step between them
        // to calculate and index 0 is used.
        r.width = 1;
        r.height = 1;
        r.deleteSource = 1;
      },
      [&](Transform& r) { result = r.resultImageId; }));
  EXPECT_FALSE(k_.Images()->HasImage(source));
  EXPECT_EQ(k_.Floats(result), std::vector<float>{3.0f}) << "a size of one samples index 0";

  // A refused size takes the same path as a refused image: deleteSource is set, but without a
  // result it must have no effect.
  const int keep = k_.FloatImage(2, 2, {1, 2, 3, 4});
  EXPECT_FALSE(k_.Run<Transform>(kTransform, 0, [&](Transform& r) {
    r.imageId = keep;
    r.width = 0;
    r.height = 3;
    r.deleteSource = 1;
  })) << "no image of width 0";
  EXPECT_TRUE(k_.Images()->HasImage(keep));
  EXPECT_FALSE(k_.Run<Transform>(kTransform, 1, [&](Transform& r) { r.imageId = keep; })) << "operation 1";
}

// ------------------------------------------------------------ surface map

TEST_F(ImageTasksTest, SurfaceMapTexturesTheFirstSelectedMeshAndClearsAll)
{
  const std::vector<twVec3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  twTriMesh* a = k_.Mesh(points, {{0, 1, 2}});
  twTriMesh* b = k_.Mesh(points, {{0, 1, 2}});
  // Mesh b is made second but selected first. This separates selection order from creation order,
  // so taking the lowest index would texture the wrong mesh.
  k_.Meshes()->SelectObject(b->GetIndex(), false);
  k_.Meshes()->SelectObject(a->GetIndex(), false);
  const int image = k_.ColourImage(2, 2, {1, 2, 3, 4});
  k_.Images()->SelectObject(image, false);
  ASSERT_TRUE(k_.Run<SurfaceMap>(kSurfaceMap, 0, [](SurfaceMap& r) { r.textureSlot = 2; }));
  EXPECT_EQ(b->GetAppearance()->GetTextureId(2), image) << "the first selected";
  EXPECT_EQ(a->GetAppearance()->GetTextureId(2), -1);
  // Mesh a gets the texture by hand so that the clearing run has something to remove on both
  // meshes.
  a->GetAppearance()->SetTextureId(2, image);
  // Mode 1 clears the given slot on both selected meshes, unlike mode 0, which textured a single
  // one. An empty slot reads -1.
  ASSERT_TRUE(k_.Run<SurfaceMap>(kSurfaceMap, 0, [](SurfaceMap& r) {
    r.mode = 1;
    r.textureSlot = 2;
  }));
  EXPECT_EQ(a->GetAppearance()->GetTextureId(2), -1);
  EXPECT_EQ(b->GetAppearance()->GetTextureId(2), -1);
}

TEST_F(ImageTasksTest, SurfaceMapWithoutSelectedMeshSelectsTheVisibleOnes)
{
  const std::vector<twVec3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  twTriMesh* a = k_.Mesh(points, {{0, 1, 2}});
  twTriMesh* b = k_.Mesh(points, {{0, 1, 2}});
  // Without this, a mesh that is already selected would keep the fallback to the visible meshes
  // from being used.
  k_.Meshes()->ClearSelection();
  const int image = k_.ColourImage(2, 2, {1, 2, 3, 4});
  k_.Images()->SelectObject(image, false);
  // The record keeps its defaults, which assign to slot 0, as the ids read below show.
  ASSERT_TRUE(k_.Run<SurfaceMap>(kSurfaceMap, 0, [](SurfaceMap&) {}));
  EXPECT_TRUE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(a->GetAppearance()->GetTextureId(0), image);
  // The fallback selects both meshes, but the texture still goes to the first one alone.
  EXPECT_EQ(b->GetAppearance()->GetTextureId(0), -1);
  // A disabled record reports success and does nothing, so a caller cannot tell from the return
  // value that the clearing was skipped.
  ASSERT_TRUE(k_.Run<SurfaceMap>(kSurfaceMap, 0, [](SurfaceMap& r) {
    r.mode = 1;
    r.disabled = 1;
  }));
  EXPECT_EQ(a->GetAppearance()->GetTextureId(0), image) << "disabled";
  ASSERT_TRUE(k_.Run<SurfaceMap>(kSurfaceMap, 1, [](SurfaceMap& r) { r.textureSlot = 0; })) << "operation 1";
  EXPECT_EQ(a->GetAppearance()->GetTextureId(0), image) << "mode 0 assigns only on operation 0";
}

}  // namespace imageTasksTest

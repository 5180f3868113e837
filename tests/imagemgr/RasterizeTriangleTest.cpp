// The map rasterizer (twTriangleSetup behind twImageImpl::RasterizeTriangle)
// as the passes and generators meet it: images of the module drawn in every
// pixel mode, source images and meshes of the real kernel for the texture
// and projection modes.

#include "ImageKernelHost.h"
#include "twConstrainedPointFile.h"
#include "twImageImpl.h"
#include "twRasterContext.h"
#include "twRasterVertex.h"
#include "twTriangleSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace rasterizeTriangleTest {

namespace fs = std::filesystem;

// The third argument is the number mode 6 interpolates and stores and mode 2 uses as the sample's
// weight. Tests that draw in colour, or that check weights in the records, fill in the other
// members afterwards.
twRasterVertex At(float x, float y, float w = 0.0f)
{
  twRasterVertex v;
  v.x = x;
  v.y = y;
  v.w = w;
  return v;
}

twRasterVertex Coloured(float x, float y, float r, float g, float b)
{
  twRasterVertex v = At(x, y);
  v.red = r;
  v.green = g;
  v.blue = b;
  return v;
}

// Red sits in the lowest byte and alpha in the highest, so Rgba(255, 0, 0) is 0xFF0000FF. The
// parts are not masked: each must lie in 0..255, or its upper bits spill into the neighbouring
// channels.
uint32_t Rgba(int r, int g, int b, int a = 255)
{
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// The bytes are copied because reading a uint32_t through a float pointer would break the aliasing
// rules. Bits() is the inverse.
float AsFloat(uint32_t word)
{
  float f;
  std::memcpy(&f, &word, 4);
  return f;
}

uint32_t Bits(float f)
{
  uint32_t word;
  std::memcpy(&word, &f, 4);
  return word;
}

// All four carry full alpha. That is what tells a pixel drawn black (0xFF000000) from one still
// cleared to 0.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

struct Drawn {
  int mode;
  twRasterVertex a, b, c;
};

// The image after drawing the triangles in order into a cleared 5 x 5
// image; "." marks a pixel left 0, "R", "G", "W", "B" red, green, white
// and black, "?" anything else.  Row 0 first.
std::vector<std::string> Picture(const std::vector<Drawn>& triangles, int width = 5, int height = 5)
{
  // No application object is passed: the modes drawn through Picture take everything they need
  // from the vertices, unlike the texture and projection modes further down, which get App().
  twImageImpl image(nullptr, width, height, 4);
  image.Fill(0);
  twRasterContext context(nullptr);
  for (const Drawn& d : triangles)
    image.RasterizeTriangle(context, d.mode, d.a, d.b, d.c);
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const uint32_t w = image.Word(size_t(y * width + x));
      // The test for 0 comes first, so "." means the whole word is untouched, alpha included.
      row += w == 0 ? '.' : w == kRed ? 'R' : w == kGreen ? 'G' : w == kWhite ? 'W' : w == kBlack ? 'B' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(RasterizeTriangleTest, EdgeCasesOfTheScanLines)
{
  // Pixel centres lie at whole coordinates. The slanted edge of the red triangle is at x = (y +
  // 0.5) / 2, that is 0.25, 0.75, 1.25 and 1.75 in rows 0 to 3, so red covers columns 1..2, 1..2,
  // 2 and 2. The green one mirrors it about x = 2, and both include column 2.
  const twRasterVertex red[3] = {Coloured(0, -0.5f, 255, 0, 0), Coloured(2, -0.5f, 255, 0, 0),
                                 Coloured(2, 3.5f, 255, 0, 0)};
  const twRasterVertex green[3] = {Coloured(2, -0.5f, 0, 255, 0), Coloured(4, -0.5f, 0, 255, 0),
                                   Coloured(2, 3.5f, 0, 255, 0)};
  // Upper and lower halves of a diamond sharing the horizontal edge y = 2
  // through the centres of row 2.
  const twRasterVertex upper[3] = {Coloured(2, -0.5f, 255, 0, 0), Coloured(-0.5f, 2, 255, 0, 0),
                                   Coloured(4.5f, 2, 255, 0, 0)};
  // In row 2 the lower half runs from -0.5 to 4.5 and fills columns 0..4. Rows run from the top y
  // rounded up to just before the bottom y rounded up, so the upper half, which ends at y = 2,
  // stops after row 1.
  const twRasterVertex lower[3] = {Coloured(-0.5f, 2, 0, 255, 0), Coloured(4.5f, 2, 0, 255, 0),
                                   Coloured(2, 4.5f, 0, 255, 0)};
  struct Case {
    const char* what;
    std::vector<Drawn> triangles;
    std::vector<std::string> picture;
  };
  // In the first case the y values 0.2, 0.5 and 0.9 all round up to 1, which leaves an empty range
  // of rows. The cases that draw two triangles fix the order of drawing as well, since a later
  // triangle overwrites pixels an earlier one has set.
  const Case cases[] = {
      {"vertices rounding up to one row draw nothing",
       {{4, Coloured(0, 0.2f, 255, 0, 0), Coloured(4, 0.5f, 255, 0, 0), Coloured(2, 0.9f, 255, 0, 0)}},
       {".....", ".....", ".....", ".....", "....."}},
      {"a collinear triangle draws nothing",
       {{4, Coloured(0, 0, 255, 0, 0), Coloured(2, 2, 255, 0, 0), Coloured(4, 4, 255, 0, 0)}},
       {".....", ".....", ".....", ".....", "....."}},
      {"modes outside 0..10 draw nothing",
       {{11, red[0], red[1], red[2]}, {-1, red[0], red[1], red[2]}},
       {".....", ".....", ".....", ".....", "....."}},
      {"a shared vertical edge through pixel centres is drawn by both, the later winning",
       {{4, red[0], red[1], red[2]}, {4, green[0], green[1], green[2]}},
       {".RGG.", ".RGG.", "..G..", "..G.."}},
      {"the same in outline mode: white on both sides of the edge",
       {{5, red[0], red[1], red[2]}, {5, green[0], green[1], green[2]}},
       {".WWW.", ".WWW.", "..W..", "..W.."}},
      {"a shared horizontal edge belongs to the lower triangle (drawn first)",
       {{4, lower[0], lower[1], lower[2]}, {4, upper[0], upper[1], upper[2]}},
       {"..R..", ".RRR.", "GGGGG", ".GGG.", "..G.."}},
      {"a shared horizontal edge belongs to the lower triangle (drawn last)",
       {{4, upper[0], upper[1], upper[2]}, {4, lower[0], lower[1], lower[2]}},
       {"..R..", ".RRR.", "GGGGG", ".GGG.", "..G.."}},
      {"vertex order does not matter",
       {{4, red[2], red[0], red[1]}, {4, green[1], green[2], green[0]}},
       {".RGG.", ".RGG.", "..G..", "..G.."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> expected = c.picture;
    // Some pictures list only four rows. The rest are filled up as blank, so the comparison also
    // proves that nothing was drawn below them.
    expected.resize(5, ".....");
    EXPECT_EQ(Picture(c.triangles), expected);
  }
}

// Values are affine over the triangle, also at pixels the spans reach only
// after clipping at x = 0, and whichever side the long edge lies on.
TEST(RasterizeTriangleTest, ValuesAreExtrapolatedFromTheLongEdgeLeftOfZero)
{
  // Being affine, this function is reproduced exactly by linear interpolation apart from rounding,
  // so the expected value at a pixel needs only its coordinates and not the triangle it came from.
  auto value = [](float x, float y) { return 0.5f * x - 0.25f * y + 1.0f; };
  struct Case {
    const char* what;
    float ax, ay, bx, by, cx, cy;
  };
  // Each triangle has corners left of x = 0, so spans that start there must be cut at column 0 and
  // still begin with the value that belongs to column 0, not the one from the edge.
  const Case cases[] = {
      {"long edge left, outside the image", -6, -0.5f, 7, 1, -5, 9},
      {"long edge right", -6, -0.5f, 7, 9, -3, 4},
      {"flat top", -8, -0.5f, 7, -0.5f, -2, 8.5f},
      {"flat bottom", 3, -3, -9, 7.5f, 7, 7.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    twImageImpl image(nullptr, 6, 8, 4);
    image.Fill(0);
    twRasterContext context(nullptr);
    // Mode 6 stores the interpolated number itself as a float in the pixel's word, hence the
    // reading back through AsFloat below.
    image.RasterizeTriangle(context, 6, At(c.ax, c.ay, value(c.ax, c.ay)), At(c.bx, c.by, value(c.bx, c.by)),
                            At(c.cx, c.cy, value(c.cx, c.cy)));
    int atColumn0 = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 6; ++x) {
        const uint32_t word = image.Word(size_t(y * 6 + x));
        // A stored value of exactly 0 has the same word as a cleared pixel and is passed over too.
        // This can happen at (0, 4), where 0 - 1 + 1 = 0.
        if (word == 0)
          continue;
        // Counts the drawn pixels in column 0, so a case in which no span reached the left border
        // cannot pass unnoticed.
        atColumn0 += x == 0;
        EXPECT_NEAR(AsFloat(word), value(float(x), float(y)), 1e-5) << "pixel " << x << ", " << y;
      }
    EXPECT_GT(atColumn0, 0);
  }
}

// All corners carry -2.5, which a float holds exactly, so the results can be compared for
// equality. Pixel (1, 1) lies inside the triangle, whose slanted edge is x + y = 3.
TEST(RasterizeTriangleTest, ValueModeStoresTheFloatsBitPattern)
{
  twImageImpl image(nullptr, 3, 3, 4);
  image.Fill(0);
  image.SetFloatMode(true);
  twRasterContext context(nullptr);
  image.RasterizeTriangle(context, 6, At(-1, -1, -2.5f), At(4, -1, -2.5f), At(-1, 4, -2.5f));
  EXPECT_EQ(image.Word(0), Bits(-2.5f));
  EXPECT_EQ(image.GetPixelFloat(1, 1), -2.5f);
}

// The three channels cover the three outcomes: 300 is limited to 255, -20 to 0, and 99.9 is cut to
// 99 rather than rounded to 100. The expected alpha is 255.
TEST(RasterizeTriangleTest, ColourModeLimitsAndTruncates)
{
  twImageImpl image(nullptr, 2, 2, 4);
  image.Fill(0);
  twRasterContext context(nullptr);
  image.RasterizeTriangle(context, 4, Coloured(-1, -1, 300, -20, 99.9f), Coloured(4, -1, 300, -20, 99.9f),
                          Coloured(-1, 4, 300, -20, 99.9f));
  EXPECT_EQ(image.Word(0), Rgba(255, 0, 99));
}

// Horizontal bands of an image drawn apart, each on a thread of its own
// (as large maps are drawn), end with every pixel as drawing the
// triangles whole gives it: big and small triangles, ones reaching past
// every side, ones crossing many bands, on bands of one row, a few rows
// and the whole image.
TEST(RasterizeTriangleTest, BandsDrawnApartMatchTheWholeTriangles)
{
  const int W = 97, H = 83;
  // The fixed seed makes the triangles repeat from run to run. The list is built once and used for
  // both the whole and the banded drawings, so its exact contents do not affect the comparison.
  std::mt19937 random(65);
  // Positions reach about 20 pixels past every side of the image, and the values run below 0 and
  // above 255, so clipping and colour limiting both take part.
  std::uniform_real_distribution<float> across(-20.0f, 117.0f), down(-20.0f, 103.0f), nearby(-6.0f, 6.0f),
      value(-40.0f, 300.0f);
  std::vector<std::array<twRasterVertex, 3>> triangles;
  for (int i = 0; i < 400; ++i) {
    std::array<twRasterVertex, 3> t;
    // One triangle in three has its corners spread over the whole range. The others keep all
    // corners within 6 pixels of a common centre on each axis.
    const bool small = i % 3 != 0;
    const float cx = across(random), cy = down(random);
    for (twRasterVertex& v : t) {
      v = Coloured(small ? cx + nearby(random) : across(random), small ? cy + nearby(random) : down(random),
                   value(random), value(random), value(random));
      v.w = value(random) / 7.0f;
    }
    triangles.push_back(t);
  }
  // Corners on pixel centres and rows, and one that is not a number.
  triangles.push_back({Coloured(3, 2, 10, 20, 30), Coloured(40, 2, 50, 60, 70), Coloured(20, 30, 90, 80, 70)});
  // The corner without a valid y has no expected picture. What is required is that the bands treat
  // it just as the whole drawing does.
  triangles.push_back({Coloured(3, std::nanf(""), 1, 2, 3), Coloured(40, 2, 5, 6, 7), Coloured(20, 30, 9, 8, 7)});
  for (const int mode : {4, 5, 6}) {
    twImageImpl whole(nullptr, W, H, 4);
    whole.Fill(0);
    twRasterContext context(nullptr);
    for (const auto& t : triangles)
      whole.RasterizeTriangle(context, mode, t[0], t[1], t[2]);
    // With 83 rows, bands of 7 start at 0, 7, ... 77. The last would end at 84 and is cut to 83 by
    // std::min.
    for (const int rows : {1, 7, H}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", bands of " + std::to_string(rows) + " rows");
      twImageImpl banded(nullptr, W, H, 4);
      banded.Fill(0);
      std::vector<std::thread> bands;
      for (int begin = 0; begin < H; begin += rows)
        bands.emplace_back([&, begin]() {
          // Each thread goes through the full list in the same order, because where triangles
          // overlap the later one wins. The row ranges of the threads do not overlap, so no two
          // bands cover the same pixel; begin is captured by value because the loop goes on
          // changing it.
          for (const auto& t : triangles)
            banded.RasterizeTriangleRows(context, mode, t[0], t[1], t[2], begin, std::min(H, begin + rows));
        });
      // All bands must be joined before the images are compared, and before the vector goes:
      // destroying a std::thread that is still joinable ends the program.
      for (std::thread& band : bands)
        band.join();
      // The comparison is byte for byte, so a value may not depend on the row its band started at,
      // not even in the last bit of a float.
      ASSERT_EQ(std::memcmp(banded.GetPixels(), whole.GetPixels(), whole.ByteCount()), 0);
    }
  }
}

// Weights applied to the face's UVs give back the pixel centre: a long,
// thin face across a large map, in both corner orders.
TEST(RasterizeTriangleTest, RecordWeightsGiveThePixelCentre)
{
  const int W = 2048, H = 1024;
  // mkdtemp replaces the six X characters in place, so the string must be writable, and afterwards
  // folder holds the real name.
  std::string folder = (fs::temp_directory_path() / "twrtXXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const float uv[3][2] = {{0.003f, 0.02f}, {0.997f, 0.41f}, {0.31f, 0.995f}};
  // Each pass hands the same face over starting at a different corner. The weights travel with
  // their corners, so the records must come out alike whichever vertex is given first.
  for (const int first : {0, 1, 2}) {
    SCOPED_TRACE(first);
    twConstrainedPointFile file;
    ASSERT_TRUE(file.Create(folder + "/w" + std::to_string(first) + ".cp", W, H));
    twImageImpl image(nullptr, W, H, 4);
    twRasterContext context(nullptr);
    context.SetLevelPointFile(&file);
    context.SetCurrentMesh(0);
    context.SetCurrentFace(0);
    twRasterVertex corner[3];
    for (int k = 0; k < 3; ++k) {
      // Pixel x has its centre at u = (x + 0.5) / W, so a UV maps to W * u - 0.5: u = 0.5 gives
      // 1023.5, halfway between pixels 1023 and 1024.
      corner[k] = At(W * uv[k][0] - 0.5f, H * uv[k][1] - 0.5f);
      // Corner 0 has the first weight 1, corner 1 the second, and corner 2 what is left of 1. The
      // 1e-8 used in place of 0 is far below the tolerance checked at the end.
      corner[k].s = k == 0 ? 1.0f : 1e-8f;
      corner[k].t = k == 1 ? 1.0f : 1e-8f;
    }
    image.RasterizeTriangle(context, 0, corner[first], corner[(first + 1) % 3], corner[(first + 2) % 3]);
    size_t records = 0;
    double worst = 0.0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        ConstrainedPoint p;
        // Read answers false where the face left no record, so pixels outside it are skipped here
        // and the count below guards against an empty result.
        if (!file.Read(size_t(y) * W + x, &p))
          continue;
        ++records;
        // The record holds two weights and the third follows from their sum being 1. Weighting the
        // corner UVs with them must lead back to the centre of the pixel.
        const double s = p.face.u, t = p.face.v, r = 1.0 - s - t;
        const double u = s * uv[0][0] + t * uv[1][0] + r * uv[2][0];
        const double v = s * uv[0][1] + t * uv[1][1] + r * uv[2][1];
        worst = std::max({worst, std::fabs(u - (x + 0.5) / W), std::fabs(v - (y + 0.5) / H)});
      }
    // The face covers about 42 % of the UV square, so a quarter of the pixels is a safe lower
    // limit. The error limit of 1e-5 is in UV units, about 0.02 pixels across the width.
    EXPECT_GT(records, size_t(W) * H / 4);
    EXPECT_LT(worst, 1e-5);
    file.Remove();
  }
  fs::remove_all(folder);
}

// --- Modes that read the kernel's images and meshes ---------------------------------------

class RasterizeTriangleKernelTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(k_.Started()) << k_.host().startOutput(); }
  twApp* App() { return &k_.host().app(); }
  // Makes a one-pixel source image and returns its id for SetSourceImage. With a single colour the
  // sample is the same wherever it is taken, so the tests need no texture coordinates.
  int Solid(uint32_t word) { return k_.ColourImage(1, 1, {word}); }

  ImageKernelHost k_;
};

TEST_F(RasterizeTriangleKernelTest, BlendModeWeighsSamplesByTheirWeights)
{
  twImageImpl image(App(), 2, 2, 4);
  image.Fill(0);
  // This layer keeps the sum of the weights drawn so far at each pixel. Mode 2 needs it to weigh a
  // new sample against what is already there.
  image.AllocFloatLayer(0);
  twRasterContext context(App());
  const twRasterVertex a = At(-1, -1), b = At(4, -1), c = At(-1, 4);
  auto weighted = [](twRasterVertex v, float w) {
    v.w = w;
    return v;
  };
  context.SetSourceImage(Solid(Rgba(0, 10, 100)));
  image.RasterizeTriangle(context, 2, weighted(a, 1), weighted(b, 1), weighted(c, 1));
  context.SetSourceImage(Solid(Rgba(200, 50, 255)));
  image.RasterizeTriangle(context, 2, weighted(a, 3), weighted(b, 3), weighted(c, 3));
  // Weights 1 and 3 give (0 + 600) / 4 = 150, (10 + 150) / 4 = 40 and (100 + 765) / 4 = 216.25,
  // stored as 216. The layer then holds 1 + 3 = 4.
  EXPECT_EQ(image.Word(0), Rgba(150, 40, 216));
  EXPECT_FLOAT_EQ(image.GetLayerValue(0, 0, 0), 4.0f);
  // A weight of 0 leaves the pixel as it is.
  image.RasterizeTriangle(context, 2, weighted(a, 0), weighted(b, 0), weighted(c, 0));
  EXPECT_EQ(image.Word(0), Rgba(150, 40, 216));

  // Copy mode takes the sample with full alpha.
  context.SetSourceImage(Solid(Rgba(1, 2, 3, 4)));
  image.RasterizeTriangle(context, 3, a, b, c);
  EXPECT_EQ(image.Word(3), Rgba(1, 2, 3, 255));

  // Without a source image neither mode draws.
  context.SetSourceImage(-1);
  // The image is cleared first, so a pixel left from the drawings above cannot be taken for a new
  // one.
  image.Fill(0);
  image.RasterizeTriangle(context, 2, weighted(a, 1), weighted(b, 1), weighted(c, 1));
  image.RasterizeTriangle(context, 3, a, b, c);
  EXPECT_EQ(image.Word(0), 0u);
}

// A coarse square of two faces at z = 0 tied to a finer grid over the same
// square whose centre vertex stands 0.25 above it: the coarse mesh's
// points project along +z onto the grid.
class ProjectionModesTest : public RasterizeTriangleKernelTest {
protected:
  void SetUp() override
  {
    RasterizeTriangleKernelTest::SetUp();
    std::vector<twVec3f> fine;
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 2; ++i)
        fine.push_back({0.5f * i, 0.5f * j, i == 1 && j == 1 ? 0.25f : 0.0f});
    std::vector<std::array<int, 3>> fineFaces;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        // Vertices are numbered row by row, three to a row, and the raised centre is number 4.
        // Each cell is split along the diagonal from v to v + 4, and Height() depends on this
        // choice.
        const int v = j * 3 + i;
        fineFaces.push_back({v, v + 1, v + 4});
        fineFaces.push_back({v, v + 4, v + 3});
      }
    fine_ = k_.Mesh(fine, fineFaces);
    fine_->UpdateNormals(false, false, false);
    twPointSet* fineVertices = fine_->GetPointSetSlot(0);
    fineVertices->CreateAttribute(33);
    TData32 colour;
    // All nine vertices share one colour, so the blend must give 10, 20, 30 wherever a projection
    // lands.
    colour.word = Rgba(10, 20, 30);
    for (int v = 0; v < 9; ++v)
      fineVertices->SetColour(v, &colour);

    coarse_ = k_.Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    coarse_->UpdateNormals(false, false, false);
    twPointSet* vertices = coarse_->GetPointSetSlot(0);
    vertices->CreateAttribute(32);
    for (int v = 0; v < 4; ++v) {
      // Each coarse corner is tied to the closest point of the fine mesh. These ties in attribute
      // 32 are what names the fine mesh as the constraint, which the assertion below confirms
      // before a test relies on it.
      const ConstrainedPoint tie = fine_->GetClosestSurfacePoint(vertices->GetPoint(v), 1e20f, false);
      vertices->SetAttr32Value(v, &tie);
    }
    ASSERT_EQ(coarse_->GetConstraintMeshId(32), fine_->GetIndex());
  }

  // Draws both coarse faces in the mode over a W x W map of the square.
  void Draw(twImageImpl& image, twRasterContext& context, int mode)
  {
    context.SetCurrentMesh(coarse_->GetIndex());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const int faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f) {
      // The order matters: changing the current face empties the candidate list, so the corners of
      // the new face are added after it and before the drawing.
      context.SetCurrentFace(f);
      context.AddFaceCandidates(faces[f][0], faces[f][1], faces[f][2]);
      twRasterVertex corner[3];
      for (int k = 0; k < 3; ++k) {
        // The UVs equal the coarse vertices' x and y, so pixel (x, y) stands for the point ((x +
        // 0.5) / 16, (y + 0.5) / 16) of the square. The corners fall at -0.5 and 15.5, and the two
        // faces together cover every pixel.
        corner[k] = At(kSize * uv[faces[f][k]][0] - 0.5f, kSize * uv[faces[f][k]][1] - 0.5f);
        corner[k].s = k == 0 ? 1.0f : 1e-8f;
        corner[k].t = k == 1 ? 1.0f : 1e-8f;
      }
      image.RasterizeTriangle(context, mode, corner[0], corner[1], corner[2]);
    }
  }
  // Height of the grid above (x, y) of the square.
  static float Height(float x, float y)
  {
    // Each grid face is planar; the tent falls linearly from the centre
    // along the faces' diagonals.
    const float dx = std::fabs(x - 0.5f), dy = std::fabs(y - 0.5f);
    // In the two quadrants where both offsets have the same sign, the cell diagonal runs through
    // the centre and the larger offset counts; in the other two it passes the centre by and the
    // offsets add up. So (0.25, 0.25) has d = 0.25 and height 0.125, while (0.75, 0.25) has d =
    // 0.5 and height 0.
    const bool sameSide = (x - 0.5f) * (y - 0.5f) >= 0.0f;
    const float d = sameSide ? std::max(dx, dy) : dx + dy;
    return std::max(0.0f, 0.25f * (1.0f - 2.0f * d));
  }

  static constexpr int kSize = 16;
  twTriMesh* fine_ = nullptr;
  twTriMesh* coarse_ = nullptr;
};

TEST_F(ProjectionModesTest, BasePointsLieOnTheFineMeshAboveEachPixel)
{
  std::string folder = (fs::temp_directory_path() / "twprXXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  twConstrainedPointFile file;
  ASSERT_TRUE(file.Create(folder + "/p_base.cp", kSize, kSize));
  twImageImpl image(App(), kSize, kSize, 4);
  image.Fill(0);
  twRasterContext context(App());
  context.SetBasePointFile(&file);
  // Mode 1 writes one base record per pixel to the file set on the context. The checks below work
  // on those records and not on the image.
  Draw(image, context, 1);
  ASSERT_EQ(context.ConstraintMesh(), fine_);
  // Two faces of up to 256 pixels were drawn, yet the list stays bounded: the latest points found
  // plus the three corners of the current face.
  EXPECT_LE(context.Candidates().size(), twRasterContext::kLatestCandidates + 3);

  twDataBaseMgr* database = App()->GetDataBaseMgr();
  int found = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
      ConstrainedPoint p;
      // A missing record fails the test, so the pixels on the diagonal shared by the two faces
      // must be covered as well.
      ASSERT_TRUE(file.Read(size_t(y * kSize + x), &p));
      EXPECT_EQ(p.meshId, fine_->GetIndex());
      float q[3];
      // Turns the record back into a position in space, which must lie straight above the pixel's
      // point of the square, at the height of the grid there.
      ASSERT_TRUE(database->GetPickPosition(&p, q, 0, true));
      const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
      EXPECT_NEAR(q[0], u, 1e-4);
      EXPECT_NEAR(q[1], v, 1e-4);
      EXPECT_NEAR(q[2], Height(u, v), 1e-4);
      ++found;
    }
  EXPECT_EQ(found, kSize * kSize);
  file.Remove();
  fs::remove_all(folder);
}

TEST_F(ProjectionModesTest, ColourNormalAndDistanceAtTheProjection)
{
  std::string folder = (fs::temp_directory_path() / "twprXXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  twConstrainedPointFile file;
  ASSERT_TRUE(file.Create(folder + "/p_base.cp", kSize, kSize));
  twRasterContext context(App());
  context.SetBasePointFile(&file);
  twImageImpl outline(App(), kSize, kSize, 4);
  // This pass is drawn for its records: they name the surface points at which the normals are
  // checked below. The image outline itself is not looked at.
  Draw(outline, context, 1);
  twImageImpl colour(App(), kSize, kSize, 4);
  colour.Fill(0);
  Draw(colour, context, 7);
  twImageImpl normal(App(), kSize, kSize, 4);
  normal.Fill(0);
  Draw(normal, context, 8);
  twImageImpl normal9(App(), kSize, kSize, 4);
  normal9.Fill(0);
  Draw(normal9, context, 9);
  twImageImpl distance(App(), kSize, kSize, 4);
  distance.Fill(0);
  distance.SetFloatMode(true);
  Draw(distance, context, 10);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
      const size_t i = size_t(y * kSize + x);
      const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
      // The kernel blends the vertex colours at the point (truncating).
      const uint32_t c = colour.Word(i);
      EXPECT_NEAR(int(c & 0xFF), 10, 1);
      EXPECT_NEAR(int((c >> 8) & 0xFF), 20, 1);
      EXPECT_NEAR(int((c >> 16) & 0xFF), 30, 1);
      EXPECT_EQ(c >> 24, 255u);
      // The coarse mesh lies in the plane z = 0 and its points project along +z, so the distance
      // equals the height of the grid.
      EXPECT_NEAR(AsFloat(distance.Word(i)), Height(u, v), 1e-4);
      // The grid's own normal where the base pass found the point.
      ConstrainedPoint p;
      ASSERT_TRUE(file.Read(i, &p));
      twVec3f n;
      ASSERT_TRUE(fine_->GetSurfacePointNormal(p, n));
      // Maps a component from -1..1 to 0..255 and truncates: 0 becomes 127 and 1 becomes 255.
      auto encode = [](float c) { return int(std::clamp((c + 1.0f) * 127.5f, 0.0f, 255.0f)); };
      EXPECT_EQ(normal.Word(i), Rgba(encode(n.x), encode(n.y), encode(n.z)));
      EXPECT_EQ(normal9.Word(i), normal.Word(i));
      // A z byte above 200 means a component above about 0.57, so the normals clearly face up. The
      // steepest grid faces, with a slope of 0.5 along both axes, still give about 231.
      EXPECT_GT(encode(n.z), 200);
    }
  file.Remove();
  fs::remove_all(folder);
}

TEST_F(ProjectionModesTest, CandidatesKeepTheCornersBehindTheLatestPoints)
{
  twRasterContext context(App());
  context.SetCurrentMesh(coarse_->GetIndex());
  context.SetCurrentFace(0);
  context.AddFaceCandidates(0, 1, 2);
  context.AddFaceCandidates(-1, 4, 99);  // no such vertices
  ASSERT_EQ(context.Candidates().size(), 3u);
  // The corners are kept in the order given, so entry 1 is vertex 1 at (1, 0, 0). The call with
  // unknown vertices has neither added to the list nor replaced it.
  EXPECT_EQ(context.Candidates()[1].position[0], 1.0f);
  for (int i = 0; i < 20; ++i) {
    ConstrainedPointEx found;
    found.point.element = 100 + i;
    context.PushCandidate(found);
  }
  const auto& list = context.Candidates();
  // Of the elements 100 to 119 the latest sixteen remain, newest first, from 119 down to 104. The
  // corners follow them: (0, 0, 0) comes right after the points and (1, 1, 0) is last. Pushing
  // points never drives the corners out.
  ASSERT_EQ(list.size(), twRasterContext::kLatestCandidates + 3);
  EXPECT_EQ(list.front().point.element, 119);
  EXPECT_EQ(list[twRasterContext::kLatestCandidates - 1].point.element, 104);
  EXPECT_EQ(list[twRasterContext::kLatestCandidates].position[0], 0.0f);
  EXPECT_EQ(list.back().position[1], 1.0f);
}

TEST_F(ProjectionModesTest, AMeshWithoutAConstraintLeavesPixelsAndRecordsAlone)
{
  twRasterContext context(App());
  // Only the coarse mesh was given ties, so the fine one has no constraint mesh and the projection
  // modes have nothing to project onto.
  context.SetCurrentMesh(fine_->GetIndex());
  EXPECT_EQ(context.ConstraintMesh(), nullptr);
  twImageImpl image(App(), 4, 4, 4);
  image.Fill(0);
  context.SetCurrentFace(0);
  for (int mode : {7, 8, 9, 10})
    image.RasterizeTriangle(context, mode, At(-1, -1), At(5, -1), At(-1, 5));
  EXPECT_EQ(image.Word(0), 0u);
  // A pixel whose point cannot be projected: the mesh names no face.
  context.SetCurrentMesh(coarse_->GetIndex());
  // The coarse mesh has faces 0 and 1 only. The image is still clear from the loop above, so a
  // word of 0 again means nothing was written.
  context.SetCurrentFace(77);
  image.RasterizeTriangle(context, 7, At(-1, -1), At(5, -1), At(-1, 5));
  EXPECT_EQ(image.Word(0), 0u);
}

TEST(RasterContextTest, CandidatesKeepTheCornersAndTheLatestSixteenNewestFirst)
{
  // The list works without an application or a mesh. With no corners added, it holds nothing but
  // pushed points: 20 pushes leave elements 19 down to 4.
  twRasterContext context(nullptr);
  context.SetCurrentFace(3);
  EXPECT_TRUE(context.Candidates().empty());
  for (int i = 0; i < 20; ++i) {
    ConstrainedPointEx found;
    found.point.element = i;
    context.PushCandidate(found);
  }
  ASSERT_EQ(context.Candidates().size(), twRasterContext::kLatestCandidates);
  EXPECT_EQ(context.Candidates().front().point.element, 19);
  EXPECT_EQ(context.Candidates().back().point.element, 4);
  // Candidates belong to one face, so moving on to another starts with an empty list.
  context.SetCurrentFace(4);
  EXPECT_TRUE(context.Candidates().empty());
}

}  // namespace rasterizeTriangleTest

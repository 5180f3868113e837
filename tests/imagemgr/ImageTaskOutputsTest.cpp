// What the colour image task makes beyond pixels: the screen captures of
// an offscreen view (in the thread that draws it, and refused on the
// kernel's worker), the combined image, the HSV split and the patterns,
// each written to its output path: a fixed name in the temporary folder
// (TMPDIR here, a scratch folder) until set otherwise.

#include "ImageKernelHost.h"
#include "ScopedEnv.h"
#include "twTaskDataEditRGBImage.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace imageTaskOutputsTest {

namespace fs = std::filesystem;

// Runs operations 1, 3, 12 and 13 of the colour image task through the kernel host and checks the
// images they leave in the image manager. Tests whose operation writes files call WritesFiles
// first, because the operation's return value follows whether files can be written, while its
// images must exist either way. The fixture points TMPDIR at a fresh folder before the host is
// built, and File looks for the outputs there. The capture test instead draws with GL, captures on
// its own thread, then sends a second record to the worker and expects it back unchanged.
constexpr int kRGB = 0x9004;
using RGB = twTaskDataEditRGBImage;

// Red goes into the lowest byte and alpha into the highest, so Rgba(1, 2, 3) is 0xFF030201; R, G
// and B below undo this packing.
uint32_t Rgba(int r, int g, int b, int a = 255) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }
int R(uint32_t c) { return int(c & 0xFF); }
int G(uint32_t c) { return int((c >> 8) & 0xFF); }
int B(uint32_t c) { return int((c >> 16) & 0xFF); }

class ImageTaskOutputsTest : public ::testing::Test {
protected:
  // Members initialise in declaration order: folder_ must exist before tmpdir_ takes its path, and
  // TMPDIR must be set before k_ is built. Reordering the members breaks this.
  ImageTaskOutputsTest() : folder_(MakeFolder()), tmpdir_("TMPDIR", folder_.c_str()) {}
  // The body runs before the members are destroyed, so the folder is removed while the host still
  // exists.
  ~ImageTaskOutputsTest() override { fs::remove_all(folder_); }

  void SetUp() override { ASSERT_TRUE(k_.Started()) << k_.host().startOutput(); }

  static std::string MakeFolder()
  {
    // mkdtemp replaces the six X in place, so this must be a writable array, not a pointer to a
    // literal. The result points into this local array and is copied into the returned string.
    char pattern[] = "/tmp/twImageOutXXXXXX";
    return mkdtemp(pattern);
  }
  // Whether this build writes image files at all; the pixel checks hold
  // either way.
  bool WritesFiles()
  {
    const int id = k_.ColourImage(1, 1, {Rgba(1, 2, 3)});
    int which = id;
    const std::wstring probe = fs::path(folder_ + "/probe.png").wstring();
    const bool written =
        k_.Images()->Save(probe.c_str(), nullptr, 0x1C000000, 0xF000, &which, nullptr, nullptr, 0, 100, false);
    // The probe image must go again: the combine test calls this function first and then expects a
    // manager without images.
    k_.Images()->DeleteObject(id, false);
    // fs::remove returns false for a missing path instead of throwing, so this also works when
    // nothing was written.
    fs::remove(folder_ + "/probe.png");
    return written;
  }
  // An empty file counts as missing. The exists test must come first, since file_size throws for a
  // path that is not there.
  bool File(const char* name) { return fs::exists(folder_ + "/" + name) && fs::file_size(folder_ + "/" + name) > 0; }

  std::string folder_;
  ScopedEnv tmpdir_;
  ImageKernelHost k_;
};

TEST_F(ImageTaskOutputsTest, CombineStacksTheManagersImagesAndWritesTheJpeg)
{
  const bool files = WritesFiles();
  // Starts at 0 so that the -1 expected below can come only from the record.
  int result = 0;
  ASSERT_TRUE(k_.Run<RGB>(kRGB, 12, [](RGB&) {}, [&](RGB& r) { result = r.resultImageId; }));
  EXPECT_EQ(result, -1) << "no image, nothing combined";
  EXPECT_FALSE(File("twCombinedImage.jpg"));

  const int first = k_.ColourImage(2, 1, {Rgba(1, 1, 1), Rgba(2, 2, 2)});
  const int second = k_.ColourImage(2, 1, {Rgba(3, 3, 3), Rgba(4, 4, 4)});
  // The expected stack puts the image made first on top, so the test makes sure that it also has
  // the lower id.
  ASSERT_LT(first, second);
  // The result must be readable even after a failed run: where files cannot be written ok is
  // false, yet result still has to name the combined image.
  const bool ok = k_.Run<RGB>(kRGB, 12, [](RGB&) {}, [&](RGB& r) { result = r.resultImageId; });
  EXPECT_EQ(ok, files);
  ASSERT_TRUE(k_.Images()->HasImage(result));
  EXPECT_EQ(k_.Images()->GetImage(result)->GetWidth(), 2);
  EXPECT_EQ(k_.Images()->GetImage(result)->GetHeight(), 2);
  EXPECT_EQ(k_.Words(result), (std::vector<uint32_t>{Rgba(3, 3, 3), Rgba(4, 4, 4), Rgba(1, 1, 1), Rgba(2, 2, 2)}))
      << "the first in the upper rows, the second from row 0";
  if (files) {
    EXPECT_TRUE(File("twCombinedImage.jpg"));
  }
}

TEST_F(ImageTaskOutputsTest, HsvSplitMakesThreeGreyImagesOfTheSelectedImage)
{
  const bool files = WritesFiles();
  const int source = k_.ColourImage(3, 1, {Rgba(0, 255, 0), Rgba(128, 128, 128), Rgba(255, 0, 0)});
  // The record is given no image id, so the operation has to find its source through the
  // selection.
  k_.Images()->SelectObject(source, false);
  int hue = -1;
  const bool ok = k_.Run<RGB>(kRGB, 3, [](RGB&) {}, [&](RGB& r) { hue = r.resultImageId; });
  EXPECT_EQ(ok, files);
  ASSERT_TRUE(k_.Images()->HasImage(hue));
  // Hue 120 -> 85; a grey has no hue (-1), held to 0; saturation and value.
  EXPECT_EQ(k_.Words(hue), (std::vector<uint32_t>{Rgba(85, 85, 85), Rgba(0, 0, 0), Rgba(0, 0, 0)}));
  // Saturation and value follow the hue image under the next two ids. Saturation separates grey
  // (0) from red (255), which the hue image shows alike as 0.
  EXPECT_EQ(k_.Words(hue + 1), (std::vector<uint32_t>{Rgba(255, 255, 255), Rgba(0, 0, 0), Rgba(255, 255, 255)}));
  EXPECT_EQ(k_.Words(hue + 2),
            (std::vector<uint32_t>{Rgba(255, 255, 255), Rgba(128, 128, 128), Rgba(255, 255, 255)}));
  if (files) {
    EXPECT_TRUE(File("twHueImage.tif"));
    EXPECT_TRUE(File("twSaturationImage.tif"));
    EXPECT_TRUE(File("twValueImage.tif"));
  }
}

TEST_F(ImageTaskOutputsTest, PatternsHoldTheirLevelsAndNeighbouringBlocksDiffer)
{
  const bool files = WritesFiles();
  int last = -1;
  const bool ok = k_.Run<RGB>(kRGB, 13, [](RGB&) {}, [&](RGB& r) { last = r.resultImageId; });
  EXPECT_EQ(ok, files);
  ASSERT_TRUE(k_.Images()->HasImage(last));
  const int heights[4] = {1600, 2400, 1600, 2400};
  for (int k = 0; k < 4; ++k) {
    // The result names the last of four images with consecutive ids: k = 0 and 1 are pattern A, 2
    // and 3 pattern B.
    const int id = last - 3 + k;
    ASSERT_TRUE(k_.Images()->HasImage(id));
    twImage* image = k_.Images()->GetImage(id);
    ASSERT_EQ(image->GetWidth(), 2400);
    ASSERT_EQ(image->GetHeight(), heights[k]);
    const std::vector<uint32_t> w = k_.Words(id);
    // Pixels are counted rather than reported singly, as an image has up to 2400 x 2400 =
    // 5,760,000 of them.
    int outside = 0, transparent = 0;
    if (k < 2) {
      // Pattern A: red rows 0-2 of every 8 from column 0, green 2-5 from
      // column 3, blue 4-7 from column 6; each level plus up to 10.
      for (int y = 0; y < heights[k]; ++y)
        for (int x = 0; x < 2400; ++x) {
          const uint32_t c = w[size_t(y) * 2400 + x];
          transparent += (c >> 24) != 255;
          const int row = y % 8;
          if (row <= 2)
            outside += R(c) < 32 || R(c) > 240;
          if (row >= 2 && row <= 5 && x >= 3)
            outside += G(c) < 48 || G(c) > 240;
          if (row >= 4 && x >= 6)
            outside += B(c) < 64 || B(c) > 250;
        }
    } else {
      // Pattern B: exact levels; the red blocks of row 0 start at column
      // 1 (the first band's shift) and each differs from the one before
      // by at least 10.
      for (const uint32_t c : w)
        transparent += (c >> 24) != 255;
      EXPECT_EQ(R(w[0]), 0) << "column 0 lies before the first block";
      int previous = R(w[1]);
      outside += previous < 16 || previous > 200;
      // The first block covers columns 1 to 8, so the next starts at 9. The last one compared
      // starts at 2385; columns 2393 to 2399 hold no full block and are not looked at.
      for (int x = 9; x + 8 <= 2400; x += 8) {
        const int level = R(w[size_t(x)]);
        EXPECT_GE(std::abs(level - previous), 10) << "pattern " << k << ", column " << x;
        for (int i = 0; i < 8; ++i)
          ASSERT_EQ(R(w[size_t(x + i)]), level) << "a block has one level";
        outside += level < 16 || level > 200;
        previous = level;
      }
    }
    EXPECT_EQ(outside, 0) << "pattern " << k;
    EXPECT_EQ(transparent, 0) << "pattern " << k;
  }
  if (files) {
    for (const char* name : {"twPatternA1600.png", "twPatternA2400.png", "twPatternB1600.png", "twPatternB2400.png"})
      EXPECT_TRUE(File(name)) << name;
  }
}

TEST_F(ImageTaskOutputsTest, CaptureReadsTheBackBufferOnTheDrawingThreadOnly)
{
  ASSERT_TRUE(k_.host().Open(0, nullptr, 0, -2)) << k_.host().openOutput();
  ASSERT_TRUE(k_.host().display()->OnResize(0, 40, 30));
  k_.host().display()->ActivateContext(0, nullptr);
  // glClear obeys the scissor box, so the test must be off for red to fill the whole view.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // Columns 3 to 7 and rows 2 to 5 turn blue. An off-centre patch also reveals a flipped or
  // shifted capture.
  glScissor(3, 2, 5, 4);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  int captured = -1;
  // Operation 1 hands its new image back in imageId, where the operations above use resultImageId.
  ASSERT_TRUE(k_.Run<RGB>(kRGB, 1, [](RGB&) {}, [&](RGB& r) { captured = r.imageId; }));
  ASSERT_TRUE(k_.Images()->HasImage(captured));
  twImage* image = k_.Images()->GetImage(captured);
  ASSERT_EQ(image->GetWidth(), 40);
  ASSERT_EQ(image->GetHeight(), 30);
  EXPECT_EQ(std::wstring(image->GetName()), L"Screen_Capture");
  const std::vector<uint32_t> w = k_.Words(captured);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // glScissor counts rows from the bottom, and y is used here unflipped, so row 0 of the
      // capture is the bottom row of the view.
      const bool patch = x >= 3 && x < 8 && y >= 2 && y < 6;
      ASSERT_EQ(w[size_t(y) * 40 + x], patch ? Rgba(0, 0, 255) : Rgba(255, 0, 0)) << x << ", " << y;
    }

  // On the worker no context is current: the capture fails and makes
  // nothing.
  const int images = k_.Images()->GetNumObjects();
  twTaskData* data = k_.Tasks()->CreateTaskData(kRGB);
  auto* record = dynamic_cast<RGB*>(data);
  ASSERT_NE(record, nullptr);
  // The test reads the record after the task is done with it, so it holds its own reference until
  // the Release at the end.
  record->AddRef();
  record->opCode = 1;
  // A marker value: if it is still there afterwards, the failed capture stored no id.
  record->imageId = 4711;
  ASSERT_EQ(k_.Tasks()->RunTaskInBackground(0, kRGB, record), kRGB);
  // The record and the object count are read only after the busy lock has been taken and freed and
  // Update has run; reading them earlier could race with the worker.
  k_.host().app().LockBusy();
  k_.host().app().UnlockBusy();
  k_.Tasks()->Update();
  EXPECT_EQ(record->imageId, 4711);
  EXPECT_EQ(k_.Images()->GetNumObjects(), images);
  record->Release();
}

}  // namespace imageTaskOutputsTest

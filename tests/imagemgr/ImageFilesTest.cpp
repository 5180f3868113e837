// Image files, filters and file formats of the image module in the real
// kernel: the built twImageMgr beside twKernel in a scratch plug-in root,
// images made through the manager, written and read back through its Save
// and Load (MagickCore) and the four file-format handlers, grey TIFFs read
// back with libtiff, and files written by Qt read in.

#include "FileIOHost.h"
#include "FileSizeLimit.h"
#include "ImageFuzzCheck.h"
#include "tw2DImageMgr.h"
#include "twAppImpl.h"
#include "twAppearance.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twImportExportData.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kImageKind = 0x1C000000;
constexpr int kImageFile = 0xF000;
constexpr int kTiff8 = 0xF001;
constexpr int kTiff16 = 0xF002;
constexpr int kTiffFloat = 0xF003;

std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

uint32_t Rgba(int r, int g, int b, int a) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }

class ImageFilesTest : public testing::Test {
protected:
  ImageFilesTest() : host_({}, {TW_IMAGEMGR_PLUGIN}) {}

  void SetUp() override
  {
    ASSERT_TRUE(host_.Started());
    ASSERT_NE(Images(), nullptr);
  }

  tw2DImageMgr* Images() { return host_.Database()->Get2DImageMgr(); }
  twImage* Image(int id) { return Images()->GetImage(id); }
  fs::path File(const std::string& name) { return host_.Folder() / name; }

  // A new image whose pixel (x, y) is colour(x, y).
  int Make(int channels, int width, int height, const std::function<uint32_t(int, int)>& colour)
  {
    const int id = Images()->CreateImage(channels, width, height);
    twImage* image = Image(id);
    if (!image)
      return -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t c = colour(x, y);
        image->SetPixelRGBA(x, y, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, c >> 24);
      }
    return id;
  }

  bool Save(int id, const fs::path& path)
  {
    int imageId = id;
    return Images()->Save(path.wstring().c_str(), nullptr, kImageKind, kImageFile, &imageId, nullptr, nullptr, 0, 0,
                          false);
  }

  // The new image's index, -1 when the file was not read.
  int Load(const fs::path& path)
  {
    int id = -1;
    testing::internal::CaptureStdout();
    const bool loaded = Images()->Load(path.wstring().c_str(), nullptr, 0, &id, 0, false, 0, 100);
    printed_ = testing::internal::GetCapturedStdout();
    return loaded ? id : -1;
  }

  // Runs a handler's export through the kernel's request path.
  bool Export(int fileType, int id, const fs::path& path)
  {
    twImportExportData request = FileIOHost::Request(path, fileType);
    request.imageId = id;
    return host_.Export(request);
  }

  uint32_t Pixel(int id, int x, int y)
  {
    uint32_t c = 0;
    Image(id)->GetPixelRGBA(&c, x, y, false);
    return c;
  }

  FileIOHost host_;
  std::string printed_;
};

// A picture whose every row and column differ: red follows x, green
// follows y, blue marks the bottom row, alpha varies.
uint32_t Pattern(int x, int y) { return Rgba(20 + 30 * x, 10 + 40 * y, y == 0 ? 200 : 60, 100 + 10 * x); }

TEST_F(ImageFilesTest, RoundTripsKeepOrientationAndMakeEveryPixelOpaque)
{
  const int id = Make(4, 6, 5, Pattern);
  ASSERT_NE(id, -1);
  // JPEG is lossy: its colours come back near, not equal.
  for (const auto& [name, tolerance] : std::vector<std::pair<std::string, int>>{
           {"a.png", 0}, {"a.tga", 0}, {"a.tif", 0}, {"a.TIFF", 0}, {"a.bmp", 0}, {"a.ppm", 0}, {"a.jpg", 40}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Save(id, File(name)));
    const int back = Load(File(name));
    ASSERT_NE(back, -1) << printed_;
    twImage* image = Image(back);
    ASSERT_EQ(image->GetWidth(), 6);
    ASSERT_EQ(image->GetHeight(), 5);
    ASSERT_EQ(image->GetChannels(), 4);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const uint32_t want = Pattern(x, y), got = Pixel(back, x, y);
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(int((got >> (8 * k)) & 0xFF), int((want >> (8 * k)) & 0xFF), tolerance) << x << "," << y;
        EXPECT_EQ(got >> 24, 255u);
      }
    // The loaded image is named after the file and remembers its path.
    EXPECT_EQ(Images()->FindImageByPath(File(name).wstring().c_str()), back);
  }
}

// Outline maps and masks hold only black and white; the TIFF coder would
// write them one bit deep and failed doing so into memory.
TEST_F(ImageFilesTest, BlackAndWhitePicturesSaveAsTheyStand)
{
  const auto pattern = [](int x, int y) {
    return (x + y) % 3 == 0 ? Rgba(255, 255, 255, 255) : Rgba(0, 0, 0, 255);
  };
  const int id = Make(4, 256, 128, pattern);
  ASSERT_NE(id, -1);
  for (const std::string name : {"bw.tif", "bw.png"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Save(id, File(name)));
    const int back = Load(File(name));
    ASSERT_NE(back, -1) << printed_;
    int differing = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x)
        differing += (Pixel(back, x, y) & 0xFFFFFFu) != (pattern(x, y) & 0xFFFFFFu);
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(ImageFilesTest, FilesOfOtherProgramsReadUpright)
{
  // Qt writes the top row first: red on top, blue at the bottom, with a
  // transparent pixel.
  QImage picture(4, 3, QImage::Format_ARGB32);
  picture.fill(QColor(0, 255, 0));
  for (int x = 0; x < 4; ++x) {
    picture.setPixelColor(x, 0, QColor(255, 0, 0));
    picture.setPixelColor(x, 2, QColor(0, 0, 255));
  }
  picture.setPixelColor(1, 1, QColor(0, 255, 0, 0));
  ASSERT_TRUE(picture.save(QString::fromStdString(File("qt.png").string()), "PNG"));
  const int id = Load(File("qt.png"));
  ASSERT_NE(id, -1) << printed_;
  EXPECT_EQ(Pixel(id, 0, 2), Rgba(255, 0, 0, 255));  // the file's top row is the image's last
  EXPECT_EQ(Pixel(id, 3, 0), Rgba(0, 0, 255, 255));
  EXPECT_EQ(Pixel(id, 1, 1) >> 24, 255u);  // alpha is not kept

  // And what we write, Qt reads with the image's last row on top.
  ASSERT_TRUE(Save(id, File("ours.png")));
  QImage ours(QString::fromStdString(File("ours.png").string()));
  ASSERT_FALSE(ours.isNull());
  EXPECT_EQ(ours.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(ours.pixelColor(0, 2), QColor(0, 0, 255));
}

TEST_F(ImageFilesTest, RefusedFilesLoadNothing)
{
  const int before = Images()->GetNumObjects();
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                          "<image href=\"/etc/passwd\"/></svg>";
  WriteAll(File("vector.png"), svg);  // foreign bytes under an allowed name
  WriteAll(File("vector.svg"), svg);  // a coder off the list
  WriteAll(File("empty.png"), "");
  ASSERT_TRUE(Save(Make(3, 64, 64, Pattern), File("whole.png")));
  const std::string png = ReadAll(File("whole.png"));
  WriteAll(File("truncated.png"), png.substr(0, png.size() / 2));
  ASSERT_TRUE(Save(Make(3, 64, 64, Pattern), File("whole.jpg")));
  const std::string jpeg = ReadAll(File("whole.jpg"));
  WriteAll(File("truncated.jpg"), jpeg.substr(0, jpeg.size() / 2));
  const int made = Images()->GetNumObjects();
  for (const char* name : {"vector.png", "vector.svg", "empty.png", "truncated.png", "truncated.jpg", "missing.png",
                           "whole.png[0]"}) {
    EXPECT_EQ(Load(File(name)), -1) << name;
    EXPECT_NE(printed_.find("Load image"), std::string::npos) << name;
  }
  EXPECT_EQ(Images()->GetNumObjects(), made);
  EXPECT_GT(made, before);
}

TEST_F(ImageFilesTest, FailedWritesLeaveTheOldFile)
{
  const int rgb = Make(3, 5, 3, Pattern);
  for (const char* name : {"old.png", "old.tif"}) {
    WriteAll(File(name), "previous contents");
    SCOPED_TRACE(name);
    EXPECT_FALSE(Save(12345, File(name)));  // unknown image
    EXPECT_EQ(ReadAll(File(name)), "previous contents");
  }
  // Refused extension: nothing written at all.
  EXPECT_FALSE(Save(rgb, File("picture.svg")));
  EXPECT_FALSE(fs::exists(File("picture.svg")));
  // A folder that cannot hold the file (a regular file stands in its way).
  WriteAll(File("blocker"), "x");
  EXPECT_FALSE(Save(rgb, File("blocker") / "picture.png"));
  // The grey TIFF writers refuse a 3-channel image and an unknown one.
  for (int type : {kTiff8, kTiff16, kTiffFloat}) {
    EXPECT_FALSE(Export(type, rgb, File("old.tif"))) << type;
    EXPECT_FALSE(Export(type, 12345, File("old.tif"))) << type;
    EXPECT_EQ(ReadAll(File("old.tif")), "previous contents");
  }
  // A disk that fills up in the middle of a write.
  const int noisy = Make(4, 64, 64, [](int x, int y) { return Rgba(x * 97 % 251, y * 89 % 241, (x ^ y) * 13 % 256, 255); });
  {
    FileSizeLimit full(200);
    EXPECT_FALSE(Save(noisy, File("old.png")));
    EXPECT_FALSE(Export(kTiffFloat, noisy, File("old.tif")));
  }
  EXPECT_EQ(ReadAll(File("old.png")), "previous contents");
  EXPECT_EQ(ReadAll(File("old.tif")), "previous contents");
  // No temporary file is left behind.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(host_.Folder()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"old.png", "old.tif", "blocker"}));
}

// What libtiff reads back from a grey TIFF.
struct TiffRead {
  uint32_t width = 0, height = 0;
  uint16_t samples = 0, bits = 0, format = 0, photometric = 0, orientation = 0, minValue = 0, maxValue = 0,
           planar = 0;
  std::string software;
  std::vector<std::vector<double>> rows;
};

TiffRead ReadTiff(const fs::path& path)
{
  TiffRead read;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif)
    return read;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &read.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &read.height);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &read.samples);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &read.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &read.format);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &read.photometric);
  TIFFGetField(tif, TIFFTAG_ORIENTATION, &read.orientation);
  TIFFGetField(tif, TIFFTAG_MINSAMPLEVALUE, &read.minValue);
  TIFFGetField(tif, TIFFTAG_MAXSAMPLEVALUE, &read.maxValue);
  TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &read.planar);
  char* software = nullptr;
  if (TIFFGetField(tif, TIFFTAG_SOFTWARE, &software) && software)
    read.software = software;
  std::vector<unsigned char> line(size_t(TIFFScanlineSize(tif)));
  for (uint32_t r = 0; r < read.height; ++r) {
    if (TIFFReadScanline(tif, line.data(), r, 0) < 0)
      break;
    std::vector<double> row;
    for (uint32_t x = 0; x < read.width; ++x) {
      if (read.bits == 8)
        row.push_back(line[x]);
      else if (read.bits == 16)
        row.push_back(reinterpret_cast<const uint16_t*>(line.data())[x]);
      else
        row.push_back(reinterpret_cast<const float*>(line.data())[x]);
    }
    read.rows.push_back(row);
  }
  TIFFClose(tif);
  return read;
}

TEST_F(ImageFilesTest, GreyTiffsHoldTheWordsTopRowFirst)
{
  // 5 x 3: row y, column x holds 100 y + 60 x - 70, so negatives, values
  // above 255 and -1 (the pick background) at (1, 0) all occur.
  const int ints = Images()->CreateImage(4, 5, 3);
  const int floats = Images()->CreateImage(4, 5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      Image(ints)->SetPixelInt(x, y, x == 1 && y == 0 ? -1 : 100 * y + 60 * x - 70);
      Image(floats)->SetPixelFloat(x, y, -1.5f + float(x) * 0.25f + float(y));
    }
  Image(floats)->SetFloatMode(true);
  const struct {
    int type, id;
    uint16_t bits, format;
    std::function<double(int, int)> expected;
  } rows[] = {
      {kTiff8, ints, 8, SAMPLEFORMAT_UINT,
       [](int x, int y) { return x == 1 && y == 0 ? 0.0 : std::clamp(100 * y + 60 * x - 70, 0, 255); }},
      {kTiff16, ints, 16, SAMPLEFORMAT_UINT,
       [](int x, int y) { return x == 1 && y == 0 ? 0.0 : std::clamp(100 * y + 60 * x - 70, 0, 65535); }},
      {kTiffFloat, floats, 32, SAMPLEFORMAT_IEEEFP,
       [](int x, int y) { return -1.5 + x * 0.25 + y; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    const fs::path path = File("grey" + std::to_string(row.type) + ".tif");
    ASSERT_TRUE(Export(row.type, row.id, path));
    const TiffRead read = ReadTiff(path);
    EXPECT_EQ(read.width, 5u);
    EXPECT_EQ(read.height, 3u);
    EXPECT_EQ(read.samples, 1);
    EXPECT_EQ(read.bits, row.bits);
    EXPECT_EQ(read.format, row.format);
    EXPECT_EQ(read.photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_EQ(read.orientation, ORIENTATION_TOPLEFT);
    EXPECT_EQ(read.minValue, 0);
    EXPECT_EQ(read.maxValue, 65535);  // all three, as files of this system always declared
    EXPECT_EQ(read.planar, PLANARCONFIG_CONTIG);
    EXPECT_FALSE(read.software.empty());
    ASSERT_EQ(read.rows.size(), 3u);
    for (int r = 0; r < 3; ++r)
      for (int x = 0; x < 5; ++x)
        EXPECT_FLOAT_EQ(read.rows[r][x], row.expected(x, 2 - r)) << "TIFF row " << r << " column " << x;
  }
  // The handlers write only.
  const int images = Images()->GetNumObjects();
  for (int type : {kTiff8, kTiff16, kTiffFloat})
    EXPECT_FALSE(host_.ImportSucceeded(FileIOHost::Request(File("grey61441.tif"), type))) << type;
  EXPECT_EQ(Images()->GetNumObjects(), images);
}

TEST_F(ImageFilesTest, ImageFileHandlerImportsAndExports)
{
  const int id = Make(4, 6, 5, Pattern);
  ASSERT_TRUE(Export(kImageFile, id, File("export.png")));
  EXPECT_FALSE(Export(kImageFile, 12345, File("unknown.png")));
  EXPECT_FALSE(fs::exists(File("unknown.png")));

  const int before = Images()->GetNumObjects();
  twImportExportData request = FileIOHost::Request(File("export.png"), kImageFile);
  request.imageToGrey = 1;
  EXPECT_TRUE(host_.ImportSucceeded(request));
  ASSERT_EQ(Images()->GetNumObjects(), before + 1);
  const int grey = Images()->FindImageByPath(File("export.png").wstring().c_str());
  ASSERT_NE(grey, -1);
  const uint32_t c = Pixel(grey, 2, 3);
  EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
  EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF);

  // An unreadable file: the import fails and makes nothing.
  WriteAll(File("broken.tif"), "II*\0garbage");
  EXPECT_FALSE(host_.ImportSucceeded(FileIOHost::Request(File("broken.tif"), kImageFile)));
  EXPECT_EQ(Images()->GetNumObjects(), before + 1);
  // The extension map sends TIFF files to this handler.
  ASSERT_TRUE(Save(id, File("by-extension.TIF")));
  EXPECT_TRUE(host_.ImportSucceeded(FileIOHost::Request(File("by-extension.TIF"))));
  EXPECT_NE(Images()->FindImageByPath(File("by-extension.TIF").wstring().c_str()), -1);
}

TEST_F(ImageFilesTest, HeightGridSpansTheImage)
{
  // 200 x 100: white on the left half, black on the right.
  ASSERT_TRUE(Save(Make(4, 200, 100, [](int x, int) { return x < 100 ? Rgba(255, 255, 255, 255) : Rgba(0, 0, 0, 255); }),
                   File("grid.png")));
  twImportExportData request = FileIOHost::Request(File("grid.png"), kImageFile);
  request.imageAsHeightGrid = 1;
  request.gridColumns = 2;
  request.gridRows = 2;
  request.gridSize = 1000.0f;
  request.gridHeight = 50.0f;
  const int meshes = host_.MeshCount();
  ASSERT_TRUE(host_.ImportSucceeded(request));
  ASSERT_EQ(host_.MeshCount(), meshes + 1);
  twSurfaceMgr* surfaces = host_.Meshes();
  twTriMesh* mesh = nullptr;
  for (int index = 0; index < 64 && !mesh; ++index)
    mesh = surfaces->FindMesh(index);
  ASSERT_NE(mesh, nullptr);
  const int image = Images()->FindImageByPath(File("grid.png").wstring().c_str());
  EXPECT_EQ(mesh->GetAppearance()->GetTextureId(0), image);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  std::set<std::vector<float>> corners;
  for (int i = 0; i < vertices->GetNumElements(); ++i) {
    const twVec3f* p = vertices->GetPoint(i);
    corners.insert({p->x, p->y, p->z});
  }
  // The left column samples white, the right black.
  EXPECT_EQ(corners, (std::set<std::vector<float>>{
                         {0, 0, 50}, {1000, 0, 0}, {0, 500, 50}, {1000, 500, 0}}));
  EXPECT_GT(mesh->GetTriSet() ? 1 : 0, 0);

  // Grids outside 2..65535 columns and rows, or too many points, are
  // refused before the file is read: nothing is made.
  const int images = Images()->GetNumObjects();
  for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{{1, 10}, {10, 0}, {65536, 2}, {-5, 5}, {65535, 65535}}) {
    request.gridColumns = columns;
    request.gridRows = rows;
    EXPECT_FALSE(host_.ImportSucceeded(request)) << columns << " x " << rows;
  }
  EXPECT_EQ(host_.MeshCount(), meshes + 1);
  EXPECT_EQ(Images()->GetNumObjects(), images);
}

TEST_F(ImageFilesTest, FiltersWorkOnTheBytesAndLeaveThemOpaque)
{
  // LevelImage(10, 240) maps 10, 125 and 240 to 0, 128 and 255 (the
  // points in byte units, whatever the library's quantum).
  const int levels = Make(4, 3, 1, [](int x, int) {
    const int v = x == 0 ? 10 : x == 1 ? 125 : 240;
    return Rgba(v, v, v, 7);
  });
  EXPECT_NE(Images()->LevelImage(levels, 10, 240), -1);
  EXPECT_EQ(Pixel(levels, 0, 0), Rgba(0, 0, 0, 255));
  EXPECT_EQ(Pixel(levels, 1, 0), Rgba(128, 128, 128, 255));
  EXPECT_EQ(Pixel(levels, 2, 0), Rgba(255, 255, 255, 255));

  // Equalising two grey levels, half the pixels each, maps them to their
  // share of the histogram: 100 to one half, 110 to white.
  const int equal = Make(3, 4, 4, [](int x, int) { return x < 2 ? Rgba(100, 100, 100, 255) : Rgba(110, 110, 110, 255); });
  EXPECT_EQ(Images()->EqualizeImage(equal), equal);
  EXPECT_NEAR(int(Pixel(equal, 0, 0) & 0xFF), 128, 1);
  EXPECT_EQ(Pixel(equal, 3, 0), Rgba(255, 255, 255, 255));

  // The identity kernel keeps every colour; an even or missing kernel is
  // refused and changes nothing.
  const int convolved = Make(4, 5, 4, Pattern);
  const double identity[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(Images()->ConvolveImage(convolved, 3, identity), convolved);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(Pixel(convolved, x, y), Pattern(x, y) | 0xFF000000u) << x << "," << y;
  const int untouched = Make(4, 5, 4, Pattern);
  EXPECT_EQ(Images()->ConvolveImage(untouched, 2, identity), -1);
  EXPECT_EQ(Images()->ConvolveImage(untouched, 3, nullptr), -1);
  EXPECT_EQ(Pixel(untouched, 1, 1), Pattern(1, 1));

  // Flips: vertical swaps rows, horizontal swaps columns.
  const int flipped = Make(4, 5, 4, Pattern);
  EXPECT_EQ(Images()->FlipImage(flipped, true), flipped);
  EXPECT_EQ(Pixel(flipped, 2, 0), Pattern(2, 3) | 0xFF000000u);
  EXPECT_EQ(Images()->FlipImage(flipped, false), flipped);
  EXPECT_EQ(Pixel(flipped, 0, 0), Pattern(4, 3) | 0xFF000000u);

  // Unsharp masking a float image works on its grey bytes and leaves it
  // in float mode; a flat image stays flat.
  const int flat = Images()->CreateImage(4, 8, 8);
  Image(flat)->FillFloat(0.5f);
  Image(flat)->SetFloatMode(true);
  EXPECT_EQ(Images()->UnsharpMaskImage(flat, 1.0f, 0.5f, 1.0f, 0.0f), flat);
  EXPECT_TRUE(Image(flat)->IsFloatMode());
  EXPECT_NEAR(Image(flat)->GetPixelFloat(4, 4), 0.5f, 0.01f);

  // Unknown images: -1, nothing else happens.
  EXPECT_EQ(Images()->FlipImage(12345, true), -1);
  EXPECT_EQ(Images()->EqualizeImage(12345), -1);
  EXPECT_EQ(Images()->LevelImage(12345, 10, 240), -1);
  EXPECT_EQ(Images()->ConvolveImage(12345, 3, identity), -1);
  EXPECT_EQ(Images()->UnsharpMaskImage(12345, 1, 1, 1, 0), -1);
}

TEST_F(ImageFilesTest, DrawTextDrawsTheTextAsItStands)
{
  // A file that an "@" in the text would read, if anything read it.
  WriteAll(File("secret.txt"), "W");
  const std::string secret = "@" + File("secret.txt").string();
  struct Drawn {
    std::string text;
    std::vector<unsigned char> bytes;
    int lit = 0;
  };
  std::vector<Drawn> drawn;
  for (const std::string& text : {std::string("W"), secret, std::string("%w %h"), std::string("120 60"),
                                   std::string("a\\\"b'c"), std::string()}) {
    const int id = Make(4, 120, 60, [](int, int) { return Rgba(9, 9, 9, 9); });
    Image(id)->DrawText("DejaVu Sans", 20.0f, Rgba(255, 0, 0, 0), 5, 40, text.c_str());
    Drawn d{text, {}, 0};
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x) {
        const uint32_t c = Pixel(id, x, y);
        ASSERT_EQ(c >> 24, 255u);
        ASSERT_EQ((c >> 8) & 0xFF, 0u);  // red text on black: no green anywhere
        d.lit += (c & 0xFF) > 128;
        d.bytes.push_back(c & 0xFF);
      }
    drawn.push_back(d);
  }
  EXPECT_GT(drawn[0].lit, 20);               // "W" is drawn
  EXPECT_NE(drawn[1].bytes, drawn[0].bytes);  // the "@" text is not the file's
  EXPECT_GT(drawn[1].lit, drawn[0].lit);
  EXPECT_NE(drawn[2].bytes, drawn[3].bytes);  // "%w %h" is not the image's size
  EXPECT_GT(drawn[4].lit, 20);               // quotes and backslash drawn
  EXPECT_EQ(drawn[5].lit, 0);                // no text: black
  // The text is near the baseline at y = 40 from the top: rows of the image
  // (bottom up) 20 and above hold it, row 5 does not.
  int top = 0, bottom = 0;
  for (int x = 0; x < 120; ++x) {
    top += drawn[0].bytes[size_t(30) * 120 + x] > 128;
    bottom += drawn[0].bytes[size_t(5) * 120 + x] > 128;
  }
  EXPECT_GT(top, 0);
  EXPECT_EQ(bottom, 0);
}

// The fuzz target's corpus and the inputs it once broke the reader with.
TEST(ImageFuzzReplayTest, CorpusAndRegressionsHold)
{
  int replayed = 0;
  for (const char* folder : {TW_IMAGE_FUZZ_DIR "/corpus", TW_IMAGE_FUZZ_DIR "/regressions"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().filename() == ".gitkeep")
        continue;
      EXPECT_EQ(ImageFuzzCheck::Run(ReadAll(entry.path())), "") << entry.path();
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace

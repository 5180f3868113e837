// Baking maps as a script of the command library does it, on the real
// kernel with the real modules: import a sphere, select it, give it
// texture coordinates by the spherical projection and bake its normal and
// UV-layout maps into a folder; the maps are read back from the files.

#include "KernelCommandTest.h"
#include "SphereStl.h"
#include "twApi.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twPointSet.h"
#include "twTaskApi.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace BakeCommandsKernelTestDetail {

constexpr int kMeshSelectionTool = 0x3000;
constexpr double kPi = 3.14159265358979323846;

struct Rgba {
  int width = 0, height = 0;
  std::vector<uint32_t> words;  // libtiff's ABGR, bottom row first
};

Rgba ReadTiff(const std::string& path)
{
  Rgba out;
  // The image module's coder points libtiff's process-wide handlers at
  // records of its own: this reader reports nothing through them.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff)
    return out;
  uint32_t w = 0, h = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
  out.words.resize(size_t(w) * h);
  if (TIFFReadRGBAImage(tiff, w, h, out.words.data(), 0)) {
    out.width = int(w);
    out.height = int(h);
  }
  TIFFClose(tiff);
  return out;
}

}  // namespace BakeCommandsKernelTestDetail

using namespace BakeCommandsKernelTestDetail;

class BakeCommandsKernelTest : public KernelCommandTest {
protected:
  BakeCommandsKernelTest()
      : KernelCommandTest({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                           {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                           {TW_STL_PLUGIN, "FileIO/twStlFileIO.so"},
                           {TW_ANALYTIC_PLUGIN, "Plugins/twAnalyticSurfaceMgr.so"},
                           {TW_MESH_PLUGIN, "Plugins/twMesh.so"},
                           {TW_ADV_MESH_PLUGIN, "Plugins/twAdvMesh.so"},
                           {TW_IMAGEMGR_PLUGIN, "Plugins/twImageMgr.so"}},
                          160, 120)
  {
  }
};

TEST_F(BakeCommandsKernelTest, ASphereGetsANormalMapAndItsUVLayout)
{
  ASSERT_TRUE(ImportText("ball.stl", SphereStl(32, 64)));
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  int index = -1;
  ASSERT_TRUE(meshes->GetFirstObjectIndex(&index));
  meshes->SelectObject(index, false);
  ASSERT_TRUE(twApi_SetTool(kMeshSelectionTool) == 1 || twApi_GetCurrentToolID() == kMeshSelectionTool);
  ASSERT_TRUE(doCreateTextureUVOnSelectedMeshSphericalProjection());
  twTriMesh* mesh = meshes->GetMesh(index);
  ASSERT_NE(mesh, nullptr);
  ASSERT_TRUE(mesh->GetPointSetSlot(0)->HasAttribute(474)) << "the projection gives the vertices texture coordinates";

  char pattern[] = "/tmp/twBakeFlowXXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::wstring wide(folder.begin(), folder.end());
  ASSERT_TRUE(setTextureMapImageBasePath(wide.c_str()));
  ASSERT_TRUE(setTextureMapImageBaseName(L"ball"));
  ASSERT_TRUE(setTextureMapWidht(256));
  ASSERT_TRUE(setTextureMapHeight(128));
  ASSERT_TRUE(setTextureMapCompositeColorMap(false));
  ASSERT_TRUE(setTextureMapGlobalNormalMap(true));
  ASSERT_TRUE(setTextureMapUVLayoutMap(true));
  ASSERT_TRUE(doCreateTextureMapOnMesh());

  const std::string stem = folder + "/ball";
  const Rgba normals = ReadTiff(stem + "_normal_" + std::to_string(index) + ".tif");
  const Rgba layout = ReadTiff(stem + "_edge_" + std::to_string(index) + ".tif");
  if (normals.width == 0 || layout.width == 0)
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      ADD_FAILURE() << "written: " << entry.path().filename();
  ASSERT_EQ(normals.width, 256);
  ASSERT_EQ(normals.height, 128);
  ASSERT_EQ(layout.width, 256);
  ASSERT_EQ(layout.height, 128);
  if (const char* keep = std::getenv("TW_KEEP_BAKE"))
    std::filesystem::copy(folder, keep, std::filesystem::copy_options::recursive |
                                            std::filesystem::copy_options::overwrite_existing);

  // On a unit sphere the normal is the position: every drawn pixel holds a
  // unit vector, and together they point every way.
  size_t drawn = 0, unit = 0;
  double sum[3] = {0, 0, 0};
  for (const uint32_t word : normals.words) {
    if (TIFFGetA(word) == 0)
      continue;
    ++drawn;
    const double n[3] = {TIFFGetR(word) / 127.5 - 1.0, TIFFGetG(word) / 127.5 - 1.0, TIFFGetB(word) / 127.5 - 1.0};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    unit += std::fabs(length - 1.0) < 0.03;
    for (int k = 0; k < 3; ++k)
      sum[k] += n[k];
  }
  EXPECT_GT(drawn, normals.words.size() * 9 / 10) << "the spherical layout covers the map";
  EXPECT_GT(unit, drawn * 99 / 100);
  for (int k = 0; k < 3; ++k)
    EXPECT_LT(std::fabs(sum[k]) / double(drawn), 0.1) << "component " << k;

  // The layout map: white span ends, black inside.
  size_t white = 0, black = 0;
  for (const uint32_t word : layout.words) {
    if (TIFFGetA(word) == 0)
      continue;
    white += TIFFGetR(word) == 255 && TIFFGetG(word) == 255 && TIFFGetB(word) == 255;
    black += TIFFGetR(word) == 0 && TIFFGetG(word) == 0 && TIFFGetB(word) == 0;
  }
  EXPECT_GT(white, 0u);
  EXPECT_GT(black, 0u);
  EXPECT_GT(white + black, layout.words.size() * 9 / 10) << "every drawn pixel is a span end or inside";
  std::filesystem::remove_all(folder);
}

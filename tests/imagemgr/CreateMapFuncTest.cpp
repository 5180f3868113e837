// The two map functors of the plain-mesh bake on the real kernel with the
// built twImageMgr: the files they leave in a scratch folder, the images
// they keep or delete, the statistics file, and a folder that cannot be
// written.

#include "MeshMapMakerFixture.h"

#include "theCreateDisplacementMapFunc.h"
#include "theCreateMapFunc.h"
#include "twAppearance.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace MeshMapMakerFixtureDetail;

namespace CreateMapFuncTestDetail {

// A set sorts the names, so tests can compare them without regard to the order in which the folder
// lists them.
std::set<std::string> FilesIn(const std::string& folder)
{
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A file that cannot be opened gives no lines, so callers check the number before they index.
std::vector<std::string> Lines(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

// The smallest and largest sample of a one-channel TIFF of 8 or 16 bits.
std::pair<unsigned, unsigned> SampleRange(const fs::path& path)
{
  // A file that cannot be opened gives {1, 0}, a low above the high, which the tests' lower bounds
  // and their low-below-high checks both reject.
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif)
    return {1, 0};
  uint32_t width = 0, height = 0;
  uint16_t bits = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  std::vector<unsigned char> row(TIFFScanlineSize(tif));
  unsigned low = ~0u, high = 0;
  for (uint32_t y = 0; y < height; ++y) {
    TIFFReadScanline(tif, row.data(), y, 0);
    for (uint32_t x = 0; x < width; ++x) {
      // libtiff hands 16-bit samples over in the machine's byte order, so they are read in place
      // as uint16_t and x counts samples, not bytes.
      unsigned value = bits == 16 ? reinterpret_cast<uint16_t*>(row.data())[x] : row[x];
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  TIFFClose(tif);
  return {low, high};
}

}  // namespace CreateMapFuncTestDetail

using namespace CreateMapFuncTestDetail;

// A map other than the colour map lives on only as a file: after Apply the image count is what it
// was and the mesh has no texture bound for 474.
TEST_F(MeshMapMakerFixture, MapsOtherThanColourAreWrittenAndDeleted)
{
  twTriMesh* mesh = Grid(3, 16);
  AddVertexUVs(mesh, 474);
  mesh->GetPointSetSlot(0)->CreateAttribute(58);
  const twVec3f up(0.0f, 0.0f, 1.0f);
  for (int v = 0; v < mesh->GetPointSetSlot(0)->GetNumElements(); ++v)
    mesh->GetPointSetSlot(0)->SetNormal(v, &up);
  // Counted after the mesh is ready, so a difference can only come from the two bakes.
  const int before = ImageCount();

  // File names are the prefix, Apply's argument and .tif: m_normal_ with 3 becomes m_normal_3.tif.
  // Apply takes the number its grid was made with.
  for (const auto& [mode, prefix] : std::vector<std::pair<int, std::string>>{{15, "m_normal_"}, {49, "m_edge_"}}) {
    theCreateMapFunc map;
    map.app = App();
    map.mode = mode;
    map.width = map.height = 16;
    map.folder = Folder();
    map.prefix = prefix;
    map.Apply(3);
    EXPECT_FALSE(map.failed) << mode;
  }
  EXPECT_EQ(FilesIn(Folder()), (std::set<std::string>{"m_normal_3.tif", "m_edge_3.tif"}));
  EXPECT_EQ(ImageCount(), before);
  EXPECT_EQ(mesh->GetPointSetSlot(0)->GetLayerTextureId(474), -1) << "a deleted map is bound to nothing";
}

TEST_F(MeshMapMakerFixture, TheColourMapStaysAsTheMeshTexture)
{
  twTriMesh* mesh = Grid(2, 16);
  AddVertexUVs(mesh, 474);
  Paint(mesh, 33, 0xFF204060u);
  // Raised here so that the false expected at the end shows a change made during the bake, not the
  // flag's starting value.
  App()->SetBooleanFlag(0x10149, true, false);
  theCreateMapFunc map;
  map.app = App();
  map.mode = 0;
  map.width = map.height = 16;
  map.folder = Folder();
  map.prefix = "m_color_";
  map.Apply(2);
  EXPECT_FALSE(map.failed);
  const int id = mesh->GetAppearance()->GetTextureId(0);
  ASSERT_NE(id, -1);
  EXPECT_EQ(std::wstring(Images()->GetImage(id)->GetName()), L"m_color_2");
  EXPECT_EQ(std::wstring(Images()->GetImage(id)->GetAnnotation()), L"m_color_2");
  EXPECT_FALSE(App()->GetBooleanFlag(0x10149));
  EXPECT_TRUE(fs::exists(fs::path(Folder()) / "m_color_2.tif"));
}

TEST_F(MeshMapMakerFixture, ATextureTheColourMapDidNotReplaceStays)
{
  // The mesh shows an image of the user's as texture 0, bound to none of
  // its UV sets; its colour map comes from the vertex colours.
  twTriMesh* mesh = Grid(2, 16);
  AddVertexUVs(mesh, 474);
  Paint(mesh, 33, 0xFF204060u);
  const int photo = Solid(8, 8, 0xFF112233u);
  mesh->GetAppearance()->SetTextureId(0, photo);
  theCreateMapFunc map;
  map.app = App();
  map.mode = 0;
  map.width = map.height = 16;
  map.folder = Folder();
  map.prefix = "m_color_";
  map.Apply(2);
  // Three results are told apart: -1 means no texture, photo means the bake did not bind its map,
  // and any other id is the new map.
  const int baked = mesh->GetAppearance()->GetTextureId(0);
  ASSERT_NE(baked, -1);
  EXPECT_NE(baked, photo);
  EXPECT_TRUE(Images()->HasImage(photo)) << "the user's image is no map of an earlier bake";
}

TEST_F(MeshMapMakerFixture, DisplacementMapsAndTheirStatistics)
{
  // Fine enough for the functor's UV length limit of 0.1.
  twTriMesh* mesh = Grid(4, 16);
  AddCornerUVs(mesh, SetB);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // The ramp is 2x - 1: x = 0.25 gives -0.5, so half of the grid lies below zero and a signed map
  // can be told from a normalised one.
  vertices->CreateAttribute(50);
  // Values -1 .. 1 across the grid.
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    vertices->SetValueFloat(50, v, 2.0f * vertices->GetPoint(v)->x - 1.0f);
  App()->SetFloatFlag(0x4400D, 0.0f, false);

  theCreateDisplacementMapFunc displacement;
  displacement.app = App();
  displacement.floatMap = displacement.map16Bit = displacement.map8Bit = true;
  displacement.width = displacement.height = 32;
  displacement.folder = Folder();
  displacement.prefix = "m_disp_";
  displacement.Apply(4);
  EXPECT_FALSE(displacement.failed);
  EXPECT_EQ(FilesIn(Folder()), (std::set<std::string>{"m_disp_4.info", "m_disp_4_16bit.tif", "m_disp_4_8bit.tif",
                                                       "m_disp_4_float.tif"}));
  const std::vector<std::string> info = Lines(fs::path(Folder()) / "m_disp_4.info");
  ASSERT_GE(info.size(), 7u);
  EXPECT_EQ(info[2], "Displacement map info");
  // rfind with position 0 can only match at the start, so this tests the label and leaves the
  // number after it open.
  EXPECT_EQ(info[3].rfind("Displacement num valid pixel ", 0), 0u) << info[3];
  EXPECT_EQ(info[6].rfind("Displacement clamping value ", 0), 0u) << info[6];

  // The encodings keep to the upper half of their range.
  const auto range16 = SampleRange(fs::path(Folder()) / "m_disp_4_16bit.tif");
  // 32768 is half of 65536. The second check rules out a flat image, which could meet the bound
  // with a single grey.
  EXPECT_GE(range16.first, 32768u);
  EXPECT_GT(range16.second, range16.first);
  const auto range8 = SampleRange(fs::path(Folder()) / "m_disp_4_8bit.tif");
  EXPECT_GE(range8.first, 128u);
  EXPECT_GT(range8.second, range8.first);

  // The float map itself stays in the image manager, not normalised.
  int kept = -1;
  // Image ids are probed from 0 to 63; a map with a higher id would go unnoticed and fail the
  // ASSERT below. With several matches the last one is kept.
  for (int id = 0; id < 64; ++id)
    if (Images()->HasImage(id) && std::wstring(Images()->GetImage(id)->GetName()) == L"m_disp_4")
      kept = id;
  ASSERT_NE(kept, -1);
  const std::vector<float> values = Floats(kept);
  // The bounds lie a little inside the painted -1 and 1; a map scaled to 0 .. 1 would have no
  // value below -0.9.
  EXPECT_LT(*std::min_element(values.begin(), values.end()), -0.9f);
  EXPECT_GT(*std::max_element(values.begin(), values.end()), 0.9f);
}

TEST_F(MeshMapMakerFixture, AnUnwritableFolderFailsTheFunctors)
{
  if (geteuid() == 0)
    GTEST_SKIP() << "root writes into any folder";
  twTriMesh* mesh = Grid(1, 2);
  AddVertexUVs(mesh, 474);
  Paint(mesh, 33, 0xFFFFFFFFu);
  // Without the write bit the folder can be listed and entered but takes no new file.
  fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec);
  theCreateMapFunc map;
  map.app = App();
  map.mode = 0;
  map.width = map.height = 8;
  map.folder = Folder();
  map.prefix = "x_";
  map.Apply(1);
  EXPECT_TRUE(map.failed);
  // Restored so that the folder can be emptied again; the check above is an EXPECT, so this runs
  // even when it fails.
  fs::permissions(Folder(), fs::perms::owner_all);
}

TEST_F(MeshMapMakerFixture, AFolderThatDoesNotExistFailsTheFunctors)
{
  twTriMesh* mesh = Grid(1, 2);
  AddCornerUVs(mesh, SetB);
  mesh->GetPointSetSlot(0)->CreateAttribute(50);
  Paint(mesh, 33, 0xFFFFFFFFu);
  // Only a path: the test never makes the folder, and the last check sees to it that neither
  // functor does.
  const std::string missing = Folder() + "/missing";

  theCreateMapFunc map;
  map.app = App();
  map.mode = 0;
  map.width = map.height = 8;
  map.folder = missing;
  map.prefix = "x_";
  map.Apply(1);
  EXPECT_TRUE(map.failed);
  EXPECT_NE(mesh->GetAppearance()->GetTextureId(0), -1) << "the map is made all the same";

  theCreateDisplacementMapFunc displacement;
  displacement.app = App();
  displacement.floatMap = true;
  displacement.width = displacement.height = 8;
  displacement.folder = missing;
  displacement.prefix = "d_";
  displacement.Apply(1);
  EXPECT_TRUE(displacement.failed);
  EXPECT_FALSE(fs::exists(missing));
}

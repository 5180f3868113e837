// The kernel's users of images without a view, on the real twKernel and
// twImageMgr modules: a textured mesh with a colour layer and a layer of
// the second family saved with its side files and opened by a fresh
// kernel; appearances that share an image; and the colours picked at
// surface points, which must be the image's own samples.

#include "ConstrainedPoint.h"
#include "FileIOHost.h"
#include "tw2DImageMgr.h"
#include "twAppImpl.h"
#include "twAppearance.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kLayer = 3;               // colour layer 3: UVs 355, weights 416
constexpr int kSecondLayer = 2;         // second family layer 2: UVs 476
constexpr float kValueScale = 2.5f;

// A picture whose every pixel differs, so that a flipped or shifted copy
// never matches.
std::vector<uint32_t> Pattern(int width, int height, uint32_t seed)
{
  // The size_t cast makes the product 64-bit before it is used as a length.
  std::vector<uint32_t> words(size_t(width) * height);
  // The multiplier is odd, so i times it differs modulo 2^24 for each i below 2^24, and the seed
  // term only shifts all the values alike: no two pixels of one picture share a colour. With seed
  // 1, pixel 0 is 7919, giving the word 0xFF001EEF; the top byte is 0xFF throughout.
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = 0xFF000000u | ((seed * 7919u + uint32_t(i) * 2654435761u) & 0xFFFFFFu);
  return words;
}

// Returns the new image's id, or -1 when the image cannot be created or fetched. Callers that go
// on to dereference the image check for -1 first.
int MakeImage(tw2DImageMgr* images, int width, int height, uint32_t seed, const wchar_t* name)
{
  const int id = images->CreateImage(4, width, height);
  twImage* image = id == -1 ? nullptr : images->GetImage(id);
  if (!image)
    return -1;
  const std::vector<uint32_t> words = Pattern(width, height, seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image->SetPixel32(x, y, words[size_t(y) * width + x]);
  images->SetObjectName(id, name);
  return id;
}

// Reads the pixels row by row from y = 0. The size is not part of the result, so a 2 x 3 and a 3 x
// 2 image holding the same sequence of words would compare equal.
std::vector<uint32_t> WordsOf(twImage* image)
{
  std::vector<uint32_t> words;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      // Zeroed for each pixel, so a read that writes nothing gives 0 and not the word of the pixel
      // before it.
      uint32_t rgba = 0;
      image->GetPixelRGBA(&rgba, x, y, false);
      words.push_back(rgba);
    }
  return words;
}

// Each test gets its own kernel. The start is kept apart from SetUp so that a test can drop its
// host and start a second one halfway through.
class ImageUsersModelTest : public ::testing::Test {
protected:
  void SetUp() override { Start(); }

  // Returns void because the ASSERT macros leave the enclosing function with a plain return.
  void Start()
  {
    host_ = std::make_unique<FileIOHost>(std::vector<std::string>{}, std::vector<std::string>{TW_IMAGEMGR_PLUGIN});
    ASSERT_TRUE(host_->Started());
    images_ = host_->Database()->Get2DImageMgr();
    ASSERT_NE(images_, nullptr);
  }

  // The index is the number the tests use later to find the mesh again, as in GetMesh(1),
  // DeleteObject(4, false) or meshId = 1.
  twTriMesh* Cube(int index) { return host_->AddCube(index); }

  std::unique_ptr<FileIOHost> host_;
  // Borrowed from the host's database: it is stale once host_ is reset, until Start fetches it
  // again.
  tw2DImageMgr* images_ = nullptr;
};

TEST_F(ImageUsersModelTest, ATexturedMeshWithLayersReopensInAFreshKernel)
{
  {
    // The side files are TIFF files written by the image module's file
    // layer: without it there is nothing to reopen.
    const int probe = images_->CreateImage(4, 1, 1);
    int id = probe, unused = 0;
    const fs::path file = host_->Folder() / "probe.tif";
    const bool writes = images_->Save(file.wstring().c_str(), nullptr, 0x1C000000, 0xF000, &id, &unused, &unused, 0,
                                      0, false) &&
                        fs::exists(file);
    // The probe image and its file go before the outcome is judged, so neither is around when the
    // model is saved.
    images_->DeleteObject(probe, false);
    fs::remove(file);
    if (!writes)
      GTEST_SKIP() << "the image module writes no TIFF files";
  }
  twTriMesh* cube = Cube(1);
  twPointSet* vertices = cube->GetPointSetSlot(0);
  const int n = vertices->GetNumElements();
  const int material = MakeImage(images_, 5, 3, 1, L"material");
  const int layer = MakeImage(images_, 4, 6, 2, L"layer");
  const int second = MakeImage(images_, 3, 2, 3, L"second");
  ASSERT_NE(material, -1);
  ASSERT_NE(layer, -1);
  ASSERT_NE(second, -1);
  // Expected words are read back through WordsOf and not taken from Pattern, so both sides of the
  // later comparison pass through the same reader. They are plain copies and outlive the first
  // host.
  const std::vector<uint32_t> materialWords = WordsOf(images_->GetImage(material));
  const std::vector<uint32_t> layerWords = WordsOf(images_->GetImage(layer));
  const std::vector<uint32_t> secondWords = WordsOf(images_->GetImage(second));

  cube->GetAppearance()->SetTextureId(0, material);
  vertices->CreateAttribute(352);
  vertices->CreateAttribute(352 + kLayer);
  vertices->CreateAttribute(413 + kLayer);
  vertices->CreateAttribute(474 + kSecondLayer);
  for (int v = 0; v < n; ++v) {
    vertices->SetValueVec2f(352, v, twVec2f(0.1f * v, 0.05f * v));
    vertices->SetValueVec2f(352 + kLayer, v, twVec2f(0.02f * v, 0.11f * v));
    // The weights differ from vertex to vertex and fit a byte up to v = 8 (240); a ninth step
    // would wrap 270 to 14.
    vertices->GetAttributeArrayUChar(413 + kLayer)[v] = static_cast<unsigned char>(30 * v);
    vertices->SetValueVec2f(474 + kSecondLayer, v, twVec2f(0.07f * v, 0.03f * v));
  }
  vertices->SetLayerTextureId(352 + kLayer, layer);
  vertices->SetLayerAuxId(352 + kLayer, 77);
  vertices->SetLayerTextureId(474 + kSecondLayer, second);
  images_->GetImage(layer)->SetValueScale(kValueScale);

  const fs::path folder = host_->Folder() / "model";
  fs::create_directories(folder);
  const fs::path model = folder / "textured.twf";
  ASSERT_TRUE(host_->App().SaveUnicodeFile(model.wstring().c_str()));
  ASSERT_TRUE(fs::exists(model));
  // The side files are named after the images, beside the model.
  for (const char* name : {"material.tif", "layer.tif", "second.tif"})
    EXPECT_TRUE(fs::exists(folder / name)) << name;

  // The model moves: the side files are found beside it, wherever it is.
  const fs::path moved = host_->Folder() / "moved";
  fs::rename(folder, moved);
  // Kept outside the host's root, which goes with the host.
  const fs::path scratch = fs::temp_directory_path() / ("twImageUsersModel" + std::to_string(getpid()));
  // A recursive copy does not overwrite, so a file left by an earlier run with the same process id
  // would make the copy below throw.
  fs::remove_all(scratch);
  fs::copy(moved, scratch, fs::copy_options::recursive);
  // Start alone would build the new host before the assignment destroyed the old one; resetting
  // first keeps the two from living side by side. From here cube, vertices and the old image
  // pointers dangle, and only the copied words and paths may be used.
  host_.reset();
  Start();
  const fs::path reopened = scratch / "textured.twf";
  ASSERT_TRUE(host_->App().LoadUnicodeFile(reopened.wstring().c_str()));
  host_->App().OnTimer(0);

  twTriMesh* loaded = host_->Meshes()->GetMesh(1);
  ASSERT_NE(loaded, nullptr) << host_->Meshes()->GetNumObjects() << " meshes, file "
                             << fs::exists(reopened);
  twPointSet* loadedVertices = loaded->GetPointSetSlot(0);
  // The fresh kernel may hand out other ids than the first, so the images are looked up through
  // the slots and layers that name them.
  const int loadedMaterial = loaded->GetAppearance()->GetTextureId(0);
  const int loadedLayer = loadedVertices->GetLayerTextureId(352 + kLayer);
  const int loadedSecond = loadedVertices->GetLayerTextureId(474 + kSecondLayer);
  ASSERT_TRUE(images_->HasImage(loadedMaterial));
  ASSERT_TRUE(images_->HasImage(loadedLayer));
  ASSERT_TRUE(images_->HasImage(loadedSecond));
  EXPECT_EQ(WordsOf(images_->GetImage(loadedMaterial)), materialWords);
  EXPECT_EQ(WordsOf(images_->GetImage(loadedLayer)), layerWords);
  EXPECT_EQ(WordsOf(images_->GetImage(loadedSecond)), secondWords);
  twImage* layerImage = images_->GetImage(loadedLayer);
  EXPECT_FLOAT_EQ(layerImage->GetValueScale(), kValueScale);
  // The test never sets this tag, so the 3 has to come from the kernel.
  EXPECT_EQ(layerImage->GetTagNumber(), kLayer) << "the image learns its layer";
  EXPECT_EQ(loadedVertices->GetLayerAuxId(352 + kLayer), 77);
  fs::remove_all(scratch);
}

TEST_F(ImageUsersModelTest, ASharedImageOutlivesTheFirstResetAndGoesWithTheLast)
{
  twTriMesh* a = Cube(1);
  twTriMesh* b = Cube(2);
  const int shared = MakeImage(images_, 2, 2, 4, L"shared");
  const int lone = MakeImage(images_, 2, 2, 5, L"lone");
  a->GetAppearance()->SetTextureId(0, shared);
  a->GetAppearance()->SetTextureId(7, lone);
  // Both appearances now name shared in slot 0 and lone in slot 7, so the reset of a below must
  // delete neither.
  b->GetAppearance()->Assign(*a->GetAppearance());
  EXPECT_EQ(b->GetAppearance()->GetTextureId(0), shared);

  a->GetAppearance()->Reset();
  EXPECT_EQ(a->GetAppearance()->GetTextureId(0), -1);
  EXPECT_TRUE(images_->HasImage(shared)) << "b still names it";
  EXPECT_TRUE(images_->HasImage(lone));
  // Leaves lone named by no appearance, so b's reset passes it by and it is still there for c
  // below.
  b->GetAppearance()->SetTextureId(7, -1);
  EXPECT_TRUE(images_->HasImage(lone)) << "a slot set elsewhere deletes nothing";
  b->GetAppearance()->Reset();
  EXPECT_FALSE(images_->HasImage(shared)) << "the last appearance deletes it";

  // A lone appearance deletes its image, also one it was given twice.
  twTriMesh* c = Cube(3);
  c->GetAppearance()->SetTextureId(0, lone);
  // Two slots of one appearance must not count as two users, or the reset would keep the image
  // alive.
  c->GetAppearance()->SetTextureId(3, lone);
  c->GetAppearance()->Reset();
  EXPECT_FALSE(images_->HasImage(lone));

  // Deleting the mesh resets its appearance the same way.
  const int kept = MakeImage(images_, 2, 2, 6, L"kept");
  twTriMesh* d = Cube(4);
  twTriMesh* e = Cube(5);
  d->GetAppearance()->SetTextureId(0, kept);
  e->GetAppearance()->Assign(*d->GetAppearance());
  host_->Meshes()->DeleteObject(4, false);
  EXPECT_TRUE(images_->HasImage(kept));
  host_->Meshes()->DeleteObject(5, false);
  EXPECT_FALSE(images_->HasImage(kept));
}

TEST_F(ImageUsersModelTest, SurfacePointColoursAreTheImagesOwnSamples)
{
  twTriMesh* cube = Cube(1);
  twPointSet* vertices = cube->GetPointSetSlot(0);
  const int n = vertices->GetNumElements();
  const int material = MakeImage(images_, 7, 5, 8, L"material");
  const int layer = MakeImage(images_, 6, 9, 9, L"layer");
  cube->GetAppearance()->SetTextureId(0, material);
  vertices->CreateAttribute(352);
  vertices->CreateAttribute(352 + kLayer);
  vertices->CreateAttribute(413 + kLayer);
  std::vector<twVec2f> uv(n), layerUV(n);
  // The second coordinate rises in one set and falls in the other, so mixing up the sets samples
  // another place. Up to v = 7 both stay within 0 to 1: there uv is (0.91, 0.63) and layerUV about
  // (0.80, 0.13).
  for (int v = 0; v < n; ++v) {
    uv[v] = twVec2f(0.13f * v, 0.09f * v);
    layerUV[v] = twVec2f(0.11f * v + 0.03f, 0.97f - 0.12f * v);
    vertices->SetValueVec2f(352, v, uv[v]);
    vertices->SetValueVec2f(352 + kLayer, v, layerUV[v]);
    vertices->GetAttributeArrayUChar(413 + kLayer)[v] = 255;
  }
  vertices->SetLayerTextureId(352 + kLayer, layer);
  twDataBaseMgr* db = host_->Database();
  twImage* materialImage = images_->GetImage(material);
  twImage* layerImage = images_->GetImage(layer);

  for (int v = 0; v < n; ++v) {
    ConstrainedPoint p{};
    // Kind 1 is a point on a vertex, and element is the vertex index.
    p.kind = 1;
    p.meshId = 1;
    p.element = v;
    std::array<unsigned char, 4> seen{}, expected{};
    // Source 3: the material texture through the vertex UVs (flag 0).
    ASSERT_TRUE(db->GetSurfacePointColor(&p, seen.data(), 3, 0));
    materialImage->GetColorAtUV(expected.data(), uv[v].x, uv[v].y, 0, 0);
    EXPECT_EQ(seen, expected) << "material, vertex " << v;
    // Source 2: the painted layer (flag 1), its weight as alpha.
    ASSERT_TRUE(db->GetSurfacePointColor(&p, seen.data(), 2, kLayer));
    layerImage->GetColorAtUV(expected.data(), layerUV[v].x, layerUV[v].y, 1, 0);
    // The picked alpha is the vertex's weight, set to 255 above, and replaces whatever alpha the
    // sampler returned.
    expected[3] = 255;
    EXPECT_EQ(seen, expected) << "layer, vertex " << v;
  }
  // Between vertices the image's sampler is asked at the blended place.
  twTriSet* faces = cube->GetTriSet();
  const int* corners = faces->GetFaceVertices(0);
  ConstrainedPoint f{};
  // Kind 3 is a point inside a face: element is the face index, and face holds the weights of its
  // first two corners.
  f.kind = 3;
  f.meshId = 1;
  f.element = 0;
  f.face = {0.3f, 0.45f};
  // The third weight is what the other two leave of 1: 1 - 0.3 - 0.45 = 0.25. If the corners were
  // vertices 0, 1 and 2, the blended u would be 0.45 * 0.13 + 0.25 * 0.26 = 0.1235.
  const float w[3] = {0.3f, 0.45f, 0.25f};
  twVec2f at(0, 0);
  for (int i = 0; i < 3; ++i)
    at += w[i] * uv[corners[i]];
  std::array<unsigned char, 4> seen{}, expected{};
  ASSERT_TRUE(db->GetSurfacePointColor(&f, seen.data(), 3, 0));
  materialImage->GetColorAtUV(expected.data(), at.x, at.y, 0, 0);
  EXPECT_EQ(seen, expected);
  // An image that went answers false.
  images_->DeleteObject(layer, false);
  // Element stays 0 from the value initialisation, so this asks at vertex 0, where the same call
  // succeeded in the loop above.
  ConstrainedPoint p{};
  p.kind = 1;
  p.meshId = 1;
  EXPECT_FALSE(db->GetSurfacePointColor(&p, seen.data(), 2, kLayer));
}

}  // namespace

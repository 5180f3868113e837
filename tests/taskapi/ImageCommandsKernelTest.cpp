// The image commands on the real kernel with the real twImageMgr: the
// dithering setters choose the method of the real task's default record,
// the combine command stacks the images the manager holds, and the screen
// capture answers the id of an image of the view's size.  ctest runs every
// test in a process of its own, so each starts a fresh kernel with fresh
// default records.

#include "ApiHost.h"
#include "KernelCommandTest.h"
#include "ScopedEnv.h"
#include "tw2DImageMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twAppearance.h"
#include "twImage.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTaskData.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kDitherTask = 0x9000;

class ImageCommandsKernelTest : public KernelCommandTest {
protected:
  ImageCommandsKernelTest()
      : KernelCommandTest({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                           {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                           {TW_IMAGEMGR_PLUGIN, "Plugins/twImageMgr.so"}},
                          64, 48)
  {
  }
  void SetUp() override
  {
    KernelCommandTest::SetUp();
    images_ = app_->GetDataBaseMgr()->Get2DImageMgr();
    ASSERT_NE(images_, nullptr);
  }
  int Image(int width, int height, uint32_t word)
  {
    const int id = images_->CreateImage(4, width, height);
    std::vector<uint32_t> words(size_t(width) * height, word);
    std::memcpy(images_->GetImage(id)->GetPixels(), words.data(), words.size() * 4);
    return id;
  }

  // A 4 x 4 grid of quads over the unit square at height z, kind `kind`,
  // vertex colours and vertex UVs u = x, v = y; selected.
  twTriMesh* Grid(int index, int kind, float z)
  {
    twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
    twTriMesh* mesh = meshes->CreateMesh(index, kind, nullptr, nullptr);
    if (!mesh)
      return nullptr;
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twTriSet* faces = mesh->GetTriSet();
    vertices->CreateAttribute(27);
    vertices->CreateAttribute(33);
    vertices->CreateAttribute(474);
    constexpr int n = 4;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const float x = float(i) / n, y = float(j) / n;
        const int v = vertices->AddElement();
        vertices->SetPointXYZ(v, x, y, z);
        TData32 c;
        c.rgba = {uint8_t(60 * i), uint8_t(60 * j), 90, 255};
        vertices->SetColour(v, &c);
        vertices->SetValueVec2f(474, v, twVec2f(x, y));
      }
    faces->CreateAttribute(27);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int a = j * (n + 1) + i;
        const int lower[3] = {a, a + 1, a + n + 2};
        const int upper[3] = {a, a + n + 2, a + n + 1};
        faces->SetFaceVertices(faces->AddElement(), lower);
        faces->SetFaceVertices(faces->AddElement(), upper);
      }
    mesh->BuildTopology(1, 0, 100);
    mesh->UpdateNormals(false, false, false);
    mesh->ResetBoundingBox();
    mesh->SetFlag0(true, false);
    mesh->SetVisible(true, false);
    meshes->SelectObject(index, false);
    return mesh;
  }
  static std::set<std::string> Files(const std::string& folder)
  {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }

  tw2DImageMgr* images_ = nullptr;
};

TEST_F(ImageCommandsKernelTest, DitheringSettersChooseTheMethodOfTheRealTask)
{
  struct Row {
    const char* name;
    bool (*command)();
    int method;
  };
  const Row rows[] = {{"doSetStucki", doSetStucki, 1},           {"doSetJarvis", doSetJarvis, 2},
                      {"doSetVictorOstromoukhov", doSetVictorOstromoukhov, 3},
                      {"doSetBayerOrdered4x4", doSetBayerOrdered4x4, 6}, {"doSetBayerOrdered", doSetBayerOrdered, 7},
                      {"doSetDitherFloydSteinberg", doSetDitherFloydSteinberg, 0}};
  for (const Row& row : rows) {
    ASSERT_TRUE(row.command()) << row.name;
    twTaskData* defaults = twApi_GetDefaultTaskData(kDitherTask);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->opCode, row.method) << row.name;
  }
}

TEST_F(ImageCommandsKernelTest, CombineStacksTheImagesOfTheManager)
{
  char pattern[] = "/tmp/twImageCmdXXXXXX";
  const std::string folder = mkdtemp(pattern);
  const ScopedEnv tmpdir("TMPDIR", folder.c_str());
  Image(3, 2, 0xFF0000FFu);
  Image(3, 2, 0xFF00FF00u);
  const int before = images_->GetNumObjects();
  doCombineRGBImage();
  ASSERT_EQ(images_->GetNumObjects(), before + 1);
  // The last index is the combined image.
  int last = -1;
  int index = -1;
  for (bool more = images_->GetFirstObjectIndex(&index); more; more = images_->GetNextObjectIndex(&index))
    last = index;
  twImage* combined = images_->GetImage(last);
  ASSERT_NE(combined, nullptr);
  EXPECT_EQ(combined->GetWidth(), 3);
  EXPECT_EQ(combined->GetHeight(), 4);
  std::vector<uint32_t> words(12);
  std::memcpy(words.data(), combined->GetPixels(), 48);
  EXPECT_EQ(words[0], 0xFF00FF00u) << "the second image from row 0";
  EXPECT_EQ(words[11], 0xFF0000FFu) << "the first in the upper rows";
  std::filesystem::remove_all(folder);
}

TEST_F(ImageCommandsKernelTest, ScreenCaptureAnswersAnImageOfTheViewsSize)
{
  Redraw();
  const int id = doCaptureScreenImage();
  ASSERT_TRUE(images_->HasImage(id)) << id;
  EXPECT_EQ(images_->GetImage(id)->GetWidth(), width_);
  EXPECT_EQ(images_->GetImage(id)->GetHeight(), height_);
  EXPECT_EQ(std::wstring(images_->GetImage(id)->GetName()), L"Screen_Capture");
}

// The two baking commands run the real task on the default record the
// setters filled: the control mesh's maps through its base mesh, the
// plain mesh's through the generators.
TEST_F(ImageCommandsKernelTest, BakingCommandsWriteTheMapsOfTheirMeshKinds)
{
  char pattern[] = "/tmp/twBakeCmdXXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::wstring wide(folder.begin(), folder.end());
  ASSERT_TRUE(setTextureMapImageBasePath(wide.c_str()));
  ASSERT_TRUE(setTextureMapImageBaseName(L"cmd"));
  ASSERT_TRUE(setTextureMapWidht(16));
  ASSERT_TRUE(setTextureMapHeight(16));
  ASSERT_TRUE(setTextureMapAutoSyncLOD(false));

  twTriMesh* base = Grid(1, 0x12000000, 0.0f);
  twTriMesh* control = Grid(2, 0x1A000000, 0.1f);
  ASSERT_TRUE(base && control);
  twPointSet* vertices = control->GetPointSetSlot(0);
  ASSERT_TRUE(vertices->CreateAttribute(32));
  for (int i = 0; i < vertices->GetNumElements(); ++i) {
    const twVec3f p = *vertices->GetPoint(i);
    ConstrainedPoint point = base->GetClosestSurfacePoint(&p, 1e9f, false);
    point.meshId = 1;
    vertices->SetAttr32Value(i, &point);
  }

  ASSERT_TRUE(doCreateTextureMapOnCMesh());
  EXPECT_EQ(Files(folder), (std::set<std::string>{"cmd_color_map.tif", "cmd_0.info", "cmd_lod_0_uv_map.tif"}));
  const int colourMap = images_->FindImageByPath(L"cmd_color_map");
  ASSERT_NE(colourMap, -1);
  EXPECT_EQ(control->GetAppearance()->GetTextureId(0), colourMap);

  ASSERT_TRUE(doCreateTextureMapOnMesh());
  const std::set<std::string> files = Files(folder);
  EXPECT_TRUE(files.count("cmd_color_1.tif")) << "the plain mesh's colour map";
  EXPECT_TRUE(files.count("cmd_edge_1.tif")) << "the plain mesh's UV layout";
  EXPECT_NE(base->GetAppearance()->GetTextureId(0), -1);
  std::filesystem::remove_all(folder);
}

}  // namespace

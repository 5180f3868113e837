// The texture-map task (0x202A) as a requester meets it: a record from the
// task manager, run through it, checked by the files the bake leaves in a
// scratch folder, the images it leaves in the image manager, what it
// printed and the display flags it set.  Control-mesh scenes: a bumpy base
// grid and coarse control grids tied to it (MapBakeScene).

#include "MapBakeScene.h"
#include "tw2DImageMgr.h"
#include "twAppearance.h"
#include "twImage.h"
#include "twMsg.h"
#include "twTaskDataSyncLODMesh.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace TaskCreateMeshTextureMapTestDetail {

constexpr int kShownFlag = 0x10149, kDisplayFlag = 0x20071, kDisplayKindFlag = 0x20072;
constexpr int kUserClampFlag = 0x4400D;

}  // namespace TaskCreateMeshTextureMapTestDetail

using namespace TaskCreateMeshTextureMapTestDetail;

class TaskCreateMeshTextureMapTest : public MapBakeScene {
protected:
  // The bumpy base and a control grid over it at `lift` above the
  // bumps, vertex UVs u = x, v = y.
  twTriMesh* Control(int index, int quads, float lift, bool select = true)
  {
    twTriMesh* control =
        Grid(index, quads, 1.0f, [&](float x, float y) { return Bumps(x, y) + lift; }, kControlMeshes, select);
    EXPECT_NE(control, nullptr);
    if (!control)
      return nullptr;
    Constrain(control, kBase);
    VertexUVs(control, 1.0f);
    return control;
  }
  void BaseMesh()
  {
    ASSERT_NE(Grid(kBase, 24, 1.0f, Bumps, kMeshes, false), nullptr);
    Colours(host.Meshes()->GetMesh(kBase), [](const twVec3f& p) {
      return uint32_t(std::lround(255 * std::fmin(std::fmax(p.x, 0.0f), 1.0f))) | 0xFF000000u;
    });
  }
  int ImageCount() { return Images()->GetNumObjects(); }
  std::string Info(int level) { return Text("x_" + std::to_string(level) + ".info"); }
  // The base, one control grid and a selected image carrying a tag
  // number, with layer maps asked for the selected tags: the tag.
  int TaggedLayerScene()
  {
    constexpr int kSelectedTagFlag = 0x10D0A;
    BaseMesh();
    Control(2, 4, 0.02f);
    App().SetBooleanFlag(kSelectedTagFlag, true, false);
    const int layer = Images()->CreateImage(4, 4, 4);
    Images()->SelectObject(layer, false);
    return Images()->GetImage(layer)->GetTagNumber();
  }
};

// The defaults on one selected control mesh without a chain: the colour
// map is published, exported and made the mesh's texture; level 0's
// statistics and UV layout are written; no working file is left.
TEST_F(TaskCreateMeshTextureMapTest, DefaultsBakeTheColourMapAndLevelZero)
{
  BaseMesh();
  twTriMesh* control = Control(2, 4, 0.02f);
  // A selected plain mesh is no part of a control-mesh bake.
  host.Meshes()->SelectObject(kBase, false);
  const int before = ImageCount();
  App().SetBooleanFlag(kShownFlag, true, false);
  App().SetFloatFlag(kUserClampFlag, 0.0f, false);
  std::string printed;
  ASSERT_TRUE(Bake({}, &printed));
  EXPECT_EQ(printed, "");
  EXPECT_EQ(Files(), (std::set<std::string>{"x_color_map.tif", "x_0.info", "x_lod_0_uv_map.tif"}));
  EXPECT_EQ(ImageCount(), before + 1) << "the colour map stays, the working images go";
  const int id = Images()->FindImageByPath(L"x_color_map");
  ASSERT_NE(id, -1);
  EXPECT_EQ(std::wstring(Images()->GetImage(id)->GetName()), L"x_color_map");
  EXPECT_EQ(control->GetAppearance()->GetTextureId(0), id);
  EXPECT_EQ(Images()->FindImageByPath(L"x_normal_map"), -1);
  EXPECT_FALSE(App().GetBooleanFlag(kShownFlag));
  EXPECT_EQ(App().GetLongFlag(kDisplayFlag), 2);
  EXPECT_EQ(App().GetLongFlag(kDisplayKindFlag), 5);
  const std::string info = Info(0);
  EXPECT_EQ(info.rfind("\n", 0), 0u) << "line 1 is empty: " << info;
  EXPECT_NE(info.find("Current Resolution level 0\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Displacement clamping min "), std::string::npos) << info;
}

// A chain of three levels, the top and the bottom selected: each level is
// baked once, level 0 the highest resolution (here the one nearest the
// base).
TEST_F(TaskCreateMeshTextureMapTest, EveryLevelOfAChainIsBakedOnceTopFirst)
{
  ASSERT_NE(Grid(kBase, 8, 1.0f, Flat, kMeshes, false), nullptr);
  // Flat levels 0.3, 0.2 and 0.1 below a flat base.
  const auto level = [&](int index, int quads, float z, bool select) {
    twTriMesh* mesh = Grid(index, quads, 1.0f, [z](float, float) { return z; }, kControlMeshes, select);
    Constrain(mesh, kBase);
    VertexUVs(mesh, 1.0f);
    return mesh;
  };
  twTriMesh* bottom = level(2, 2, -0.3f, true);
  twTriMesh* middle = level(3, 4, -0.2f, false);
  twTriMesh* top = level(4, 8, -0.1f, true);
  Link(bottom, 2, middle, 3);
  Link(middle, 3, top, 4);
  ASSERT_TRUE(Bake([](Record& r) {
    r.autoSyncLOD = false;
    r.compositeColorMap = false;
  }));
  EXPECT_EQ(Files(), (std::set<std::string>{"x_0.info", "x_1.info", "x_2.info", "x_lod_0_uv_map.tif",
                                            "x_lod_1_uv_map.tif", "x_lod_2_uv_map.tif"}));
  for (int n = 0; n < 3; ++n) {
    char want[64];
    std::snprintf(want, sizeof want, "Displacement mean value %f\n", 0.1 * (n + 1));
    EXPECT_NE(Info(n).find(want), std::string::npos) << "level " << n << ": " << Info(n);
    EXPECT_NE(Info(n).find("Current Resolution level " + std::to_string(n) + "\n"), std::string::npos);
  }
}

TEST_F(TaskCreateMeshTextureMapTest, BaseOnlyMakesAndRemovesOnlyTheBaseFile)
{
  BaseMesh();
  Control(2, 4, 0.02f);
  const int before = ImageCount();
  ASSERT_TRUE(Bake([](Record& r) {
    r.baseOnly = 1;
    r.globalNormalMap = true;
    r.displacementMapFloat = true;
  }));
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(ImageCount(), before);
}

// Refused before anything is written: names that leave the folder, sizes
// outside 1..16000.  Refused when a file cannot be made: a folder that is
// not there, a base file already there (which stays as it was).  Nothing
// the scene held is lost.
TEST_F(TaskCreateMeshTextureMapTest, RefusedBakesWriteNothingAndLoseNothing)
{
  BaseMesh();
  twTriMesh* control = Control(2, 4, 0.02f);
  const int kept = Images()->CreateImage(4, 8, 8);
  control->GetAppearance()->SetTextureId(0, kept);
  const int before = ImageCount();
  {
    std::ofstream existing(folder + "/x_base.cp");
    existing << "not ours";
  }
  struct Row {
    const char* what;
    std::function<void(Record&)> fill;
    std::string printed;  // empty: nothing printed expected
  };
  const std::string missing = folder + "/missing";
  const std::vector<Row> rows = {
      {"separator in the name", [](Record& r) { SetText(r.imageBaseName, "a/b"); }, ""},
      {"backslash in the name", [](Record& r) { SetText(r.imageBaseName, "a\\b"); }, ""},
      {"dots in the name", [](Record& r) { SetText(r.imageBaseName, ".."); }, ""},
      {"zero width", [](Record& r) { r.mapWidth = 0; }, ""},
      {"negative height", [](Record& r) { r.mapHeight = -4; }, ""},
      {"too wide", [](Record& r) { r.mapWidth = 16001; }, ""},
      {"existing base file", [](Record&) {}, "Open " + folder + "/x_base.cp failed\n"},
      {"missing folder", [&](Record& r) { SetText(r.imageBasePath, missing); },
       "Open " + missing + "/x_base.cp failed\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string printed;
    EXPECT_FALSE(Bake(row.fill, &printed));
    if (!row.printed.empty())
      EXPECT_EQ(printed, row.printed);
    EXPECT_EQ(Files(), std::set<std::string>{"x_base.cp"});
    EXPECT_EQ(Text("x_base.cp"), "not ours");
    EXPECT_EQ(ImageCount(), before);
    EXPECT_EQ(control->GetAppearance()->GetTextureId(0), kept);
  }
}

// A level file that cannot be made ends the bake with false after the
// maps already exported; the base file and the working images go.
TEST_F(TaskCreateMeshTextureMapTest, AFailedLevelKeepsTheExportedMapsAndRemovesTheWorkingFiles)
{
  BaseMesh();
  Control(2, 4, 0.02f);
  const int before = ImageCount();
  {
    std::ofstream existing(folder + "/x_0.cp");
    existing << "not ours";
  }
  std::string printed;
  EXPECT_FALSE(Bake({}, &printed));
  EXPECT_EQ(printed, "Open " + folder + "/x_0.cp failed\n");
  EXPECT_EQ(Files(), (std::set<std::string>{"x_0.cp", "x_color_map.tif"}));
  EXPECT_EQ(Text("x_0.cp"), "not ours");
  EXPECT_EQ(ImageCount(), before + 1) << "the published colour map stays";
}

TEST_F(TaskCreateMeshTextureMapTest, AnEmptyFolderIsTheWorkingFolder)
{
  BaseMesh();
  Control(2, 4, 0.02f);
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  const bool baked = Bake([](Record& r) {
    SetText(r.imageBasePath, "");
    r.uvLayoutMap = false;
  });
  ASSERT_EQ(chdir(previous), 0);
  std::free(previous);
  ASSERT_TRUE(baked);
  EXPECT_EQ(Files(), std::set<std::string>{"x_color_map.tif"});
}

// The user's clamp is named in every statistics file; with the 8-bit
// encoding alone, only the 8-bit map is written.
TEST_F(TaskCreateMeshTextureMapTest, UserClampAndEncodings)
{
  BaseMesh();
  Control(2, 4, 0.05f);
  App().SetFloatFlag(kUserClampFlag, 0.25f, false);
  ASSERT_TRUE(Bake([](Record& r) {
    r.compositeColorMap = false;
    r.uvLayoutMap = false;
    r.displacementMap8Bit = true;
  }));
  EXPECT_EQ(Files(), (std::set<std::string>{"x_0.info", "x_lod_0_8bit_disp_map.tif"}));
  const std::string info = Info(0);
  EXPECT_NE(info.find("Displacement clamping value set by user 0.250000\n"), std::string::npos) << info;
  EXPECT_EQ(info.find("Displacement clamping max"), std::string::npos) << info;

  App().SetFloatFlag(kUserClampFlag, 0.0f, false);
  ASSERT_TRUE(Bake([](Record& r) {
    r.compositeColorMap = false;
    r.uvLayoutMap = false;
    r.displacementMap16Bit = true;
    r.displacementMapFloat = true;
  }));
  EXPECT_TRUE(Files().count("x_lod_0_16bit_disp_map.tif"));
  EXPECT_TRUE(Files().count("x_lod_0_float_disp_map.tif"));
  EXPECT_NE(Info(0).find("Displacement clamping max "), std::string::npos);
}

// A control mesh tied to no base mesh: no pixel has a base point, so its
// level has no value, no statistics file and no encoded map.
TEST_F(TaskCreateMeshTextureMapTest, ALevelWithoutValuesWritesNoStatisticsNorMaps)
{
  twTriMesh* control = Grid(2, 4, 1.0f, Flat, kControlMeshes, true);
  VertexUVs(control, 1.0f);
  ASSERT_TRUE(Bake([](Record& r) {
    r.compositeColorMap = false;
    r.displacementMap8Bit = true;
    r.displacementMapFloat = true;
  }));
  EXPECT_EQ(Files(), std::set<std::string>{"x_lod_0_uv_map.tif"});
}

// An image already named like the new normal map is replaced by it.
TEST_F(TaskCreateMeshTextureMapTest, ANewNormalMapReplacesTheImageOfItsName)
{
  BaseMesh();
  Control(2, 4, 0.02f);
  const int old = Images()->CreateImage(4, 4, 4);
  Images()->GetImage(old)->SetAnnotation(L"x_normal_map");
  ASSERT_TRUE(Bake([](Record& r) {
    r.globalNormalMap = true;
    r.compositeColorMap = false;
    r.uvLayoutMap = false;
  }));
  EXPECT_FALSE(Images()->HasImage(old));
  const int id = Images()->FindImageByPath(L"x_normal_map");
  ASSERT_NE(id, -1);
  EXPECT_EQ(Images()->GetImage(id)->GetWidth(), 32);
  EXPECT_EQ(Files(), std::set<std::string>{"x_normal_map.tif"});

  // The replaced image was among those the layer maps look through: it is
  // passed over without a word.
  std::string printed;
  ASSERT_TRUE(Bake(
      [](Record& r) {
        r.globalNormalMap = true;
        r.compositeColorMap = false;
        r.uvLayoutMap = false;
        r.individualColorMaps = true;
      },
      &printed));
  EXPECT_FALSE(Images()->HasImage(id));
  EXPECT_EQ(printed, "");
}

// With autoSyncLOD the lower level takes the moved top's positions before
// the bake, so both levels measure the same displacement; without it the
// lower level keeps its own.
TEST_F(TaskCreateMeshTextureMapTest, AutoSyncBringsLowerLevelsInLineWithAMovedTop)
{
  for (const bool sync : {false, true}) {
    SCOPED_TRACE(sync);
    host.Meshes()->ClearSelection();
    for (int index : {kBase, 2, 3})
      if (host.Meshes()->GetMesh(index))
        host.Meshes()->DeleteObject(index, false);
    ASSERT_NE(Grid(kBase, 8, 1.0f, Flat, kMeshes, false), nullptr);
    twTriMesh* lower = Grid(2, 4, 1.0f, [](float, float) { return -0.5f; }, kControlMeshes, false);
    twTriMesh* top = Grid(3, 4, 1.0f, [](float, float) { return -0.2f; }, kControlMeshes, true);
    Constrain(lower, kBase);
    Constrain(top, kBase);
    VertexUVs(lower, 1.0f);
    VertexUVs(top, 1.0f);
    Link(lower, 2, top, 3);
    // The error-map switch runs the level pass without a map of its own.
    ASSERT_TRUE(Bake([&](Record& r) {
      r.autoSyncLOD = sync;
      r.compositeColorMap = false;
      r.uvLayoutMap = false;
      r.unsignedErrorMap = true;
    }));
    EXPECT_EQ(Files(), (std::set<std::string>{"x_0.info", "x_1.info"}));
    EXPECT_NE(Info(0).find("Displacement mean value 0.200000\n"), std::string::npos) << Info(0);
    const std::string lowerMean = sync ? "0.200000" : "0.500000";
    EXPECT_NE(Info(1).find("Displacement mean value " + lowerMean + "\n"), std::string::npos) << Info(1);
  }
}

// A background request (run mode 1) bakes on the task manager's worker
// thread, without GL.
TEST_F(TaskCreateMeshTextureMapTest, ABackgroundRunBakesOnTheWorker)
{
  BaseMesh();
  twTriMesh* control = Control(2, 4, 0.02f);
  twTaskData* data = host.NewRecord(kBakeTask);
  auto* record = dynamic_cast<Record*>(data);
  ASSERT_NE(record, nullptr);
  record->targetKind = kControlMeshes;
  record->runMode = 1;
  record->mapWidth = 32;
  record->mapHeight = 32;
  SetText(record->imageBasePath, folder);
  SetText(record->imageBaseName, "x");
  ASSERT_EQ(host.Tasks()->RunTaskInBackground(0, kBakeTask, record), kBakeTask);
  // A request in the caller's thread waits until the kernel is free.
  twTaskData* after = host.NewRecord(kBakeTask);
  auto* second = dynamic_cast<Record*>(after);
  ASSERT_NE(second, nullptr);
  second->targetKind = 0x7F000000;  // no mesh of this kind: nothing baked
  second->compositeColorMap = false;
  second->uvLayoutMap = false;
  SetText(second->imageBasePath, folder);
  SetText(second->imageBaseName, "y");
  EXPECT_TRUE(host.Run(kBakeTask, second));
  second->Release();
  record->Release();
  EXPECT_EQ(Files(), (std::set<std::string>{"x_color_map.tif", "x_0.info", "x_lod_0_uv_map.tif"}));
  EXPECT_EQ(control->GetAppearance()->GetTextureId(0), Images()->FindImageByPath(L"x_color_map"));
}

// The plain driver bakes nothing for the maps no generator makes.
TEST_F(TaskCreateMeshTextureMapTest, PlainMeshesWithoutAMakeableMapGetNoFile)
{
  BaseMesh();
  host.Meshes()->SelectObject(kBase, false);
  ASSERT_TRUE(Bake([](Record& r) {
    r.targetKind = kMeshes;
    r.compositeColorMap = false;
    r.uvLayoutMap = false;
    r.specularMap = true;
    r.transparencyMap = true;
  }));
  EXPECT_TRUE(Files().empty());
}

// A second bake of the same mesh replaces its colour map; a map that a
// mesh outside the bake still shows stays under its name.
TEST_F(TaskCreateMeshTextureMapTest, ASecondBakeReplacesTheColourMapUnlessAnotherMeshShowsIt)
{
  BaseMesh();
  twTriMesh* first = Control(2, 4, 0.02f);
  const auto colourOnly = [](Record& r) {
    r.autoSyncLOD = false;
    r.uvLayoutMap = false;
  };
  ASSERT_TRUE(Bake(colourOnly));
  const int old = Images()->FindImageByPath(L"x_color_map");
  ASSERT_NE(old, -1);
  ASSERT_TRUE(Bake(colourOnly));
  EXPECT_FALSE(Images()->HasImage(old)) << "the mesh shows the new map only";
  const int current = first->GetAppearance()->GetTextureId(0);
  EXPECT_EQ(Images()->FindImageByPath(L"x_color_map"), current);

  host.Meshes()->ClearSelection();
  twTriMesh* second = Control(3, 4, 0.03f);
  ASSERT_TRUE(Bake(colourOnly));
  EXPECT_TRUE(Images()->HasImage(current)) << "the first mesh still shows it";
  EXPECT_EQ(first->GetAppearance()->GetTextureId(0), current);
  EXPECT_NE(second->GetAppearance()->GetTextureId(0), current);
  EXPECT_NE(second->GetAppearance()->GetTextureId(0), -1);
}

// A map that cannot be written (a folder stands under its file name) makes
// the bake answer false; the maps after it are still written and no
// working file is left.
TEST_F(TaskCreateMeshTextureMapTest, AFailedExportFailsTheBakeButTheOtherMapsAreWritten)
{
  BaseMesh();
  Control(2, 4, 0.02f);
  std::filesystem::create_directory(folder + "/x_normal_map.tif");
  EXPECT_FALSE(Bake([](Record& r) { r.globalNormalMap = true; }));
  EXPECT_EQ(Files(), (std::set<std::string>{"x_normal_map.tif", "x_color_map.tif", "x_0.info", "x_lod_0_uv_map.tif"}));
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/x_normal_map.tif"));
  EXPECT_NE(Images()->FindImageByPath(L"x_normal_map"), -1) << "the published map stays";
}

// With images carrying tag numbers, each tagged image gets a layer map
// (TGA), and the layer images do not stay.
TEST_F(TaskCreateMeshTextureMapTest, TaggedImagesGetLayerMaps)
{
  const int tag = TaggedLayerScene();
  ASSERT_GE(tag, 1);
  const int before = ImageCount();
  ASSERT_TRUE(Bake([](Record& r) {
    r.compositeColorMap = false;
    r.uvLayoutMap = false;
    r.individualColorMaps = true;
  }));
  EXPECT_EQ(Files(), std::set<std::string>{"x_layer_" + std::to_string(tag) + "_map.tga"});
  EXPECT_EQ(ImageCount(), before);
}

// The maps a user keeps (normal and colour) are announced with the two
// object messages; layer and UV-layout maps only take their names.
TEST_F(TaskCreateMeshTextureMapTest, OnlyTheKeptMapsAreAnnounced)
{
  const int tag = TaggedLayerScene();
  ASSERT_GE(tag, 0);
  twMsg msg;
  while (App().GetMsg(&msg)) {
  }
  ASSERT_TRUE(Bake([](Record& r) {
    r.autoSyncLOD = false;
    r.globalNormalMap = true;
    r.individualColorMaps = true;
  }));
  EXPECT_EQ(Files(), (std::set<std::string>{"x_normal_map.tif", "x_color_map.tif",
                                            "x_layer_" + std::to_string(tag) + "_map.tga", "x_0.info",
                                            "x_lod_0_uv_map.tif"}));
  std::multiset<std::wstring> named;
  std::multiset<int> created;
  while (App().GetMsg(&msg)) {
    if (msg.msgClass != 1 || (uint32_t(msg.GetInt(1)) & 0xFF000000u) != 0x1C000000u)
      continue;
    const int id = int(uint32_t(msg.GetInt(1)) & 0x00FFFFFFu);
    if (msg.code == 0xA002 && msg.GetInt(2) == 1003)
      named.insert(static_cast<const wchar_t*>(msg.GetPointer(3)));
    if (msg.code == 0xA000)
      created.insert(id);
  }
  EXPECT_EQ(named, (std::multiset<std::wstring>{L"x_normal_map", L"x_color_map"}));
  for (const wchar_t* kept : {L"x_normal_map", L"x_color_map"}) {
    const int id = Images()->FindImageByPath(kept);
    ASSERT_NE(id, -1);
    EXPECT_GE(created.count(id), 1u) << "the published map is announced as created";
  }
}

// The plain driver through the generators: each map of a mesh with a
// vertex UV layer and colours is written under the mesh's index; only the
// colour map stays, as the mesh's texture.
TEST_F(TaskCreateMeshTextureMapTest, PlainMeshesGetTheirMapsFromTheGenerators)
{
  BaseMesh();  // no UV layer: no map
  twTriMesh* mesh = Grid(2, 4, 1.0f, Bumps, kMeshes, true);
  ASSERT_NE(mesh, nullptr);
  VertexUVs(mesh, 1.0f);
  Colours(mesh, [](const twVec3f& p) { return 0xFF000000u | uint32_t(200 * p.x); });
  App().SetBooleanFlag(kShownFlag, true, false);
  const int before = ImageCount();
  ASSERT_TRUE(Bake([](Record& r) {
    r.targetKind = kMeshes;
    r.globalNormalMap = true;
  }));
  EXPECT_EQ(Files(), (std::set<std::string>{"x_color_2.tif", "x_edge_2.tif", "x_normal_2.tif"}));
  EXPECT_EQ(ImageCount(), before + 1);
  const int id = Images()->FindImageByPath(L"x_color_2");
  ASSERT_NE(id, -1);
  EXPECT_EQ(mesh->GetAppearance()->GetTextureId(0), id);
  EXPECT_FALSE(App().GetBooleanFlag(kShownFlag));
  EXPECT_EQ(App().GetLongFlag(kDisplayFlag), 2);
}

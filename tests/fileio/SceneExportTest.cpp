// What a scene holds against what each export file can carry, on the real
// kernel and modules through the kernel's export path, with the requests
// the desktop program makes: point clouds go out in point-cloud text and
// in the program's model file and come back; STL, which holds triangles
// only, refuses a scene of clouds, keeps the old file and says why.  And
// for every type and request a host can make: no export passes for a scene
// of which it wrote nothing, and what a file leaves out beside what it
// writes is told without changing a byte of it.

#include "CloudPoints.h"
#include "FileIOHost.h"
#include "twAnalyticSurfaceMgr.h"
#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twMsg.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

// Named rather than file-local: the tests of this program are compiled
// in one batch, whose other files have helpers of these names.
namespace scene_export_test {

namespace fs = std::filesystem;

constexpr int kPointCloudText = 4097;
// The desktop program sets the save type to 11: its own model file.
constexpr int kSaveTypeFlag = 0x28003;
constexpr int kDesktopSaveType = 11;
constexpr int kWriteFailed = 1020;
constexpr int kNotCarried = 1023;
constexpr int kLeftOut = 1024;

std::string ReadBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// `count` points of a scan-like spread (a wavy sheet with scatter), from a
// fixed seed, as "x y z" lines with four decimals.
std::string GeneratedCloudText(int count, unsigned seed)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> across(-80.0, 80.0), scatter(-0.05, 0.05);
  std::string text;
  char line[128];
  for (int i = 0; i < count; ++i) {
    const double x = across(random), y = across(random);
    const double z = 12.0 * std::sin(x / 17.0) * std::cos(y / 23.0) + scatter(random);
    std::snprintf(line, sizeof line, "%.4f %.4f %.4f\n", x, y, z);
    text += line;
  }
  return text;
}

struct Notice {
  int number;
  int pointClouds;
  int meshes;
  int analyticSurfaces;
};

class SceneExportTest : public ::testing::Test {
protected:
  SceneExportTest() : host_({TW_STL_MODULE, TW_POINTCLOUD_MODULE, TW_VRD_MODULE}, {TW_ANALYTIC_PLUGIN}) {}

  void SetUp() override
  {
    ASSERT_TRUE(host_.Started());
    host_.App().SetLongFlag(kSaveTypeFlag, kDesktopSaveType, false);
  }

  // The points of every point cloud of the scene, clouds in ascending
  // index, points in ascending element index.
  std::vector<twVec3f> CloudPoints() { return ::CloudPoints(*host_.Points()); }

  int Clouds()
  {
    int clouds = 0;
    int index = -1;
    twPointMgr* manager = host_.Points();
    for (bool more = manager->GetFirstObjectIndex(&index); more; more = manager->GetNextObjectIndex(&index))
      if (twPointSet* set = manager->GetPointSet(index); set && (set->GetKind() & 0xFF000000u) == 0x11000000u)
        ++clouds;
    return clouds;
  }

  // A cloud imported from generated point text.
  std::vector<twVec3f> ImportGeneratedCloud(int count, unsigned seed)
  {
    const fs::path text = host_.Folder() / ("generated" + std::to_string(seed) + ".xyz");
    WriteBytes(text, GeneratedCloudText(count, seed));
    EXPECT_TRUE(host_.Import(FileIOHost::Request(text)));
    return CloudPoints();
  }

  // The request File Export makes for a filter: point text with its type,
  // meshes and clouds; the model file and STL by their extension, meshes.
  static twImportExportData DesktopRequest(const fs::path& path)
  {
    const bool text = path.extension() == ".xyz";
    twImportExportData request = FileIOHost::Request(path, text ? kPointCloudText : 0);
    request.asMesh = 1;
    request.asPointCloud = text ? 1 : 0;
    return request;
  }

  // Exports and answers the file notices it caused.
  bool Export(const fs::path& path, std::vector<Notice>& notices)
  {
    twMsg msg;
    while (host_.App().GetMsg(&msg)) {
    }
    const bool written = host_.Export(DesktopRequest(path));
    notices.clear();
    while (host_.App().GetMsg(&msg))
      if (msg.msgClass == 1 && msg.code == 56)
        notices.push_back({msg.GetInt(0), msg.GetInt(2), msg.GetInt(3), msg.GetInt(4)});
    return written;
  }

  // The same for a request of the host's own making.
  bool Export(const twImportExportData& request, std::vector<Notice>& notices)
  {
    twMsg msg;
    while (host_.App().GetMsg(&msg)) {
    }
    const bool written = host_.Export(request);
    notices.clear();
    while (host_.App().GetMsg(&msg))
      if (msg.msgClass == 1 && msg.code == 56)
        notices.push_back({msg.GetInt(0), msg.GetInt(2), msg.GetInt(3), msg.GetInt(4)});
    return written;
  }

  // Clears the scene and imports `path` into it.
  void ImportAlone(const fs::path& path)
  {
    host_.Clear();
    ASSERT_TRUE(host_.Import(FileIOHost::Request(path)));
  }

  FileIOHost host_;
};

// Equal to what "%f" keeps of a float, read back into a float.
void ExpectSamePoints(const std::vector<twVec3f>& expected, const std::vector<twVec3f>& actual)
{
  ASSERT_EQ(actual.size(), expected.size());
  auto near = [](float a, float b) { return std::fabs(a - b) <= 5e-7f + std::fabs(a) * 1.2e-7f; };
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_TRUE(near(expected[i].x, actual[i].x) && near(expected[i].y, actual[i].y) &&
                near(expected[i].z, actual[i].z))
        << "point " << i << ": (" << expected[i].x << " " << expected[i].y << " " << expected[i].z << ") came back as ("
        << actual[i].x << " " << actual[i].y << " " << actual[i].z << ")";
}

bool Holds(const std::vector<twVec3f>& points, const twVec3f& p)
{
  return std::any_of(points.begin(), points.end(),
                     [&](const twVec3f& q) { return q.x == p.x && q.y == p.y && q.z == p.z; });
}

TEST_F(SceneExportTest, ACloudFromPointTextGoesBackOutAsPointTextAndComesBackTheSame)
{
  const std::vector<twVec3f> imported = ImportGeneratedCloud(5000, 11);
  ASSERT_EQ(imported.size(), 5000u);
  std::vector<Notice> notices;
  const fs::path out = host_.Folder() / "cloud-out.xyz";
  ASSERT_TRUE(Export(out, notices));
  EXPECT_TRUE(notices.empty());

  ImportAlone(out);
  EXPECT_EQ(Clouds(), 1);
  ExpectSamePoints(imported, CloudPoints());
}

TEST_F(SceneExportTest, PointTextOfAMeshAndCloudsHoldsTheVerticesAndEveryPoint)
{
  const std::vector<twVec3f> clouds = [&] {
    ImportGeneratedCloud(300, 21);
    ImportGeneratedCloud(200, 22);
    return CloudPoints();
  }();
  ASSERT_EQ(clouds.size(), 500u);
  // The cube's corners are whole numbers, far from the clouds' four
  // decimals: each comes back exactly.
  host_.AddCube(host_.Meshes()->GetNewObjectIndex(), 0x12000000, 3.0f, 200.0f);
  std::vector<Notice> notices;
  const fs::path out = host_.Folder() / "both.xyz";
  ASSERT_TRUE(Export(out, notices));
  EXPECT_TRUE(notices.empty());

  ImportAlone(out);
  const std::vector<twVec3f> back = CloudPoints();
  ASSERT_EQ(back.size(), 8u + 500u);
  // The meshes' vertices first, as the mesh-vertex form wrote them alone,
  // then the clouds in order.
  for (int corner = 0; corner < 8; ++corner)
    EXPECT_TRUE(Holds(std::vector<twVec3f>(back.begin(), back.begin() + 8),
                      twVec3f(200.0f + 3.0f * (corner & 1), 200.0f + 3.0f * ((corner >> 1) & 1),
                              200.0f + 3.0f * ((corner >> 2) & 1))))
        << "corner " << corner;
  ExpectSamePoints(clouds, std::vector<twVec3f>(back.begin() + 8, back.end()));
}

TEST_F(SceneExportTest, TheProgramsModelFileKeepsCloudsBesideMeshes)
{
  struct Case {
    const char* name;
    bool mesh;
    int clouds;
  };
  const Case cases[] = {
      {"clouds only", false, 2},
      {"a mesh and a cloud", true, 1},
      {"a mesh only", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Clear();
    for (int k = 0; k < c.clouds; ++k)
      ImportGeneratedCloud(400 + k, 31 + k);
    const std::vector<twVec3f> clouds = CloudPoints();
    if (c.mesh)
      host_.AddCube(host_.Meshes()->GetNewObjectIndex(), 0x12000000, 2.0f, 5.0f);

    std::vector<Notice> notices;
    const fs::path out = host_.Folder() / "scene.twf";
    ASSERT_TRUE(Export(out, notices));
    EXPECT_TRUE(notices.empty());

    ImportAlone(out);
    EXPECT_EQ(Clouds(), c.clouds);
    // The model file keeps floats as they are.
    const std::vector<twVec3f> back = CloudPoints();
    ASSERT_EQ(back.size(), clouds.size());
    for (size_t i = 0; i < back.size(); ++i)
      ASSERT_TRUE(back[i].x == clouds[i].x && back[i].y == clouds[i].y && back[i].z == clouds[i].z) << i;
    EXPECT_EQ(host_.MeshCount(), c.mesh ? 1 : 0);
  }
}

TEST_F(SceneExportTest, StlRefusesAPointCloudItCannotHoldAndKeepsTheOldFile)
{
  struct Case {
    const char* name;
    bool mesh;
    int clouds;
    bool written;
    std::vector<int> notices;  // numbers, in order
  };
  const Case cases[] = {
      {"a cloud only", false, 1, false, {kNotCarried, kWriteFailed}},
      {"two clouds only", false, 2, false, {kNotCarried, kWriteFailed}},
      {"a mesh and a cloud", true, 1, true, {kLeftOut}},
      {"a mesh only", true, 0, true, {}},
  };
  const std::string old = "an older STL the user keeps";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Clear();
    for (int k = 0; k < c.clouds; ++k)
      ImportGeneratedCloud(50, 41 + k);
    if (c.mesh)
      host_.AddCube(host_.Meshes()->GetNewObjectIndex());
    const fs::path out = host_.Folder() / "part.stl";
    WriteBytes(out, old);

    std::vector<Notice> notices;
    EXPECT_EQ(Export(out, notices), c.written);
    std::vector<int> numbers;
    for (const Notice& n : notices)
      numbers.push_back(n.number);
    EXPECT_EQ(numbers, c.notices);
    for (const Notice& n : notices)
      if (n.number == kNotCarried || n.number == kLeftOut) {
        EXPECT_EQ(n.pointClouds, c.clouds);
        EXPECT_EQ(n.meshes, 0);
      }
    const std::string bytes = ReadBytes(out);
    if (c.written)
      EXPECT_EQ(bytes.size(), 84u + 12u * 50u);  // the cube's 12 facets
    else
      EXPECT_EQ(bytes, old);
    // Nothing of a refused export is left beside the file.
    for (const auto& entry : fs::directory_iterator(host_.Folder()))
      EXPECT_EQ(entry.path().filename().string().find("part.stl."), std::string::npos) << entry.path();
  }
}

// What a scene is made of for the tables below.
struct Scene {
  int clouds = 0;
  int meshes = 0;
  int constrained = 0;
  int planes = 0;
  // The planes the plane tools show (the displays' 0x130000 and 0x130001):
  // the tools' own, not the user's.
  int toolPlanes = 0;
  bool noneSelected = false;
};

// A request as a host other than the desktop program may make it.
struct Ask {
  const char* file;  // its name, in a folder of its own
  int fileType = 0;  // 0: by the extension
  bool asMesh = true;
  bool asPointCloud = false;
  bool asConstrainedMesh = false;
  bool selectedOnly = false;
  int layout = 0;
};

class HeldSceneExportTest : public SceneExportTest {
protected:
  void Build(const Scene& scene)
  {
    host_.Clear();
    twAnalyticSurfaceMgr* analytic = host_.Database()->GetAnalyticSurfaceMgr();
    ASSERT_NE(analytic, nullptr);
    analytic->Clear();
    AddTo(scene);
  }

  // Objects added after those there, so theirs keep their indices.
  void AddTo(const Scene& scene)
  {
    for (int k = 0; k < scene.meshes; ++k)
      host_.AddCube(host_.Meshes()->GetNewObjectIndex(), 0x12000000, 1.0f, 4.0f * k);
    for (int k = 0; k < scene.constrained; ++k)
      host_.AddCube(host_.Meshes()->GetNewObjectIndex(), 0x1A000000, 2.0f, -10.0f - 4.0f * k);
    for (int k = 0; k < scene.clouds; ++k)
      ImportGeneratedCloud(60, 51 + k);
    twAnalyticSurfaceMgr* analytic = host_.Database()->GetAnalyticSurfaceMgr();
    for (int k = 0; k < scene.planes; ++k)
      ASSERT_NE(analytic->GetPlane(analytic->GetNewObjectIndex()), nullptr);
    for (int k = 0; k < scene.toolPlanes; ++k)
      ASSERT_NE(analytic->GetPlane(0x130000 + k), nullptr);
    if (scene.noneSelected) {
      host_.Meshes()->ClearSelection();
      host_.Points()->ClearSelection();
    }
  }

  static twImportExportData Make(const Ask& ask, const fs::path& folder)
  {
    twImportExportData request = FileIOHost::Request(folder / ask.file, ask.fileType);
    request.asMesh = ask.asMesh;
    request.asPointCloud = ask.asPointCloud;
    request.asConstrainedMesh = ask.asConstrainedMesh;
    request.selectedOnly = ask.selectedOnly;
    request.columnLayout = ask.layout;
    return request;
  }

  // Every file of the folder by name, with its bytes.
  static std::map<std::string, std::string> Files(const fs::path& folder)
  {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
      files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
  }
};

// Whatever the type and the request: an export that would write none of
// what the scene holds, because the type cannot hold it or the request
// leaves it out, writes nothing, keeps the old file, answers false and
// says what the scene holds.  A scene that holds nothing still gets the
// one file its type makes (a file of no facets, an empty list, a model of
// no objects); an export that makes no file answers false.
TEST_F(HeldSceneExportTest, NoExportPassesForASceneOfWhichItWroteNothing)
{
  const std::vector<int> refused = {kNotCarried, kWriteFailed};
  struct Case {
    const char* name;
    Scene scene;
    Ask ask;
    bool written;
    std::vector<int> notices;  // numbers, in order
    // What a kNotCarried notice counts: clouds, meshes, analytic surfaces.
    int clouds = 0, meshes = 0, planes = 0;
  };
  const Case cases[] = {
      {"point text of meshes, clouds only", {.clouds = 2}, {"out.xyz", kPointCloudText}, false, refused, 2, 0, 0},
      {"point text of clouds, a mesh only", {.meshes = 1}, {"out.xyz", kPointCloudText, false}, false, refused, 0, 1},
      {"point text of selected clouds, none selected",
       {.clouds = 1, .noneSelected = true},
       {"out.xyz", kPointCloudText, false, false, false, true},
       false, refused, 1},
      {"point text of slices, clouds without any",
       {.clouds = 1},
       {"out.xyz", kPointCloudText, false, false, false, false, 2},
       false, refused, 1},
      {"point text of meshes and clouds, a plane only",
       {.planes = 1},
       {"out.xyz", kPointCloudText, true, true},
       false, refused, 0, 0, 1},
      {"a file per object of meshes and clouds, clouds only",
       {.clouds = 1},
       {"out.pts", 0, true, true},
       false, refused, 1},
      {"a file per object of clouds, a mesh only", {.meshes = 1}, {"out.pts", 0, false}, false, refused, 0, 1},
      {"STL of the selection, none selected",
       {.clouds = 1, .meshes = 1, .noneSelected = true},
       {"out.stl", 0, true, false, false, true},
       false, refused, 1, 1},
      {"STL of constrained meshes, a plain one only",
       {.meshes = 1},
       {"out.stl", 0, false, false, true},
       false, refused, 0, 1},
      {"STL of no kind of mesh", {.meshes = 1}, {"out.stl", 0, false}, false, refused, 0, 1},
      {"STL of planes only", {.planes = 2}, {"out.stl"}, false, refused, 0, 0, 2},
      {"TWS of a cloud only", {.clouds = 1}, {"out.tws"}, false, refused, 1},
      {"the program's model file of a constrained mesh and a plane",
       {.constrained = 1, .planes = 1},
       {"out.twf"},
       false, refused, 0, 1, 1},
      {"TWB, which writes nothing, of a mesh", {.meshes = 1}, {"out.twb"}, false, refused, 0, 1},
      {"SLC, which writes nothing, of a mesh", {.meshes = 1}, {"out.slc"}, false, refused, 0, 1},
      {"VRD, which writes nothing, of a cloud", {.clouds = 1}, {"out.vrd"}, false, refused, 1},
      // A scene that holds nothing.
      {"STL of an empty scene", {}, {"out.stl"}, true, {}},
      {"STL of the plane tools' planes only", {.toolPlanes = 2}, {"out.stl"}, true, {}},
      {"point text of the plane tools' plane only", {.toolPlanes = 1}, {"out.xyz", kPointCloudText}, true, {}},
      {"point text of an empty scene", {}, {"out.xyz", kPointCloudText}, true, {}},
      {"TWS of an empty scene", {}, {"out.tws"}, true, {}},
      {"a file per object of an empty scene", {}, {"out.pts"}, false, {kWriteFailed}},
      {"TWB of an empty scene", {}, {"out.twb"}, false, {kWriteFailed}},
  };
  const std::string old = "a file the user keeps";
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.scene);
    const fs::path folder = host_.Folder() / ("held" + std::to_string(number++));
    fs::create_directories(folder);
    WriteBytes(folder / c.ask.file, old);

    std::vector<Notice> notices;
    EXPECT_EQ(Export(Make(c.ask, folder), notices), c.written);
    std::vector<int> numbers;
    for (const Notice& n : notices)
      numbers.push_back(n.number);
    EXPECT_EQ(numbers, c.notices);
    if (!notices.empty() && notices[0].number == kNotCarried) {
      EXPECT_EQ(notices[0].pointClouds, c.clouds);
      EXPECT_EQ(notices[0].meshes, c.meshes);
      EXPECT_EQ(notices[0].analyticSurfaces, c.planes);
    }
    const std::map<std::string, std::string> files = Files(folder);
    if (!c.written) {
      // Not a byte anywhere: no file per object, no backup, no temporary.
      EXPECT_EQ(files, (std::map<std::string, std::string>{{c.ask.file, old}}));
    } else {
      ASSERT_EQ(files.count(c.ask.file), 1u);
      EXPECT_NE(files.at(c.ask.file), old);
    }
  }
}

// What a file leaves out beside what it writes: the host hears of it, and
// the file is the very file the scene without it gives.
TEST_F(HeldSceneExportTest, WhatAFileLeavesOutIsToldAndChangesNoByteOfIt)
{
  struct Case {
    const char* name;
    Ask ask;
    Scene beside;
    std::vector<int> notices;
    int clouds = 0, meshes = 0, planes = 0;  // what kLeftOut counts
  };
  const Case cases[] = {
      {"TWS beside a cloud", {"out.tws"}, {.clouds = 1}, {kLeftOut}, 1},
      {"the program's model file beside a constrained mesh and a plane",
       {"out.twf"},
       {.constrained = 1, .planes = 1},
       {kLeftOut}, 0, 1, 1},
      {"STL beside a plane and a cloud", {"out.stl"}, {.clouds = 1, .planes = 1}, {kLeftOut}, 1, 0, 1},
      {"STL beside a plane and the plane tools' plane", {"out.stl"}, {.planes = 1, .toolPlanes = 1}, {kLeftOut}, 0, 0, 1},
      {"STL beside the plane tools' planes", {"out.stl"}, {.toolPlanes = 2}, {}},
      {"a file per object of meshes and clouds beside a cloud",
       {"out.pts", 0, true, true},
       {.clouds = 1},
       {kLeftOut}, 1},
      // The request leaves the clouds out, not the type: nothing to tell.
      {"point text of meshes beside a cloud", {"out.xyz", kPointCloudText}, {.clouds = 1}, {}},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({.meshes = 2});
    const fs::path alone = host_.Folder() / ("alone" + std::to_string(number));
    const fs::path beside = host_.Folder() / ("beside" + std::to_string(number++));
    fs::create_directories(alone);
    fs::create_directories(beside);
    std::vector<Notice> notices;
    ASSERT_TRUE(Export(Make(c.ask, alone), notices));
    EXPECT_TRUE(notices.empty());

    AddTo(c.beside);
    ASSERT_TRUE(Export(Make(c.ask, beside), notices));
    std::vector<int> numbers;
    for (const Notice& n : notices)
      numbers.push_back(n.number);
    EXPECT_EQ(numbers, c.notices);
    if (!notices.empty()) {
      EXPECT_EQ(notices[0].pointClouds, c.clouds);
      EXPECT_EQ(notices[0].meshes, c.meshes);
      EXPECT_EQ(notices[0].analyticSurfaces, c.planes);
    }
    const std::map<std::string, std::string> files = Files(alone);
    EXPECT_FALSE(files.empty());
    EXPECT_EQ(Files(beside), files);
  }
}

// A request that names the model file by its type gets the model file,
// whatever the path's extension says, and reads back as one.
TEST_F(HeldSceneExportTest, AModelFileAskedForByTypeIsWrittenWhateverTheExtension)
{
  Build({.clouds = 1, .meshes = 1});
  const std::vector<twVec3f> clouds = CloudPoints();
  for (const char* name : {"scene.model", "scene.stl"}) {
    SCOPED_TRACE(name);
    const fs::path out = host_.Folder() / name;
    std::vector<Notice> notices;
    ASSERT_TRUE(Export(Make({name, 1}, host_.Folder()), notices));
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(ReadBytes(out).substr(0, 4), std::string("\xCD\xAB\x34\x12", 4));

    host_.Clear();
    ASSERT_TRUE(host_.Import(FileIOHost::Request(out, 1)));
    EXPECT_EQ(host_.MeshCount(), 1);
    EXPECT_EQ(CloudPoints().size(), clouds.size());
    Build({.clouds = 1, .meshes = 1});
  }
}

}  // namespace scene_export_test

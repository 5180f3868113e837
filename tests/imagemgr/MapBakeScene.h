#pragma once
// The scenes map baking is tested on, on the kernel tasks' host with the
// real twImageMgr and twAdvMesh (the level-of-detail sync): height-field
// grids over a square, the fine ones as base meshes, the coarse ones as
// control meshes (kind 0x1A000000) whose vertices are tied to a base mesh
// by its closest surface point, with vertex UVs u = x / size, v = y / size.
// Every bake writes into a scratch folder of the test's own.

#include "MeshFixture.h"
#include "TaskHost.h"
#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCreateMeshTextureMap.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

class MapBakeScene : public ::testing::Test {
protected:
  using Record = twTaskDataCreateMeshTextureMap;
  using Height = std::function<float(float, float)>;
  static constexpr int kBakeTask = 0x202A;
  static constexpr int kControlMeshes = 0x1A000000;
  static constexpr int kMeshes = 0x12000000;

  MapBakeScene() : host(64, 64, {TW_ADV_MESH_PLUGIN})
  {
    char pattern[] = "/tmp/twMapBakeXXXXXX";
    folder = mkdtemp(pattern);
  }
  ~MapBakeScene() override { std::filesystem::remove_all(folder); }
  void SetUp() override { ASSERT_TRUE(host.Started()); }

  // The base mesh's index in the scenes.
  static constexpr int kBase = 1;

  static float Flat(float, float) { return 0.0f; }
  static float Bumps(float x, float y) { return 0.05f * std::sin(6.0f * x) * std::cos(5.0f * y); }

  // n x n quads over [origin, origin + size]^2 at z = height(x, y).
  twTriMesh* Grid(int index, int n, float size, const Height& height, int kind, bool select, float origin = 0.0f)
  {
    MeshShape shape;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const float x = origin + size * float(i) / float(n);
        const float y = origin + size * float(j) / float(n);
        shape.points.push_back(twVec3f(x, y, height(x, y)));
      }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int a = j * (n + 1) + i;
        shape.faces.push_back({a, a + 1, a + n + 2});
        shape.faces.push_back({a, a + n + 2, a + n + 1});
      }
    twTriMesh* mesh = shape.AddTo(*host.Meshes(), index, kind);
    if (mesh && select)
      host.Meshes()->SelectObject(index, false);
    return mesh;
  }

  // Vertex UV layer 474 (k = 1 for 475): u = (x - origin) / size.
  static void VertexUVs(twTriMesh* mesh, float size, int attribute = 474, float origin = 0.0f)
  {
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    ASSERT_TRUE(vertices->CreateAttribute(attribute));
    for (int i = 0; i < vertices->GetNumElements(); ++i) {
      const twVec3f p = *vertices->GetPoint(i);
      vertices->SetValueVec2f(attribute, i, twVec2f((p.x - origin) / size, (p.y - origin) / size));
    }
  }

  static void Colours(twTriMesh* mesh, const std::function<uint32_t(const twVec3f&)>& colour)
  {
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    ASSERT_TRUE(vertices->CreateAttribute(33));
    for (int i = 0; i < vertices->GetNumElements(); ++i) {
      TData32 c;
      c.word = colour(*vertices->GetPoint(i));
      vertices->SetColour(i, &c);
    }
  }

  // Ties every vertex of the control mesh to the base mesh's surface point
  // closest to it (vertex attribute 32).
  void Constrain(twTriMesh* control, int baseIndex)
  {
    twTriMesh* base = host.Meshes()->GetMesh(baseIndex);
    ASSERT_NE(base, nullptr);
    twPointSet* vertices = control->GetPointSetSlot(0);
    ASSERT_TRUE(vertices->CreateAttribute(32));
    for (int i = 0; i < vertices->GetNumElements(); ++i) {
      const twVec3f p = *vertices->GetPoint(i);
      ConstrainedPoint point = base->GetClosestSurfacePoint(&p, 1e9f, false);
      point.meshId = baseIndex;
      vertices->SetAttr32Value(i, &point);
    }
    ASSERT_EQ(control->GetConstraintMeshId(32), baseIndex);
  }

  static void Link(twTriMesh* lower, int lowerIndex, twTriMesh* higher, int higherIndex)
  {
    lower->SetIntB(higherIndex);
    higher->SetIntA(lowerIndex);
  }

  static void SetText(char16_t* field, const std::string& text)
  {
    size_t i = 0;
    for (; i < text.size() && i + 1 < size_t(Record::kTextUnits); ++i)
      field[i] = char16_t(static_cast<unsigned char>(text[i]));
    field[i] = 0;
  }

  // A bake of 32 x 32 maps named "x" into the scratch folder, control
  // meshes unless `fill` says otherwise; what it printed goes to `printed`.
  bool Bake(const std::function<void(Record&)>& fill = {}, std::string* printed = nullptr)
  {
    twTaskData* data = host.NewRecord(kBakeTask);
    auto* record = dynamic_cast<Record*>(data);
    EXPECT_NE(record, nullptr) << "the image module registers no map baking";
    if (!record) {
      if (data)
        data->Release();
      return false;
    }
    record->targetKind = kControlMeshes;
    record->mapWidth = 32;
    record->mapHeight = 32;
    SetText(record->imageBasePath, folder);
    SetText(record->imageBaseName, "x");
    if (fill)
      fill(*record);
    ::testing::internal::CaptureStdout();
    const bool result = host.Run(kBakeTask, record);
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (printed)
      *printed = out;
    record->Release();
    return result;
  }

  std::set<std::string> Files() const
  {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }
  std::string Text(const std::string& name) const
  {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  tw2DImageMgr* Images() { return host.Database()->Get2DImageMgr(); }
  twAppImpl& App() { return host.App(); }

  TaskHost host;
  std::string folder;
};

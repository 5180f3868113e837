#pragma once
// Meshes for the map generators' tests, built here on the kernel tasks'
// host (the real twKernel and twImageMgr): a flat grid over the unit square
// or one triangle, with vertex UV layers, corner UVs of set A or B, colours
// and images made through the image manager.  Maps are read back as words
// or floats, row 0 first.

#include "TaskHost.h"
#include "tw2DImageMgr.h"
#include "twAppImpl.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace MeshMapMakerFixtureDetail {

enum CornerSet { SetA, SetB };

}  // namespace MeshMapMakerFixtureDetail

class MeshMapMakerFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    host_ = std::make_unique<TaskHost>();
    ASSERT_TRUE(host_->Started());
    ASSERT_NE(Images(), nullptr);
    folder_ = (host_->Folder() / "maps").string();
    std::filesystem::create_directories(folder_);
  }

  twApp* App() { return &host_->App(); }
  tw2DImageMgr* Images() { return host_->Database()->Get2DImageMgr(); }
  twSurfaceMgr* Meshes() { return host_->Meshes(); }
  const std::string& Folder() const { return folder_; }
  int ImageCount() { return Images()->GetNumObjects(); }

  // (n + 1)^2 vertices over the unit square, two faces per cell, cell by
  // cell, row by row.
  twTriMesh* Grid(int index, int n)
  {
    twTriMesh* mesh = Meshes()->CreateMesh(index, 0x12000000, nullptr, nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(27);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        vertices->SetPointXYZ(vertices->AddElement(), float(i) / n, float(j) / n, 0.0f);
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(27);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
        const int first[3] = {a, b, c};
        const int second[3] = {a, c, d};
        faces->SetFaceVertices(faces->AddElement(), first);
        faces->SetFaceVertices(faces->AddElement(), second);
      }
    mesh->BuildTopology(1, 0, 100);
    return mesh;
  }

  // One face whose vertex UVs (layer 474) are the given points.
  twTriMesh* Triangle(int index, const std::vector<std::array<float, 2>>& uv)
  {
    twTriMesh* mesh = Meshes()->CreateMesh(index, 0x12000000, nullptr, nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(27);
    vertices->CreateAttribute(474);
    for (const auto& p : uv) {
      const int v = vertices->AddElement();
      vertices->SetPointXYZ(v, p[0], p[1], 0.0f);
      vertices->SetValueVec2f(474, v, twVec2f(p[0], p[1]));
    }
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(27);
    const int corners[3] = {0, 1, 2};
    faces->SetFaceVertices(faces->AddElement(), corners);
    mesh->BuildTopology(1, 0, 100);
    return mesh;
  }

  // Layer `id` of every vertex: origin + size x its grid position.
  void AddVertexUVs(twTriMesh* mesh, int id, float origin = 0.0f, float size = 1.0f)
  {
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(id);
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      const twVec3f p = *vertices->GetPoint(v);
      vertices->SetValueVec2f(id, v, twVec2f(origin + size * p.x, origin + size * p.y));
    }
  }

  // A UV point set with one point per vertex at the vertex's grid
  // position, and the faces' corners pointing at their vertices' points.
  void AddCornerUVs(twTriMesh* mesh, MeshMapMakerFixtureDetail::CornerSet which)
  {
    using namespace MeshMapMakerFixtureDetail;
    twPointMgr* points = host_->Points();
    const int index = points->GetNewObjectIndex();
    twPointSet* set = points->CreatePointSet({index, 0x11000000, nullptr, nullptr});
    ASSERT_NE(set, nullptr);
    const int uvId = which == SetA ? 352 : 474;
    const int cornerId = which == SetA ? 40 : 41;
    if (which == SetA)
      mesh->SetExtraPointSetA(index);
    else
      mesh->SetExtraPointSetB(index);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    set->CreateAttribute(27);
    set->CreateAttribute(uvId);
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      const twVec3f p = *vertices->GetPoint(v);
      const int k = set->AddElement();
      set->SetPointXYZ(k, p.x, p.y, 0.0f);
      set->SetValueVec2f(uvId, k, twVec2f(p.x, p.y));
    }
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(cornerId);
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      const int* c = faces->GetFaceVertices(f);
      twLong3 corners;
      for (int k = 0; k < 3; ++k)
        corners[k] = c[k];
      faces->SetValueLong3(cornerId, f, corners);
    }
  }

  // Every vertex gets the colour word (R in the low byte) in attribute id.
  void Paint(twTriMesh* mesh, int id, uint32_t rgba)
  {
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(id);
    TData32 colour;
    colour.word = rgba;
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      vertices->SetValueTData32(id, v, colour);
  }

  int Solid(int width, int height, uint32_t rgba)
  {
    const int id = Images()->CreateImage(4, width, height);
    twImage* image = Images()->GetImage(id);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image->SetPixel32(x, y, rgba);
    return id;
  }

  // Cells of `cell` pixels, alternately red and blue.
  int Checkerboard(int size, int cell)
  {
    const int id = Images()->CreateImage(4, size, size);
    twImage* image = Images()->GetImage(id);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        image->SetPixel32(x, y, ((x / cell + y / cell) % 2) ? 0xFFFF0000u : 0xFF0000FFu);
    return id;
  }

  std::vector<uint32_t> Words(int id)
  {
    twImage* image = Images()->GetImage(id);
    std::vector<uint32_t> words(size_t(image->GetWidth()) * image->GetHeight());
    std::memcpy(words.data(), image->GetPixels(), words.size() * 4);
    return words;
  }
  std::vector<float> Floats(int id)
  {
    twImage* image = Images()->GetImage(id);
    std::vector<float> values(size_t(image->GetWidth()) * image->GetHeight());
    std::memcpy(values.data(), image->GetPixels(), values.size() * 4);
    return values;
  }
  std::wstring NameOf(int id) { return Images()->GetImage(id)->GetName(); }

  std::unique_ptr<TaskHost> host_;
  std::string folder_;
};

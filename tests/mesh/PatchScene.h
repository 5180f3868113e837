#pragma once
// The scene of the patch tools' and the NURBS editor's tests: the real
// kernel and modules with the patch tools' module (twPatchToolTest: the
// composite-surface and patch managers and the patch-task stand-ins) in
// place of twMeshToolTest, or without it for the program's own behaviour.
//
// Composite surfaces are flat patches facing +z, the way the front view
// looks at them: surface s covers [x0, x0 + width] x [y0, y0 + height] at
// z = 0 and is shown by a mesh of kind 0x18000000 | s (n x n cells) whose
// texture coordinates (vertex attribute 352) are ((x - x0) / width,
// (y - y0) / height); its NURBS representation evaluates the same plane,
// so P(u, v) is the point with those texture coordinates.  A plain plane
// at z = -0.5 lies behind everything: a pick beside the surfaces finds it
// on the meshes' layer, never on the composite layer.

#include "MeshToolHost.h"
#include "PatchJournal.h"
#include "PatchMgrDouble.h"
#include "PatchSurfaceMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTool.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class PatchScene {
public:
  static constexpr const char* kPlace = "Plugins/twPatchToolTest.so";
  static constexpr int kPatchFaces = 0x18000000;

  // The image manager with images (ImageShelfMgr), placed to load after
  // twImageMgr, whose manager it takes over.
  static constexpr const char* kImagesPlace = "Plugins/twzImageShelfTest.so";

  explicit PatchScene(bool withModule = true, bool withImages = false) : host(false, Modules(withModule, withImages))
  {
  }

  bool Ready()
  {
    if (!host.Ready())
      return false;
    app = host.App();
    return host.Import("behind", MeshFixtures::Grid({-4.0f, -3.0f, -0.5f}, 0.25f, 32, 24)) >= 0;
  }

  PatchJournal* Journal() { return Symbol<PatchJournal>("PatchToolTestJournal"); }
  PatchSurfaceMgr* Surfaces() { return Symbol<PatchSurfaceMgr>("PatchToolTestSurfaces"); }
  PatchMgrDouble* Patches() { return Symbol<PatchMgrDouble>("PatchToolTestPatches"); }

  // The mesh of surface s (see above); its index in the mesh manager, -1
  // on failure.  With the test module the surface is registered too, with
  // a NURBS representation when asked.
  // The texture coordinates run from 0 to uvScale across the surface.
  int AddSurface(int surface, float x0, float y0, float width, float height, bool withUV = true,
                 bool withNURBS = true, int kind = 0x14000000, float uvScale = 1.0f)
  {
    constexpr int n = 8;
    twSurfaceMgr* meshes = app->GetDataBaseMgr()->GetSurfaceMgr();
    const int index = meshes->GetNewObjectIndex();
    twTriMesh* mesh = meshes->CreateMesh(index, kPatchFaces | surface, L"patch", nullptr);
    if (!mesh)
      return -1;
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twTriSet* faces = mesh->GetTriSet();
    vertices->SetNumElements((n + 1) * (n + 1));
    vertices->CreateAttribute(27);
    if (withUV)
      vertices->CreateAttribute(352);
    for (int r = 0; r <= n; ++r)
      for (int c = 0; c <= n; ++c) {
        const float u = float(c) / n, v = float(r) / n;
        const twVec3f p(x0 + u * width, y0 + v * height, 0.0f);
        vertices->SetPointV(r * (n + 1) + c, &p);
        if (withUV)
          vertices->GetAttributeArrayVec2f(352)[r * (n + 1) + c] = twVec2f(u * uvScale, v * uvScale);
      }
    faces->SetNumElements(2 * n * n);
    faces->CreateAttribute(27);
    int f = 0;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        const int a = r * (n + 1) + c, b = a + 1, d = a + n + 1, e = d + 1;
        const int t1[3] = {a, b, e}, t2[3] = {a, e, d};
        faces->SetFaceVertices(f++, t1);
        faces->SetFaceVertices(f++, t2);
      }
    mesh->BuildTopology(1, 0, 100);
    mesh->ResetBoundingBox();
    mesh->SetFlag0(true, false);
    if (PatchSurfaceMgr* surfaces = Surfaces()) {
      PatchSurfaceMgr::Surface& entry = surfaces->Add(surface);
      entry.kind = kind;
      entry.meshIndex = index;
      if (withNURBS)
        entry.nurbs = std::make_unique<PlaneNURBS>(Journal(), twVec3f(x0, y0, 0.0f), twVec3f(width, 0.0f, 0.0f),
                                                   twVec3f(0.0f, height, 0.0f));
    }
    return index;
  }

  // The current tool as its own class.
  template <class Tool>
  Tool* Current()
  {
    return static_cast<Tool*>(dynamic_cast<void*>(app->GetToolMgr()->GetCurrentTool()));
  }

  MeshToolHost host;
  twApp* app = nullptr;

private:
  static std::vector<std::pair<std::string, std::string>> Modules(bool withModule, bool withImages)
  {
    std::vector<std::pair<std::string, std::string>> modules;
    if (withModule)
      modules.emplace_back(TW_PATCH_TOOL_TEST_PLUGIN, kPlace);
    if (withImages)
      modules.emplace_back(TW_IMAGE_SHELF_PLUGIN, kImagesPlace);
    return modules;
  }

  template <class T>
  T* Symbol(const char* name)
  {
    using Fn = T* (*)();
    auto* fn = reinterpret_cast<Fn>(host.ModuleSymbol(kPlace, name));
    return fn ? fn() : nullptr;
  }
};

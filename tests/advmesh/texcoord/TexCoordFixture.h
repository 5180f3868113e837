#pragma once
// The texture-coordinate task on the mesh tasks' host with the real
// selection, analytic-surface and advanced-mesh modules: meshes go into the
// real mesh manager (topology and normals built, visible, selected), and
// every request runs through the task manager.  Readers for the three
// places coordinates live in, and grids of quads paired as the quad
// meshing pairs them (the shared diagonal is edge 2 -> 0 of both faces).

#include "MeshTaskHost.h"
#include "MeshTopologyChecker.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshTextureCoordinateEditor.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace TexCoord {

inline constexpr int kTask = 0x2029;
inline constexpr int kMeshes = 0x12000000;
inline constexpr int kConstrained = 0x1A000000;

// A w x h grid of unit quads in z = 0 (vertex (i, j) at index j (w + 1) + i),
// two faces a quad: quad (i, j) is faces 2 (j w + i) and 2 (j w + i) + 1.
inline MeshShape QuadGrid(int w, int h)
{
  MeshShape s;
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i)
      s.points.emplace_back(float(i), float(j), 0.0f);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int a = j * (w + 1) + i, b = a + 1, c = a + w + 1, d = c + 1;
      s.faces.push_back({a, b, d});
      s.faces.push_back({d, c, a});
    }
  return s;
}

// A closed band of `columns` x `rows` quads around the z axis (radius 1,
// row height 1): vertex (i, j) at index j columns + i, the last column
// closing on the first.
inline MeshShape QuadBand(int columns, int rows)
{
  MeshShape s;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const float a = 6.283185307f * float(i) / float(columns);
      s.points.emplace_back(std::cos(a), std::sin(a), float(j));
    }
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const int a = j * columns + i, b = j * columns + (i + 1) % columns, c = a + columns, d = b + columns;
      s.faces.push_back({a, b, d});
      s.faces.push_back({d, c, a});
    }
  return s;
}

// Pairs faces 2k and 2k + 1 into quads, for the first `quads` pairs.
inline void PairQuads(twTriMesh* mesh, int quads)
{
  twTriSet* faces = mesh->GetTriSet();
  for (int k = 0; k < quads; ++k)
    faces->SetQuadPartners(2 * k, 2 * k + 1);
}

class TexCoordTest : public ::testing::Test {
protected:
  TexCoordTest() : host_({TW_MESH_SELECTION_PLUGIN, TW_ANALYTIC_SURFACE_PLUGIN, TW_ADV_MESH_PLUGIN}) {}

  twApp& App() { return host_.App(); }
  twSurfaceMgr* Meshes() { return host_.Meshes(); }
  twAnalyticSurfaceMgr* Primitives() { return host_.Database()->GetAnalyticSurfaceMgr(); }

  // Runs one mode on a fresh record of the task, after `edit` filled it.
  template <class Edit>
  bool Run(int mode, Edit edit)
  {
    auto* record = dynamic_cast<twTaskDataMeshTextureCoordinateEditor*>(host_.NewRecord(kTask));
    EXPECT_NE(record, nullptr);
    if (!record)
      return false;
    record->opCode = mode;
    edit(*record);
    const bool done = host_.Run(kTask, record);
    record->Release();
    return done;
  }
  bool Run(int mode, int kind = kMeshes)
  {
    return Run(mode, [kind](twTaskDataMeshTextureCoordinateEditor& r) { r.targetKind = kind; });
  }

  // The corner coordinates of a face in set B (NaN corners for -1).
  static std::array<twVec2f, 3> CornersB(twTriMesh* mesh, int face)
  {
    std::array<twVec2f, 3> out{};
    twPointSet* setB = mesh->GetExtraPointSetB();
    const twLong3* c = mesh->GetTriSet()->GetValueLong3(41, face);
    for (int k = 0; k < 3; ++k) {
      const int i = (*c)[k];
      out[k] = i >= 0 && i < setB->GetNumElements() ? *setB->GetValueVec2f(474, i) : twVec2f(NAN, NAN);
    }
    return out;
  }

  static bool Finite(const twVec2f& st) { return std::isfinite(st.x) && std::isfinite(st.y); }

  MeshTaskHost host_;
};

}  // namespace TexCoord

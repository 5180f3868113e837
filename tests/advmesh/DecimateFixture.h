#pragma once
// Meshes for the decimation tests and a host with the real selection and
// advanced-mesh modules beside the kernel: meshes go into the real mesh
// manager as a scan leaves them (topology and normals built, visible,
// flag 0 set), and every request runs through the task manager.

#include "MeshFixture.h"
#include "MeshTopologyChecker.h"
#include "TaskHost.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twAppImpl.h"
#include "twTaskDataDecimateMesh.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Decimate {

inline constexpr int kTask = 0x2012;

// A closed unit sphere: an icosahedron split `level` times (20 × 4^level
// faces), counter-clockwise seen from outside.
inline MeshShape Sphere(int level)
{
  MeshShape s;
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  s.points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  s.faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
             {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
             {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (auto& p : s.points)
    p.Normalize();
  for (int l = 0; l < level; ++l) {
    std::map<std::pair<int, int>, int> middle;
    const auto mid = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      auto it = middle.find(key);
      if (it != middle.end())
        return it->second;
      twVec3f m = s.points[a] + s.points[b];
      m.Normalize();
      s.points.push_back(m);
      return middle[key] = int(s.points.size()) - 1;
    };
    std::vector<std::array<int, 3>> next;
    for (const auto& f : s.faces) {
      const int ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
      next.push_back({f[0], ab, ca});
      next.push_back({f[1], bc, ab});
      next.push_back({f[2], ca, bc});
      next.push_back({ab, bc, ca});
    }
    s.faces = std::move(next);
  }
  return s;
}

// Two faces a cell of a w x h grid whose (w + 1) x (h + 1) points stand row
// by row, counter-clockwise seen from above.
inline void AddGridFaces(MeshShape& s, int w, int h)
{
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int a = j * (w + 1) + i, b = a + 1, c = a + w + 1, d = c + 1;
      s.faces.push_back({a, b, d});
      s.faces.push_back({a, d, c});
    }
}

// An open w x h grid of unit quads over a gently rolling height field, two
// faces a quad (2wh faces), counter-clockwise seen from above.
inline MeshShape RollingGrid(int w, int h)
{
  MeshShape s;
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i)
      s.points.emplace_back(float(i), float(j), 0.6f * std::sin(0.5f * i) * std::cos(0.4f * j));
  AddGridFaces(s, w, h);
  return s;
}

class Host : public TaskHost {
public:
  Host() : TaskHost(64, 64, {TW_MESH_SELECTION_PLUGIN, TW_ADV_MESH_PLUGIN}) {}

  // Replaces whatever mesh had the index.
  twTriMesh* Add(int index, const MeshShape& shape)
  {
    if (Meshes()->GetMesh(index))
      Meshes()->DeleteObject(index, false);
    return shape.AddTo(*Meshes(), index);
  }

  twTaskDataDecimateMesh* Defaults()
  {
    return dynamic_cast<twTaskDataDecimateMesh*>(Tasks()->GetDefaultTaskData(kTask));
  }

  // Runs the task with a fresh record that `fill` edits; the run's answer
  // and the record's answer fields.
  template <class Fill>
  bool Run(Fill fill, twTaskDataDecimateMesh* answer = nullptr)
  {
    auto* record = dynamic_cast<twTaskDataDecimateMesh*>(NewRecord(kTask));
    if (!record)
      return false;
    fill(*record);
    const bool ok = TaskHost::Run(kTask, record);
    if (answer)
      *answer = *record;
    record->Release();
    return ok;
  }

  int Faces(int index)
  {
    twTriMesh* mesh = Meshes()->GetMesh(index);
    return mesh ? mesh->GetTriSet()->GetNumLiveElements() : -1;
  }

  void SelectMesh(int index) { Meshes()->SelectObject(index, false); }
};

// Every live face keeps the side it faced before: its normal still points
// away from the centre of a sphere.
inline int FacesTurnedInwards(twTriMesh* mesh)
{
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  int turned = 0;
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* t = faces->GetFaceVertices(f);
    const twVec3f a = *vertices->GetPoint(t[0]), b = *vertices->GetPoint(t[1]), c = *vertices->GetPoint(t[2]);
    const twVec3f n = (b - a).Cross(c - a);
    const twVec3f centre = a + b + c;
    if (!(n.Dot(centre) > 0.0f))
      ++turned;
  }
  return turned;
}

// The started host, and the verdict every decimated mesh must pass.
class Fixture : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(host.Started()); }

  // A sphere's faces must still face outwards; a flat grid's cannot be
  // judged that way, nor a sphere squeezed around many locked vertices.
  void ExpectSound(int index, const std::string& what, bool outwards = true)
  {
    twTriMesh* mesh = host.Meshes()->GetMesh(index);
    ASSERT_NE(mesh, nullptr) << what;
    EXPECT_TRUE(CheckTopology(*mesh)) << what;
    if (outwards) {
      EXPECT_EQ(FacesTurnedInwards(mesh), 0) << what;
    }
  }

  Host host;
};

}  // namespace Decimate

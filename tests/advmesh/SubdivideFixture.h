#pragma once
// The subdivision task's scene: the mesh tasks' host with the selection,
// analytic-surface and advanced-mesh modules, small hand-built meshes
// (flat quads, a triangle, a strip), UV point sets and the checks every
// split must pass: the topology verdict, faces turned as their source,
// and quad pairs that share their edge from corner 2 to corner 0.

#include "MeshFixture.h"
#include "MeshTaskHost.h"
#include "MeshTopologyChecker.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSubdivideMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Subdivide {

inline constexpr int kTask = 0x2013;
inline constexpr int kUVAttr[2] = {352, 474};
inline constexpr int kCornerAttr[2] = {40, 41};

class Host : public MeshTaskHost {
public:
  Host() : MeshTaskHost({TW_MESH_SELECTION_PLUGIN, TW_ANALYTIC_SURFACE_PLUGIN, TW_ADV_MESH_PLUGIN}) {}

  // A request of the task with the operation, released by the caller.
  twTaskDataSubdivideMesh* Record(int operation)
  {
    auto* record = dynamic_cast<twTaskDataSubdivideMesh*>(NewRecord(kTask));
    if (record)
      record->opCode = operation;
    return record;
  }
  bool RunOperation(int operation, bool keepLowerLevel = true, bool splitBoundary = false, int scheme = 0)
  {
    twTaskDataSubdivideMesh* record = Record(operation);
    if (!record)
      return false;
    record->keepLowerLevel = keepLowerLevel;
    record->splitBoundary = splitBoundary;
    record->scheme = scheme;
    const bool ran = Run(kTask, record);
    record->Release();
    return ran;
  }

  // A UV point set of the mesh (0 = A, 1 = B) holding `uvs`, the face
  // corners naming its points.
  twPointSet* AddUVSet(twTriMesh* mesh, int set, const std::vector<twVec2f>& uvs,
                       const std::vector<twLong3>& corners)
  {
    twPointMgr* points = Database()->GetPointMgr();
    const int index = points->GetNewObjectIndex();
    twPointSet* uvSet = points->CreatePointSet(twPointSetRequest{index, 0x12000000, nullptr, nullptr});
    if (!uvSet)
      return nullptr;
    uvSet->SetNumElements(static_cast<uint32_t>(uvs.size()));
    uvSet->CreateAttribute(kUVAttr[set]);
    for (size_t i = 0; i < uvs.size(); ++i)
      uvSet->SetValueVec2f(kUVAttr[set], int(i), uvs[i]);
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(kCornerAttr[set]);
    for (size_t f = 0; f < corners.size(); ++f)
      faces->SetValueLong3(kCornerAttr[set], int(f), corners[f]);
    if (set == 0)
      mesh->SetExtraPointSetA(index);
    else
      mesh->SetExtraPointSetB(index);
    return uvSet;
  }
};

inline MeshShape Shape(std::vector<twVec3f> points, std::vector<std::array<int, 3>> faces)
{
  MeshShape s;
  s.points = std::move(points);
  s.faces = std::move(faces);
  return s;
}

// One unit quad in z = 0 as the pair A = (0, 1, 2), B = (2, 3, 0): corners
// a0 = 0, a1 = 1, a2 = 2, b1 = 3; the faces are made partners when asked.
inline MeshShape UnitQuad()
{
  return Shape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 3, 0}});
}

inline void PairFaces(twTriMesh* mesh, int first, int second)
{
  twTriSet* faces = mesh->GetTriSet();
  if (!faces->HasAttribute(36)) {
    faces->CreateAttribute(36);
    faces->FillAttribute(36, 0xFF);
  }
  faces->SetQuadPartners(first, second);
}

inline std::vector<int> LiveFaceList(twTriMesh* mesh)
{
  std::vector<int> out;
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f))
      out.push_back(f);
  return out;
}

inline int LiveFaceCount(twTriMesh* mesh) { return mesh->GetTriSet()->GetNumLiveElements(); }
inline int LiveVertexCount(twTriMesh* mesh) { return mesh->GetPointSetSlot(0)->GetNumLiveElements(); }

inline twVec3f PositionOf(twTriMesh* mesh, int v) { return *mesh->GetPointSetSlot(0)->GetPoint(v); }

inline twVec3f CrossOf(twTriMesh* mesh, int face)
{
  const int* t = mesh->GetTriSet()->GetFaceVertices(face);
  const twVec3f a = PositionOf(mesh, t[0]), b = PositionOf(mesh, t[1]), c = PositionOf(mesh, t[2]);
  return (b - a).Cross(c - a);
}

// Every face of a flat mesh in z = 0 faces +z, none is degenerate.
inline ::testing::AssertionResult AllFaceUp(twTriMesh* mesh)
{
  for (const int f : LiveFaceList(mesh))
    if (!(CrossOf(mesh, f).z > 1e-7f))
      return ::testing::AssertionFailure() << "face " << f << " is turned or flat";
  return ::testing::AssertionSuccess();
}

// The quad pairs: each pair names each other, and the second face (the
// marked one, (a0, a1, a2)) and the first ((a2, b1, a0)) share the edge
// from corner 2 to corner 0.  `pairs` receives their number.
inline ::testing::AssertionResult PairsShareDiagonal(twTriMesh* mesh, int* pairs = nullptr)
{
  twTriSet* faces = mesh->GetTriSet();
  int count = 0;
  if (faces->HasAttribute(36)) {
    for (const int f : LiveFaceList(mesh)) {
      const int link = faces->GetQuadLink(f);
      if (link == -1 || !(uint32_t(link) & 0xF0000000u))
        continue;
      const int first = int(uint32_t(link) & 0x0FFFFFFFu);
      if (!faces->IsElementUsed(first) || faces->GetQuadLink(first) != f)
        return ::testing::AssertionFailure() << "face " << f << " and " << first << " do not name each other";
      const int* a = faces->GetFaceVertices(f);
      const int* b = faces->GetFaceVertices(first);
      if (b[0] != a[2] || b[2] != a[0])
        return ::testing::AssertionFailure() << "faces " << f << " and " << first << " do not share 2->0";
      ++count;
    }
    for (const int f : LiveFaceList(mesh)) {
      const int link = faces->GetQuadLink(f);
      if (link != -1 && !(uint32_t(link) & 0xF0000000u) &&
          (link >= faces->GetNumElements() || !faces->IsElementUsed(link) ||
           (uint32_t(faces->GetQuadLink(link)) & 0x0FFFFFFFu) != uint32_t(f)))
        return ::testing::AssertionFailure() << "face " << f << " names " << link << ", which does not name it";
    }
  }
  if (pairs)
    *pairs = count;
  return ::testing::AssertionSuccess();
}

}  // namespace Subdivide

#pragma once
// Checks shared by the sculpt and deformation task tests: a byte image of
// what a refused request must leave alone, and the verdict that a mesh's
// normals and box are what a full recomputation from its positions gives.
//
//   const MeshImage before = MeshImage::Of(mesh);
//   EXPECT_FALSE(host.Run(id, record));
//   EXPECT_TRUE(MeshImage::Of(mesh) == before);
//   AddFaceNormals(mesh);  // before the run
//   EXPECT_TRUE(NormalsAndBoxUpToDate(mesh));

#include "MeshFixture.h"
#include "twBox.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

struct MeshImage {
  std::vector<uint8_t> positions;
  std::vector<uint8_t> vertexNormals;
  std::vector<uint8_t> faceNormals;
  std::vector<uint8_t> planeCoords;
  int vertices = 0;
  int faces = 0;

  static std::vector<uint8_t> Bytes(twIndexedSet* set, int attribute, size_t elementSize)
  {
    const void* data = set ? set->GetAttributeData(attribute) : nullptr;
    if (!data)
      return {};
    const size_t size = elementSize * static_cast<size_t>(set->GetNumElements());
    std::vector<uint8_t> out(size);
    std::memcpy(out.data(), data, size);
    return out;
  }

  static MeshImage Of(twTriMesh* mesh)
  {
    MeshImage image;
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twTriSet* faces = mesh->GetTriSet();
    image.positions = Bytes(vertices, 27, sizeof(twVec3f));
    image.vertexNormals = Bytes(vertices, 58, sizeof(twVec3f));
    image.faceNormals = Bytes(faces, 29, sizeof(twVec3f));
    image.planeCoords = Bytes(vertices, 352, sizeof(twVec2f));
    image.vertices = vertices->GetNumLiveElements();
    image.faces = faces->GetNumLiveElements();
    return image;
  }

  bool operator==(const MeshImage&) const = default;
};

// Stored face normals (face attribute 29), which meshes get only on
// request, so that a check sees whether a task refreshed them as well.
inline void AddFaceNormals(twTriMesh* mesh)
{
  mesh->GetTriSet()->CreateAttribute(29);
  mesh->UpdateNormals(false, false, false);
}

// The stored face and vertex normals and the box against a full update
// from the current positions (which the check then leaves in place).
inline ::testing::AssertionResult NormalsAndBoxUpToDate(twTriMesh* mesh, float tolerance = 1e-5f)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();
  const int vertexCount = vertices->GetNumElements();
  const int faceCount = faces->GetNumElements();
  const twVec3f* vertexNormals = vertices->GetAttributeArrayVec3f(58);
  const twVec3f* faceNormals = faces->GetAttributeArrayVec3f(29);
  if (!vertexNormals || !faceNormals)
    return ::testing::AssertionFailure() << "normals missing";
  const std::vector<twVec3f> storedVertex(vertexNormals, vertexNormals + vertexCount);
  const std::vector<twVec3f> storedFace(faceNormals, faceNormals + faceCount);
  twBox3f storedBox;
  mesh->GetBoundingBox(storedBox, 0);

  mesh->UpdateNormals(false, true, true);
  mesh->ResetBoundingBox();
  vertexNormals = vertices->GetAttributeArrayVec3f(58);
  faceNormals = faces->GetAttributeArrayVec3f(29);
  const auto near = [&](const twVec3f& a, const twVec3f& b) { return (a - b).Length() <= tolerance; };
  for (int f = 0; f < faceCount; ++f)
    if (faces->IsElementUsed(f) && !near(storedFace[f], faceNormals[f]))
      return ::testing::AssertionFailure() << "face " << f << " normal stale";
  for (int v = 0; v < vertexCount; ++v)
    if (vertices->IsElementUsed(v) && !near(storedVertex[v], vertexNormals[v]))
      return ::testing::AssertionFailure() << "vertex " << v << " normal stale";
  twBox3f box;
  mesh->GetBoundingBox(box, 0);
  if (!near(box.min, storedBox.min) || !near(box.max, storedBox.max))
    return ::testing::AssertionFailure() << "box stale";
  return ::testing::AssertionSuccess();
}

#pragma once
// Small helpers that many of the mesh task tests use: a mesh's vertex set,
// live faces and corners, shapes moved about, vector comparisons, and task
// records that release themselves.
//
//   auto record = NewTaskRecord<twTaskDataScaleMesh>(host, 1);   // released at scope end
//   ASSERT_TRUE(host.Run(twTaskDataScaleMesh::kTaskId, record.get()));
//   ExpectNear(*Vertices(mesh)->GetPoint(0), twVec3f(1, 0, 0));

#include "MeshFixture.h"
#include "MeshTaskHost.h"
#include "twPointSet.h"
#include "twTaskData.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec3.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <vector>

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The application's float flag the sculpt task takes its offset from.
inline constexpr int kSculptOffsetFlag = 0x44001;

inline twPointSet* Vertices(twTriMesh* mesh) { return mesh->GetPointSetSlot(0); }

// The indices of the mesh's live faces, in order.
inline std::vector<int> LiveFaces(twTriMesh* mesh)
{
  std::vector<int> out;
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f))
      out.push_back(f);
  return out;
}

// The vertices of one face, in the face's order.
inline std::array<int, 3> Triple(twTriMesh* mesh, int face)
{
  const int* t = mesh->GetTriSet()->GetFaceVertices(face);
  return {t[0], t[1], t[2]};
}

// The shape with every point moved by `by`.
inline MeshShape Moved(MeshShape shape, const twVec3f& by)
{
  for (twVec3f& p : shape.points)
    p = p + by;
  return shape;
}

inline float Distance(const twVec3f& a, const twVec3f& b) { return (a - b).Length(); }

inline void ExpectNear(const twVec3f& got, const twVec3f& want, float tolerance = 1e-5f)
{
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

struct ReleaseRecord {
  void operator()(twTaskData* record) const { record->Release(); }
};
template <class T>
using TaskRecord = std::unique_ptr<T, ReleaseRecord>;

// A fresh record of T's task with its operation set; null when the task
// manager makes none of that type.
template <class T>
TaskRecord<T> NewTaskRecord(MeshTaskHost& host, int operation)
{
  auto* record = dynamic_cast<T*>(host.NewRecord(T::kTaskId));
  if (record)
    record->opCode = operation;
  return TaskRecord<T>(record);
}

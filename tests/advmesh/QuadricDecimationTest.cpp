// Method 9, the quadric decimation, through the task manager on meshes in
// the real mesh manager: each chosen mesh is re-created under its index
// with the simplified surface, what is fixed stays bit-identical, a
// pending placement is kept, the new mesh has normals and the user's locks,
// and every result passes the topology checker.

#include "DecimateFixture.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace QuadricDecimation {

using Decimate::FacesTurnedInwards;
using Decimate::Host;
using Decimate::RollingGrid;
using Decimate::Sphere;

using Point = std::vector<float>;

// A vector of floats compares lexicographically and exactly, which the sorts and multisets below
// rely on: two points match only if all three coordinates are equal, with no tolerance.
Point At(twPointSet* v, int i)
{
  const twVec3f p = *v->GetPoint(i);
  return {p.x, p.y, p.z};
}

// Slots no longer in use are skipped, and a multiset is kept so that two vertices at one place
// count as two.
std::multiset<Point> LivePositions(twTriMesh* mesh)
{
  std::multiset<Point> out;
  twPointSet* v = mesh->GetPointSetSlot(0);
  for (int i = 0; i < v->GetNumElements(); ++i)
    if (v->IsElementUsed(i))
      out.insert(At(v, i));
  return out;
}

// Faces as the sorted positions of their corners: the same face whatever
// the numbering.
std::multiset<std::vector<Point>> FacesByPosition(twTriMesh* mesh)
{
  std::multiset<std::vector<Point>> out;
  twTriSet* f = mesh->GetTriSet();
  twPointSet* v = mesh->GetPointSetSlot(0);
  for (int i = 0; i < f->GetNumElements(); ++i) {
    if (!f->IsElementUsed(i))
      continue;
    const int* t = f->GetFaceVertices(i);
    std::vector<Point> corners = {At(v, t[0]), At(v, t[1]), At(v, t[2])};
    // Sorting drops the starting corner and the winding, so a face turned over would still compare
    // equal here; orientation has to be checked elsewhere.
    std::sort(corners.begin(), corners.end());
    out.insert(corners);
  }
  return out;
}

class QuadricDecimationTest : public Decimate::Fixture {};

TEST_F(QuadricDecimationTest, SelectedFacesAloneChangeAndTheRestStaysBitIdentical)
{
  // 100 of 1000 faces selected (a block in the middle), 50 %: 950 remain.
  twTriMesh* mesh = host.Add(1, RollingGrid(25, 20));
  ASSERT_EQ(host.Faces(1), 1000);
  std::set<int> region;
  // Cell (i, j) of the 25-wide grid owns faces 2 * (j * 25 + i) and the one after it, so cell (8,
  // 8) gives 416 and 417. The block is 10 by 5 cells, hence 100 faces.
  for (int j = 8; j < 13; ++j)
    for (int i = 8; i < 18; ++i)
      region.insert(2 * (j * 25 + i)), region.insert(2 * (j * 25 + i) + 1);
  ASSERT_EQ(region.size(), 100u);
  mesh->GetTriSet()->SelectElementSet(region, false);
  std::multiset<std::vector<Point>> outsideFaces;
  {
    // The faces outside are recorded before the run, by position, because the run re-creates the
    // mesh and may number everything anew. The corners are sorted as in FacesByPosition, or the
    // lookups below would not match.
    twTriSet* f = mesh->GetTriSet();
    twPointSet* v = mesh->GetPointSetSlot(0);
    for (int i = 0; i < 1000; ++i)
      if (!region.count(i)) {
        const int* t = f->GetFaceVertices(i);
        std::vector<Point> corners = {At(v, t[0]), At(v, t[1]), At(v, t[2])};
        std::sort(corners.begin(), corners.end());
        outsideFaces.insert(corners);
      }
  }

  ASSERT_TRUE(host.Run([](auto& r) { r.method = 9; r.scope = 3; r.percent = 50.0f; }));
  EXPECT_EQ(host.Faces(1), 950);
  ExpectSound(1, "scope 3", false);
  // The mesh was re-created under its index, so the pointers taken before the run must not be used
  // again.
  mesh = host.Meshes()->GetMesh(1);
  const auto now = FacesByPosition(mesh);
  for (const auto& face : outsideFaces)
    EXPECT_EQ(now.count(face), 1u) << "a face outside the selection moved or went";
  EXPECT_EQ(mesh->GetTriSet()->GetNumSelectedElements(), 0);
  twPointSet* v = mesh->GetPointSetSlot(0);
  // The test locked nothing itself, so a lock found here can only have been left by the run.
  for (int i = 0; i < v->GetNumElements(); ++i)
    EXPECT_FALSE(v->IsElementLocked(i)) << "the task's own lock on vertex " << i;
}

TEST_F(QuadricDecimationTest, SelectedMeshesAreReCreatedSelectedWithOutwardNormals)
{
  host.Add(1, Sphere(3));
  host.Add(2, Sphere(2));
  host.Add(3, Sphere(2));
  host.SelectMesh(1);
  host.SelectMesh(2);
  // The count applies to each selected mesh, not to their sum: 1280 and 320 faces both go to 200.
  ASSERT_TRUE(host.Run([](auto& r) { r.method = 9; r.scope = 1; r.faceCount = 200; }));
  EXPECT_EQ(host.Faces(1), 200);
  EXPECT_EQ(host.Faces(2), 200);
  EXPECT_EQ(host.Faces(3), 320) << "an unselected mesh is left alone";
  for (const int index : {1, 2}) {
    const std::string name = "mesh " + std::to_string(index);
    twTriMesh* mesh = host.Meshes()->GetMesh(index);
    ASSERT_NE(mesh, nullptr) << name;
    EXPECT_TRUE(mesh->IsSelected()) << name;
    ExpectSound(index, name);
    twPointSet* v = mesh->GetPointSetSlot(0);
    ASSERT_TRUE(v->HasNormals(0)) << name;
    for (int i = 0; i < v->GetNumElements(); ++i) {
      if (!v->IsElementUsed(i))
        continue;
      // On a unit sphere round the origin the normalised position is the outward direction. For a
      // unit normal, 0.8 allows a tilt of about 37 degrees and rules out one pointing inwards.
      twVec3f p = *v->GetPoint(i);
      p.Normalize();
      EXPECT_GT(v->GetNormal(i, 0).Dot(p), 0.8f) << name << " vertex " << i;
    }
  }
  const std::list<int>* selection = host.Meshes()->GetSelectionList();
  ASSERT_NE(selection, nullptr);
  // Compared as sets, since the order of the selection list does not matter here.
  EXPECT_EQ(std::set<int>(selection->begin(), selection->end()), (std::set<int>{1, 2}));
}

TEST_F(QuadricDecimationTest, APendingPlacementIsKeptInThePositions)
{
  // A quarter turn about z and a shift: the new mesh starts untransformed,
  // so the placement must be in its positions.
  struct Row {
    std::string name;
    int faceCount;
  };
  // The sphere has 1280 faces, so 5000 leaves nothing to remove and 320 asks for a quarter.
  const Row rows[] = {{"target above the count: re-created as it was", 5000}, {"reduced", 320}};
  for (const Row& row : rows) {
    twTriMesh* mesh = host.Add(1, Sphere(3));
    host.SelectMesh(1);
    // The last four values are the shift and the first two rows the turn: (x, y, z) goes to (10 -
    // y, 20 + x, 30 + z), for instance (1, 0, 0) to (10, 21, 30). The expected positions below are
    // worked out by the same formula.
    const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    mesh->SetTransform(0, m);
    std::multiset<Point> placed;
    twPointSet* v = mesh->GetPointSetSlot(0);
    for (int i = 0; i < v->GetNumElements(); ++i) {
      const twVec3f p = *v->GetPoint(i);
      placed.insert({10.0f - p.y, 20.0f + p.x, 30.0f + p.z});
    }
    ASSERT_TRUE(host.Run([&](auto& r) { r.method = 9; r.scope = 1; r.faceCount = row.faceCount; })) << row.name;
    mesh = host.Meshes()->GetMesh(1);
    ASSERT_NE(mesh, nullptr) << row.name;
    ExpectSound(1, row.name, false);
    twXformf now;
    mesh->GetTransform(now.m, 0);
    // With the placement already in the positions, a transform left on the mesh would apply it a
    // second time.
    EXPECT_TRUE(now.IsIdentity()) << row.name;
    v = mesh->GetPointSetSlot(0);
    for (int i = 0; i < v->GetNumElements(); ++i) {
      if (!v->IsElementUsed(i))
        continue;
      const twVec3f p = *v->GetPoint(i);
      const twVec3f centre(10, 20, 30);
      // A turn and a shift keep the radius, so vertices stay about 1 from the moved centre; had
      // the placement been lost they would lie some 37 away.
      EXPECT_NEAR((p - centre).Length(), 1.0f, 0.05f) << row.name << " vertex " << i;
    }
    if (row.faceCount > 1280) {
      EXPECT_EQ(host.Faces(1), 1280) << row.name;
      const auto now = LivePositions(mesh);
      ASSERT_EQ(now.size(), placed.size()) << row.name;
      auto a = now.begin();
      // Both multisets are walked in sorted order, within a tolerance because the placement is
      // computed in floats. The loop tests only b, so the size check above is what keeps a within
      // its range.
      for (auto b = placed.begin(); b != placed.end(); ++a, ++b)
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR((*a)[k], (*b)[k], 1e-4f) << row.name;
    } else {
      EXPECT_EQ(host.Faces(1), row.faceCount) << row.name;
    }
  }
}

TEST_F(QuadricDecimationTest, UserLocksStayPutAndAreKept)
{
  twTriMesh* mesh = host.Add(1, Sphere(3));
  host.SelectMesh(1);
  twPointSet* v = mesh->GetPointSetSlot(0);
  twTriSet* f = mesh->GetTriSet();
  std::multiset<Point> lockedPoints;
  // Every ninth of the sphere's 642 vertices, 0 to 639, which makes 72 locks.
  for (int i = 0; i < 642; i += 9) {
    v->SetElementLocked(i, true);
    lockedPoints.insert(At(v, i));
  }
  // A locked face keeps its corners, which the user had not locked.
  const int lockedFace = 700;
  f->SetElementLocked(lockedFace, true);
  std::vector<Point> faceCorners;
  for (int k = 0; k < 3; ++k)
    faceCorners.push_back(At(v, f->GetFaceVertices(lockedFace)[k]));
  std::sort(faceCorners.begin(), faceCorners.end());

  ASSERT_TRUE(host.Run([](auto& r) { r.method = 9; r.scope = 1; r.faceCount = 400; }));
  EXPECT_EQ(host.Faces(1), 400);
  ExpectSound(1, "locks", false);
  mesh = host.Meshes()->GetMesh(1);
  v = mesh->GetPointSetSlot(0);
  f = mesh->GetTriSet();
  std::multiset<Point> stillLocked;
  for (int i = 0; i < v->GetNumElements(); ++i)
    if (v->IsElementUsed(i) && v->IsElementLocked(i))
      stillLocked.insert(At(v, i));
  // Equality checks both directions: a missing point was moved, removed or unlocked, and an extra
  // one is a lock the user never set.
  EXPECT_EQ(stillLocked, lockedPoints) << "the user's vertices, locked and in place; the task's own freed";
  int lockedFaces = 0;
  for (int i = 0; i < f->GetNumElements(); ++i) {
    if (!f->IsElementUsed(i) || !f->IsElementLocked(i))
      continue;
    ++lockedFaces;
    std::vector<Point> corners;
    for (int k = 0; k < 3; ++k)
      corners.push_back(At(v, f->GetFaceVertices(i)[k]));
    std::sort(corners.begin(), corners.end());
    // The face is found by its lock and compared by position, since its index may have changed.
    EXPECT_EQ(corners, faceCorners);
  }
  // Without this count the loop above would also pass if no locked face were left.
  EXPECT_EQ(lockedFaces, 1);
}

TEST_F(QuadricDecimationTest, ScopeTwoAndMeshesOfAnotherKindAreLeftAlone)
{
  host.Add(1, Sphere(2));
  host.SelectMesh(1);
  twTriMesh* before = host.Meshes()->GetMesh(1);
  EXPECT_TRUE(host.Run([](auto& r) { r.method = 9; r.scope = 2; r.meshIndex = 1; r.faceCount = 100; }));
  EXPECT_EQ(host.Faces(1), 320);
  // The face count alone would not show a mesh re-created unchanged, so the pointer is compared
  // too.
  EXPECT_EQ(host.Meshes()->GetMesh(1), before);
  // The mesh is still selected and 100 is below its 320 faces, so only the target kind can keep it
  // from being reduced; the run still reports success.
  EXPECT_TRUE(host.Run([](auto& r) { r.method = 9; r.scope = 1; r.faceCount = 100; r.targetKind = 0x1A000000; }));
  EXPECT_EQ(host.Faces(1), 320);
}

}  // namespace QuadricDecimation

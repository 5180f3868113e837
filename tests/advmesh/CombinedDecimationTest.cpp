// The combined methods (13, 14) with the real quadric step, and the
// blunt-corner contraction's threshold and tie order, through the task
// manager on meshes in the real mesh manager.

#include "DecimateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace CombinedDecimation {

using Decimate::FacesTurnedInwards;
using Decimate::Host;
using Decimate::RollingGrid;
using Decimate::Sphere;

class CombinedDecimationTest : public Decimate::Fixture {};

TEST_F(CombinedDecimationTest, LargeModelMethodHalvesAnOddCountDownwards)
{
  // 799 faces: the target is 399, not 400.  Inner contractions remove two
  // faces and rim contractions one, so 399 is met exactly.
  MeshShape grid = RollingGrid(20, 20);
  grid.faces.pop_back();
  host.Add(1, grid);
  host.SelectMesh(1);
  ASSERT_EQ(host.Faces(1), 799);
  ASSERT_TRUE(host.Run([](auto& r) { r.method = 14; r.scope = 1; }));
  EXPECT_EQ(host.Faces(1), 399);
  ExpectSound(1, "odd grid", false);
}

TEST_F(CombinedDecimationTest, EachSelectedMeshIsAimedAtItsOwnHalf)
{
  struct Row {
    std::string name;
    int method;
    int faceCount;
  };
  // The small mesh comes last, so a single count taken from it would aim
  // the large one at 10 faces.
  const Row rows[] = {{"method 14", 14, 0}, {"method 13 aimed at half", 13, 640}};
  for (const Row& row : rows) {
    host.Add(1, Sphere(3));
    host.Add(2, Sphere(0));
    host.Meshes()->ClearSelection();
    host.SelectMesh(1);
    host.SelectMesh(2);
    ASSERT_TRUE(host.Run([&](auto& r) { r.method = row.method; r.scope = 1; r.faceCount = row.faceCount; }))
        << row.name;
    if (row.method == 14) {
      EXPECT_EQ(host.Faces(1), 640) << row.name;
      EXPECT_EQ(host.Faces(2), 10) << row.name;
    } else {
      EXPECT_LE(host.Faces(1), 640) << row.name;
      EXPECT_GT(host.Faces(1), 320) << row.name;
    }
    ExpectSound(1, row.name + " mesh 1");
    ExpectSound(2, row.name + " mesh 2");
  }
}

TEST_F(CombinedDecimationTest, CombinedMethodReachesItsTargetOrEndsWithFalse)
{
  host.Add(1, Sphere(3));
  host.SelectMesh(1);
  ASSERT_TRUE(host.Run([](auto& r) { r.method = 13; r.scope = 1; r.faceCount = 200; }));
  EXPECT_LE(host.Faces(1), 200);
  EXPECT_GT(host.Faces(1), 100);
  ExpectSound(1, "target 200");
  // A target of 0 cannot be met: the cycles end once one removes nothing.
  EXPECT_FALSE(host.Run([](auto& r) { r.method = 13; r.scope = 1; r.faceCount = 0; }));
  // What is left is a closed remnant (a tetrahedron at least), too coarse
  // to be judged by facing away from the sphere's centre.
  EXPECT_GE(host.Faces(1), 4);
  ExpectSound(1, "target 0", false);
}

// A flat patch whose face 0 is the triangle A B P with a blunt corner at P
// (P over the middle of A B), every vertex of it inside a ring and with
// four faces at least (the mesh collapses no vertex with fewer); no other
// corner comes near 160 degrees, before or after P's contraction.
// `order` lists face 0 as A B P (0) or P A B (1).
MeshShape BluntPatch(double cornerDegrees, int order)
{
  const float e = static_cast<float>(std::tan((180.0 - cornerDegrees) * 0.5 * 3.14159265358979 / 180.0));
  MeshShape s;
  s.points = {{-1, 0, 0}, {1, 0, 0}, {0, e, 0}, {0, -1.5f, 0}, {0.5f, 1.2f, 0}, {-3, -3, 0}, {0, -3, 0},
              {3, -3, 0}, {3, 0, 0},  {3, 3, 0}, {0, 3, 0},     {-3, 3, 0},       {-3, 0, 0}, {-0.5f, 1.2f, 0}};
  const int A = 0, B = 1, P = 2, Q = 3, S1 = 4, S2 = 13;
  s.faces = {order == 0 ? std::array<int, 3>{A, B, P} : std::array<int, 3>{P, A, B},
             {A, Q, B}, {P, B, S1}, {P, S1, S2}, {P, S2, A}, {B, 9, S1}, {S1, 9, 10}, {S1, 10, S2}, {S2, 10, 11},
             {S2, 11, A}, {Q, 5, 6}, {Q, 6, 7}, {Q, 7, B}, {B, 7, 8}, {B, 8, 9}, {A, 11, 12}, {A, 12, 5}, {A, 5, Q}};
  return s;
}

TEST_F(CombinedDecimationTest, BluntCornerThresholdAndTieOrder)
{
  // The dot limit of the most aggressive PlyDecimate stage: corners above
  // 165 degrees are blunt.  P's two edges are equally short: A B P
  // contracts B P (the second edge), P A B contracts P A (the first).
  const float limit = static_cast<float>(std::cos(15.0 * 3.14159265358979 / 180.0));
  struct Row {
    std::string name;
    double corner;
    int order;
    int faces;
    twVec3f survivor;
  };
  const double e166 = std::tan(7.0 * 3.14159265358979 / 180.0);
  const Row rows[] = {
      {"166 degrees, A B P", 166, 0, 16, {0.5f, float(e166 / 2), 0}},
      {"166 degrees, P A B", 166, 1, 16, {-0.5f, float(e166 / 2), 0}},
      {"162 degrees", 162, 0, 18, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    host.Add(1, BluntPatch(row.corner, row.order));
    host.SelectMesh(1);
    ASSERT_TRUE(host.Run([&](auto& r) { r.method = 5; r.scope = 1; r.contractLimit = limit; })) << row.name;
    EXPECT_EQ(host.Faces(1), row.faces) << row.name;
    ExpectSound(1, row.name, false);
    if (row.corner < 165)
      continue;
    twPointSet* v = host.Meshes()->GetMesh(1)->GetPointSetSlot(0);
    bool found = false;
    for (int i = 0; i < v->GetNumElements(); ++i)
      found = found || (v->IsElementUsed(i) && (*v->GetPoint(i) - row.survivor).Length() < 1e-5f);
    EXPECT_TRUE(found) << row.name;
  }
}

}  // namespace CombinedDecimation

// Decimation through the task manager on meshes in the real mesh manager:
// the frame around every method (locks kept or freed, selections cleared),
// the face targets met, and every result a sound surface (the topology
// checker's verdict, no face turned over).

#include "DecimateFixture.h"
#include "twContractionDecimation.h"
#include "twElementSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace DecimateMethods {

using Decimate::FacesTurnedInwards;
using Decimate::Host;
using Decimate::Sphere;

std::vector<twVec3f> Positions(twTriMesh* mesh, const std::vector<int>& vertices)
{
  std::vector<twVec3f> out;
  for (const int v : vertices)
    out.push_back(*mesh->GetPointSetSlot(0)->GetPoint(v));
  return out;
}

int LockedVertices(twTriMesh* mesh)
{
  twPointSet* v = mesh->GetPointSetSlot(0);
  int n = 0;
  for (int i = 0; i < v->GetNumElements(); ++i)
    n += v->IsElementUsed(i) && v->IsElementLocked(i) ? 1 : 0;
  return n;
}

int LockedFaces(twTriMesh* mesh)
{
  twTriSet* f = mesh->GetTriSet();
  int n = 0;
  for (int i = 0; i < f->GetNumElements(); ++i)
    n += f->IsElementUsed(i) && f->IsElementLocked(i) ? 1 : 0;
  return n;
}

class DecimateMethodsTest : public Decimate::Fixture {
protected:
  // A sphere of 1280 faces as mesh 1, selected.
  twTriMesh* AddSphere(int index = 1, int level = 3)
  {
    twTriMesh* mesh = host.Add(index, Sphere(level));
    host.SelectMesh(index);
    return mesh;
  }
};

TEST_F(DecimateMethodsTest, MethodsWithoutWorkFailButTheFrameClearsTheSelection)
{
  for (const int method : {6, 7, 8, 10, 99}) {
    twTriMesh* mesh = AddSphere();
    mesh->GetTriSet()->SelectElementSet({1, 2, 3}, false);
    EXPECT_FALSE(host.Run([&](auto& r) { r.method = method; r.scope = 1; })) << method;
    EXPECT_EQ(mesh->GetTriSet()->GetNumSelectedElements(), 0) << method;
    EXPECT_EQ(host.Faces(1), 1280) << method;
  }
  // Operation 7 decimates like operation 0.
  AddSphere();
  EXPECT_TRUE(host.Run([](auto& r) { r.opCode = 7; r.method = 3; r.scope = 1; r.faceCount = 1000; }));
  EXPECT_LE(host.Faces(1), 1000);
}

TEST_F(DecimateMethodsTest, EdgeLengthMeetsTheTargetOnAClosedSphere)
{
  AddSphere();
  ASSERT_TRUE(host.Run([](auto& r) { r.method = 3; r.scope = 1; r.faceCount = 640; }));
  EXPECT_LE(host.Faces(1), 640);
  EXPECT_GE(host.Faces(1), 636);
  ExpectSound(1, "scope 1");

  // A target the mesh cannot reach ends, and leaves a sound surface.
  AddSphere(2, 2);
  host.Meshes()->ClearSelection();
  host.SelectMesh(2);
  ASSERT_TRUE(host.Run([](auto& r) { r.method = 3; r.scope = 1; r.faceCount = 0; }));
  EXPECT_LT(host.Faces(2), 320);
  ExpectSound(2, "target 0");
}

TEST_F(DecimateMethodsTest, UserLocksStayPutAndAreKeptWhileTheTasksOwnAreFreed)
{
  struct Row {
    int method;
    int scope;
    float contractLimit;
  };
  // Every method that moves vertices, with a limit that collapses most edges.
  const Row rows[] = {{3, 1, 0}, {4, 1, 1.0f}, {5, 1, -0.5f}, {12, 1, 0}, {11, 1, 0}, {3, 0, 0}};
  for (const Row& row : rows) {
    const std::string name = "method " + std::to_string(row.method) + " scope " + std::to_string(row.scope);
    twTriMesh* mesh = AddSphere();
    std::vector<int> locked;
    for (int v = 0; v < 642; v += 7) {
      mesh->GetPointSetSlot(0)->SetElementLocked(v, true);
      locked.push_back(v);
    }
    const auto before = Positions(mesh, locked);
    ASSERT_TRUE(host.Run([&](auto& r) {
      r.method = row.method;
      r.scope = row.scope;
      r.percent = 10.0f;
      r.faceCount = 200;
      r.contractLimit = row.contractLimit;
    })) << name;
    mesh = host.Meshes()->GetMesh(1);
    if (row.method != 11) {  // a regular sphere has no slivers
      EXPECT_LT(host.Faces(1), 1280) << name;
    }
    ExpectSound(1, name, false);
    // Packing keeps the order of the live vertices, and no locked vertex
    // went: the locked ones are still the first of their number.
    int stillLocked = 0;
    std::vector<twVec3f> after;
    twPointSet* v = mesh->GetPointSetSlot(0);
    for (int i = 0; i < v->GetNumElements(); ++i)
      if (v->IsElementUsed(i) && v->IsElementLocked(i)) {
        ++stillLocked;
        after.push_back(*v->GetPoint(i));
      }
    EXPECT_EQ(stillLocked, int(locked.size())) << name;
    ASSERT_EQ(after.size(), before.size()) << name;
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_TRUE(after[i] == before[i]) << name << " vertex " << locked[i];
    EXPECT_EQ(LockedFaces(mesh), 0) << name;
  }
}

TEST_F(DecimateMethodsTest, SelectedFacesKeepTheRestBitIdentical)
{
  // 200 of 1280 faces selected, 50 %: the target is 1180.
  twTriMesh* mesh = AddSphere();
  std::set<int> region;
  for (int f = 0; f < 200; ++f)
    region.insert(f);
  mesh->GetTriSet()->SelectElementSet(region, false);
  std::set<int> inside;
  for (const int f : region)
    for (int k = 0; k < 3; ++k)
      inside.insert(mesh->GetTriSet()->GetFaceVertices(f)[k]);
  std::vector<twVec3f> outside;
  for (int v = 0; v < 642; ++v)
    if (!inside.count(v))
      outside.push_back(*mesh->GetPointSetSlot(0)->GetPoint(v));

  ASSERT_TRUE(host.Run([](auto& r) { r.method = 3; r.scope = 3; r.percent = 50.0f; }));
  EXPECT_EQ(host.Faces(1), 1180);
  ExpectSound(1, "scope 3");
  mesh = host.Meshes()->GetMesh(1);
  std::multiset<std::vector<float>> now;
  twPointSet* v = mesh->GetPointSetSlot(0);
  for (int i = 0; i < v->GetNumElements(); ++i)
    if (v->IsElementUsed(i))
      now.insert({v->GetPoint(i)->x, v->GetPoint(i)->y, v->GetPoint(i)->z});
  for (const twVec3f& p : outside)
    EXPECT_EQ(now.count({p.x, p.y, p.z}), 1u);
  EXPECT_EQ(LockedVertices(mesh), 0) << "the task's own locks are freed";
  EXPECT_EQ(mesh->GetTriSet()->GetNumSelectedElements(), 0);
}

TEST_F(DecimateMethodsTest, LockedBoundaryStaysOnAnOpenGrid)
{
  host.Add(1, MeshShapes::Grid(12));
  host.SelectMesh(1);
  twTriMesh* mesh = host.Meshes()->GetMesh(1);
  std::multiset<std::vector<float>> rim;
  for (int i = 0; i < 169; ++i) {
    const twVec3f p = *mesh->GetPointSetSlot(0)->GetPoint(i);
    if (p.x == 0 || p.y == 0 || p.x == 12 || p.y == 12)
      rim.insert({p.x, p.y, p.z});
  }
  ASSERT_TRUE(host.Run([](auto& r) { r.method = 3; r.scope = 1; r.faceCount = 100; r.lockBoundary = true; }));
  ExpectSound(1, "lock boundary", false);
  mesh = host.Meshes()->GetMesh(1);
  std::multiset<std::vector<float>> now;
  twPointSet* v = mesh->GetPointSetSlot(0);
  for (int i = 0; i < v->GetNumElements(); ++i)
    if (v->IsElementUsed(i)) {
      const twVec3f p = *v->GetPoint(i);
      if (p.x == 0 || p.y == 0 || p.x == 12 || p.y == 12)
        now.insert({p.x, p.y, p.z});
    }
  EXPECT_EQ(now, rim);
  EXPECT_LT(host.Faces(1), 288);
  EXPECT_EQ(LockedVertices(mesh), 0);
}

TEST_F(DecimateMethodsTest, VertexRemovalByValence)
{
  // An icosahedron (every vertex of valence 5) with one face split at its
  // centre (a vertex of valence 3) or one edge split at its midpoint (a
  // vertex of valence 4).
  const auto withCentre = [] {
    MeshShape s = Sphere(0);
    const auto f = s.faces[0];
    twVec3f c = s.points[f[0]] + s.points[f[1]] + s.points[f[2]];
    c.Normalize();
    s.points.push_back(c);
    const int m = int(s.points.size()) - 1;
    s.faces[0] = {f[0], f[1], m};
    s.faces.push_back({f[1], f[2], m});
    s.faces.push_back({f[2], f[0], m});
    return s;
  };
  const auto withMidpoint = [] {
    MeshShape s = Sphere(0);
    // Faces 0 {0, 11, 5} and 6 {5, 11, 4} share the edge 11-5.
    twVec3f c = s.points[11] + s.points[5];
    c.Normalize();
    s.points.push_back(c);
    const int m = int(s.points.size()) - 1;
    s.faces[0] = {0, 11, m};
    s.faces.push_back({0, m, 5});
    s.faces[6] = {5, m, 4};
    s.faces.push_back({m, 11, 4});
    return s;
  };
  const MeshShape tetrahedron = {{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}},
                                  {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}}};
  struct Row {
    std::string name;
    MeshShape shape;
    int method;
    int faces;
  };
  const Row rows[] = {
      {"valence 3 by method 0", withCentre(), 0, 20},  {"valence 3 kept by method 1", withCentre(), 1, 22},
      {"valence 4 by method 1", withMidpoint(), 1, 20}, {"valence 4 kept by method 0", withMidpoint(), 0, 22},
      {"valence 3 by method 2", withCentre(), 2, 20},  {"valence 5 kept by all", Sphere(0), 2, 20},
      // Filling a corner's ring would double the opposite face.
      {"tetrahedron corner kept", tetrahedron, 2, 4},
  };
  for (const Row& row : rows) {
    host.Add(1, row.shape);
    host.SelectMesh(1);
    ASSERT_TRUE(host.Run([&](auto& r) { r.method = row.method; r.scope = 1; })) << row.name;
    EXPECT_EQ(host.Faces(1), row.faces) << row.name;
    ExpectSound(1, row.name);
  }
  // On a border (an open grid) a valence-3 corner is kept.
  host.Add(1, MeshShapes::Grid(2));
  host.SelectMesh(1);
  ASSERT_TRUE(host.Run([](auto& r) { r.method = 2; r.scope = 1; }));
  EXPECT_EQ(host.Faces(1), 8);
}

// Two inner vertices a (0) and b (1), two apart, in a disc whose other
// edges are all longer; b's face (b, c, d) has c and d `below` under the
// line y = 0 through the middle of a and b, far out to one side.
MeshShape ShortEdgeBesideALine(float below)
{
  MeshShape s;
  s.points = {{0, -1, 0},  {0, 1, 0},  {3, -below, 0}, {6, -below, 0},
              {3, 6, 0},   {-3, 6, 0}, {-4, 0, 0},     {0, -5, 0}};
  const int a = 0, b = 1, c = 2, d = 3, q = 4, r = 5, t = 6, u = 7;
  s.faces = {{b, a, c}, {b, c, d}, {b, d, q}, {b, q, r}, {b, r, t}, {b, t, a}, {a, t, u}, {a, u, c}};
  return s;
}

TEST_F(DecimateMethodsTest, AContractionThatLeavesAFaceNearlyOnALineIsRefused)
{
  // Method 4 contracts the short edge (a, b) at its middle, (0, 0): face
  // (b, c, d) keeps its side either way, but with c and d a thousandth
  // under the line its corners would end nearly on one line.
  struct Row {
    std::string name;
    float below;
    int faces;
  };
  const Row rows[] = {{"nearly on a line: refused", 0.001f, 8}, {"well under it: contracted", 0.5f, 6}};
  for (const Row& row : rows) {
    host.Add(1, ShortEdgeBesideALine(row.below));
    host.SelectMesh(1);
    ASSERT_TRUE(host.Run([](auto& r) {
      r.method = 4;
      r.scope = 1;
      r.contractLimit = 2.5f;
      r.flatnessLimit = -1.0f;
    })) << row.name;
    EXPECT_EQ(host.Faces(1), row.faces) << row.name;
    ExpectSound(1, row.name, false);
  }
}

TEST_F(DecimateMethodsTest, ScopesAboveThreeFailForTheContractions)
{
  for (const int method : {4, 5, 11, 12}) {
    AddSphere();
    EXPECT_FALSE(host.Run([&](auto& r) { r.method = method; r.scope = 4; r.contractLimit = 1.0f; })) << method;
    EXPECT_EQ(host.Faces(1), 1280) << method;
  }
}

TEST(PlyDecimateSchedule, ThresholdsFollowThePercentage)
{
  struct Row {
    float percent;
    double s, angle, dot, t1, t6;
  };
  const Row rows[] = {
      {100, 0, 120, 0.5, 0, 0},           {50, 1, 123.43, 0.551, 0.12, 0.7}, {25, 3, 129.39, 0.635, 0.36, 2.1},
      {10, 9, 142.34, 0.792, 1.08, 6.3}, {0, 1e20, 165, 0.966, 1.2e19, 7e19},
  };
  for (const Row& row : rows) {
    const auto s = twContractionDecimation::Schedule(row.percent);
    EXPECT_DOUBLE_EQ(s.facesRemovedPerKept, row.s) << row.percent;
    EXPECT_NEAR(s.baseAngleDegrees, row.angle, 0.01) << row.percent;
    EXPECT_NEAR(s.bluntDotLimit, row.dot, 0.001) << row.percent;
    EXPECT_NEAR(s.relativeTolerance[0], row.t1, 1e-9 + row.t1 * 1e-12) << row.percent;
    EXPECT_NEAR(s.relativeTolerance[5], row.t6, 1e-9 + row.t6 * 1e-12) << row.percent;
  }
}

TEST_F(DecimateMethodsTest, SliverRemovalOnOneMeshByResolution)
{
  // sliverResolution 0: no short edge is contracted on a regular grid.
  host.Add(1, MeshShapes::Grid(6));
  ASSERT_TRUE(host.Run([](auto& r) { r.method = 11; r.scope = 2; r.meshIndex = 1; r.sliverResolution = 0.0f; }));
  EXPECT_EQ(host.Faces(1), 72);
  // sliverResolution 20 contracts edges shorter than 2 on a unit grid.
  ASSERT_TRUE(host.Run([](auto& r) { r.method = 11; r.scope = 2; r.meshIndex = 1; r.sliverResolution = 20.0f; }));
  EXPECT_LT(host.Faces(1), 72);
  ExpectSound(1, "resolution 20", false);
  // A scope-2 index naming no mesh still succeeds.
  EXPECT_TRUE(host.Run([](auto& r) { r.method = 11; r.scope = 2; r.meshIndex = 77; }));
}

TEST_F(DecimateMethodsTest, CombinedMethodEndsWhenACycleRemovesNothing)
{
  twTriMesh* mesh = AddSphere(1, 2);
  for (int v = 0; v < 162; ++v)
    mesh->GetPointSetSlot(0)->SetElementLocked(v, true);
  EXPECT_FALSE(host.Run([](auto& r) { r.method = 13; r.scope = 1; r.faceCount = 0; }));
  EXPECT_EQ(host.Faces(1), 320);
  ExpectSound(1, "method 13");
  // The large-model combination leaves a small mesh to the quadric step.
  EXPECT_TRUE(host.Run([](auto& r) { r.method = 14; r.scope = 1; }));
  ExpectSound(1, "method 14");
}

}  // namespace DecimateMethods

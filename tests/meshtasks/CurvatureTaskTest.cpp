// The curvature task (0x2030) through the task manager on surfaces whose
// curvature is known: a sphere, an open cylinder, a torus and a plane.
// Accuracy is judged over the whole mesh (root mean square and worst
// vertex of the relative error); the tessellations are the coarsest of
// their kind that the estimate meets comfortably.  Beside accuracy: hidden
// faces, repeated runs, degenerate faces, the statistics, meshes that are
// not selected, the scratch attributes and refused records.

#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "twPointSet.h"
#include "twTaskDataMeshCurvature.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr int kCornerAreas = 34;
constexpr int kVertexArea = 51;
constexpr int kK1 = 52;
constexpr int kK2 = 53;
constexpr int kGaussian = 54;
constexpr int kMean = 55;
constexpr int kFirstDirection = 59;
constexpr int kSecondDirection = 60;
constexpr int kHiddenBit = 2;

bool RunCurvature(MeshTaskHost& host, int opCode = 0)
{
  twTaskData* record = host.NewRecord(twTaskDataMeshCurvature::kTaskId);
  if (!record)
    return false;
  record->opCode = opCode;
  const bool ok = host.Run(twTaskDataMeshCurvature::kTaskId, record);
  record->Release();
  return ok;
}

// Root mean square and maximum of an error over the vertices it is taken at.
struct ErrorStats {
  double sumOfSquares = 0.0;
  double maximum = 0.0;
  int count = 0;
  void Add(double error)
  {
    sumOfSquares += error * error;
    maximum = std::max(maximum, std::fabs(error));
    ++count;
  }
  double Rms() const { return count ? std::sqrt(sumOfSquares / count) : 0.0; }
};

float Value(twPointSet* vertices, int id, int v) { return vertices->GetAttributeArrayFloat(id)[v]; }
twVec3f Vector(twPointSet* vertices, int id, int v) { return vertices->GetAttributeArrayVec3f(id)[v]; }

// Every float of the curvature attributes, bit for bit, in one list.
std::vector<uint32_t> CurvatureBits(twTriMesh* mesh)
{
  std::vector<uint32_t> bits;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  auto add = [&](const float* data, int floats) {
    for (int i = 0; i < floats; ++i) {
      uint32_t word;
      std::memcpy(&word, data + i, sizeof word);
      bits.push_back(word);
    }
  };
  const int n = vertices->GetNumElements();
  for (int id : {kVertexArea, kK1, kK2, kGaussian, kMean})
    add(vertices->GetAttributeArrayFloat(id), n);
  for (int id : {kFirstDirection, kSecondDirection})
    add(&vertices->GetAttributeArrayVec3f(id)->x, 3 * n);
  twTriSet* faces = mesh->GetTriSet();
  add(&faces->GetAttributeArrayVec3f(kCornerAreas)->x, 3 * faces->GetNumElements());
  for (int id = kK1; id <= kMean; ++id)
    for (int selector = 2; selector <= 5; ++selector)
      add(static_cast<const float*>(vertices->GetAttributeParam(id, selector)), 1);
  return bits;
}

bool AllFinite(twTriMesh* mesh)
{
  for (uint32_t word : CurvatureBits(mesh)) {
    float value;
    std::memcpy(&value, &word, sizeof value);
    if (!std::isfinite(value))
      return false;
  }
  return true;
}

// Both principal curvatures of a sphere of radius r are 1/r; the normals
// point outwards, so they are positive.  The estimate differentiates the
// stored vertex normals, so it is as good as they are.  The mesh's own
// normals weight the faces by area, and around the poles of a UV sphere
// the faces above and below a ring differ in area by a ratio that does not
// shrink with refinement: the first rings keep an error of up to 17 % at
// any resolution.  The verdict with those normals is therefore taken where
// the rings are more than 30 degrees from the poles; with exact normals it
// covers every vertex, poles included.
void ExpectSphereCurvature(twPointSet* vertices, float r, double maxPolarCosine, double rmsLimit, double maxLimit)
{
  ErrorStats k1, k2, gaussian, mean;
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3d n(vertices->GetNormal(v, 0));
    const twVec3d d1(Vector(vertices, kFirstDirection, v));
    const twVec3d d2(Vector(vertices, kSecondDirection, v));
    // The principal directions span the tangent plane.
    EXPECT_NEAR(d1.Length(), 1.0, 1e-4) << v;
    EXPECT_NEAR(d1.Dot(n), 0.0, 1e-4) << v;
    EXPECT_NEAR((d2 - n.Cross(d1)).Length(), 0.0, 1e-5) << v;
    if (std::fabs(vertices->GetPoint(v)->z) > maxPolarCosine * r)
      continue;
    k1.Add(Value(vertices, kK1, v) * r - 1.0);
    k2.Add(Value(vertices, kK2, v) * r - 1.0);
    gaussian.Add(Value(vertices, kGaussian, v) * r * r - 1.0);
    mean.Add(Value(vertices, kMean, v) * r - 1.0);
  }
  for (const ErrorStats* e : {&k1, &k2, &gaussian, &mean}) {
    EXPECT_GT(e->count, 0);
    EXPECT_LT(e->Rms(), rmsLimit);
    EXPECT_LT(e->maximum, maxLimit);
  }
}

TEST(CurvatureTask, SphereBendsEqually)
{
  // 40 rings x 80 segments.
  constexpr float r = 2.0f;
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(r, 40, 80));
  ASSERT_TRUE(RunCurvature(host));
  ExpectSphereCurvature(mesh->GetPointSetSlot(0), r, std::cos(std::numbers::pi / 6.0), 0.01, 0.05);
}

TEST(CurvatureTask, SphereWithExactNormalsBendsEquallyEverywhere)
{
  // Normals along the radius make every face's fit exact, whatever its
  // shape: the thin faces of the pole fans included.
  constexpr float r = 2.0f;
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(r, 20, 40));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f n = twVec3f(twVec3d(*vertices->GetPoint(v)).Normalized());
    vertices->SetNormal(v, &n);
  }
  ASSERT_TRUE(RunCurvature(host));
  ExpectSphereCurvature(vertices, r, 1.0, 1e-4, 1e-4);
}

TEST(CurvatureTask, PlaneIsFlat)
{
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, MeshShapes::Grid(12));
  ASSERT_TRUE(RunCurvature(host));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    for (int id : {kK1, kK2, kGaussian, kMean})
      EXPECT_EQ(Value(vertices, id, v), 0.0f) << "vertex " << v << " attribute " << id;
  // The whole area is shared out among the vertices.
  double area = 0.0;
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    area += Value(vertices, kVertexArea, v);
  EXPECT_NEAR(area, 144.0, 1e-3);
}

TEST(CurvatureTask, OpenCylinderBendsAroundItsAxisOnly)
{
  // 20 rows x 64 segments of radius 1.5; the two end rings lack the faces
  // beyond them and are left out of the verdict.
  constexpr float r = 1.5f;
  constexpr int rows = 20, segments = 64;
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::OpenCylinder(r, 4.0f, rows, segments));
  ASSERT_TRUE(RunCurvature(host));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  ErrorStats k1, k2, around;
  for (int v = segments; v < rows * segments; ++v) {
    k1.Add(std::fabs(Value(vertices, kK1, v)) * r - 1.0);
    k2.Add(Value(vertices, kK2, v) * r);
    const twVec3f p = *vertices->GetPoint(v);
    const twVec3d tangent = twVec3d(-p.y, p.x, 0.0).Normalized();
    around.Add(1.0 - std::fabs(tangent.Dot(twVec3d(Vector(vertices, kFirstDirection, v)))));
  }
  EXPECT_LT(k1.Rms(), 0.01);
  EXPECT_LT(k1.maximum, 0.05);
  EXPECT_LT(k2.Rms(), 0.01);
  EXPECT_LT(k2.maximum, 0.05);
  EXPECT_LT(around.maximum, 1e-3);
}

TEST(CurvatureTask, TorusMatchesItsGaussianAndMeanCurvature)
{
  // 120 x 60 vertices, radii 3 and 1.  At tube angle t the Gaussian
  // curvature is cos t / (r (R + r cos t)) and the mean curvature
  // (R + 2 r cos t) / (2 r (R + r cos t)), outward normals.  The Gaussian
  // curvature passes through 0, so its error is measured against its
  // largest value.
  constexpr double R = 3.0, r = 1.0;
  constexpr int n = 120, m = 60;
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Torus(float(R), float(r), n, m));
  ASSERT_TRUE(RunCurvature(host));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const double largestGaussian = 1.0 / (r * (R + r));
  ErrorStats gaussian, mean;
  for (int v = 0; v < n * m; ++v) {
    const double t = 2.0 * std::numbers::pi * (v % m) / m;
    const double c = std::cos(t);
    const double exactGaussian = c / (r * (R + r * c));
    const double exactMean = (R + 2.0 * r * c) / (2.0 * r * (R + r * c));
    gaussian.Add((Value(vertices, kGaussian, v) - exactGaussian) / largestGaussian);
    mean.Add(Value(vertices, kMean, v) / exactMean - 1.0);
  }
  EXPECT_LT(gaussian.Rms(), 0.01);
  EXPECT_LT(gaussian.maximum, 0.05);
  EXPECT_LT(mean.Rms(), 0.01);
  EXPECT_LT(mean.maximum, 0.05);
}

TEST(CurvatureTask, HiddenFacesAddNoAreaAndNoBending)
{
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 12, 24));
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // The north pole's fan hidden: the pole sits on hidden faces only.
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->GetCornerIndex(f, 0) >= 0)
      faces->SetElementFlagBit(f, kHiddenBit);
  ASSERT_TRUE(RunCurvature(host));

  std::vector<double> expected(vertices->GetNumElements(), 0.0);
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (faces->TestElementFlagBit(f, kHiddenBit))
      continue;
    const int* t = faces->GetFaceVertices(f);
    const twVec3f corners = faces->GetAttributeArrayVec3f(kCornerAreas)[f];
    for (int k = 0; k < 3; ++k)
      expected[t[k]] += corners[k];
  }
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    EXPECT_NEAR(Value(vertices, kVertexArea, v), expected[v], 1e-6) << v;
  EXPECT_EQ(Value(vertices, kVertexArea, 0), 0.0f);
  for (int id : {kK1, kK2, kGaussian, kMean})
    EXPECT_EQ(Value(vertices, id, 0), 0.0f) << id;
  // The first ring keeps its curvature from the faces it still has.
  EXPECT_GT(Value(vertices, kK1, 1), 0.5f);
}

TEST(CurvatureTask, SecondRunGivesTheSameResults)
{
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Torus(3.0f, 1.0f, 30, 16));
  ASSERT_TRUE(RunCurvature(host));
  const std::vector<uint32_t> first = CurvatureBits(mesh);
  ASSERT_TRUE(RunCurvature(host));
  EXPECT_EQ(CurvatureBits(mesh), first);
}

TEST(CurvatureTask, MeshThatLostItsFacesEndsFlat)
{
  // The curvatures of the first run must not be taken for tensor sums by
  // the next one once no face is left to fit.
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
  ASSERT_TRUE(RunCurvature(host));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  ASSERT_GT(Value(vertices, kK1, 5), 0.5f);
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f)
    faces->DeleteElement(f);
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(RunCurvature(host));
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      for (int id : {kK1, kK2, kGaussian, kMean})
        EXPECT_EQ(Value(vertices, id, v), 0.0f) << "run " << run << " vertex " << v << " attribute " << id;
  }
}

TEST(CurvatureTask, DegenerateFacesGiveNoNaN)
{
  // Each case pulls grid vertices so that faces lose their area: a corner
  // onto its neighbour, a whole face onto one point, a corner onto the
  // line of the other two.
  struct Case {
    const char* name;
    std::function<void(twPointSet*)> spoil;
  };
  const Case cases[] = {
      {"coincident corner", [](twPointSet* p) { p->SetPointXYZ(8, 2.0f, 1.0f, 0.0f); }},
      {"face on one point",
       [](twPointSet* p) {
         p->SetPointXYZ(7, 1.0f, 1.0f, 0.0f);
         p->SetPointXYZ(13, 1.0f, 1.0f, 0.0f);
       }},
      {"collinear corners", [](twPointSet* p) { p->SetPointXYZ(7, 1.5f, 1.5f, 0.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host;
    // A bent grid, so that curvature is not 0 everywhere.
    MeshShape shape = MeshShapes::Grid(5);
    for (twVec3f& p : shape.points)
      p.z = 0.1f * p.x * p.x;
    twTriMesh* mesh = host.AddMesh(1, shape);
    c.spoil(mesh->GetPointSetSlot(0));
    mesh->UpdateNormals(false, false, false);
    ASSERT_TRUE(RunCurvature(host));
    EXPECT_TRUE(AllFinite(mesh));
  }
}

TEST(CurvatureTask, MeshWithoutNormalsBendsNowhere)
{
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->DeleteAttribute(58);
  ASSERT_FALSE(vertices->HasNormals(0));
  ASSERT_TRUE(RunCurvature(host));
  EXPECT_TRUE(AllFinite(mesh));
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    EXPECT_EQ(Value(vertices, kMean, v), 0.0f) << v;
}

TEST(CurvatureTask, StatisticsEqualARecount)
{
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Torus(3.0f, 1.0f, 40, 20));
  twTriMesh* other = host.AddMesh(2, MeshTaskShapes::Sphere(0.5f, 10, 20));
  ASSERT_TRUE(RunCurvature(host));
  for (twTriMesh* m : {mesh, other}) {
    twPointSet* vertices = m->GetPointSetSlot(0);
    for (int id = kK1; id <= kMean; ++id) {
      SCOPED_TRACE(id);
      double low = 1e20, high = -1e20, sum = 0.0, squares = 0.0;
      int count = 0;
      for (int v = 0; v < vertices->GetNumElements(); ++v) {
        if (!vertices->IsElementUsed(v))
          continue;
        const double x = Value(vertices, id, v);
        low = std::min(low, x);
        high = std::max(high, x);
        sum += x;
        squares += x * x;
        ++count;
      }
      ASSERT_GT(count, 0);
      const double mean = sum / count;
      const double deviation = std::sqrt(std::max(0.0, squares / count - mean * mean));
      EXPECT_FLOAT_EQ(vertices->GetAttributeParamFloat(id, 2), float(low));
      EXPECT_FLOAT_EQ(vertices->GetAttributeParamFloat(id, 3), float(high));
      EXPECT_NEAR(vertices->GetAttributeParamFloat(id, 4), mean, 1e-5 * (1.0 + std::fabs(mean)));
      EXPECT_NEAR(vertices->GetAttributeParamFloat(id, 5), deviation, 1e-4 * (1.0 + deviation));
    }
  }
  // A sphere's curvatures hardly vary; the torus's do.
  EXPECT_LT(other->GetPointSetSlot(0)->GetAttributeParamFloat(kMean, 5), 0.05f * 2.0f);
  EXPECT_GT(mesh->GetPointSetSlot(0)->GetAttributeParamFloat(kGaussian, 5), 0.05f);
}

TEST(CurvatureTask, OnlySelectedMeshesAreMeasuredButEveryMeshLosesItsScratch)
{
  MeshTaskHost host;
  twTriMesh* selected = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
  twTriMesh* unselected = host.AddMesh(2, MeshTaskShapes::Sphere(1.0f, 8, 16), false);
  twPointSet* idle = unselected->GetPointSetSlot(0);
  ASSERT_TRUE(idle->CreateAttribute(kK1));
  idle->GetAttributeArrayFloat(kK1)[3] = 42.0f;
  for (twTriMesh* m : {selected, unselected})
    for (twIndexedSet* set : {static_cast<twIndexedSet*>(m->GetPointSetSlot(0)),
                              static_cast<twIndexedSet*>(m->GetTriSet())})
      for (int id : {12, 15, 18, 21, 23})
        ASSERT_TRUE(set->CreateAttribute(id));
  ASSERT_TRUE(RunCurvature(host));

  EXPECT_TRUE(selected->GetPointSetSlot(0)->HasAttribute(kMean));
  EXPECT_EQ(idle->GetAttributeArrayFloat(kK1)[3], 42.0f);
  for (int id : {kVertexArea, kMean, kFirstDirection})
    EXPECT_FALSE(idle->HasAttribute(id)) << id;
  EXPECT_FALSE(unselected->GetTriSet()->HasAttribute(kCornerAreas));
  for (twTriMesh* m : {selected, unselected})
    for (twIndexedSet* set : {static_cast<twIndexedSet*>(m->GetPointSetSlot(0)),
                              static_cast<twIndexedSet*>(m->GetTriSet())})
      for (int id = 12; id <= 23; ++id)
        EXPECT_FALSE(set->HasAttribute(id)) << id;
}

TEST(CurvatureTask, RefusedRecordsChangeNothing)
{
  MeshTaskHost host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  ASSERT_TRUE(vertices->CreateAttribute(12));
  for (int opCode : {1, -1, 2}) {
    SCOPED_TRACE(opCode);
    EXPECT_FALSE(RunCurvature(host, opCode));
  }
  // A record of another task's class.
  twTaskData* foreign = host.NewRecord(0x4001);
  ASSERT_NE(foreign, nullptr);
  foreign->opCode = 0;
  EXPECT_FALSE(host.Run(twTaskDataMeshCurvature::kTaskId, foreign));
  foreign->Release();

  for (int id : {kVertexArea, kK1, kMean, kFirstDirection})
    EXPECT_FALSE(vertices->HasAttribute(id)) << id;
  EXPECT_FALSE(mesh->GetTriSet()->HasAttribute(kCornerAreas));
  EXPECT_TRUE(vertices->HasAttribute(12));
}

}  // namespace

// The simplifier's model: face lists, ring and edge queries, one
// contraction on an octahedron, the packed face normals it rewrites and
// the surviving surface read back with new numbers.

#include "twCandidateHeap.h"
#include "twSimplifierMessages.h"
#include "twStdModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace StdModelTest {

// +x, -x, +y, -y, +z, -z; faces counter-clockwise from outside.
std::unique_ptr<twStdModel> Octahedron() {
  auto model = std::make_unique<twStdModel>(6, 8);
  const float p[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const auto& v : p)
    model->NewVertex(v[0], v[1], v[2]);
  const int f[8][3] = {{4, 0, 2}, {4, 2, 1}, {4, 1, 3}, {4, 3, 0}, {5, 2, 0}, {5, 1, 2}, {5, 3, 1}, {5, 0, 3}};
  for (const auto& t : f)
    model->NewFace(t[0], t[1], t[2], true);
  return model;
}

std::vector<int> Sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<int> FacesOf(const twStdModel& model, int v) {
  std::vector<int> faces;
  for (int c : model.Corners(v))
    faces.push_back(c / 3);
  return faces;
}

std::vector<std::string> asserts;
bool Record(int level, const char* text, const void*, const char*, int) {
  asserts.push_back(std::to_string(level) + " " + text);
  return true;
}

TEST(StdModel, RingsAndEdgeFacesComeFromTheFaceLists) {
  auto model = Octahedron();
  EXPECT_TRUE(model->IsVertexValid(3));
  EXPECT_FALSE(model->IsVertexLocked(3));
  std::vector<int> ring;
  model->GetVertexRing(4, ring);
  EXPECT_EQ(Sorted(ring), (std::vector<int>{0, 1, 2, 3}));
  std::vector<int> faces;
  model->GetEdgeFaces(4, 0, faces);
  EXPECT_EQ(Sorted(faces), (std::vector<int>{0, 3}));
  faces.clear();
  model->GetEdgeFaces(4, 5, faces);
  EXPECT_TRUE(faces.empty());
  EXPECT_NEAR(model->FaceArea(0), std::sqrt(3.0) / 2, 1e-6);
  EXPECT_NEAR(model->CornerAngle(0, 0), std::numbers::pi / 3, 1e-6); // an equilateral face
}

TEST(StdModel, ContractingAnEdgeKillsItsFacesAndHandsTheOthersToTheSurvivor) {
  auto model = Octahedron();
  twEdgeContraction record;
  const float target[3] = {0.5f, 0.0f, 0.5f};
  model->PrepareContraction(4, 0, record, target);
  EXPECT_EQ(Sorted(record.deadFaces), (std::vector<int>{0, 3}));
  ASSERT_EQ(record.deltaPivot, 2);
  EXPECT_EQ(Sorted({record.deltaFaces.begin(), record.deltaFaces.begin() + 2}), (std::vector<int>{1, 2}));
  EXPECT_EQ(Sorted({record.deltaFaces.begin() + 2, record.deltaFaces.end()}), (std::vector<int>{4, 7}));
  EXPECT_FLOAT_EQ(record.dv1[0], 0.5f);
  EXPECT_FLOAT_EQ(record.dv1[2], -0.5f);
  EXPECT_FLOAT_EQ(record.dv2[0], -0.5f);

  model->PerformContraction(record);
  EXPECT_FALSE(model->IsFaceValid(0));
  EXPECT_FALSE(model->IsFaceValid(3));
  EXPECT_FALSE(model->IsVertexValid(0));
  EXPECT_EQ(model->FaceListSize(0), 0);
  EXPECT_EQ(Sorted(FacesOf(*model, 4)), (std::vector<int>{1, 2, 4, 7}));
  EXPECT_EQ(std::vector<int>(model->Face(4), model->Face(4) + 3), (std::vector<int>{5, 2, 4}));
  EXPECT_EQ(std::vector<int>(model->Face(7), model->Face(7) + 3), (std::vector<int>{5, 4, 3}));
  EXPECT_EQ(Sorted(FacesOf(*model, 2)), (std::vector<int>{1, 4, 5}));
  EXPECT_FLOAT_EQ(model->Vertex(4)[0], 0.5f);
  EXPECT_FLOAT_EQ(model->Vertex(4)[2], 0.5f);

  std::vector<float> positions;
  std::vector<int> faces;
  model->CollectSurface(positions, faces);
  ASSERT_EQ(positions.size(), 15u);
  EXPECT_FLOAT_EQ(positions[0], -1.0f); // old vertex 1 is now 0
  EXPECT_EQ(faces.size(), 18u);
  // Old face 4 (5, 2, 4) renumbered: 5 -> 4, 2 -> 1, 4 -> 3.
  EXPECT_EQ(std::vector<int>(faces.begin() + 6, faces.begin() + 9), (std::vector<int>{4, 1, 3}));
}

TEST(StdModel, PerFaceNormalsAreRewrittenOnlyWhereThereIsABlock) {
  asserts.clear();
  const auto previous = twSimplifierMessages::SetHandler(&Record);
  {
    auto model = Octahedron();
    model->SetNormalBinding(1);
    twEdgeContraction record;
    model->PrepareContraction(4, 0, record, nullptr);
    model->PerformContraction(record);
    EXPECT_EQ(asserts, std::vector<std::string>(4, "1 normals"));
  }
  asserts.clear();
  {
    auto model = Octahedron();
    model->SetNormalBinding(1);
    model->CreateNormals();
    twEdgeContraction record;
    model->PrepareContraction(4, 0, record, nullptr);
    model->PerformContraction(record);
    EXPECT_TRUE(asserts.empty());
    // Face 4 is now (5, 2, 4) = (-z, +y, +z): its normal is +x.
    EXPECT_EQ(model->Normal(4)[0], 32767);
    EXPECT_EQ(model->Normal(4)[1], 0);
    EXPECT_EQ(model->Normal(6)[0], 0); // untouched
  }
  {
    // Binding masked off: nothing written, nothing signalled.
    auto model = Octahedron();
    model->SetNormalBinding(1);
    model->SetBindingMask(0x3E);
    twEdgeContraction record;
    model->PrepareContraction(4, 0, record, nullptr);
    model->PerformContraction(record);
  }
  twSimplifierMessages::SetHandler(previous);
  EXPECT_TRUE(asserts.empty());
}

TEST(StdModel, AFaceNamingAMissingVertexIsRefused) {
  asserts.clear();
  const auto previous = twSimplifierMessages::SetHandler(&Record);
  auto model = Octahedron();
  EXPECT_EQ(model->NewFace(0, 1, 6, true), -1);
  EXPECT_EQ(model->NewFace(-1, 1, 2, true), -1);
  twSimplifierMessages::SetHandler(previous);
  EXPECT_EQ(model->FaceCount(), 8);
  EXPECT_EQ(asserts, std::vector<std::string>(2, "2 face names a missing vertex"));
}

TEST(CandidateHeap, ExtractsTheLargestKeyAndTracksPositions) {
  const float keys[8] = {3, 1, 4, 1.5f, 5, 9, 2, 6};
  twCandidateHeap heap;
  EXPECT_EQ(heap.Position(0), twCandidateHeap::kNotInHeap);
  for (int i = 0; i < 8; ++i)
    heap.Insert(i, keys[i]);
  for (int i = 0; i < 8; ++i)
    EXPECT_GE(heap.Position(i), 0);

  heap.Update(1, 10); // 1 -> 10: to the top
  heap.Update(5, 0);  // 9 -> 0: to the bottom
  heap.Remove(2);     // 4 goes
  EXPECT_EQ(heap.Position(2), twCandidateHeap::kNotInHeap);
  heap.Remove(2); // again: nothing
  EXPECT_EQ(heap.Size(), 7);

  std::vector<int> order;
  for (int e; (e = heap.Extract()) >= 0;) {
    order.push_back(e);
    EXPECT_EQ(heap.Position(e), twCandidateHeap::kNotInHeap);
  }
  EXPECT_EQ(order, (std::vector<int>{1, 7, 4, 0, 6, 3, 5}));
  EXPECT_EQ(heap.Extract(), -1);
}

} // namespace StdModelTest

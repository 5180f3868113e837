// Islands of a face set: faces joined through shared vertices, numbered by
// their lowest face, read from the set's triples and flags or from a
// vertex-to-face table; both against a plain flood over the faces.

#include "MeshFixture.h"
#include "twFaceIslands.h"
#include "twTriSetImpl.h"
#include "twVertexFaceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Labels by flooding: a face joins the island of any earlier-numbered face
// it shares a vertex with, repeated until nothing changes; then numbered
// in the order of each island's lowest face.
std::vector<int> FloodLabels(twTriSetImpl& faces)
{
  const int count = faces.GetNumElements();
  std::vector<int> group(count, -1);
  std::vector<std::vector<int>> corners(count);
  for (int f = 0; f < count; ++f) {
    const int* v = faces.GetFaceVertices(f);
    if (faces.IsElementUsed(f) && v && v[0] >= 0 && v[1] >= 0 && v[2] >= 0) {
      corners[f] = {v[0], v[1], v[2]};
      group[f] = f;
    }
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (int f = 0; f < count; ++f)
      for (int g = f + 1; g < count; ++g) {
        if (group[f] < 0 || group[g] < 0 || group[f] == group[g])
          continue;
        const bool touch = std::any_of(corners[f].begin(), corners[f].end(), [&](int v) {
          return std::find(corners[g].begin(), corners[g].end(), v) != corners[g].end();
        });
        if (touch) {
          const int low = std::min(group[f], group[g]), high = std::max(group[f], group[g]);
          std::replace(group.begin(), group.end(), high, low);
          changed = true;
        }
      }
  }
  std::vector<int> number(count, -1), labels(count, -1);
  int next = 0;
  for (int f = 0; f < count; ++f)
    if (group[f] >= 0) {
      if (number[group[f]] < 0)
        number[group[f]] = next++;
      labels[f] = number[group[f]];
    }
  return labels;
}

std::vector<int> Labels(const twFaceIslands& islands)
{
  std::vector<int> out;
  for (int f = 0; f < islands.NumFaces(); ++f)
    out.push_back(islands.Island(f));
  return out;
}

void ExpectLikeFlood(twTriSetImpl& faces)
{
  const std::vector<int> expected = FloodLabels(faces);
  const twFaceIslands fromSet(faces);
  const twVertexFaceTable table(faces);
  const twFaceIslands fromTable(table);
  EXPECT_EQ(Labels(fromSet), expected);
  EXPECT_EQ(Labels(fromTable), expected);

  const int islands = expected.empty() ? 0 : *std::max_element(expected.begin(), expected.end()) + 1;
  ASSERT_EQ(fromSet.NumIslands(), islands);
  for (int i = 0; i < islands; ++i) {
    EXPECT_EQ(fromSet.Size(i), std::count(expected.begin(), expected.end(), i)) << "island " << i;
    EXPECT_EQ(fromTable.Size(i), fromSet.Size(i)) << "island " << i;
  }
  for (const double limit : {0.0, 1.5, 4.0, 1e9}) {
    std::vector<int> below;
    for (int f = 0; f < int(expected.size()); ++f)
      if (expected[f] >= 0 && std::count(expected.begin(), expected.end(), expected[f]) < limit)
        below.push_back(f);
    EXPECT_EQ(fromSet.FacesOfIslandsBelow(limit), below) << "limit " << limit;
  }
}

TEST(FaceIslands, ShapesJoinThroughSharedVerticesAndSkipFacesNotInUse)
{
  MeshKernel kernel;
  // Islands listed out of the order of their lowest faces, one joined to
  // another only through a single vertex, a lone triangle, a deleted face
  // that alone would join two islands, and a face with a negative corner.
  MeshShape shape;
  for (int i = 0; i < 20; ++i)
    shape.points.push_back({float(i), float(i % 3), 0.0f});
  shape.faces = {
      {10, 11, 12},  // 0: island A
      {0, 1, 2},     // 1: island B
      {12, 13, 14},  // 2: A, through vertex 12 only
      {2, 3, 4},     // 3: B
      {4, 10, 5},    // 4: deleted below; would join A and B
      {15, 16, 17},  // 5: a lone triangle
      {6, 7, 8},     // 6: C
      {8, 9, 6},     // 7: C
      {1, 3, 0},     // 8: B
  };
  auto mesh = kernel.Make(shape, MeshKernel::kNoTopology);
  twTriSetImpl& faces = *mesh->FaceSet();
  ASSERT_TRUE(faces.DeleteElement(4));
  ExpectLikeFlood(faces);
  const twFaceIslands islands(faces);
  EXPECT_EQ(Labels(islands), (std::vector<int>{0, 1, 0, 1, -1, 2, 3, 3, 1}));
  EXPECT_EQ(islands.Island(-1), -1);
  EXPECT_EQ(islands.Island(9), -1);

  // A negative corner takes the face out as deletion does.
  static_cast<int*>(faces.GetAttributeData(27))[3 * 5 + 1] = -1;
  ExpectLikeFlood(faces);
}

TEST(FaceIslands, ClosedAndTouchingMeshesAndRandomSoups)
{
  MeshKernel kernel;
  for (const MeshShape& shape : {MeshShapes::Cube(), MeshShapes::ConesTouchingAtApex(), MeshShapes::Grid(4)}) {
    auto mesh = kernel.Make(shape, MeshKernel::kNoTopology);
    ExpectLikeFlood(*mesh->FaceSet());
    EXPECT_EQ(twFaceIslands(*mesh->FaceSet()).NumIslands(), 1);
  }

  // Soups of few shared vertices make long chains of joins, whose roots
  // the labelling pass must find whatever order they were joined in.
  std::mt19937 random(7);
  for (const int vertices : {12, 40, 90}) {
    MeshShape shape;
    for (int i = 0; i < vertices; ++i)
      shape.points.push_back({float(i), 0.0f, 0.0f});
    std::uniform_int_distribution<int> corner(0, vertices - 1);
    for (int f = 0; f < 30; ++f) {
      const int a = corner(random);
      shape.faces.push_back({a, (a + 1 + corner(random) % 3) % vertices, corner(random)});
    }
    auto mesh = kernel.Make(shape, MeshKernel::kNoTopology);
    for (int f = 0; f < 30; f += 7)
      mesh->FaceSet()->DeleteElement(f);
    SCOPED_TRACE(vertices);
    ExpectLikeFlood(*mesh->FaceSet());
  }
}

TEST(FaceIslands, AnEmptySetHasNoIslands)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShape{}, MeshKernel::kNoTopology);
  const twFaceIslands islands(*mesh->FaceSet());
  EXPECT_EQ(islands.NumIslands(), 0);
  EXPECT_EQ(islands.NumFaces(), 0);
  EXPECT_TRUE(islands.FacesOfIslandsBelow(10).empty());
}

}  // namespace

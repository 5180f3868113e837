// The face set and the mesh object itself: hole records and their ids,
// quad pairs, stepping around a vertex over faces and holes, neighbour
// replacement, attributes of a face set, and the mesh's own state,
// boxes, edge marks and compaction.

#include "MeshFixture.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>

namespace {

// Holds a bare face set with vertex triples and neighbour entries but no mesh or topology, so each
// test writes the neighbours and hole records it needs by hand.
class FaceSetTest : public ::testing::Test {
protected:
  FaceSetTest() : faces(nullptr, 0x12000000, 0x12000000)
  {
    faces.CreateAttribute(twTriSetImpl::kVertices);
    faces.CreateAttribute(twTriSetImpl::kNeighbours);
  }
  // Appends a face and returns its index, counting from 0 in a fresh set. Only the triple is
  // written; the neighbour entries are left to the test.
  int Add(int a, int b, int c)
  {
    const int f = faces.AddElement();
    const int v[3] = {a, b, c};
    faces.SetFaceVertices(f, v);
    return f;
  }
  twTriSetImpl faces;
};

TEST_F(FaceSetTest, HoleIdsCountUpFromTheSmallestIntAndAreReusedWhenFreed)
{
  // Hole ids start at the most negative int. Being negative, they can share the neighbour entries
  // with face indices, which are 0 or more.
  const int first = static_cast<int>(0x80000000u);
  EXPECT_EQ(faces.NewHoleId(), first);
  EXPECT_EQ(faces.NewHoleId(), first) << "nothing is reserved";
  faces.AddHole(first, {}, {});
  EXPECT_EQ(faces.NewHoleId(), first + 1);
  faces.AddHole(first + 1, {1}, {2});
  // The lowest free id is handed out again: with first + 1 still taken, the next id is first and
  // not first + 2.
  faces.EraseHole(first);
  EXPECT_EQ(faces.NewHoleId(), first);

  faces.AddHole(first, {}, {});
  int id = 0;
  EXPECT_EQ(faces.GetFirstHoleId(&id), first);
  EXPECT_EQ(id, first);
  // The walk moves the id in place and also returns it; after the last hole both are -1, the end
  // id.
  EXPECT_EQ(faces.GetNextHoleId(&id), first + 1);
  EXPECT_EQ(faces.GetNextHoleId(&id), -1);
  EXPECT_EQ(id, -1);
  id = 12345;
  EXPECT_EQ(faces.GetNextHoleId(&id), -1) << "an unknown id ends the walk";
  EXPECT_EQ(faces.GetHoleEndId(), -1);
}

TEST_F(FaceSetTest, HoleSignaturesAndSelections)
{
  const int h = faces.NewHoleId();
  // The signature is the number of vertices and the smallest vertex index, here 3 and 5. An empty
  // hole keeps the largest unsigned value as its smallest.
  faces.AddHole(h, {12, 5, 40}, {0, 0, 0});
  EXPECT_EQ(faces.GetHoleSignature(h), (twHoleSignature{3, 5u}));
  faces.AddHole(h + 1, {}, {});
  EXPECT_EQ(faces.GetHoleSignature(h + 1), (twHoleSignature{0, 0xFFFFFFFFu}));
  // As unsigned, -7 is 0xFFFFFFF9, which is larger than 3.
  faces.AddHole(h + 2, {-7, 3}, {0, 0});
  EXPECT_EQ(faces.GetHoleSignature(h + 2).smallest, 3u) << "compared unsigned";

  faces.SelectHole(h);
  faces.SelectHole(77);  // no record: counted all the same
  EXPECT_TRUE(faces.GetHole(h)->selected);
  EXPECT_EQ(faces.GetNumSelectedHoles(), 2);
  // The result is the count that remains. It drops with each call, whether or not the hole was
  // still selected: 2 to 1 here, then 1 to 0 on the repeated call below.
  EXPECT_EQ(faces.DeselectHole(h), 1);
  EXPECT_FALSE(faces.GetHole(h)->selected);
  EXPECT_EQ(faces.DeselectHole(h), 0);
  faces.SelectHoles({h, h + 1});
  faces.ClearHoleSelection();
  EXPECT_EQ(faces.GetNumSelectedHoles(), 0);
  EXPECT_FALSE(faces.GetHole(h + 1)->selected);

  faces.SetOwnerValue(9);
  faces.Clear();
  EXPECT_EQ(faces.GetNumHoles(), 0);
  EXPECT_EQ(faces.GetOwnerValue(), 0);
}

TEST_F(FaceSetTest, QuadPairsLinkBothWaysAndSelectTogether)
{
  // Face f gets the vertices f, f + 1 and f + 2, so face 5 is {5, 6, 7} and face 9 is {9, 10, 11}.
  for (int f = 0; f < 10; ++f)
    Add(f, f + 1, f + 2);
  faces.CreateAttribute(twTriSetImpl::kQuadLinks);
  EXPECT_EQ(faces.GetQuadLink(3), -1);
  // The first face stores its partner's index plainly, and the second stores the first's with the
  // top bit set: 5 becomes 0x80000005. That bit is how GetQuadInfo tells the two apart.
  faces.SetQuadPartners(5, 9);
  EXPECT_EQ(faces.GetQuadLink(5), 9);
  EXPECT_EQ(static_cast<uint32_t>(faces.GetQuadLink(9)), 0x80000005u);
  bool first = false;
  EXPECT_TRUE(faces.GetQuadInfo(5, &first));
  EXPECT_TRUE(first);
  EXPECT_TRUE(faces.GetQuadInfo(9, &first));
  EXPECT_FALSE(first);
  EXPECT_FALSE(faces.GetQuadInfo(3, &first));
  EXPECT_FALSE(faces.GetQuadInfo(-5, &first));
  // Either face of a pair leads to the second one, so asking 9 gives 9 itself, and a face without
  // a pair gives its own index.
  EXPECT_EQ(faces.GetQuadPartner(5), 9);
  EXPECT_EQ(faces.GetQuadPartner(9), 9);
  EXPECT_EQ(faces.GetQuadPartner(3), 3);

  // Quad vertices: the second face's three, then the first face's vertex 1.
  int q[4];
  faces.GetQuadVertices(q, 5);
  EXPECT_EQ(std::vector<int>(q, q + 4), (std::vector<int>{9, 10, 11, 6}));
  int e[2];
  // In the quad 9, 10, 11, 6 the diagonal joins the first and third vertices, and it can be asked
  // for through either face.
  faces.GetQuadDiagonal(e, 9);
  EXPECT_EQ(std::vector<int>(e, e + 2), (std::vector<int>{9, 11}));
  // The sides are 9-10, 10-11, 11-6 and 6-9. Opposite 9-10 lies 11-6, returned as 6, 11 so that it
  // runs in the same direction as the side asked for.
  faces.GetQuadOppositeEdge(e, 5, 9, 10);
  EXPECT_EQ(std::vector<int>(e, e + 2), (std::vector<int>{6, 11}));
  faces.GetQuadOppositeEdge(e, 5, 4, 4);  // no side: the first side
  EXPECT_EQ(std::vector<int>(e, e + 2), (std::vector<int>{9, 10}));

  faces.SelectElement(9, true);
  EXPECT_EQ(*faces.GetSelectedElements(), (std::set<int>{5, 9}));
  // Deselecting one face of the pair takes its partner out as well.
  faces.DeselectElement(5);
  EXPECT_TRUE(faces.GetSelectedElements()->empty());
  // A hidden face is never selected through the face set; its partner is.
  faces.SetElementHidden(5, true);
  faces.SelectElement(9, false);
  EXPECT_EQ(*faces.GetSelectedElements(), (std::set<int>{9}));
  faces.DeselectElement(9);
  faces.SelectElement(5, false);
  EXPECT_EQ(*faces.GetSelectedElements(), (std::set<int>{9}));
}

TEST_F(FaceSetTest, SteppingAroundAVertexOverFacesAndHoles)
{
  const int f = Add(7, 3, 5);
  int* n = faces.GetFaceNeighbours(f);
  // Entry k is the neighbour across the edge from corner k to corner k + 1, wrapping at the end:
  // 100 lies across 7-3, 101 across 3-5 and 102 across 5-7.
  n[0] = 100, n[1] = 101, n[2] = 102;
  int e[2];
  faces.GetFaceEdge(e, f, 2);
  EXPECT_EQ(std::vector<int>(e, e + 2), (std::vector<int>{5, 7}));
  faces.GetFaceEdge(e, f, 3);
  EXPECT_EQ(std::vector<int>(e, e + 2), (std::vector<int>{-1, -1}));
  EXPECT_EQ(faces.GetOppositeNeighbour(f, 7), 101);
  // "From" takes the edge that leaves the vertex, 7-3, and "To" the edge that arrives at it, 5-7.
  EXPECT_EQ(faces.GetNeighbourFromVertex(f, 7), 100);
  EXPECT_EQ(faces.GetNeighbourToVertex(f, 7), 102);
  EXPECT_EQ(faces.GetNeighbourFromVertex(f, 42), -1);
  EXPECT_EQ(faces.NextVertexInFace(f, 5), 7);
  EXPECT_EQ(faces.PrevVertexInFace(f, 7), 5);
  // The pair is the next vertex and then the previous one in face order; for holes below it is the
  // same.
  const int* adjacent = faces.GetAdjacentVertices(f, 3);
  ASSERT_NE(adjacent, nullptr);
  EXPECT_EQ(adjacent[0], 5);
  EXPECT_EQ(adjacent[1], 7);

  const int h = faces.NewHoleId();
  // A hole keeps the same layout as a face: face i lies on the edge from vertex i to the next.
  // Arriving at vertex 4, the first one, therefore wraps round to the last entry, 12.
  faces.AddHole(h, {4, 8, 6}, {10, 11, 12});
  EXPECT_EQ(faces.GetNeighbourFromVertex(h, 8), 11);
  EXPECT_EQ(faces.GetNeighbourToVertex(h, 8), 10);
  EXPECT_EQ(faces.GetNeighbourToVertex(h, 4), 12);
  adjacent = faces.GetAdjacentVertices(h, 4);
  ASSERT_NE(adjacent, nullptr);
  EXPECT_EQ(adjacent[0], 8);
  EXPECT_EQ(adjacent[1], 6);
  EXPECT_EQ(faces.GetAdjacentVertices(h, 5), nullptr);
  // Asking for a vertex that is not on the hole returns -1 and prints the hole's vertex and face
  // pairs; the capture keeps them out of the test output and lets the text be checked.
  testing::internal::CaptureStdout();
  EXPECT_EQ(faces.GetNeighbourFromVertex(h, 5), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Hole 4 10\nHole 8 11\nHole 6 12\n");
  EXPECT_EQ(faces.GetNeighbourToVertex(h + 1, 4), -1) << "unknown hole";
  EXPECT_TRUE(faces.IsVertexOnHole(6, h));
  EXPECT_FALSE(faces.IsVertexOnHole(7, h));
}

TEST_F(FaceSetTest, ReplacingANeighbourThatOccursTwice)
{
  // Each row replaces neighbour 3 by 7. When 3 occurs at two positions, the pair is ordered
  // cyclically, so positions 2 and 0 count as 2 followed by 0.
  const struct {
    std::array<int, 3> entries;
    bool later;
    std::array<int, 3> expected;
  } cases[] = {
      {{3, 9, 3}, false, {3, 9, 7}},  // (2, 0): 2 comes first cyclically
      {{3, 9, 3}, true, {7, 9, 3}},
      {{3, 3, 9}, false, {7, 3, 9}},
      {{3, 3, 9}, true, {3, 7, 9}},
      {{9, 3, 8}, true, {9, 7, 8}},  // one match: replaced by either form
      {{9, 8, 1}, false, {9, 8, 1}},
  };
  const int f = Add(0, 1, 2);
  for (const auto& c : cases) {
    // The pointer leads into the face's own entries, so the replacement is visible through it
    // afterwards.
    int* n = faces.GetFaceNeighbours(f);
    n[0] = c.entries[0], n[1] = c.entries[1], n[2] = c.entries[2];
    if (c.later)
      faces.ReplaceNeighbourLater(f, 3, 7);
    else
      faces.ReplaceNeighbourEarlier(f, 3, 7);
    EXPECT_EQ(std::vector<int>(n, n + 3), std::vector<int>(c.expected.begin(), c.expected.end()));
  }
  const int h = faces.NewHoleId();
  faces.AddHole(h, {1, 2, 3, 4}, {3, 5, 6, 3});  // positions 3 and 0 are consecutive
  faces.ReplaceNeighbourEarlier(h, 3, 7);
  EXPECT_EQ(faces.GetHole(h)->faces, (std::deque<int>{3, 5, 6, 7}));
  // Adding under an id already in use replaces that hole's record.
  faces.AddHole(h, {1, 2, 3, 4}, {3, 5, 3, 6});  // not consecutive: nothing
  faces.ReplaceNeighbourLater(h, 3, 7);
  EXPECT_EQ(faces.GetHole(h)->faces, (std::deque<int>{3, 5, 3, 6}));
}

TEST_F(FaceSetTest, AttributesAFaceSetCanHave)
{
  EXPECT_FALSE(faces.CreateAttribute(30));
  EXPECT_FALSE(faces.CreateAttribute(38));
  EXPECT_FALSE(faces.CreateAttribute(42));
  EXPECT_TRUE(faces.CreateAttribute(27));
  EXPECT_TRUE(faces.HasAttribute(27));
  EXPECT_TRUE(faces.CreateAttribute(33));
  EXPECT_EQ(faces.GetChunkedRecord(0), nullptr);
  Add(0, 1, 2);
  // The face already exists when the attribute is created, and it still gets a record of its own.
  EXPECT_TRUE(faces.CreateAttribute(39));
  twPointListRecord* list = faces.GetChunkedRecord(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->capacity, 10);
  list->count = 3;
  EXPECT_TRUE(faces.CreateAttribute(39));
  EXPECT_EQ(faces.GetChunkedRecord(0)->count, 0) << "a second creation starts afresh";
  EXPECT_TRUE(faces.DeleteAttribute(39));
  EXPECT_EQ(faces.GetChunkedRecord(0), nullptr);
  // The value goes in and comes out through pointers; the pattern differs in each byte, so a lost
  // or swapped byte would show.
  const int value = 0x12345678;
  int out = 0;
  faces.CreateAttribute(32);
  faces.SetFaceAttr32(0, &value);
  EXPECT_EQ(*faces.GetFaceAttr32(&out, 0), value);
}

TEST(MeshObject, ANewMeshAndItsBoxes)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Cube(), MeshKernel::kNoTopology);
  EXPECT_NE(mesh->GetTriSet(), nullptr);
  EXPECT_EQ(mesh->GetMemoryState(), 4);
  EXPECT_EQ(mesh->GetIntA(), -1);
  EXPECT_EQ(mesh->GetIntB(), -1);
  EXPECT_FALSE(mesh->EnableEdgeValues(1));
  EXPECT_TRUE(mesh->EnableEdgeValues(0));
  EXPECT_TRUE(mesh->AreEdgeValuesEnabled(0));
  EXPECT_FALSE(mesh->AreEdgeValuesEnabled(1));

  twBox3f box;
  // Before ResetBoundingBox the box is empty, its lower bound at 1e20. The reset below takes the
  // box from the vertex positions.
  mesh->GetBoundingBox(box, 2);
  EXPECT_TRUE(box.IsEmpty());
  EXPECT_FLOAT_EQ(box.min.x, 1e20f);
  mesh->ResetBoundingBox();
  mesh->GetBoundingBox(box, 0);
  EXPECT_EQ(box, twBox3f(twVec3f(0, 0, 0), twVec3f(1, 1, 1)));
  mesh->GetBoundingBox(box, 5);  // no UV point set
  EXPECT_TRUE(box.IsEmpty());

  twTriMeshImpl constrained(&kernel.app, 9, 0x1A000000);
  EXPECT_EQ(constrained.GetTypeCode(), 0x1A000000u);
  EXPECT_EQ(constrained.GetOwnerTypeCode(), 0x1A000000u);
}

TEST(MeshObject, EdgeMarksKeepTheCallersOrder)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Triangle(), MeshKernel::kNoTopology);
  mesh->AddSelectedEdge(3, 7);
  // The removal names the edge the other way round and so matches nothing: 3-7 stays, and with 9-1
  // there are two.
  mesh->RemoveSelectedEdge(7, 3);
  mesh->AddSelectedEdge(9, 1);
  std::set<twEdgeKey> edges;
  mesh->GetSelectedEdges(edges);
  ASSERT_EQ(edges.size(), 2u);
  // Ordered by the second index, then the first.
  EXPECT_EQ(edges.begin()->lo, 9);
  EXPECT_EQ(edges.begin()->hi, 1);
  mesh->SetEdgeTag(2, 5, 11);
  mesh->SetEdgeTag(5, 2, 12);
  std::map<twEdgeKey, int> tags;
  mesh->GetEdgeTags(tags);
  EXPECT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[twEdgeKey::AsGiven(5, 2)], 12);
}

TEST(MeshObject, CompactionRenumbersVerticesFacesNeighboursAndEdgeMarks)
{
  MeshKernel kernel;
  // The two triangles share the edge 1-2. Deleting vertex 0 and face 0 moves vertices 1, 2, 3 to
  // 0, 1, 2 and face 1 to 0, so its triple {1, 3, 2} becomes {0, 2, 1}.
  MeshShape shape{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}}};
  auto mesh = kernel.Make(shape, MeshKernel::kNoTopology);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(28);
  int* n = faces->GetFaceNeighbours(1);
  // The first two entries are negative and stand for holes, which compaction must not renumber;
  // the third names face 0, which is about to go.
  n[0] = -5, n[1] = -5, n[2] = 0;
  mesh->GetPointSetSlot(0)->SelectElement(3, true);
  // Each kind of mark is set before the deletions. Seam 1-3 becomes 0-2 while 0-2 goes with vertex
  // 0; tag 3-2 becomes 2-1; selected edge 2-1 becomes 1-0 and 0-1 goes.
  mesh->SetTextureSeamEdges({{1, 3}, {0, 2}});
  mesh->SetEdgeTag(3, 2, 7);
  mesh->AddSelectedEdge(0, 1);
  mesh->AddSelectedEdge(2, 1);
  mesh->GetPointSetSlot(0)->DeleteElement(0);
  faces->DeleteElement(0);
  mesh->Compact(false);
  EXPECT_EQ(faces->GetNumElements(), 1);
  EXPECT_EQ(mesh->GetPointSetSlot(0)->GetNumElements(), 3);
  const int* v = faces->GetFaceVertices(0);
  EXPECT_EQ(std::vector<int>(v, v + 3), (std::vector<int>{0, 2, 1}));
  n = faces->GetFaceNeighbours(0);
  EXPECT_EQ(std::vector<int>(n, n + 3), (std::vector<int>{-5, -5, -1})) << "holes stay, the deleted face maps to -1";
  EXPECT_EQ(*mesh->GetPointSetSlot(0)->GetSelectedElements(), (std::set<int>{2}));
  // Edge marks follow the vertices; those on the deleted vertex go.
  EXPECT_EQ(mesh->GetTextureSeamEdges(), (std::map<int, int>{{0, 2}}));
  std::map<twEdgeKey, int> tags;
  mesh->GetEdgeTags(tags);
  EXPECT_EQ(tags, (std::map<twEdgeKey, int>{{twEdgeKey::AsGiven(2, 1), 7}}));
  std::set<twEdgeKey> edges;
  mesh->GetSelectedEdges(edges);
  EXPECT_EQ(edges, (std::set<twEdgeKey>{twEdgeKey::AsGiven(1, 0)}));
}

}  // namespace

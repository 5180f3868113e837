// The simplifier's model: face lists, ring and edge queries, one
// contraction on an octahedron, the packed face normals it rewrites and
// the surviving surface read back with new numbers; the pool its lists
// live in and the candidate heap.

#include "twCandidateHeap.h"
#include "twListPool.h"
#include "twSimplifierMessages.h"
#include "twStdModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace StdModelTest {

// +x, -x, +y, -y, +z, -z; faces counter-clockwise from outside.
std::unique_ptr<twStdModel> Octahedron() {
  auto model = std::make_unique<twStdModel>(6, 8);
  const float p[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const auto& v : p)
    model->NewVertex(v[0], v[1], v[2]);
  // Rows are numbered in the order they are added, so these are faces 0 to 7. The tests below
  // write those numbers out, so reordering the rows or the points changes their expected values.
  const int f[8][3] = {{4, 0, 2}, {4, 2, 1}, {4, 1, 3}, {4, 3, 0}, {5, 2, 0}, {5, 1, 2}, {5, 3, 1}, {5, 0, 3}};
  for (const auto& t : f)
    model->NewFace(t[0], t[1], t[2], true);
  return model;
}

// Takes its argument by value so that temporaries and braced lists can be passed. The tests
// compare through it because the order inside a face list is not part of what they check.
std::vector<int> Sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<int> FacesOf(const twStdModel& model, int v) {
  std::vector<int> faces;
  // A list holds corner numbers, three to a face: 12, 13 and 14 all divide down to face 4.
  for (int c : model.Corners(v))
    faces.push_back(c / 3);
  return faces;
}

// Filled by Record through the message handler. It outlives a single test, so a test that reads it
// clears it before installing the handler.
std::vector<std::string> asserts;
bool Record(int level, const char* text, const void*, const char*, int) {
  // Level and text are joined into one string, such as "1 normals", so that a test can compare
  // both at once.
  asserts.push_back(std::to_string(level) + " " + text);
  return true;
}

TEST(StdModel, RingsAndEdgeFacesComeFromTheFaceLists) {
  auto model = Octahedron();
  EXPECT_TRUE(model->IsVertexValid(3));
  EXPECT_FALSE(model->IsVertexLocked(3));
  std::vector<int> ring;
  // Vertex 4 shares no face with its opposite, 5, so the ring is the four vertices of the equator.
  model->GetVertexRing(4, ring);
  EXPECT_EQ(Sorted(ring), (std::vector<int>{0, 1, 2, 3}));
  std::vector<int> faces;
  model->GetEdgeFaces(4, 0, faces);
  EXPECT_EQ(Sorted(faces), (std::vector<int>{0, 3}));
  // Emptied first, so the next check does not depend on whether the call resets its output or adds
  // to it.
  faces.clear();
  model->GetEdgeFaces(4, 5, faces);
  EXPECT_TRUE(faces.empty());
  // The edges are sqrt(2) long, so the area is sqrt(3) / 4 * 2 = sqrt(3) / 2.
  EXPECT_NEAR(model->FaceArea(0), std::sqrt(3.0) / 2, 1e-6);
  EXPECT_NEAR(model->CornerAngle(0, 0), std::numbers::pi / 3, 1e-6); // an equilateral face
}

TEST(StdModel, ContractingAnEdgeKillsItsFacesAndHandsTheOthersToTheSurvivor) {
  auto model = Octahedron();
  twEdgeContraction record;
  // The midpoint of vertices 4 (0, 0, 1) and 0 (1, 0, 0). Vertex 4, passed first, is the one that
  // survives.
  const float target[3] = {0.5f, 0.0f, 0.5f};
  model->PrepareContraction(4, 0, record, target);
  EXPECT_EQ(Sorted(record.deadFaces), (std::vector<int>{0, 3}));
  // The pivot splits deltaFaces: before it stand the remaining faces of the survivor, from it on
  // those taken over from vertex 0. The slices below rely on there being at least two entries,
  // hence the ASSERT.
  ASSERT_EQ(record.deltaPivot, 2);
  EXPECT_EQ(Sorted({record.deltaFaces.begin(), record.deltaFaces.begin() + 2}), (std::vector<int>{1, 2}));
  EXPECT_EQ(Sorted({record.deltaFaces.begin() + 2, record.deltaFaces.end()}), (std::vector<int>{4, 7}));
  // dv1 is the target minus vertex 4, (0.5, 0, -0.5); dv2 is the target minus vertex 0, (-0.5, 0,
  // 0.5).
  EXPECT_FLOAT_EQ(record.dv1[0], 0.5f);
  EXPECT_FLOAT_EQ(record.dv1[2], -0.5f);
  EXPECT_FLOAT_EQ(record.dv2[0], -0.5f);

  model->PerformContraction(record);
  EXPECT_FALSE(model->IsFaceValid(0));
  EXPECT_FALSE(model->IsFaceValid(3));
  EXPECT_FALSE(model->IsVertexValid(0));
  EXPECT_EQ(model->FaceListSize(0), 0);
  EXPECT_EQ(Sorted(FacesOf(*model, 4)), (std::vector<int>{1, 2, 4, 7}));
  // Face 4 was (5, 2, 0). Only the corner naming 0 is replaced, in its place, so the face keeps
  // its winding.
  EXPECT_EQ(std::vector<int>(model->Face(4), model->Face(4) + 3), (std::vector<int>{5, 2, 4}));
  EXPECT_EQ(std::vector<int>(model->Face(7), model->Face(7) + 3), (std::vector<int>{5, 4, 3}));
  // Vertex 2 is not on the contracted edge, yet dead face 0 must leave its list too.
  EXPECT_EQ(Sorted(FacesOf(*model, 2)), (std::vector<int>{1, 4, 5}));
  EXPECT_FLOAT_EQ(model->Vertex(4)[0], 0.5f);
  EXPECT_FLOAT_EQ(model->Vertex(4)[2], 0.5f);

  std::vector<float> positions;
  std::vector<int> faces;
  model->CollectSurface(positions, faces);
  // Five live vertices of three floats; the six live faces give the 18 indices below. Dead entries
  // are skipped, so later numbers close up.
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
    // With no target the survivor stays where it is, at +z, which the normal expected in the next
    // block relies on.
    model->PrepareContraction(4, 0, record, nullptr);
    model->PerformContraction(record);
    // The binding is on but no block was created: one message for each of the four faces that
    // change shape, 1, 2, 4 and 7.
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
    // Face 6 (5, 3, 1) touches neither end of the edge. Its true normal points to (-1, -1, -1), so
    // a zero here shows that the contraction did not compute it.
    EXPECT_EQ(model->Normal(6)[0], 0); // untouched
  }
  {
    // Binding masked off: nothing written, nothing signalled.
    auto model = Octahedron();
    model->SetNormalBinding(1);
    // 0x3E has the lowest bit clear, so 1 & 0x3E is 0. There is no normal block here either, so an
    // ignored mask would bring back the four messages of the first case.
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
  // Valid vertices are 0 to 5: this tries the first number past the end, the next call one below
  // the start. A refused face returns -1 and leaves the face count alone.
  EXPECT_EQ(model->NewFace(0, 1, 6, true), -1);
  EXPECT_EQ(model->NewFace(-1, 1, 2, true), -1);
  twSimplifierMessages::SetHandler(previous);
  EXPECT_EQ(model->FaceCount(), 8);
  EXPECT_EQ(asserts, std::vector<std::string>(2, "2 face names a missing vertex"));
}

TEST(StdModel, DroppingASlotMovesTheLastOneInAndShrinksTheBookkeeping) {
  // Each row drops one slot of an octahedron whose last vertex (5) and
  // last face (7) carry marks of their own; dropping the last slot moves
  // nothing.
  struct Row {
    const char* name;
    bool vertex;
    int slot;
  };
  const Row rows[] = {{"vertex 2", true, 2}, {"the last vertex", true, 5}, {"face 1", false, 1},
                      {"the last face", false, 7}};
  for (const Row& row : rows) {
    auto model = Octahedron();
    model->VertexInfo(5).mark = 9;
    model->SetVertexLocked(5, true);
    model->FaceInfo(7).mark = 7;
    model->FaceInfo(7).tag = 3;
    // Taken before the drop, because afterwards this list is expected under the dropped slot's
    // number.
    const std::vector<int> lastFaces = Sorted(FacesOf(*model, 5));
    std::vector<std::vector<int>> listsBefore;
    for (int v = 0; v < 6; ++v)
      listsBefore.push_back(Sorted(FacesOf(*model, v)));

    if (row.vertex)
      model->DropVertex(row.slot);
    else
      model->DropFace(row.slot);

    if (row.vertex) {
      EXPECT_EQ(model->VertexInfoCount(), 5) << row.name;
      EXPECT_EQ(model->FaceListCount(), 5) << row.name;
      EXPECT_EQ(model->FaceInfoCount(), 8) << row.name;
      // Only when an inner slot goes is there a last one to move in, together with its mark, lock
      // and face list.
      if (row.slot < 5) {
        EXPECT_EQ(model->VertexInfo(row.slot).mark, 9) << row.name;
        EXPECT_TRUE(model->IsVertexLocked(row.slot)) << row.name;
        EXPECT_EQ(Sorted(FacesOf(*model, row.slot)), lastFaces) << row.name;
      }
      // The others keep their lists, and no list is left under two numbers.
      std::vector<int> corners;
      for (int v = 0; v < 5; ++v) {
        if (v != row.slot) {
          EXPECT_EQ(Sorted(FacesOf(*model, v)), listsBefore[v]) << row.name << " vertex " << v;
        }
        for (int c : model->Corners(v))
          corners.push_back(c);
      }
      // A corner belongs to one vertex, so a number met twice would mean that the moved list is
      // still reachable from another slot. Sorting brings such repeats together for unique.
      const size_t all = corners.size();
      std::sort(corners.begin(), corners.end());
      EXPECT_EQ(std::unique(corners.begin(), corners.end()) - corners.begin(), static_cast<long>(all)) << row.name;
    } else {
      EXPECT_EQ(model->FaceInfoCount(), 7) << row.name;
      EXPECT_EQ(model->VertexInfoCount(), 6) << row.name;
      if (row.slot < 7) {
        EXPECT_EQ(model->FaceInfo(row.slot).mark, 7) << row.name;
        EXPECT_EQ(model->FaceInfo(row.slot).tag, 3) << row.name;
      }
    }
  }
  // A slot the bookkeeping does not have is ignored.
  auto model = Octahedron();
  model->DropVertex(6);
  model->DropVertex(-1);
  model->DropFace(8);
  EXPECT_EQ(model->VertexInfoCount(), 6);
  EXPECT_EQ(model->FaceInfoCount(), 8);
  // The plain block model keeps no bookkeeping: its drops change nothing.
  twBlockModel block(3, 1);
  for (int i = 0; i < 3; ++i)
    block.NewVertex(float(i), 0, 0);
  block.NewFace(0, 1, 2, true);
  block.DropVertex(0);
  block.DropFace(0);
  EXPECT_EQ(block.VertexCount(), 3);
  EXPECT_EQ(block.FaceCount(), 1);
}

TEST(CandidateHeap, ExtractsTheLargestKeyAndTracksPositions) {
  const float keys[8] = {3, 1, 4, 1.5f, 5, 9, 2, 6};
  twCandidateHeap heap;
  EXPECT_EQ(heap.Position(0), twCandidateHeap::kNotInHeap);
  for (int i = 0; i < 8; ++i)
    heap.Insert(i, keys[i]);
  for (int i = 0; i < 8; ++i)
    EXPECT_GE(heap.Position(i), 0);

  // The keys end as 0:3, 1:10, 3:1.5, 4:5, 5:0, 6:2 and 7:6, which gives the extraction order 1,
  // 7, 4, 0, 6, 3, 5 expected below.
  heap.Update(1, 10); // 1 -> 10: to the top
  heap.Update(5, 0);  // 9 -> 0: to the bottom
  heap.Remove(2);     // 4 goes
  EXPECT_EQ(heap.Position(2), twCandidateHeap::kNotInHeap);
  heap.Remove(2); // again: nothing
  EXPECT_EQ(heap.Size(), 7);

  std::vector<int> order;
  // Element 0 is a valid result, so the loop ends only on the negative value an empty heap
  // returns.
  for (int e; (e = heap.Extract()) >= 0;) {
    order.push_back(e);
    EXPECT_EQ(heap.Position(e), twCandidateHeap::kNotInHeap);
  }
  EXPECT_EQ(order, (std::vector<int>{1, 7, 4, 0, 6, 3, 5}));
  EXPECT_EQ(heap.Extract(), -1);
}

TEST(ListPool, ListsGrowMoveAndShrinkLikeVectors) {
  // Many lists pushed past several block sizes, with both kinds of
  // removal and clearing mixed in, against plain vectors.
  twListPool pool;
  std::vector<std::vector<int>> expected(40);
  // Reserving makes no lists: the numbers handed out below still start at 0.
  pool.Reserve(expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(pool.AddList(), int(i));
  // A fixed seed gives the same steps on each run, so a failure can be repeated.
  std::mt19937 random(3u);
  for (int step = 0; step < 20000; ++step) {
    const int list = int(random() % expected.size());
    auto& values = expected[list];
    // Of ten values, 0 to 5 append, 6 and 7 remove, 8 does nothing and 9 clears one time in eight.
    // Appends outnumber removals, so lists grow through several blocks between clears. A removal
    // drawn for an empty list does nothing.
    const int op = int(random() % 10);
    if (op < 6) {
      const int value = int(random() % 1000);
      pool.Append(list, value);
      values.push_back(value);
    } else if (op < 8 && !values.empty()) {
      // Values can repeat, so Find may return another position than the one drawn. Both sides
      // therefore remove at the returned position.
      const int at = pool.Find(list, values[random() % values.size()]);
      ASSERT_GE(at, 0);
      if (op == 6) {
        pool.RemoveSwapLast(list, at);
        values[at] = values.back();
        values.pop_back();
      } else {
        pool.RemoveKeepOrder(list, at);
        values.erase(values.begin() + at);
      }
    } else if (op == 9 && random() % 8 == 0) {
      pool.Clear(list);
      values.clear();
    }
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto run = pool.Values(int(i));
    EXPECT_EQ(std::vector<int>(run.begin(), run.end()), expected[i]) << i;
    // Stored values run from 0 to 999, so -1 is absent from each list, and Find reports that with
    // -1.
    EXPECT_EQ(pool.Find(int(i), -1), -1);
  }
}

TEST(ListPool, BlocksGivenUpAreTakenBeforeNewRoom) {
  twListPool pool;
  const int a = pool.AddList();
  const int b = pool.AddList();
  // Fills both lists exactly to their first block, so that the next append to b has to move it.
  for (int i = 0; i < twListPool::kFirstCapacity; ++i) {
    pool.Append(a, i);
    pool.Append(b, 100 + i);
  }
  const size_t slots = pool.SlotCount();
  // a's block goes to the next new list; b outgrows its block (new room
  // for the larger one), and the block it leaves goes to the list after.
  pool.Clear(a);
  const int c = pool.AddList();
  EXPECT_EQ(pool.SlotCount(), slots);
  // The ninth value: b must move to a larger block, keeping the eight it has.
  pool.Append(b, 108);
  const size_t grown = pool.SlotCount();
  EXPECT_GT(grown, slots);
  const int d = pool.AddList();
  pool.Append(c, 7);
  pool.Append(d, 8);
  // Both c and d now hold a value without new room, so they live in the blocks a and b gave up.
  EXPECT_EQ(pool.SlotCount(), grown);
  // The cleared list keeps its number and stays empty, although c now writes to its former block.
  EXPECT_EQ(pool.Size(a), 0);
  EXPECT_EQ(pool.Size(b), 9);
  EXPECT_EQ(pool.Data(b)[8], 108);
  EXPECT_EQ(pool.Data(c)[0], 7);
  EXPECT_EQ(pool.Data(d)[0], 8);
}

} // namespace StdModelTest

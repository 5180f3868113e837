// The mesh copy task (0x2014) run through the task manager: copies into new
// meshes (with their texture coordinates renumbered), combine and weld,
// separate, the merges, the plane operations and the refusals.

#include "CopyMeshTaskHost.h"
#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "MeshTopologyChecker.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The id is given both to NewRecord and to Run. The two have to agree, because a run refuses a
// record of another task's type, as AForeignRecordChangesNothing shows.
constexpr int kCopyTask = 0x2014;

using Triangle = std::array<int, 3>;

// Faces hold zero-based indices into the points of the same call. Both vectors are taken by value
// and moved into the shape.
MeshShape Shape(std::vector<twVec3f> points, std::vector<Triangle> faces)
{
  MeshShape shape;
  shape.points = std::move(points);
  shape.faces = std::move(faces);
  return shape;
}

// Several shapes as one mesh of disconnected pieces.
MeshShape Joined(const std::vector<MeshShape>& parts)
{
  MeshShape out;
  for (const auto& part : parts) {
    // The base is read before this part's points go in. With a cube of 8 points first, a corner 0
    // of the next part becomes 8. Read after the insert, it would be too large by the part's own
    // point count.
    const int base = static_cast<int>(out.points.size());
    out.points.insert(out.points.end(), part.points.begin(), part.points.end());
    for (const auto& f : part.faces)
      out.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
  }
  return out;
}

// Counts live elements rather than slots: a deleted element keeps its slot until the mesh is
// compacted, so GetNumElements can be larger.
int LiveVertexCount(twTriMesh* mesh) { return mesh->GetPointSetSlot(0)->GetNumLiveElements(); }
int LiveFaceCount(twTriMesh* mesh) { return mesh->GetTriSet()->GetNumLiveElements(); }

// A position rounded to a grid fine enough to tell the test's points apart.
using Key = std::tuple<long, long, long>;
// The scale gives steps of 1e-4, so x = 1.5 becomes 15000 and float noise far below that step
// mostly vanishes. Gaps near 1e-4 are too small for it, which is why the weld test measures
// distances instead.
Key KeyOf(const twVec3f& p)
{
  return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

// The faces as position triples, rotated to start at their least corner, so
// that two meshes with the same faces in any numbering compare equal.
std::multiset<std::array<Key, 3>> FaceKeys(twTriMesh* mesh)
{
  // A multiset, so that a face present twice differs from the same face present once.
  std::multiset<std::array<Key, 3>> out;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int f : LiveFaces(mesh)) {
    const int* t = mesh->GetTriSet()->GetFaceVertices(f);
    std::array<Key, 3> k{KeyOf(*vertices->GetPoint(t[0])), KeyOf(*vertices->GetPoint(t[1])),
                         KeyOf(*vertices->GetPoint(t[2]))};
    // Rotating, unlike sorting, keeps the winding. For a < b < c, the corners (b, c, a) become (a,
    // b, c), but the reversed face (c, b, a) becomes (a, c, b), so a flipped face does not compare
    // equal.
    std::rotate(k.begin(), std::min_element(k.begin(), k.end()), k.end());
    out.insert(k);
  }
  return out;
}

// Every edge has exactly one face on each side, with matching directions.
bool ClosedAndConsistent(twTriMesh* mesh)
{
  // Counts how often each edge is walked in each direction; a face (a, b, c) adds a-b, b-c and
  // c-a. In a closed surface the neighbour across a-b walks it as b-a.
  std::map<std::pair<int, int>, int> directed;
  for (int f : LiveFaces(mesh)) {
    const int* t = mesh->GetTriSet()->GetFaceVertices(f);
    for (int k = 0; k < 3; ++k)
      ++directed[{t[k], t[(k + 1) % 3]}];
  }
  // A border edge has no opposite entry. A neighbour wound the wrong way walks the edge in the
  // same direction and brings its count to 2. Either one fails the check.
  for (const auto& [edge, count] : directed)
    if (count != 1 || directed.count({edge.second, edge.first}) == 0 ||
        directed.at({edge.second, edge.first}) != 1)
      return false;
  // A mesh without live faces passes the loop untouched, so it is turned down here.
  return !directed.empty();
}

// What a refused run must leave: each mesh's vertex slots and face triples.
struct ManagerSnapshot {
  std::map<int, std::vector<Key>> positions;
  std::map<int, std::vector<Triangle>> faces;

  // Records slot by slot, in slot order, with unused slots marked by -1 triples. Deleting,
  // compacting or renumbering therefore shows up as a difference, even where the visible surface
  // stays the same.
  explicit ManagerSnapshot(twSurfaceMgr* meshes)
  {
    for (int index : MeshTaskHost::MeshIndices(meshes)) {
      twTriMesh* mesh = meshes->GetMesh(index);
      twPointSet* vertices = mesh->GetPointSetSlot(0);
      for (int v = 0; v < vertices->GetNumElements(); ++v)
        positions[index].push_back(vertices->IsElementUsed(v) ? KeyOf(*vertices->GetPoint(v)) : Key{-1, -1, -1});
      twTriSet* triangles = mesh->GetTriSet();
      for (int f = 0; f < triangles->GetNumElements(); ++f) {
        const int* t = triangles->GetFaceVertices(f);
        faces[index].push_back(triangles->IsElementUsed(f) ? Triangle{t[0], t[1], t[2]} : Triangle{-1, -1, -1});
      }
    }
  }
  // Face selection is not part of the comparison; a test that cares about it has to check it
  // separately.
  bool operator==(const ManagerSnapshot& o) const { return positions == o.positions && faces == o.faces; }
};

twVec3f Mirrored(const twVec3f& p, const twPlane3f& plane)
{
  // Steps back twice the signed distance along the normal, which is a reflection only for a normal
  // of unit length. With the plane x = 1.5, the point x = 1 has distance -0.5 and lands at 1 + 1 =
  // 2.
  return p - plane.normal * (2.0f * plane.SignedDistance(p));
}

// GoogleTest builds a new fixture for each test, so host_ starts without meshes left by another
// test. It loads the analytic-surface module. Tests that loop over cases changing their meshes, or
// that must lack the module, build their own CopyMeshTaskHost(false) instead.
class CopyMeshTaskTest : public ::testing::Test {
protected:
  CopyMeshTaskHost host_;

  twSurfaceMgr* Meshes() { return host_.Meshes(); }

  // The codes as these tests use them: 0 copy, 1 cut, 2 offset, 3 translate, 4 combine, 5 weld, 6
  // separate, 7 merge of scans, 16 mirror, 20 mirror merge, 22 cap, 25 shell; 17 is the mirror
  // with the widget's plane. Selection 0 takes the selected meshes, 1 the selected faces, 2 the
  // one mesh named by sourceIndex.
  twTaskDataCopyMesh* Record(int op, int selection = 0)
  {
    auto* record = dynamic_cast<twTaskDataCopyMesh*>(host_.NewRecord(kCopyTask));
    EXPECT_NE(record, nullptr);
    record->opCode = op;
    record->selectionMode = selection;
    return record;
  }

  // Runs the operation; the record's result index through `result`.
  bool Run(twTaskDataCopyMesh* record, int* result = nullptr)
  {
    // Uses up the caller's reference: the result index is read before Release, since the record
    // may be gone afterwards. Callers must not touch the record once this returns.
    const bool ok = host_.Run(kCopyTask, record);
    if (result)
      *result = record->resultIndex;
    record->Release();
    return ok;
  }
};

MeshShape TriangleAt(const twVec3f& a, const twVec3f& b, const twVec3f& c) { return Shape({a, b, c}, {{0, 1, 2}}); }

// --- Copies into a new mesh ------------------------------------------------------------------

TEST_F(CopyMeshTaskTest, CopyOfSelectedMeshesMakesOneNewMeshWithAllTheirFaces)
{
  // The cubes lie 3 apart, so no faces share positions. The third is added unselected and must
  // stay out of the copy.
  twTriMesh* a = host_.AddMesh(1, MeshShapes::Cube());
  twTriMesh* b = host_.AddMesh(2, Moved(MeshShapes::Cube(), {3, 0, 0}));
  host_.AddMesh(3, Moved(MeshShapes::Cube(), {6, 0, 0}), false);
  auto* record = Record(0, 0);
  // The letter outside ASCII shows that the name survives the way from the record's 16-bit
  // characters to the wide string read back below.
  const std::u16string name = u"Kopie \u00e4";
  std::copy(name.begin(), name.end(), record->newMeshName);
  int result = 0;
  ASSERT_TRUE(Run(record, &result));
  // Indices 1 to 3 are taken, so the new mesh is expected at 4.
  ASSERT_EQ(result, 4);
  twTriMesh* copy = Meshes()->GetMesh(4);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::wstring(Meshes()->GetObjectName(4)), L"Kopie \u00e4");
  // Two selected cubes of 8 vertices; 24 would mean that the unselected one came along.
  EXPECT_EQ(LiveVertexCount(copy), 16);
  auto expected = FaceKeys(a);
  for (const auto& k : FaceKeys(b))
    expected.insert(k);
  EXPECT_EQ(FaceKeys(copy), expected);
  EXPECT_TRUE(copy->GetFlag0());
  EXPECT_TRUE(CheckTopology(*copy));
  // The sources stay; a plain copy makes no analytic plane.
  EXPECT_EQ(MeshTaskHost::MeshIndices(Meshes()), (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(host_.Database()->GetAnalyticSurfaceMgr()->GetNumObjects(), 0);
}

TEST_F(CopyMeshTaskTest, TranslationAndOffsetMoveTheCopy)
{
  twTriMesh* sphere = host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
  {
    auto* record = Record(3, 2);
    record->sourceIndex = 1;
    record->translation = {1.0f, 2.0f, -3.0f};
    int result = 0;
    ASSERT_TRUE(Run(record, &result));
    twTriMesh* moved = Meshes()->GetMesh(result);
    ASSERT_NE(moved, nullptr);
    // The expected shape is put into the same manager as an unselected mesh at index 9, so that
    // FaceKeys can read it like any other mesh. It is deleted again before the next block.
    EXPECT_EQ(FaceKeys(moved), FaceKeys(host_.AddMesh(9, Moved(MeshTaskShapes::Sphere(1.0f, 8, 16), {1, 2, -3}),
                                                      false)));
    Meshes()->DeleteObject(9, false);
  }
  {
    auto* record = Record(2, 2);
    record->sourceIndex = 1;
    record->offset = 0.5f;
    int result = 0;
    ASSERT_TRUE(Run(record, &result));
    twTriMesh* grown = Meshes()->GetMesh(result);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(LiveVertexCount(grown), LiveVertexCount(sphere));
    // Each vertex moved by the offset along its own normal, in order.
    twPointSet* vertices = grown->GetPointSetSlot(0);
    twPointSet* original = sphere->GetPointSetSlot(0);
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      // Comparing slot v with slot v works because the copy keeps the source's vertex order.
      const twVec3f step = *vertices->GetPoint(v) - *original->GetPoint(v);
      EXPECT_NEAR(step.Length(), 0.5f, 1e-5f) << v;
      // The length alone would also accept a step inwards. With a step of 0.5, a dot product above
      // 0.49 means a cosine above 0.98, so the step runs outwards along the normal.
      EXPECT_GT(step.Dot(original->GetNormal(v, 0)), 0.49f) << v;
    }
  }
}

// An empty selection is a success with result -1, unlike a combine that lacks a second mesh, which
// fails.
TEST_F(CopyMeshTaskTest, NothingToCopyMakesNoMeshAndSucceeds)
{
  host_.AddMesh(1, MeshShapes::Cube());
  const ManagerSnapshot before(Meshes());
  for (int selection : {1, 2}) {
    // Mode 1 finds no selected face and mode 2 no mesh 7. The result starts at 0, so the -1 below
    // must have come from the record.
    auto* record = Record(0, selection);
    record->sourceIndex = 7;  // no such mesh
    int result = 0;
    EXPECT_TRUE(Run(record, &result)) << selection;
    EXPECT_EQ(result, -1) << selection;
    EXPECT_TRUE(ManagerSnapshot(Meshes()) == before) << selection;
  }
}

TEST_F(CopyMeshTaskTest, CutMovesTheSelectedFacesIntoANewMesh)
{
  twTriMesh* grid = host_.AddMesh(1, MeshShapes::Grid(4));
  // The first four faces fill two neighbouring cells. These span 3 x 2 vertices, hence the 6
  // expected in the piece.
  std::set<int> chosen{0, 1, 2, 3};
  grid->GetTriSet()->SelectElementSet(chosen, false);
  // The keys are gathered before the run, because afterwards the cut faces are no longer in the
  // grid.
  std::multiset<std::array<Key, 3>> cut;
  {
    twPointSet* vertices = grid->GetPointSetSlot(0);
    for (int f : chosen) {
      const int* t = grid->GetTriSet()->GetFaceVertices(f);
      std::array<Key, 3> k{KeyOf(*vertices->GetPoint(t[0])), KeyOf(*vertices->GetPoint(t[1])),
                           KeyOf(*vertices->GetPoint(t[2]))};
      std::rotate(k.begin(), std::min_element(k.begin(), k.end()), k.end());
      cut.insert(k);
    }
  }
  int result = 0;
  ASSERT_TRUE(Run(Record(1, 1), &result));
  twTriMesh* piece = Meshes()->GetMesh(result);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(FaceKeys(piece), cut);
  EXPECT_EQ(LiveVertexCount(piece), 6);
  // The grid is looked up again by its index, so the checks below do not rest on a pointer taken
  // before the run.
  grid = Meshes()->GetMesh(1);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(LiveFaceCount(grid), 32 - 4);
  // The chosen faces have left, and the faces that moved into their slots must not inherit the
  // selection.
  EXPECT_EQ(grid->GetTriSet()->GetNumSelectedElements(), 0);
  EXPECT_TRUE(CheckTopology(*grid));
  EXPECT_TRUE(CheckTopology(*piece));
}

// Texture coordinates of the selected faces of two meshes land in the new
// mesh's own sets, renumbered, each corner keeping its coordinate.
TEST_F(CopyMeshTaskTest, SelectedFacesOfTwoTexturedMeshesKeepTheirCornerCoordinates)
{
  // Positions can serve as keys for both meshes at once: the grids are 3 wide and start at x = 10
  // and x = 20, so no corner of one coincides with a corner of the other.
  std::map<Key, twVec2f> expected;  // corner position -> its coordinate (one per vertex here)
  for (int index : {1, 2}) {
    twTriMesh* mesh = host_.AddMesh(index, Moved(MeshShapes::Grid(3), {index * 10.0f, 0, 0}));
    twPointMgr* points = host_.Points();
    // Each source gets a point set of its own for its coordinates, so the copy has to gather from
    // two sets with overlapping numbers.
    const int setIndex = points->GetNewObjectIndex();
    twPointSet* uvSet = points->CreatePointSet(twPointSetRequest{setIndex, 0x12000000, nullptr, nullptr});
    ASSERT_NE(uvSet, nullptr);
    uvSet->CreateAttribute(352);
    mesh->SetExtraPointSetA(setIndex);
    mesh->GetTriSet()->CreateAttribute(40);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    // One UV point per vertex, numbered backwards so a copy that kept the
    // source numbers would show.
    const int n = vertices->GetNumElements();
    for (int i = 0; i < n; ++i)
      uvSet->AddElement();
    // The mesh index is added to u, so the two meshes never share a coordinate. Vertex 5 of mesh 1
    // sits at (11, 1), so its value (1.11, 0.1) goes into slot 16 - 1 - 5 = 10.
    for (int v = 0; v < n; ++v) {
      const twVec3f p = *vertices->GetPoint(v);
      uvSet->SetValueVec2f(352, n - 1 - v, twVec2f(p.x * 0.01f + index, p.y * 0.1f));
    }
    twPointSet* set = nullptr;
    twVec2f* uv = nullptr;
    int* corners = nullptr;
    mesh->GetCornerUVSet(&set, &uv, &corners);
    ASSERT_NE(corners, nullptr);
    for (int f : LiveFaces(mesh)) {
      const int* t = mesh->GetTriSet()->GetFaceVertices(f);
      for (int k = 0; k < 3; ++k) {
        // Corner k of face f lives at 3 * f + k and holds a number in the coordinate set, not a
        // vertex number. It uses the same reversal as the values above, so vertex 5 refers to slot
        // 10.
        corners[3 * f + k] = n - 1 - t[k];
        expected[KeyOf(*vertices->GetPoint(t[k]))] = uv[n - 1 - t[k]];
      }
    }
    mesh->GetTriSet()->SelectElementSet({0, 1, 5}, false);
  }
  int result = 0;
  ASSERT_TRUE(Run(Record(0, 1), &result));
  twTriMesh* copy = Meshes()->GetMesh(result);
  ASSERT_NE(copy, nullptr);
  // Three selected faces from each of the two meshes.
  EXPECT_EQ(LiveFaceCount(copy), 6);
  twPointSet* set = nullptr;
  twVec2f* uv = nullptr;
  int* corners = nullptr;
  copy->GetCornerUVSet(&set, &uv, &corners);
  ASSERT_NE(set, nullptr);
  ASSERT_NE(corners, nullptr);
  // The copy must own its coordinates; sharing the first source's set would tie later edits of the
  // two meshes together.
  EXPECT_NE(set, Meshes()->GetMesh(1)->GetExtraPointSetA());
  twPointSet* vertices = copy->GetPointSetSlot(0);
  for (int f : LiveFaces(copy)) {
    const int* t = copy->GetTriSet()->GetFaceVertices(f);
    for (int k = 0; k < 3; ++k) {
      // The number is checked against the copy's set before it is used as an index, as one left
      // over from a source could point past the end.
      const int c = corners[3 * f + k];
      ASSERT_GE(c, 0);
      ASSERT_LT(c, set->GetNumElements());
      // Looked up by position, because vertex numbers and coordinate numbers both change in the
      // copy.
      const twVec2f want = expected.at(KeyOf(*vertices->GetPoint(t[k])));
      EXPECT_FLOAT_EQ(uv[c].x, want.x) << f << " " << k;
      EXPECT_FLOAT_EQ(uv[c].y, want.y) << f << " " << k;
    }
  }
}

// Seams name vertices: the copy's seams name the copy's vertices, and a
// seam with an end that was not copied is dropped.
TEST_F(CopyMeshTaskTest, TextureSeamsFollowTheCopiedVertices)
{
  // Seam {0, 1} runs from (0, 0) to (1, 0) and belongs to the selected cell. Seam {10, 15} runs
  // from (2, 2) to (3, 3), away from it, so its ends are not copied.
  twTriMesh* grid = host_.AddMesh(1, MeshShapes::Grid(3));
  // Vertex v of Grid(3) sits at (v % 4, v / 4).
  grid->SetTextureSeamEdges({{0, 1}, {10, 15}});
  grid->GetTriSet()->SelectElementSet({0, 1}, false);  // the cell at the origin
  int result = 0;
  ASSERT_TRUE(Run(Record(0, 1), &result));
  twTriMesh* copy = Meshes()->GetMesh(result);
  ASSERT_NE(copy, nullptr);
  const auto& seams = copy->GetTextureSeamEdges();
  ASSERT_EQ(seams.size(), 1u);
  twPointSet* vertices = copy->GetPointSetSlot(0);
  // The two ends are compared as a set of positions, so neither their order nor the copy's
  // numbering matters.
  const auto [a, b] = *seams.begin();
  ASSERT_LT(std::max(a, b), vertices->GetNumElements());
  std::set<Key> ends{KeyOf(*vertices->GetPoint(a)), KeyOf(*vertices->GetPoint(b))};
  EXPECT_EQ(ends, (std::set<Key>{KeyOf({0, 0, 0}), KeyOf({1, 0, 0})}));
}

// --- Combine and weld ----------------------------------------------------------------------------

TEST_F(CopyMeshTaskTest, WeldJoinsPointsWithinTheToleranceAndCombineKeepsThemApart)
{
  // Two triangles along the edge (1, 0, 0) - (0, 1, 0); the second's end
  // at (1, 0, 0) is moved by the gap.
  struct Case {
    // One run: the operation code, the gap between the two points near (1, 0, 0), and how many
    // vertices should remain there.
    int op;
    float gap;
    int verticesAtGap;
  };
  // The weld joins at 5e-5 and not at 2e-4, so its tolerance lies between the two. Combine keeps
  // both points even at gap 0. Each case gets a new host, since the run changes mesh 1.
  for (const Case c : {Case{5, 5e-5f, 1}, Case{5, 2e-4f, 2}, Case{4, 5e-5f, 2}, Case{4, 0.0f, 2}}) {
    CopyMeshTaskHost host(false);
    host.AddMesh(1, TriangleAt({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    // The second triangle walks the common edge from (0, 1, 0) to (1, 0, 0), against the first
    // one's direction, so the welded pair is wound consistently.
    host.AddMesh(2, TriangleAt({1 + c.gap, 0, 0}, {1, 1, 0}, {0, 1, 0}));
    auto* record = dynamic_cast<twTaskDataCopyMesh*>(host.NewRecord(kCopyTask));
    record->opCode = c.op;
    EXPECT_TRUE(host.Run(kCopyTask, record)) << c.op << " " << c.gap;
    EXPECT_EQ(record->resultIndex, 1);
    record->Release();
    twTriMesh* joined = host.Meshes()->GetMesh(1);
    ASSERT_NE(joined, nullptr);
    // Counts the vertices within 1e-3 of (1, 0, 0). That is wider than the largest gap, 2e-4, so
    // both points are found when they stay apart.
    int atGap = 0;
    twPointSet* vertices = joined->GetPointSetSlot(0);
    for (int v : MeshTaskHost::LiveVertices(joined))
      atGap += (*vertices->GetPoint(v) - twVec3f(1, 0, 0)).Length() < 1e-3f;
    EXPECT_EQ(atGap, c.verticesAtGap) << c.op << " " << c.gap;
    if (c.verticesAtGap == 1) {
      // Six corners less the two joined pairs. The outer edges remain open, so the result must not
      // count as closed.
      EXPECT_EQ(LiveVertexCount(joined), 4);
      EXPECT_TRUE(ClosedAndConsistent(joined) == false);
    }
    EXPECT_EQ(LiveFaceCount(joined), 2);
    EXPECT_TRUE(CheckTopology(*joined));
    // Without remove source the source stays.
    EXPECT_NE(host.Meshes()->GetMesh(2), nullptr);
  }
}

TEST_F(CopyMeshTaskTest, CombineGathersIntoTheLockedMeshAndAppendsMappedLandmarks)
{
  host_.AddMesh(1, MeshShapes::Cube());
  twTriMesh* locked = host_.AddMesh(2, Moved(MeshShapes::Cube(), {3, 0, 0}));
  twTriMesh* third = host_.AddMesh(3, Moved(MeshShapes::Cube(), {6, 0, 0}));
  // The lock makes mesh 2 the destination. Without a locked mesh, the weld test above ends up in
  // mesh 1.
  locked->SetLocked(true, false);
  locked->GetPointSetSlot(0)->AddLandmark(1, 1, 1, false);
  // The third mesh's landmark is moved by its alignment (a shift by 10 in x).
  twPointSet* thirdVertices = third->GetPointSetSlot(0);
  // The shift stands in element 12, the x translation of this layout, so the landmark at x = 2
  // should arrive at 2 + 10 = 12.
  const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
  thirdVertices->SetTransform(shift);
  thirdVertices->AddLandmark(2, 0, 0, false);
  // Summed before the run, because removeSource deletes meshes 1 and 3 along with their point
  // sets.
  const int landmarks = locked->GetPointSetSlot(0)->GetNumLandmarks() +
                        Meshes()->GetMesh(1)->GetPointSetSlot(0)->GetNumLandmarks() + thirdVertices->GetNumLandmarks();
  auto* record = Record(4, 0);
  record->removeSource = true;
  int result = 0;
  ASSERT_TRUE(Run(record, &result));
  EXPECT_EQ(result, 2);
  EXPECT_EQ(MeshTaskHost::MeshIndices(Meshes()), (std::set<int>{2}));
  twTriMesh* all = Meshes()->GetMesh(2);
  // Three cubes of 8 vertices and 12 faces each; nothing is welded.
  EXPECT_EQ(LiveVertexCount(all), 24);
  EXPECT_EQ(LiveFaceCount(all), 36);
  EXPECT_TRUE(CheckTopology(*all));
  // Its own landmarks first, then the sources' in selection order, the
  // third's mapped through its alignment; its own alignment unchanged.
  twPointSet* vertices = all->GetPointSetSlot(0);
  ASSERT_EQ(vertices->GetNumLandmarks(), landmarks);
  double p[3];
  bool ownFound = false;
  for (int i = 0; i < landmarks - 2; ++i)
    ownFound = ownFound || std::fabs(vertices->GetLandmark(p, i)[0] - 1.0) < 1e-6;
  EXPECT_TRUE(ownFound);
  vertices->GetLandmark(p, landmarks - 1);
  EXPECT_NEAR(p[0], 12.0, 1e-5);
  // The destination's x translation stays 0: the third mesh's shift is applied to its landmark and
  // not taken over as the alignment of the result.
  float m[16];
  vertices->GetTransform(m);
  EXPECT_FLOAT_EQ(m[12], 0.0f);
}

// The weld has nothing to join to, so it fails with -1 and leaves the mesh with its 8 vertices.
TEST_F(CopyMeshTaskTest, CombineOfOneMeshIsRefused)
{
  host_.AddMesh(1, MeshShapes::Cube());
  int result = 0;
  EXPECT_FALSE(Run(Record(5, 0), &result));
  EXPECT_EQ(result, -1);
  EXPECT_EQ(LiveVertexCount(Meshes()->GetMesh(1)), 8);
}

TEST_F(CopyMeshTaskTest, MergeOfOneMeshIntoAnother)
{
  host_.AddMesh(1, MeshShapes::Cube(), false);
  host_.AddMesh(2, Moved(MeshShapes::Cube(), {3, 0, 0}), false);
  auto* record = Record(4, 2);
  // In this mode resultIndex is also an input: it names the destination, and sourceIndex the mesh
  // merged into it. Neither mesh is selected, so the indices alone decide.
  record->resultIndex = 1;
  record->sourceIndex = 2;
  record->removeSource = true;
  ASSERT_TRUE(Run(record));
  EXPECT_EQ(MeshTaskHost::MeshIndices(Meshes()), (std::set<int>{1}));
  EXPECT_EQ(LiveFaceCount(Meshes()->GetMesh(1)), 24);
  EXPECT_TRUE(CheckTopology(*Meshes()->GetMesh(1)));
}

TEST_F(CopyMeshTaskTest, MergeIntoItselfOrAMissingMeshChangesNothing)
{
  host_.AddMesh(1, MeshShapes::Cube(), false);
  const ManagerSnapshot before(Meshes());
  // The pairs are destination and source: the same mesh twice, a missing source, a missing
  // destination. With removeSource set, a merge of mesh 1 into itself that was not refused could
  // delete the mesh it had just filled.
  for (auto [destination, source] : {std::pair{1, 1}, std::pair{1, 5}, std::pair{5, 1}}) {
    auto* record = Record(4, 2);
    record->resultIndex = static_cast<int16_t>(destination);
    record->sourceIndex = static_cast<int16_t>(source);
    record->removeSource = true;
    EXPECT_FALSE(Run(record)) << destination << " " << source;
    EXPECT_TRUE(ManagerSnapshot(Meshes()) == before) << destination << " " << source;
  }
}

// --- Separate --------------------------------------------------------------------------------------

TEST_F(CopyMeshTaskTest, SeparateMakesOneMeshPerIslandAndKeepsTheSource)
{
  const MeshShape sphere = Moved(MeshTaskShapes::Sphere(1.0f, 6, 8), {0, 0, -5});
  // The order of the parts sets the order of the results: cube, grid and sphere become meshes 2, 3
  // and 4. The pieces lie well apart and share no vertices.
  const MeshShape pieces = Joined({Moved(MeshShapes::Cube(), {6, 0, 0}), MeshShapes::Grid(2), sphere});
  host_.AddMesh(1, Moved(pieces, {0, 0, 0}));
  const ManagerSnapshot before(Meshes());
  auto* record = Record(6, 0);
  record->removeSource = true;  // separate keeps its source all the same
  ASSERT_TRUE(Run(record));
  // The source stays as it was; the pieces come in the order of their
  // first faces.
  EXPECT_TRUE(ManagerSnapshot(Meshes()).positions.at(1) == before.positions.at(1));
  EXPECT_EQ(MeshTaskHost::MeshIndices(Meshes()), (std::set<int>{1, 2, 3, 4}));
  // The reference meshes go in at 10 to 12 only after the index check above, which they would
  // otherwise upset.
  EXPECT_EQ(FaceKeys(Meshes()->GetMesh(2)), FaceKeys(host_.AddMesh(10, Moved(MeshShapes::Cube(), {6, 0, 0}), false)));
  EXPECT_EQ(FaceKeys(Meshes()->GetMesh(3)), FaceKeys(host_.AddMesh(11, MeshShapes::Grid(2), false)));
  EXPECT_EQ(FaceKeys(Meshes()->GetMesh(4)), FaceKeys(host_.AddMesh(12, sphere, false)));
  for (int index : {2, 3, 4})
    EXPECT_TRUE(CheckTopology(*Meshes()->GetMesh(index))) << index;
  EXPECT_FALSE(Meshes()->GetMesh(1)->GetTriSet()->HasAttribute(14));
}

// --- Merge of scans --------------------------------------------------------------------------------

TEST_F(CopyMeshTaskTest, MergeOfScansCutsTheInnerRectangleOutOfTheOuterScan)
{
  // Running both orders shows that the outer scan is found from its extent and not from its index;
  // it is the destination either way.
  for (bool outerFirst : {true, false}) {
    CopyMeshTaskHost host(false);
    const MeshShape outer = MeshShapes::Grid(10);
    // The inner grid covers 4.5 to 6.5 in x and y but lies 1 higher, so the cut has to work on the
    // x-y rectangle whatever the height.
    const MeshShape inner = Moved(MeshShapes::Grid(2), {4.5f, 4.5f, 1.0f});
    host.AddMesh(1, outerFirst ? outer : inner);
    host.AddMesh(2, outerFirst ? inner : outer);
    const int outerIndex = outerFirst ? 1 : 2;
    auto* record = dynamic_cast<twTaskDataCopyMesh*>(host.NewRecord(kCopyTask));
    record->opCode = 7;
    EXPECT_TRUE(host.Run(kCopyTask, record));
    EXPECT_EQ(record->resultIndex, outerIndex);
    record->Release();
    twTriMesh* merged = host.Meshes()->GetMesh(outerIndex);
    ASSERT_NE(merged, nullptr);
    // Grid vertices 5 and 6 in x and y lie in [4.5, 6.5]: the faces
    // touching them go, the inner grid's 8 faces come.
    auto inside = [](const twVec3f& p) { return p.x >= 4.5f && p.x <= 6.5f && p.y >= 4.5f && p.y <= 6.5f; };
    // Rebuilds the expected result from the input shape: a face stays only if none of its corners
    // is inside, and a vertex only if a kept face uses it.
    int keptFaces = 0;
    std::set<int> keptVertices;
    for (const auto& f : outer.faces)
      if (!inside(outer.points[f[0]]) && !inside(outer.points[f[1]]) && !inside(outer.points[f[2]])) {
        ++keptFaces;
        keptVertices.insert(f.begin(), f.end());
      }
    // Makes sure that the expectation itself removes something from the 200 faces of the outer
    // grid.
    EXPECT_LT(keptFaces, 200);
    EXPECT_EQ(LiveFaceCount(merged), keptFaces + 8) << outerFirst;
    // Of the 121 outer vertices the four inside go, which leaves 117; the inner grid brings 9, so
    // 126 are expected.
    EXPECT_EQ(LiveVertexCount(merged), static_cast<int>(keptVertices.size()) + 9) << outerFirst;
    EXPECT_TRUE(CheckTopology(*merged));
    // 3 - outerIndex swaps 1 and 2 and so names the inner scan, which stays because removeSource
    // was not set.
    EXPECT_NE(host.Meshes()->GetMesh(3 - outerIndex), nullptr);
  }
}

TEST_F(CopyMeshTaskTest, MergeOfScansNeedsExactlyTwoMeshes)
{
  host_.AddMesh(1, MeshShapes::Grid(2));
  const ManagerSnapshot before(Meshes());
  EXPECT_FALSE(Run(Record(7, 0)));
  EXPECT_TRUE(ManagerSnapshot(Meshes()) == before);
}

// --- Plane operations ------------------------------------------------------------------------------

TEST_F(CopyMeshTaskTest, MirrorAcrossTheYZPlaneNegatesXAndReversesEveryFace)
{
  const MeshShape box = Moved(MeshShapes::OpenBox(), {1, 0.5f, 0});
  twTriMesh* source = host_.AddMesh(1, box);
  auto* record = Record(16, 2);
  record->sourceIndex = 1;
  record->plane.origin = {0, 0, 0};
  record->plane.normal = {1, 0, 0};
  int result = 0;
  ASSERT_TRUE(Run(record, &result));
  twTriMesh* mirror = Meshes()->GetMesh(result);
  ASSERT_NE(mirror, nullptr);
  MeshShape expected = box;
  for (auto& p : expected.points)
    p.x = -p.x;
  // A reflection turns a face inside out, so the winding is reversed to keep it facing the same
  // side of the surface. FaceKeys keeps the winding, so a copy that merely negated x would fail
  // the comparison.
  for (auto& f : expected.faces)
    std::swap(f[0], f[2]);
  EXPECT_EQ(FaceKeys(mirror), FaceKeys(host_.AddMesh(9, expected, false)));
  EXPECT_TRUE(CheckTopology(*mirror));
  EXPECT_EQ(LiveVertexCount(source), 8);
}

// The plane operations stand for what they were made from: with remove
// source, the selected meshes (or faces) go; the one mesh of selection
// mode 2 stays.
TEST_F(CopyMeshTaskTest, RemoveSourceDeletesWhatAPlaneOperationReplaced)
{
  // With whole meshes selected, 1 and 2 go and the unselected 3 stays. With faces selected, mesh 1
  // loses two of its 12 faces but remains.
  struct Case {
    int selection;
    bool remove;
    std::set<int> meshesLeft;  // besides the new one
    int facesLeftInFirst;
  };
  for (const Case& c : {Case{0, true, {3}, 0}, Case{0, false, {1, 2, 3}, 12}, Case{1, true, {1, 2, 3}, 10},
                       Case{2, true, {1, 2, 3}, 12}}) {
    CopyMeshTaskHost host(false);
    host.AddMesh(1, Moved(MeshShapes::Cube(), {1, 0, 0}));
    host.AddMesh(2, Moved(MeshShapes::Cube(), {3, 0, 0}));
    host.AddMesh(3, Moved(MeshShapes::Cube(), {5, 0, 0}), false);
    if (c.selection == 1)
      host.Meshes()->GetMesh(1)->GetTriSet()->SelectElementSet({0, 1}, false);
    auto* record = dynamic_cast<twTaskDataCopyMesh*>(host.NewRecord(kCopyTask));
    record->opCode = 16;
    record->selectionMode = c.selection;
    record->sourceIndex = 1;
    record->removeSource = c.remove;
    record->plane.normal = {1, 0, 0};
    EXPECT_TRUE(host.Run(kCopyTask, record)) << c.selection;
    const int made = record->resultIndex;
    record->Release();
    ASSERT_EQ(made, 4) << c.selection;
    std::set<int> left = MeshTaskHost::MeshIndices(host.Meshes());
    // Taking the new mesh out leaves the surviving inputs to compare with meshesLeft.
    EXPECT_EQ(left.erase(made), 1u);
    EXPECT_EQ(left, c.meshesLeft) << c.selection;
    // In the first case mesh 1 is gone, and its face count in the table is not looked at.
    if (twTriMesh* first = host.Meshes()->GetMesh(1)) {
      EXPECT_EQ(LiveFaceCount(first), c.facesLeftInFirst) << c.selection;
    }
  }
}

TEST_F(CopyMeshTaskTest, MirrorMergeKeepsTheNegativeSideAndItsReflection)
{
  // A grid across the plane x = 1.5 (no vertex on it).
  twTriMesh* grid = host_.AddMesh(1, Moved(MeshShapes::Grid(3), {0, 0, 0}));
  (void)grid;
  twPlane3f plane;
  plane.origin = {1.5f, 0, 0};
  plane.normal = {1, 0, 0};
  auto* record = Record(20, 2);
  record->sourceIndex = 1;
  record->plane = plane;
  int result = 0;
  ASSERT_TRUE(Run(record, &result));
  twTriMesh* merged = Meshes()->GetMesh(result);
  ASSERT_NE(merged, nullptr);
  // x = 0 and 1 columns (8 vertices) and their reflections at 3 and 2.
  EXPECT_EQ(LiveVertexCount(merged), 16);
  // The left cell column (6 faces) twice, and the strip across the plane
  // (two faces per cut edge pair: 3 cells x 2).
  EXPECT_EQ(LiveFaceCount(merged), 6 + 6 + 6);
  std::set<Key> positions;
  twPointSet* vertices = merged->GetPointSetSlot(0);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    positions.insert(KeyOf(*vertices->GetPoint(v)));
  // The vertex set has to map onto itself: the column x = 1 reflects to x = 2 and x = 0 to x = 3.
  // Going back through KeyOf rounds away the error of scaling by 1e-4.
  for (const Key& k : positions) {
    const twVec3f p(std::get<0>(k) * 1e-4f, std::get<1>(k) * 1e-4f, std::get<2>(k) * 1e-4f);
    EXPECT_TRUE(positions.count(KeyOf(Mirrored(p, plane)))) << std::get<0>(k);
  }
  EXPECT_TRUE(CheckTopology(*merged));
}

TEST_F(CopyMeshTaskTest, CapOfAClosedSphereIsClosedWithAFlatReversedLid)
{
  host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 12, 24));
  twPlane3f plane;
  plane.origin = {0, 0, 0.1f};
  plane.normal = {0, 0, 1};
  auto* record = Record(22, 2);
  record->sourceIndex = 1;
  record->plane = plane;
  int result = 0;
  ASSERT_TRUE(Run(record, &result));
  twTriMesh* cap = Meshes()->GetMesh(result);
  ASSERT_NE(cap, nullptr);
  EXPECT_TRUE(CheckTopology(*cap));
  EXPECT_TRUE(ClosedAndConsistent(cap));
  // Rings at z = cos(k pi / 12): the south pole and rings 6 .. 11 lie below
  // the plane, each once on the sphere and once on the lid.
  EXPECT_EQ(LiveVertexCount(cap), 2 * (1 + 6 * 24));
  // A face counts as lid when all three corners lie at z = 0.1. Ring 6 is at z = 0, so the faces
  // of the sphere and of the wall up to the lid have a corner below and are left out.
  twPointSet* vertices = cap->GetPointSetSlot(0);
  int lidFaces = 0;
  for (int f : LiveFaces(cap)) {
    const int* t = cap->GetTriSet()->GetFaceVertices(f);
    bool flat = true;
    for (int k = 0; k < 3; ++k) {
      const float z = vertices->GetPoint(t[k])->z;
      EXPECT_LE(z, 0.1f + 1e-5f);
      flat = flat && std::fabs(z - 0.1f) < 1e-5f;
    }
    if (flat) {
      ++lidFaces;
      // The sphere's lower part faces down and outwards. The lid made from it must face up, or its
      // edges would run the wrong way for ClosedAndConsistent.
      EXPECT_GT(cap->GetFaceCrossProduct(f).z, 0.0f) << f;
    }
  }
  // Without this, a cap with no lid face would pass the direction check unnoticed.
  EXPECT_GT(lidFaces, 0);
}

TEST_F(CopyMeshTaskTest, ShellNeedsAPositiveFiniteThickness)
{
  host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 12, 24));
  twPlane3f plane;
  plane.origin = {0, 0, 0.1f};
  plane.normal = {0, 0, 1};
  // Here offset is the thickness. NaN needs care in the check, since it is neither above nor below
  // zero, and infinity passes a plain test for positive values.
  for (float t : {0.0f, -0.1f, std::nanf(""), INFINITY}) {
    // Taken anew for each value, so each refusal is compared with the state just before it.
    const ManagerSnapshot before(Meshes());
    auto* record = Record(25, 2);
    record->sourceIndex = 1;
    record->plane = plane;
    record->offset = t;
    int result = 0;
    EXPECT_FALSE(Run(record, &result)) << t;
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(ManagerSnapshot(Meshes()) == before) << t;
  }
  auto* record = Record(25, 2);
  record->sourceIndex = 1;
  record->plane = plane;
  record->offset = 0.05f;
  int result = 0;
  ASSERT_TRUE(Run(record, &result));
  twTriMesh* shell = Meshes()->GetMesh(result);
  ASSERT_NE(shell, nullptr);
  // The cap's count again: 145 sphere vertices at or below the plane, each with one partner, make
  // 290.
  EXPECT_EQ(LiveVertexCount(shell), 2 * (1 + 6 * 24));
  EXPECT_TRUE(CheckTopology(*shell));
  EXPECT_TRUE(ClosedAndConsistent(shell));
  // Nothing rises above the plane.
  twPointSet* vertices = shell->GetPointSetSlot(0);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    EXPECT_LE(vertices->GetPoint(v)->z, 0.1f + 1e-5f);
}

TEST_F(CopyMeshTaskTest, WidgetPlaneOperationsUseTheAnalyticPlane)
{
  host_.AddMesh(1, Moved(MeshShapes::Cube(), {1, 0, 0}));
  // The flag is given 5, the same index under which the plane is fetched and set below.
  host_.App().SetLongFlag(0x27000, 5, false);
  // Serves merely to hold a plane for SetPlane3f; it is never handed to the task.
  twTaskDataCopyMesh probe;
  probe.plane.origin = {0, 0, 0};
  probe.plane.normal = {1, 0, 0};
  host_.Database()->GetAnalyticSurfaceMgr()->GetPlane(5)->SetPlane3f(probe.plane);
  auto* record = Record(17, 2);
  record->sourceIndex = 1;
  record->plane.normal = {0, 0, 1};  // replaced by the widget's plane
  int result = 0;
  ASSERT_TRUE(Run(record, &result));
  twTriMesh* mirror = Meshes()->GetMesh(result);
  ASSERT_NE(mirror, nullptr);
  twBox3f box;
  mirror->GetBoundingBox(box, 0);
  // The cube spans x = 1 to 2, so reflection in x = 0 gives -2 to -1. Had the record's own z
  // normal been used, x would still run from 1 to 2.
  EXPECT_NEAR(box.min.x, -2.0f, 1e-5f);
  EXPECT_NEAR(box.max.x, -1.0f, 1e-5f);
}

TEST(CopyMeshTaskWithoutAnalyticSurfaces, WidgetPlaneOperationsFail)
{
  CopyMeshTaskHost host(false);
  host.AddMesh(1, MeshShapes::Cube());
  // These codes take their plane from the analytic-surface module, which this host does not load.
  for (int op : {17, 21, 23, 26}) {
    auto* record = dynamic_cast<twTaskDataCopyMesh*>(host.NewRecord(kCopyTask));
    record->opCode = op;
    record->selectionMode = 2;
    record->sourceIndex = 1;
    // A positive value, so that a thickness check cannot be the reason for the failure.
    record->offset = 0.1f;
    EXPECT_FALSE(host.Run(kCopyTask, record)) << op;
    record->Release();
    EXPECT_EQ(MeshTaskHost::MeshIndices(host.Meshes()), (std::set<int>{1})) << op;
  }
}

// --- Refusals --------------------------------------------------------------------------------------

// Unknown codes and unsupported selection modes fail; the run still
// compacts the meshes and clears their face selections, nothing else.
TEST_F(CopyMeshTaskTest, UnknownCodesAndSelectionModesFail)
{
  twTriMesh* grid = host_.AddMesh(1, MeshShapes::Grid(3));
  host_.AddMesh(2, MeshShapes::Cube());
  // Leaves 17 live faces in 18 slots, so the slot count checked below shows whether the mesh was
  // compacted.
  grid->GetTriSet()->DeleteElement(4);
  // Pairs of code and selection mode. The first four codes are unknown. Then come known codes with
  // a mode they do not support: combine and weld refuse selected faces, the merge of scans takes
  // whole selected meshes alone, and 3, -1 and 4 are no modes at all.
  const std::vector<std::pair<int, int>> cases{{8, 0},  {15, 0}, {-1, 0}, {99, 2}, {4, 1}, {5, 1}, {7, 1},
                                               {7, 2}, {0, 3},  {3, -1}, {16, 3}, {25, 4}};
  for (auto [op, selection] : cases) {
    // Selected again for each case, because the run before has cleared it.
    grid->GetTriSet()->SelectElementSet({0, 1}, false);
    auto* record = Record(op, selection);
    record->offset = 0.1f;
    EXPECT_FALSE(Run(record)) << op << " " << selection;
    EXPECT_EQ(MeshTaskHost::MeshIndices(Meshes()), (std::set<int>{1, 2})) << op;
    EXPECT_EQ(grid->GetTriSet()->GetNumSelectedElements(), 0) << op;
    EXPECT_EQ(LiveFaceCount(grid), 17) << op;
    EXPECT_EQ(grid->GetTriSet()->GetNumElements(), 17) << op;  // compacted
  }
}

TEST_F(CopyMeshTaskTest, AForeignRecordChangesNothing)
{
  twTriMesh* grid = host_.AddMesh(1, MeshShapes::Grid(3));
  grid->GetTriSet()->SelectElementSet({0, 1}, false);
  const ManagerSnapshot before(Meshes());
  twTaskDataDeleteMesh foreign;
  // The record lives on the stack, so the test holds a reference of its own to keep the count from
  // reaching zero during the run.
  foreign.AddRef();
  // The wrong type is refused before the compacting and clearing that an unknown code still goes
  // through.
  EXPECT_FALSE(host_.Run(kCopyTask, &foreign));
  EXPECT_TRUE(ManagerSnapshot(Meshes()) == before);
  // Checked on its own, since the snapshot does not cover selections.
  EXPECT_EQ(grid->GetTriSet()->GetNumSelectedElements(), 2);
}

}  // namespace

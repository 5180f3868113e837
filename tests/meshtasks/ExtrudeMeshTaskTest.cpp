// The extrusion task (0x2031) through the task manager, on markers of the
// tests' recording marker manager: marker points and fans on new plain
// meshes, strips and fans on constrained meshes with their winding and quad
// links, the strip added to the mesh its vertex markers stand on, and the
// requests that must leave the scene alone.

#include "MeshTaskHost.h"
#include "MeshTopologyChecker.h"
#include "twBasicObject.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataExtrudeMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kExtrudeTask = 0x2031;
using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;
// Unsigned, so that masking and comparing a link with bit 31 set does not depend on the sign of an
// int.
constexpr uint32_t kSecondHalf = 0x80000000u;

const twVec3f kUp{0, 0, 1};
const twVec3f kDown{0, 0, -1};
// Perpendicular to z, so for faces in the xy plane this normal favours neither side.
const twVec3f kAcross{1, 0, 0};

using AddMarkerFn = int (*)(const ConstrainedPoint*, const float*, const float*, bool);
using ResetPeersFn = void (*)();

// The position is handed over in either case; hasPoint decides whether Marker also passes the
// given surface point or builds an explicit one from the position.
struct MarkerPlacement {
  twVec3f position;
  twVec3f normal = kUp;
  bool locked = false;
  // An explicit point at the position unless given.
  ConstrainedPoint point = ConstrainedPoint{};
  bool hasPoint = false;
};

MarkerPlacement At(float x, float y, float z = 0, twVec3f normal = kUp)
{
  MarkerPlacement placement;
  placement.position = {x, y, z};
  placement.normal = normal;
  return placement;
}

// The position is not looked up from the mesh, so the caller has to pass the one that belongs to
// the vertex.
MarkerPlacement OnVertex(int mesh, int vertex, const twVec3f& position)
{
  MarkerPlacement placement;
  placement.position = position;
  placement.point.kind = 1;
  placement.point.meshId = mesh;
  placement.point.element = vertex;
  placement.hasPoint = true;
  return placement;
}

// The cross product is not normalised: its direction follows the corner order and its length is
// twice the face's area. Swapping two corners reverses it.
twVec3f WindingNormal(twTriMesh* mesh, const std::array<int, 3>& face)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const twVec3f a = *vertices->GetPoint(face[0]), b = *vertices->GetPoint(face[1]), c = *vertices->GetPoint(face[2]);
  return (b - a).Cross(c - a);
}

// All nine corner pairs are compared. For triangles with three distinct corners, a result of 2
// means that they share an edge.
int SharedCorners(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
  int shared = 0;
  for (int x : a)
    for (int y : b)
      shared += x == y;
  return shared;
}

// The quads of a face set: every linked first half with its second half,
// each pointing at the other, the second with bit 31.
struct Quads {
  int pairs = 0;
  int unlinked = 0;
  bool consistent = true;
};

// A quad made of faces 0 and 1 has link 1 on face 0 and link 0x80000000 on face 1. Pairs are
// counted from the first half only, so this quad counts once.
Quads QuadsOf(twTriMesh* mesh)
{
  Quads out;
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int link = faces->GetQuadLink(f);
    // This test has to come before the one for bit 31, because -1 has that bit set as well and
    // would pass for a second half.
    if (link == -1) {
      ++out.unlinked;
      continue;
    }
    if (static_cast<uint32_t>(link) & kSecondHalf)
      continue;
    ++out.pairs;
    // The used check comes first, so the link of a dead face is not read.
    const bool back = faces->IsElementUsed(link) &&
                      static_cast<uint32_t>(faces->GetQuadLink(link)) == (static_cast<uint32_t>(f) | kSecondHalf);
    const int* a = faces->GetFaceVertices(f);
    const int* b = faces->GetFaceVertices(link);
    // A quad's halves must share exactly its diagonal, which is two corners.
    const bool adjacent = back && SharedCorners({a[0], a[1], a[2]}, {b[0], b[1], b[2]}) == 2;
    out.consistent = out.consistent && back && adjacent;
  }
  return out;
}

// A test places markers through the plugin's function, notes the mesh indices, runs the task with
// Extrude, and finds the result with NewMesh. The noted set must be taken after the test's own
// meshes are added and before the run, or NewMesh would count the wrong meshes.
class ExtrudeMeshTaskTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Started());
    // The exports are found by name and cast, so the compiler cannot check their signatures:
    // AddMarkerFn and ResetPeersFn must be kept in step with the plugin by hand.
    addMarker = reinterpret_cast<AddMarkerFn>(host.ModuleExport("twTestMorphPeers.so", "TestAddMarker"));
    auto reset = reinterpret_cast<ResetPeersFn>(host.ModuleExport("twTestMorphPeers.so", "TestResetPeers"));
    ASSERT_NE(addMarker, nullptr);
    ASSERT_NE(reset, nullptr);
    reset();
  }

  // The returned index is what a task record lists. The point and both arrays are locals, so their
  // addresses are good only during the call to addMarker.
  int Marker(const MarkerPlacement& placement)
  {
    const ConstrainedPoint point = placement.hasPoint ? placement.point : ConstrainedPoint::Explicit(placement.position);
    const float position[3] = {placement.position.x, placement.position.y, placement.position.z};
    const float normal[3] = {placement.normal.x, placement.normal.y, placement.normal.z};
    const int index = addMarker(&point, position, normal, placement.locked);
    EXPECT_GE(index, 0);
    return index;
  }

  // The indices keep the order of the placements, which matters because strips and fans take their
  // corners from the marker order.
  std::vector<int32_t> Markers(const std::vector<MarkerPlacement>& placements)
  {
    std::vector<int32_t> out;
    for (const MarkerPlacement& placement : placements)
      out.push_back(Marker(placement));
    return out;
  }

  // Runs the task; the ends of a strip come back through `ends`.
  bool Extrude(int code, int kind, const std::vector<int32_t>& markers, ConstrainedPoint* ends = nullptr)
  {
    auto* record = dynamic_cast<twTaskDataExtrudeMesh*>(host.NewRecord(kExtrudeTask));
    EXPECT_NE(record, nullptr);
    if (!record)
      return false;
    record->opCode = code;
    record->targetKind = kind;
    record->markers = markers;
    const bool ok = host.Run(kExtrudeTask, record);
    // The ends are copied before the record is released, and also when the run failed. The
    // caller's array must have room for two points.
    if (ends) {
      ends[0] = record->stripEndA;
      ends[1] = record->stripEndB;
    }
    record->Release();
    return ok;
  }

  // The one mesh the run made.
  twTriMesh* NewMesh(const std::set<int>& before)
  {
    // Anything but exactly one new index records a failure and gives null, so callers assert on
    // the result before they use it.
    std::vector<int> made;
    for (int index : MeshTaskHost::MeshIndices(host.Meshes()))
      if (!before.count(index))
        made.push_back(index);
    EXPECT_EQ(made.size(), 1u);
    return made.size() == 1 ? host.Meshes()->GetMesh(made[0]) : nullptr;
  }

  // Every face's normal along +z (1) or -z (-1); 0 when they disagree.
  static int Facing(twTriMesh* mesh)
  {
    // Zero also means that no face has been seen yet, so a mesh without faces returns 0. A face
    // whose normal has no z component counts as -1.
    int facing = 0;
    for (const auto& face : MeshTaskHost::LiveFaceTriples(mesh)) {
      const int side = WindingNormal(mesh, face).z > 0 ? 1 : -1;
      if (facing != 0 && side != facing)
        return 0;
      facing = side;
    }
    return facing;
  }

  // This loads the plugin whose exports SetUp looks up. A host built without it is the subject of
  // ExtrudeMeshTaskWithoutMarkers.
  MeshTaskHost host{{TW_TEST_MORPH_PEERS_PLUGIN}};
  AddMarkerFn addMarker = nullptr;
};

// --- Plain meshes ----------------------------------------------------------------------------------

TEST_F(ExtrudeMeshTaskTest, PlainFanMakesOneMarkerMeshWithAFaceOverTheMarkers)
{
  for (int code : {2, 3}) {
    SCOPED_TRACE(code);
    const auto markers = Markers({At(0, 0, 5), At(1, 0, 5), At(0, 1, 5)});
    // Noted anew in each pass, because the mesh made for code 2 is still in the scene when code 3
    // runs.
    const std::set<int> before = MeshTaskHost::MeshIndices(host.Meshes());
    ASSERT_TRUE(Extrude(code, kMeshes, markers));
    twTriMesh* mesh = NewMesh(before);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(std::wstring(mesh->GetName()), L"MarkerMesh");
    EXPECT_EQ(std::wstring(mesh->GetDescription()), L"MarkerMesh");
    EXPECT_EQ(mesh->GetTypeCode(), static_cast<uint32_t>(kMeshes));
    EXPECT_TRUE(mesh->GetFlag0());
    ASSERT_EQ(MeshTaskHost::LiveVertices(mesh).size(), 3u);
    const auto faces = MeshTaskHost::LiveFaceTriples(mesh);
    ASSERT_EQ(faces.size(), 1u);
    const auto positions = MeshTaskHost::Positions(mesh);
    for (int k = 0; k < 3; ++k) {
      const twVec3f p = positions[faces[0][k]];
      EXPECT_FLOAT_EQ(p.z, 5.0f);
      // The sum x + y is 0 at the first marker and 1 at the other two, which ties corner 0 to
      // marker 0.
      EXPECT_FLOAT_EQ(p.x + p.y, k == 0 ? 0.0f : 1.0f) << "corner " << k << " is marker " << k;
    }
    EXPECT_TRUE(CheckTopology(*mesh));
  }
}

TEST_F(ExtrudeMeshTaskTest, PlainFanOverFiveMarkersFansFromTheFirst)
{
  // The markers run anticlockwise round the first one, so the fan is (0, 1, 2), (0, 2, 3), (0, 3,
  // 4): three faces, each facing up.
  const auto markers = Markers({At(0, 0), At(2, 0), At(2, 1), At(1, 2), At(-1, 1)});
  const std::set<int> before = MeshTaskHost::MeshIndices(host.Meshes());
  ASSERT_TRUE(Extrude(3, kMeshes, markers));
  twTriMesh* mesh = NewMesh(before);
  ASSERT_NE(mesh, nullptr);
  const auto faces = MeshTaskHost::LiveFaceTriples(mesh);
  EXPECT_EQ(faces.size(), 3u) << "codes 2 and 3 alike: no closing face on plain meshes";
  const twVec3f first = MeshTaskHost::Positions(mesh)[faces[0][0]];
  for (const auto& face : faces)
    EXPECT_EQ(MeshTaskHost::Positions(mesh)[face[0]].x, first.x);
  EXPECT_EQ(Facing(mesh), 1);
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST_F(ExtrudeMeshTaskTest, PlainMarkerPointsMergeCoincidentPositionsAndMakeNoFace)
{
  for (int code : {0, 1}) {
    SCOPED_TRACE(code);
    // The first and third markers coincide, so three markers leave two vertices, with x = 1 and x
    // = 4.
    const auto markers = Markers({At(1, 2, 3), At(4, 5, 6), At(1, 2, 3)});
    const std::set<int> before = MeshTaskHost::MeshIndices(host.Meshes());
    ASSERT_TRUE(Extrude(code, kMeshes, markers));
    twTriMesh* mesh = NewMesh(before);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(std::wstring(mesh->GetName()), L"MarkerMesh");
    const std::set<int> live = MeshTaskHost::LiveVertices(mesh);
    ASSERT_EQ(live.size(), 2u);
    std::set<float> xs;
    for (int v : live)
      xs.insert(mesh->GetPointSetSlot(0)->GetPoint(v)->x);
    EXPECT_EQ(xs, (std::set<float>{1.0f, 4.0f}));
    EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), 0);
  }
}

// --- Requests that change nothing ------------------------------------------------------------------

TEST_F(ExtrudeMeshTaskTest, RefusedRequestsMakeAndChangeNothing)
{
  // A strip without vertex markers goes into an existing constrained mesh, so this one is where a
  // refused request could leave traces.
  twTriMesh* existing = host.AddMesh(1, MeshShapes::Grid(2), false, kConstrainedMeshes);
  ASSERT_NE(existing, nullptr);
  const auto three = Markers({At(5, 0), At(6, 0), At(5, 1)});
  const auto two = Markers({At(7, 0), At(8, 0)});
  // The missing marker comes last, so a builder meets two good ones first and must still leave
  // nothing behind.
  const std::vector<int32_t> oneMissing = {three[0], three[1], 999};
  struct Case {
    const char* name;
    int code;
    int kind;
    std::vector<int32_t> markers;
  };
  const Case cases[] = {
      {"two markers, plain", 2, kMeshes, two},
      {"two markers, constrained", 0, kConstrainedMeshes, two},
      {"no markers", 1, kConstrainedMeshes, {}},
      {"code 4", 4, kMeshes, three},
      {"code 4, constrained", 4, kConstrainedMeshes, three},
      {"negative code", -1, kConstrainedMeshes, three},
      {"point-set kind", 2, 0x11000000, three},
      {"a missing marker, plain fan", 2, kMeshes, oneMissing},
      {"a missing marker, plain points", 0, kMeshes, oneMissing},
      {"a missing marker, strip", 1, kConstrainedMeshes, oneMissing},
      {"a missing marker, fan", 3, kConstrainedMeshes, oneMissing},
  };
  const std::set<int> before = MeshTaskHost::MeshIndices(host.Meshes());
  // Slots are compared and not live elements, so an element that was added and then left dead
  // would show too.
  const int vertices = existing->GetPointSetSlot(0)->GetNumElements();
  const int faces = existing->GetTriSet()->GetNumElements();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Extrude(c.code, c.kind, c.markers));
    EXPECT_EQ(MeshTaskHost::MeshIndices(host.Meshes()), before);
    EXPECT_EQ(existing->GetPointSetSlot(0)->GetNumElements(), vertices);
    EXPECT_EQ(existing->GetTriSet()->GetNumElements(), faces);
  }
}

// A plain TEST with its own host, since the fixture would load the marker plugin. Three markers
// are listed so that the request is not refused merely for having too few.
TEST(ExtrudeMeshTaskWithoutMarkers, HostWithoutMarkerManagerRefusesEveryBuilder)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const std::set<int> before = MeshTaskHost::MeshIndices(host.Meshes());
  for (int kind : {kMeshes, kConstrainedMeshes})
    for (int code = 0; code < 4; ++code) {
      auto* record = dynamic_cast<twTaskDataExtrudeMesh*>(host.NewRecord(kExtrudeTask));
      ASSERT_NE(record, nullptr);
      record->opCode = code;
      record->targetKind = kind;
      record->markers = {1, 2, 3};
      EXPECT_FALSE(host.Run(kExtrudeTask, record)) << kind << " " << code;
      record->Release();
    }
  EXPECT_EQ(MeshTaskHost::MeshIndices(host.Meshes()), before);
}

// --- Constrained strips and fans -------------------------------------------------------------------

TEST_F(ExtrudeMeshTaskTest, ClosedStripOfSixMarkersIsABandOfThreeQuads)
{
  // Rungs across a triangle's corners: inner (radius 1) and outer (2).
  std::vector<MarkerPlacement> placements = {At(1, 0), At(2, 0), At(-0.5f, 0.866f), At(-1, 1.732f), At(-0.5f, -0.866f),
                                   At(-1, -1.732f)};
  // Only marker 3 is locked, and the vertex check below expects the lock on vertex 3 alone.
  placements[3].locked = true;
  const auto markers = Markers(placements);
  const std::set<int> before = MeshTaskHost::MeshIndices(host.Meshes());
  ConstrainedPoint ends[2];
  ASSERT_TRUE(Extrude(1, kConstrainedMeshes, markers, ends));
  twTriMesh* mesh = NewMesh(before);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(std::wstring(mesh->GetName()), L"MarkerMesh");
  EXPECT_EQ(mesh->GetTypeCode(), static_cast<uint32_t>(kConstrainedMeshes));
  // Six markers as an open strip would give four faces; closing the band from the last rung back
  // to the first adds two more.
  EXPECT_EQ(MeshTaskHost::LiveFaceTriples(mesh).size(), 6u);
  const Quads quads = QuadsOf(mesh);
  EXPECT_EQ(quads.pairs, 3);
  EXPECT_EQ(quads.unlinked, 0);
  EXPECT_TRUE(quads.consistent);
  EXPECT_EQ(Facing(mesh), 1);
  EXPECT_TRUE(CheckTopology(*mesh));
  EXPECT_EQ(mesh->GetTriSet()->GetNumHoles(), 2) << "a band has two rims";

  // Each new vertex keeps its marker's surface point and locked state.
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  ASSERT_EQ(vertices->GetNumLiveElements(), 6);
  // The new mesh numbers its vertices in marker order, so v indexes both the vertices and the
  // placements.
  for (int v = 0; v < 6; ++v) {
    const ConstrainedPoint* c = vertices->GetAttr32Value(v);
    EXPECT_EQ(c->kind, 0);
    EXPECT_FLOAT_EQ(c->ExplicitPosition().x, placements[v].position.x);
    EXPECT_FLOAT_EQ(vertices->GetPoint(v)->y, placements[v].position.y);
    EXPECT_EQ(vertices->IsElementLocked(v), v == 3);
  }
  // The ends are the last rung, on the new mesh.
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(ends[k].kind, 1);
    EXPECT_EQ(ends[k].meshId, mesh->GetIndex());
    // Closing the band does not move the ends back to the first rung: they are the vertices of the
    // last two markers, 4 and 5.
    EXPECT_EQ(ends[k].element, 4 + k);
  }
}

// Strips zigzag along a ladder, or round a band when they close; fans
// spread round their first marker.
std::vector<MarkerPlacement> Layout(int code, int n)
{
  constexpr float kTurn = 6.2831853f;
  std::vector<MarkerPlacement> placements;
  // The first marker is the centre and the others divide the full turn evenly. Five markers put
  // four on the circle, at 0, 90, 180 and 270 degrees, without repeating the start.
  if (code >= 2) {
    placements.push_back(At(0, 0));
    for (int k = 0; k + 1 < n; ++k)
      placements.push_back(At(std::cos(kTurn * k / (n - 1)), std::sin(kTurn * k / (n - 1))));
  } else if (code == 1 && n % 2 == 0 && n > 4) {
    // Each angle gives a rung, the inner marker before the outer one. Six markers make rungs at 0,
    // 120 and 240 degrees, so the last rung can join the first without crossing the band.
    for (int k = 0; k < n / 2; ++k)
      for (float radius : {1.0f, 2.0f})
        placements.push_back(At(radius * std::cos(kTurn * k / (n / 2)), radius * std::sin(kTurn * k / (n / 2))));
  } else {
    // Integer division gives the rung and the remainder the side: (0, 0), (0, 1), (1, 0), (1, 1).
    // The first three run clockwise, so these strips face up only if the markers' normals turn
    // them over.
    for (int k = 0; k < n; ++k)
      placements.push_back(At(float(k / 2), float(k % 2)));
  }
  return placements;
}

TEST_F(ExtrudeMeshTaskTest, StripAndFanFacesQuadsAndRims)
{
  struct Case {
    int code;
    int markers;
    size_t faces;
    int pairs;
    int unlinked;
    int holes;
  };
  // An open strip of n markers has n - 2 faces, paired in order: five markers give three faces, so
  // one quad and one lone half. A closed band has n faces in n / 2 quads. An open fan has n - 2
  // faces and a closed one n - 1, none of them linked.
  const Case cases[] = {
      // Open strips; a lone first half stays unlinked.
      {0, 3, 1, 0, 1, 1},
      {0, 4, 2, 1, 0, 1},
      {0, 5, 3, 1, 1, 1},
      {0, 6, 4, 2, 0, 1},
      // Closed strips: only an even count above four closes into a band.
      {1, 4, 2, 1, 0, 1},
      {1, 5, 3, 1, 1, 1},
      {1, 6, 6, 3, 0, 2},
      {1, 8, 8, 4, 0, 2},
      // Fans, open and closed into a cone; three markers never close.
      {2, 3, 1, 0, 1, 1},
      {2, 5, 3, 0, 3, 1},
      {3, 3, 1, 0, 1, 1},
      {3, 5, 4, 0, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << ", " << c.markers << " markers");
    const auto markers = Markers(Layout(c.code, c.markers));
    const std::set<int> before = MeshTaskHost::MeshIndices(host.Meshes());
    ASSERT_TRUE(Extrude(c.code, kConstrainedMeshes, markers));
    twTriMesh* mesh = NewMesh(before);
    ASSERT_NE(mesh, nullptr);
    // The markers stand on explicit points, so each contributes a vertex of its own.
    EXPECT_EQ(mesh->GetPointSetSlot(0)->GetNumLiveElements(), c.markers);
    EXPECT_EQ(MeshTaskHost::LiveFaceTriples(mesh).size(), c.faces);
    const Quads quads = QuadsOf(mesh);
    EXPECT_EQ(quads.pairs, c.pairs);
    EXPECT_EQ(quads.unlinked, c.unlinked);
    EXPECT_TRUE(quads.consistent);
    EXPECT_EQ(mesh->GetTriSet()->GetNumHoles(), c.holes);
    EXPECT_EQ(Facing(mesh), 1) << "the markers' normals point up";
    EXPECT_TRUE(CheckTopology(*mesh));
    // The next case builds a mesh of its own.
    host.Meshes()->DeleteObject(mesh->GetIndex(), false);
  }
}

TEST_F(ExtrudeMeshTaskTest, WindingFollowsTheMarkersNormalsElseTheSurface)
{
  // The same surface facing up and facing down, both plain meshes, so the
  // strips still go into new meshes of their own.
  MeshShape down = MeshShapes::Grid(4);
  // Swapping two corners reverses a face's winding while the vertices stay where they are.
  for (auto& face : down.faces)
    std::swap(face[1], face[2]);
  ASSERT_NE(host.AddMesh(1, MeshShapes::Grid(4), false), nullptr);
  ASSERT_NE(host.AddMesh(2, down, false), nullptr);
  // A unit vector with a z component of only 0.4. It leans upwards, yet its row expects -1: a lean
  // this small does not decide, and the surface below does.
  const twVec3f kSlanted{0.9165f, 0.0f, 0.4f};

  struct Row {
    const char* name;
    int code;
    // There are four markers but three normals; the last marker repeats the third normal.
    std::array<twVec3f, 3> normals;
    int surface;  // the mesh the markers stand on, 0 none
    int facing;
    float height = 0;  // of the markers above the surfaces
  };
  // The first three markers span a triangle facing up.
  const Row rows[] = {
      {"strip, normals up", 0, {kUp, kUp, kUp}, 0, 1},
      {"strip, normals down", 0, {kDown, kDown, kDown}, 0, -1},
      {"strip, the second normal decides", 0, {kAcross, kDown, kUp}, 0, -1},
      {"strip, the third normal decides", 0, {kAcross, kAcross, kUp}, 0, 1},
      {"strip, no normal decides, no surface", 0, {kAcross, kAcross, kAcross}, 0, 1},
      {"strip, no normal decides, surface up", 0, {kAcross, kAcross, kAcross}, 1, 1},
      {"strip, no normal decides, surface down", 0, {kAcross, kAcross, kAcross}, 2, -1},
      {"strip, slanted normals within the band, surface down", 0, {kSlanted, kSlanted, kSlanted}, 2, -1},
      // Half the triangle's perimeter is about 1.7: nothing found, order kept.
      {"strip, surface down out of reach", 0, {kAcross, kAcross, kAcross}, 2, 1, 5.0f},
      {"fan, first normal up", 2, {kUp, kDown, kDown}, 0, 1},
      {"fan, first normal down", 2, {kDown, kUp, kUp}, 0, -1},
      {"fan, first normal across flips", 2, {kAcross, kUp, kUp}, 0, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A ladder for the strip, a convex round for the fan.
    const float z = row.height;
    std::vector<MarkerPlacement> placements = {At(1, 1, z), At(2, 1, z), At(1, 2, z), At(2, 2, z)};
    // As a fan the ladder order would fold over: (1, 1), (2, 1), (1, 2) faces up but (1, 1), (1,
    // 2), (2, 2) faces down, and Facing would return 0. After the swap the markers go round the
    // square and both faces agree.
    if (row.code >= 2)
      std::swap(placements[2], placements[3]);
    for (int k = 0; k < 4; ++k) {
      placements[k].normal = row.normals[std::min(k, 2)];
      if (row.surface) {
        // Kind 3 refers to a face of the mesh, here face 0. It ties the marker to that surface,
        // while the marker's position still comes from the placement, so the height in a row takes
        // effect.
        placements[k].point.kind = 3;
        placements[k].point.meshId = row.surface;
        placements[k].point.element = 0;
        placements[k].point.face = {0.25f, 0.25f};
        placements[k].hasPoint = true;
      }
    }
    const auto markers = Markers(placements);
    const std::set<int> before = MeshTaskHost::MeshIndices(host.Meshes());
    ASSERT_TRUE(Extrude(row.code, kConstrainedMeshes, markers));
    twTriMesh* mesh = NewMesh(before);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Facing(mesh), row.facing);
    EXPECT_TRUE(CheckTopology(*mesh));
    // The mesh is constrained, so if it stayed the next row's strip would be added to it.
    host.Meshes()->DeleteObject(mesh->GetIndex(), false);
  }
}

TEST_F(ExtrudeMeshTaskTest, VertexMarkersOfOneMeshExtendThatMeshAndKeepItsPlacement)
{
  // A 2 x 2 grid; the strip runs along its right edge (x = 2) outwards.
  twTriMesh* grid = host.AddMesh(1, MeshShapes::Grid(2), false);
  ASSERT_NE(grid, nullptr);
  twPointSet* vertices = grid->GetPointSetSlot(0);
  // A vertex no face uses: the topology build drops it and renumbers the
  // vertices after it, the strip's new ones among them.
  const int isolated = vertices->AddElement();
  const twVec3f far{50, 50, 50};
  vertices->SetPointV(isolated, &far);
  // Different from the identity, with a translation of (3, 4, 5), so a placement reset by the
  // rebuild would be noticed.
  float placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
  grid->SetTransform(0, placement);

  // The grid numbers its vertices row by row, three to a row, so 2, 5 and 8 are the right edge at
  // y = 0, 1 and 2. Each rung pairs one of them with a new point at x = 3.
  const auto markers = Markers({OnVertex(1, 2, {2, 0, 0}), At(3, 0), OnVertex(1, 5, {2, 1, 0}), At(3, 1),
                                OnVertex(1, 8, {2, 2, 0}), At(3, 2)});
  const std::set<int> before = MeshTaskHost::MeshIndices(host.Meshes());
  ConstrainedPoint ends[2];
  ASSERT_TRUE(Extrude(0, kConstrainedMeshes, markers, ends));
  EXPECT_EQ(MeshTaskHost::MeshIndices(host.Meshes()), before) << "no new mesh";

  // The isolated vertex is gone, so the total is 12 and not 13.
  EXPECT_EQ(vertices->GetNumLiveElements(), 9 + 3) << "the grid's vertices reused, three new";
  // Six markers in an open strip add four faces to the grid's eight.
  EXPECT_EQ(grid->GetTriSet()->GetNumLiveElements(), 8 + 4);
  EXPECT_EQ(Facing(grid), 1) << "the strip winds as the grid does";
  EXPECT_TRUE(CheckTopology(*grid));
  // The strip shares the edges 2-5 and 5-8 with the grid. Had those vertices been duplicated, grid
  // and strip would have separate rims.
  EXPECT_EQ(grid->GetTriSet()->GetNumHoles(), 1) << "one rim round grid and strip";

  float kept[16];
  grid->GetTransform(kept, 0);
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(kept[k], placement[k]) << k;

  const twVec3f expected[2] = {{2, 2, 0}, {3, 2, 0}};
  // The ends are checked by position, because dropping the isolated vertex changes the indices of
  // the new ones. An end still carrying its earlier number would miss its vertex here.
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(ends[k].kind, 1);
    EXPECT_EQ(ends[k].meshId, 1);
    ASSERT_TRUE(vertices->IsElementUsed(ends[k].element));
    const twVec3f at = *vertices->GetPoint(ends[k].element);
    EXPECT_EQ(at.x, expected[k].x);
    EXPECT_EQ(at.y, expected[k].y);
  }
}

// Vertex markers left behind on a deleted vertex or on a mesh that is gone
// stand on nothing: they neither choose the mesh to extend nor lend it a
// vertex, and become new vertices at their positions.
TEST_F(ExtrudeMeshTaskTest, VertexMarkersOnDeadVerticesOrMissingMeshesBecomeNewVertices)
{
  twTriMesh* grid = host.AddMesh(1, MeshShapes::Grid(2), false);
  ASSERT_NE(grid, nullptr);
  // A vertex made and deleted again: its index is dead.
  twPointSet* vertices = grid->GetPointSetSlot(0);
  // The grid's own vertices stay as they are; only this additional index ends up unused, and the
  // first pass hangs a marker on it.
  const int dead = vertices->AddElement();
  const twVec3f somewhere{9, 9, 9};
  vertices->SetPointV(dead, &somewhere);
  vertices->DeleteElement(dead);
  ASSERT_FALSE(vertices->IsElementUsed(dead));
  // Taken after the deletion, so the comparison in the loop covers only what the runs do to the
  // grid.
  const std::vector<twVec3f> gridBefore = MeshTaskHost::Positions(grid);
  const int gridFaces = grid->GetTriSet()->GetNumLiveElements();

  for (const bool missingMesh : {false, true}) {
    SCOPED_TRACE(missingMesh ? "missing mesh" : "dead vertex");
    // Mesh 77 does not exist, while the dead vertex belongs to a mesh that does. Both must be
    // treated as a bare position at (0, 0, 4).
    const MarkerPlacement gone = missingMesh ? OnVertex(77, 0, {0, 0, 4}) : OnVertex(1, dead, {0, 0, 4});
    const auto markers = Markers({gone, At(1, 0, 4), At(0, 1, 4), At(1, 1, 4)});
    const std::set<int> before = MeshTaskHost::MeshIndices(host.Meshes());
    ConstrainedPoint ends[2];
    ASSERT_TRUE(Extrude(0, kConstrainedMeshes, markers, ends));
    twTriMesh* mesh = NewMesh(before);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(std::wstring(mesh->GetName()), L"MarkerMesh");
    // Four vertices show that the marker left behind got one of its own instead of being skipped.
    EXPECT_EQ(mesh->GetPointSetSlot(0)->GetNumLiveElements(), 4);
    EXPECT_EQ(MeshTaskHost::LiveFaceTriples(mesh).size(), 2u);
    EXPECT_TRUE(CheckTopology(*mesh));
    EXPECT_EQ(ends[1].meshId, mesh->GetIndex());
    EXPECT_EQ(MeshTaskHost::Positions(grid), gridBefore);
    EXPECT_EQ(grid->GetTriSet()->GetNumLiveElements(), gridFaces);
    // Otherwise the second pass would find a constrained mesh and extend it, and NewMesh would
    // find nothing new.
    host.Meshes()->DeleteObject(mesh->GetIndex(), false);
  }
}

TEST_F(ExtrudeMeshTaskTest, StripWithoutVertexMarkersGoesIntoTheFirstConstrainedMesh)
{
  // The plain mesh has the lower index, so a choice by index alone would pick it.
  twTriMesh* plain = host.AddMesh(1, MeshShapes::Grid(1), false);
  twTriMesh* constrained = host.AddMesh(2, MeshShapes::Grid(1), false, kConstrainedMeshes);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(constrained, nullptr);
  // A scale of 2 and a shift of 1, which makes a vertex converted into the mesh's own space differ
  // from the marker's position.
  float placement[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1};
  constrained->SetTransform(0, placement);

  const auto markers = Markers({At(0, 0, 10), At(0, 1, 10), At(1, 0, 10), At(1, 1, 10)});
  const std::set<int> before = MeshTaskHost::MeshIndices(host.Meshes());
  ConstrainedPoint ends[2];
  ASSERT_TRUE(Extrude(0, kConstrainedMeshes, markers, ends));
  EXPECT_EQ(MeshTaskHost::MeshIndices(host.Meshes()), before);
  EXPECT_EQ(plain->GetTriSet()->GetNumLiveElements(), 2);
  // No marker stands on a vertex, so the four of the grid are kept and four new ones added;
  // nothing is shared.
  EXPECT_EQ(constrained->GetPointSetSlot(0)->GetNumLiveElements(), 4 + 4);
  EXPECT_EQ(constrained->GetTriSet()->GetNumLiveElements(), 2 + 2);
  EXPECT_TRUE(CheckTopology(*constrained));
  float kept[16];
  constrained->GetTransform(kept, 0);
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(kept[k], placement[k]) << k;
  EXPECT_EQ(ends[1].meshId, 2);
  // The marker's height is stored as it is. Undoing the placement would have given (10 - 1) / 2 =
  // 4.5.
  EXPECT_EQ(constrained->GetPointSetSlot(0)->GetPoint(ends[1].element)->z, 10.0f);
}

}  // namespace

// The face feature selection task through the kernel's task manager, on
// small meshes in the real mesh manager: each mode against the faces it
// must select, and what it must leave alone.

#include "FaceFeatureFixture.h"

#include "twPointSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

// Inside the fixture's namespace, so that its short names stay out of the
// files compiled beside this one.
namespace FaceFeature {

namespace {

std::set<int> AllFaces(const MeshShape& shape)
{
  std::set<int> out;
  for (int f = 0; f < int(shape.faces.size()); ++f)
    out.insert(f);
  return out;
}

// Vertex coordinates of the n x n grid by index.
int GridX(int v, int n) { return v % (n + 1); }
// Inverse of the numbering v = y * (n + 1) + x: with n = 4 a row holds 5 vertices, so vertex 7 is
// x 2, y 1.
int GridY(int v, int n) { return v / (n + 1); }

// Any two corners of a triangle share an edge, so two corners on the line mean that a whole edge
// lies on it. A face that only touches the line with one corner is left out.
std::set<int> FacesWithEdgeOn(const MeshShape& shape, const std::function<bool(int)>& onLine)
{
  std::set<int> out;
  for (int f = 0; f < int(shape.faces.size()); ++f) {
    int count = 0;
    for (const int v : shape.faces[f])
      count += onLine(v) ? 1 : 0;
    if (count >= 2)
      out.insert(f);
  }
  return out;
}

// One run of the task on a mesh of its own. The seed faces are selected before the run, and
// expected is the complete selection after it, so a mode that adds to the selection must list its
// seed there too.
struct Row {
  std::string name;
  int mode;
  float threshold;
  float threshold2;
  int scope;
  MeshShape shape;
  bool quads;
  std::set<int> seed;
  std::set<int> expected;
};

// Builds the table for ModeTable. Expected sets come from vertex indices and plain geometry, never
// from the task itself, so a row stays an independent check of the mode's result.
std::vector<Row> Rows()
{
  std::vector<Row> rows;
  const MeshShape grid = MeshShapes::Grid(4);
  const MeshShape named = NamedTriangles();
  const MeshShape crease = Crease(4);
  // Column 2 is the fold line and stays at z 0, because Crease moves only points right of it. A
  // face with all corners in columns 0 to 2 is therefore flat, and one with a corner in column 3
  // or 4 rises.
  const auto flat = [&](int v) { return GridX(v, 4) <= 2; };
  std::set<int> flatFaces, risingFaces;
  for (int f = 0; f < int(crease.faces.size()); ++f) {
    bool allFlat = true;
    for (const int v : crease.faces[f])
      allFlat = allFlat && flat(v);
    (allFlat ? flatFaces : risingFaces).insert(f);
  }
  // The faces on both sides of the fold: four in quad column 1 and four in quad column 2, each
  // with an edge on x = 2.
  const std::set<int> creaseFaces = FacesWithEdgeOn(crease, [](int v) { return GridX(v, 4) == 2; });
  const std::set<int> all = AllFaces(grid);

  // Growth around face 10 (quad x 1, y 1 of the grid).
  const auto touching = [&](const std::set<int>& faces) {
    std::set<int> vertices;
    for (const int f : faces)
      vertices.insert(grid.faces[f].begin(), grid.faces[f].end());
    return FacesAround(grid, [&](int v) { return vertices.count(v) > 0; });
  };
  // The growth goes over shared vertices, not just shared edges, and ring1 is the same step
  // applied to ring0.
  const std::set<int> ring0 = touching({10});
  const std::set<int> ring1 = touching(ring0);
  const float nan = std::numeric_limits<float>::quiet_NaN();

  // The threshold counts the extra rings, so 0 still grows once. Fractions are cut off (1.9 acts
  // as 1), NaN and negative values act as 0, and 1e30, which no int can hold, must end with the
  // whole grid selected. With nothing selected there is nothing to grow from.
  rows.push_back({"grow0", 4, 0, 0, 0, grid, false, {10}, ring0});
  rows.push_back({"grow1", 4, 1, 0, 0, grid, false, {10}, ring1});
  rows.push_back({"growFraction", 4, 1.9f, 0, 0, grid, false, {10}, ring1});
  rows.push_back({"growNaN", 4, nan, 0, 0, grid, false, {10}, ring0});
  rows.push_back({"growNegative", 4, -3, 0, 0, grid, false, {10}, ring0});
  rows.push_back({"growHuge", 4, 1e30f, 0, 0, grid, false, {10}, all});
  rows.push_back({"growNothingSelected", 4, 5, 0, 0, grid, false, {}, {}});
  rows.push_back({"invert", 2, 0, 0, 0, grid, false, {0, 1}, [&] {
                    std::set<int> s = all;
                    s.erase(0);
                    s.erase(1);
                    return s;
                  }()});

  using N = Named;
  // Mode 11 compares the smallest angle: 5 for the sliver, 5.7 for the long triangle, so 10 takes
  // both and 5.5 only the sliver. The collapsed face counts as sharp, yet a threshold of 0 selects
  // nothing, not even that one.
  rows.push_back({"sharp10", 11, 10, 0, 0, named, false, {}, {N::kSliver, N::kLong, N::kCollapsed}});
  rows.push_back({"sharp5.5", 11, 5.5f, 0, 0, named, false, {}, {N::kSliver, N::kCollapsed}});
  rows.push_back({"sharpZero", 11, 0, 0, 0, named, false, {}, {}});
  // Mode 12 compares the largest angle. The collapsed face passes even 179 degrees, so it counts
  // as both sharp and blunt.
  rows.push_back({"blunt120", 12, 120, 0, 0, named, false, {}, {N::kBlunt, N::kCollapsed}});
  rows.push_back({"blunt179", 12, 179, 0, 0, named, false, {}, {N::kCollapsed}});
  // Longest edge over shortest: about 11.5 for the sliver (4 / 0.35) and 10.05 for the long
  // triangle, so 10.5 separates them. The collapsed face, whose shortest edge is 0, passes any
  // such limit.
  rows.push_back({"aspect9", 8, 9, 0, 0, named, false, {}, {N::kSliver, N::kLong, N::kCollapsed}});
  rows.push_back({"aspect10.5", 8, 10.5f, 0, 0, named, false, {}, {N::kSliver, N::kCollapsed}});
  // The areas are about 0.43 equilateral, 0.70 sliver, 1 blunt, 5 long and 0 collapsed. The sliver
  // lies between the two thresholds and shows up in neither row.
  rows.push_back({"areaAbove", 33, 0.8f, 0, 0, named, false, {}, {N::kBlunt, N::kLong}});
  rows.push_back({"areaBelow", 34, 0.5f, 0, 0, named, false, {}, {N::kEquilateral, N::kCollapsed}});
  // Every edge here is a boundary edge: each selects the one face it has.
  rows.push_back({"longer", 35, 9, 0, 0, named, false, {}, {N::kLong}});
  // The sliver's short edge is about 0.35, the collapsed face's 0.
  rows.push_back({"shorter", 36, 0.5f, 0, 0, named, false, {}, {N::kSliver, N::kCollapsed}});
  // The second threshold is the upper limit: the sliver's edges of 4 and the blunt triangle's edge
  // of 3.86 fall between 3.5 and 5, while the long triangle has only 1, 10 and 10.05.
  rows.push_back({"between", 37, 3.5f, 5, 0, named, false, {}, {N::kSliver, N::kBlunt}});
  rows.push_back({"longest", 38, 0, 0, 0, named, false, {}, {N::kLong}});
  rows.push_back({"rim", 48, 0, 0, 0, named, false, {}, AllFaces(named)});
  // All three corners must lie on the rim. A face with an edge on the rim but its third corner
  // inside is not expected, which leaves only faces in the grid's corners.
  rows.push_back({"rimGrid", 48, 0, 0, 0, grid, false, {}, [&] {
                    const auto edge = [](int v) {
                      return GridX(v, 4) == 0 || GridX(v, 4) == 4 || GridY(v, 4) == 0 || GridY(v, 4) == 4;
                    };
                    std::set<int> s;
                    for (int f = 0; f < int(grid.faces.size()); ++f)
                      if (edge(grid.faces[f][0]) && edge(grid.faces[f][1]) && edge(grid.faces[f][2]))
                        s.insert(f);
                    return s;
                  }()});

  // The fold measures 60 degrees and every other inner edge 0. Mode 16 still selects all faces,
  // those at the fold included, because one flat edge is enough and each face has its quad's
  // diagonal.
  rows.push_back({"dihedralAbove", 15, 30, 0, 0, crease, false, {}, creaseFaces});
  rows.push_back({"dihedralAbove70", 15, 70, 0, 0, crease, false, {}, {}});
  rows.push_back({"dihedralBelow", 16, 30, 0, 0, crease, false, {}, AllFaces(crease)});
  rows.push_back({"dihedralBetween", 17, 50, 70, 0, crease, false, {}, creaseFaces});
  rows.push_back({"dihedralBetweenMissed", 17, 61, 70, 0, crease, false, {}, {}});

  // The threshold is an angle between face normal and axis: modes 18 to 20 select faces below it,
  // 21 to 23 those above it. Flat normals are 0 degrees from z and rising ones 60, so 30 separates
  // them; at 0 nothing is selected because the comparison is strict.
  rows.push_back({"zAbove30", 20, 30, 0, 0, crease, false, {}, flatFaces});
  rows.push_back({"zAbove0", 20, 0, 0, 0, crease, false, {}, {}});
  rows.push_back({"zBelow30", 23, 30, 0, 0, crease, false, {}, risingFaces});
  rows.push_back({"xAbove0", 18, 0, 0, 0, crease, false, {}, {}});
  // A rising normal leans towards negative x, 150 degrees from the x axis and so beyond 135; a
  // flat one is at 90.
  rows.push_back({"xBelow45", 21, 135, 0, 0, crease, false, {}, risingFaces});
  // Both kinds of normal are at 90 degrees to y, so nothing is under 80 and everything is over it.
  rows.push_back({"yAbove80", 19, 80, 0, 0, crease, false, {}, {}});
  rows.push_back({"yBelow80", 22, 80, 0, 0, crease, false, {}, AllFaces(crease)});
  // From here the direction along the axis does not matter: the 150 degrees between a rising
  // normal and x count as 30. Modes 24 to 26 select below the angle, 27 to 29 above it.
  rows.push_back({"absXAbove45", 24, 45, 0, 0, crease, false, {}, risingFaces});
  rows.push_back({"absYAbove45", 25, 45, 0, 0, crease, false, {}, {}});
  rows.push_back({"absZAbove45", 26, 45, 0, 0, crease, false, {}, flatFaces});
  rows.push_back({"absXBelow45", 27, 45, 0, 0, crease, false, {}, flatFaces});
  rows.push_back({"absYBelow45", 28, 45, 0, 0, crease, false, {}, AllFaces(crease)});
  rows.push_back({"absZBelow45", 29, 45, 0, 0, crease, false, {}, risingFaces});
  // Modes 30 to 32 give the results of 27 to 29 in reverse axis order: z, y, x.
  rows.push_back({"absZBelow45Again", 30, 45, 0, 0, crease, false, {}, risingFaces});
  rows.push_back({"absYBelow45Again", 31, 45, 0, 0, crease, false, {}, AllFaces(crease)});
  rows.push_back({"absXBelow45Again", 32, 45, 0, 0, crease, false, {}, flatFaces});
  // The same mode and angle as absZAbove45, which selects the flat faces. A scope outside 0 to 2
  // reaches no mesh, though the run still reports success.
  rows.push_back({"scope3", 26, 45, 0, 3, crease, false, {}, {}});
  rows.push_back({"scopeNegative", 26, 45, 0, -1, crease, false, {}, {}});

  // With quads set, Host::Add pairs faces 0 and 1, 2 and 3 and so on, so no face is without a
  // partner; without it none has one.
  rows.push_back({"unpairedNone", 51, 0, 0, 0, grid, true, {}, {}});
  rows.push_back({"unpairedAll", 51, 0, 0, 0, grid, false, {}, all});
  // A mode number without a selection of its own must succeed and keep the seed as it was, neither
  // adding to it nor clearing it.
  for (const int unknown : {0, 9, 10, 13, 14, 39, 45, 47, 52, -4})
    rows.push_back({"unknown" + std::to_string(unknown), unknown, 10, 0, 0, grid, false, {3}, {3}});
  return rows;
}

}  // namespace

TEST(FaceFeatureSelect, ModeTable)
{
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    // A new host for each row, so that no selection or mesh carries over from the row before.
    Host host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = host.Add(1, row.shape, row.quads);
    ASSERT_NE(mesh, nullptr);
    for (const int f : row.seed)
      mesh->GetTriSet()->SelectElement(f, true);
    EXPECT_TRUE(host.Select(row.mode, row.threshold, row.scope, row.threshold2));
    EXPECT_EQ(Host::Selected(mesh), row.expected);
    // Selecting must never delete a face.
    EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), int(row.shape.faces.size()));
  }
}

TEST(FaceFeatureSelect, UnpairedFacesOfAQuadGrid)
{
  Host host;
  twTriMesh* mesh = host.Add(1, MeshShapes::Grid(4), true);
  // Faces 6 and 7 are the two halves of one quad, and the link is cleared on both of them.
  mesh->GetTriSet()->ClearQuadLink(6);
  mesh->GetTriSet()->ClearQuadLink(7);
  EXPECT_TRUE(host.Select(51, 0));
  EXPECT_EQ(Host::Selected(mesh), (std::set<int>{6, 7}));
}

TEST(FaceFeatureSelect, FillSelectsTheWholePieceThroughHiddenFaces)
{
  // A strip of six faces whose middle two, hidden, are the only link
  // between its ends; a second strip apart.
  MeshShape shape = Strip(6);
  Append(shape, Strip(4), {0, 10, 0});
  Host host;
  twTriMesh* mesh = host.Add(1, shape);
  twTriSet* faces = mesh->GetTriSet();
  faces->SetElementHidden(2, true);
  faces->SetElementHidden(3, true);
  faces->SetElementLocked(4, true);
  faces->SelectElement(0, true);
  // The flood has to cross faces 2 and 3 to reach 4 and 5, but does not select them. The locked
  // face 4 is selected, and the other strip, faces 6 to 9, is not reached.
  EXPECT_TRUE(host.Select(3, 0));
  EXPECT_EQ(Host::Selected(mesh), (std::set<int>{0, 1, 4, 5}));
}

TEST(FaceFeatureSelect, OnlyFillClearsTheSelectionChanges)
{
  Host host;
  twTriMesh* mesh = host.Add(1, MeshShapes::Grid(3));
  auto* faces = dynamic_cast<twComplexObjectAdaptor*>(mesh->GetTriSet());
  if (!faces)
    GTEST_SKIP() << "the face set's change sets are not reachable from here";
  // A missing change set counts as no changes.
  const auto changes = [&] {
    const twElementSet* recent = faces->RecentlySelected();
    return recent ? recent->size() : 0u;
  };
  mesh->GetTriSet()->SelectElement(4, true);
  EXPECT_TRUE(host.Select(4, 0));
  EXPECT_GT(changes(), 0u);
  EXPECT_TRUE(host.Select(3, 0));
  EXPECT_EQ(Host::Selected(mesh).size(), 18u);
  EXPECT_EQ(changes(), 0u);
}

TEST(FaceFeatureSelect, ClearEmptiesTheSelectionAndTheFaceValues)
{
  Host host;
  twTriMesh* mesh = host.Add(1, MeshShapes::Grid(2));
  twTriSet* faces = mesh->GetTriSet();
  // Face sets that cannot hold the values still get their selection
  // cleared.
  const bool values = faces->CreateAttribute(31);
  // The loop condition includes values, so without the attribute nothing is written here or
  // compared below.
  for (int f = 0; values && f < 8; ++f)
    faces->SetValueFloat(31, f, 2.5f);
  faces->SelectElement(3, true);
  EXPECT_TRUE(host.Select(1, 0));
  EXPECT_TRUE(Host::Selected(mesh).empty());
  // The run resets the values but must not remove the attribute, nor create it where it could not
  // be held.
  EXPECT_EQ(faces->HasAttribute(31), values);
  for (int f = 0; values && f < 8; ++f)
    EXPECT_EQ(faces->GetValueFloat(31, f), 0.0f) << f;
}

TEST(FaceFeatureSelect, HolesGrowFromTheirRims)
{
  // A 4 x 4 grid without quad (1, 1): an inner hole of four edges and the
  // larger outer rim.
  MeshShape shape = MeshShapes::Grid(4);
  // Faces 10 and 11 are the quad's two triangles. Only faces are erased, so vertex numbers keep
  // their grid meaning for GridX and GridY.
  shape.faces.erase(shape.faces.begin() + 10, shape.faces.begin() + 12);
  const auto outer = [](int v) { return GridX(v, 4) == 0 || GridX(v, 4) == 4 || GridY(v, 4) == 0 || GridY(v, 4) == 4; };
  // The corners of the missing quad: (1, 1), (2, 1), (1, 2) and (2, 2) in rows of five vertices.
  const std::set<int> inner{6, 7, 11, 12};
  {
    Host host;
    twTriMesh* mesh = host.Add(1, shape);
    EXPECT_TRUE(host.Select(5, 0));
    EXPECT_EQ(Host::Selected(mesh), FacesAround(shape, [&](int v) { return outer(v) || inner.count(v) > 0; }));
  }
  {
    Host host;
    twTriMesh* mesh = host.Add(1, shape);
    // Mode 6 takes the largest rim alone: the outer one has 16 edges against the hole's 4.
    EXPECT_TRUE(host.Select(6, 0));
    EXPECT_EQ(Host::Selected(mesh), FacesAround(shape, outer));
  }
  {
    Host host;
    // A closed mesh has no rim, so there is nothing to select, and growing by 3 does not change
    // that.
    twTriMesh* mesh = host.Add(1, MeshShapes::Cube());
    EXPECT_TRUE(host.Select(6, 0));
    EXPECT_TRUE(Host::Selected(mesh).empty());
    EXPECT_TRUE(host.Select(5, 3));
    EXPECT_TRUE(Host::Selected(mesh).empty());
  }
}

TEST(FaceFeatureSelect, SharpFloodStaysInsideOverClosedFans)
{
  // Three rings of 72 vertices around a centre: thin faces everywhere; the
  // outermost ring is the rim, so faces touching it never join.
  MeshShape shape;
  shape.points.emplace_back(0.0f, 0.0f, 0.0f);
  const double step = 2 * 3.14159265358979323846 / 72;
  for (int r = 1; r <= 3; ++r)
    for (int i = 0; i < 72; ++i)
      shape.points.emplace_back(float(r * std::cos(i * step)), float(r * std::sin(i * step)), 0.0f);
  // Vertex 0 is the centre and ring r starts at 1 + (r - 1) * 72. The modulo closes the ring:
  // after i = 71 comes i = 0 again.
  const auto at = [](int r, int i) { return 1 + (r - 1) * 72 + (i % 72); };
  for (int i = 0; i < 72; ++i)
    shape.faces.push_back({0, at(1, i), at(1, i + 1)});
  for (int r = 1; r < 3; ++r)
    for (int i = 0; i < 72; ++i) {
      shape.faces.push_back({at(r, i), at(r + 1, i), at(r + 1, i + 1)});
      shape.faces.push_back({at(r, i), at(r + 1, i + 1), at(r, i + 1)});
    }
  Host host;
  twTriMesh* mesh = host.Add(1, shape);
  mesh->GetTriSet()->SelectElement(0, true);
  // The thinnest faces have an angle of about 5 degrees, so at 1 degree none joins and the seed
  // stays alone. At 20 every face is sharp enough, the widest being near 15, so only the rim can
  // stop the flood.
  EXPECT_TRUE(host.Select(7, 1));
  EXPECT_EQ(Host::Selected(mesh), std::set<int>{0});
  EXPECT_TRUE(host.Select(7, 20));
  std::set<int> inside;
  for (int f = 0; f < int(shape.faces.size()); ++f) {
    bool in = true;
    // Vertices 0 to 144 are the centre and the two inner rings; anything higher lies on the rim.
    for (const int v : shape.faces[f])
      in = in && v < 1 + 2 * 72;
    if (in)
      inside.insert(f);
  }
  EXPECT_EQ(Host::Selected(mesh), inside);
}

TEST(FaceFeatureSelect, SmallIslandsAreTheFacesUnderOnePercent)
{
  // 981 + 9 + 10 faces: the limit is 10, so the 9 go and the 10 stay.
  MeshShape shape = Strip(981);
  Append(shape, Strip(9), {0, 10, 0});
  Append(shape, Strip(10), {0, 20, 0});
  std::set<int> nine;
  for (int f = 981; f < 990; ++f)
    nine.insert(f);
  Host host;
  twTriMesh* mesh = host.Add(1, shape);
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // Whatever the mesh already keeps under the numbers a search might use
  // must survive it.
  const bool faceValues = faces->CreateAttribute(14);
  const bool vertexValues = vertices->CreateAttribute(11);
  // A marker value: if the search borrowed attribute 14 without restoring it, the 77 would be
  // gone.
  if (faceValues)
    faces->SetValueLong(14, 5, 77);
  faces->SetElementHidden(983, true);
  faces->SetElementLocked(984, true);
  EXPECT_TRUE(host.Select(46, 0));
  // The hidden face is left out of the selection, while the locked one, 984, stays in it.
  nine.erase(983);
  EXPECT_EQ(Host::Selected(mesh), nine);
  EXPECT_EQ(faces->HasAttribute(14), faceValues);
  EXPECT_EQ(vertices->HasAttribute(11), vertexValues);
  if (faceValues) {
    EXPECT_EQ(faces->GetValueLong(14, 5), 77);
  }
  EXPECT_EQ(faces->GetNumLiveElements(), 1000);
}

TEST(FaceFeatureSelect, IslandsPassHiddenFacesAndCountThem)
{
  // 494 + 6 faces, limit 5: the six-face strip, held together only by its
  // two hidden middle faces, is one island of six and stays.
  MeshShape shape = Strip(494);
  Append(shape, Strip(6), {0, 10, 0});
  Host host;
  twTriMesh* mesh = host.Add(1, shape);
  // Faces 496 and 497 are the middle of the second strip. If the search stopped at them it would
  // find two islands of two faces, and if it left them out of the count an island of four; either
  // would fall under the limit and be selected.
  mesh->GetTriSet()->SetElementHidden(496, true);
  mesh->GetTriSet()->SetElementHidden(497, true);
  EXPECT_TRUE(host.Select(46, 0));
  EXPECT_TRUE(Host::Selected(mesh).empty());
}

TEST(FaceFeatureSelect, ScopesChooseMeshesAndFaces)
{
  // Mode 26 at 45 degrees picks the flat faces of the crease.
  const MeshShape crease = Crease(4);
  std::set<int> flat;
  for (int f = 0; f < int(crease.faces.size()); ++f) {
    bool allFlat = true;
    for (const int v : crease.faces[f])
      allFlat = allFlat && GridX(v, 4) <= 2;
    if (allFlat)
      flat.insert(f);
  }
  // The first and last flat faces, so the locked and the hidden face are never the same one.
  const int locked = *flat.begin();
  const int hidden = *flat.rbegin();
  std::set<int> shown = flat;
  shown.erase(hidden);
  std::set<int> free = shown;
  free.erase(locked);

  for (const int scope : {0, 1, 2}) {
    SCOPED_TRACE(scope);
    Host host;
    twTriMesh* plain = host.Add(1, crease);
    twTriMesh* chosen = host.Add(2, crease);
    twTriMesh* unseen = host.Add(3, crease);
    host.Meshes()->SelectObject(2, false);
    unseen->SetVisible(false, false);
    for (twTriMesh* mesh : {plain, chosen, unseen}) {
      mesh->GetTriSet()->SetElementLocked(locked, true);
      mesh->GetTriSet()->SetElementHidden(hidden, true);
    }
    // Scope 0 takes the visible meshes, scope 1 the selected mesh, and scope 2 the mesh named by
    // index, here 3, even though it is not visible. Hidden faces are skipped in each scope; locked
    // ones are skipped only in scope 1.
    EXPECT_TRUE(host.Select(26, 45, scope, 0, 3));
    EXPECT_EQ(Host::Selected(plain), scope == 0 ? shown : std::set<int>{});
    EXPECT_EQ(Host::Selected(chosen), scope == 0 ? shown : scope == 1 ? free : std::set<int>{});
    EXPECT_EQ(Host::Selected(unseen), scope == 2 ? shown : std::set<int>{});
  }
}

TEST(FaceFeatureSelect, IslandScopes)
{
  MeshShape shape = Strip(500);
  Append(shape, Strip(4), {0, 10, 0});
  const std::set<int> small{500, 501, 502, 503};
  for (const int scope : {0, 1, 2, 3}) {
    SCOPED_TRACE(scope);
    Host host;
    twTriMesh* plain = host.Add(1, shape);
    twTriMesh* chosen = host.Add(2, shape);
    twTriMesh* unseen = host.Add(3, shape);
    host.Meshes()->SelectObject(2, false);
    unseen->SetVisible(false, false);
    // One percent of 504 faces is just over 5, so the strip of four is small. Scope 3 selects
    // nothing on any mesh.
    EXPECT_TRUE(host.Select(46, 0, scope, 0, 3));
    EXPECT_EQ(Host::Selected(plain), scope == 0 ? small : std::set<int>{});
    EXPECT_EQ(Host::Selected(chosen), scope <= 1 ? small : std::set<int>{});
    EXPECT_EQ(Host::Selected(unseen), scope == 2 ? small : std::set<int>{});
  }
}

TEST(FaceFeatureSelect, SharpScopeOtherThanZeroMeansTheNamedMesh)
{
  Host host;
  twTriMesh* first = host.Add(1, NamedTriangles());
  twTriMesh* second = host.Add(2, NamedTriangles());
  // Neither mesh is selected, so scope 1 cannot be going by the selection here: it acts on mesh 2,
  // the index in the record.
  EXPECT_TRUE(host.Select(11, 5.5f, 1, 0, 2));
  EXPECT_TRUE(Host::Selected(first).empty());
  EXPECT_EQ(Host::Selected(second), (std::set<int>{kSliver, kCollapsed}));
  // No mesh has index 9. The run succeeds and must not fall back to another mesh.
  EXPECT_TRUE(host.Select(11, 5.5f, 2, 0, 9));
  EXPECT_TRUE(Host::Selected(first).empty());
}

TEST(FaceFeatureSelect, HeightsFromTheBoxAndFromTheBulk)
{
  const MeshShape field = SpikedField();
  {
    // The box runs to the spike: 0.005 of it is z 0.5.
    Host host;
    twTriMesh* mesh = host.Add(1, field);
    EXPECT_TRUE(host.Select(49, 0.005f));
    // Heights are x / 40, so columns 0 to 19 are below 0.5 and column 20, at exactly 0.5, is not.
    // One low corner is enough to select a face.
    EXPECT_EQ(Host::Selected(mesh), FacesAround(field, [&](int v) { return field.points[v].z < 0.5f; }));
  }
  {
    // The bands of 100 / 128: the bulk's lowest band key is 0, its highest
    // 2 * 100 / 128; the lone spike's band holds one vertex, not above the
    // limit of one.
    Host host;
    twTriMesh* mesh = host.Add(1, field);
    host.Meshes()->SelectObject(1, false);
    EXPECT_TRUE(host.Select(50, 0.5f));
    // Half of the way from 0 to 2 * 100 / 128 is 0.78125: column 31 (0.775) is below it, column 32
    // (0.8) is not. Measured on the full box, half would be z 50 and select nearly every face.
    const float h = 100.0f / 128.0f;
    EXPECT_EQ(Host::Selected(mesh), FacesAround(field, [&](int v) { return field.points[v].z < h; }));
  }
  {
    // A flat mesh: its one height, and nothing lies strictly below it.
    Host host;
    twTriMesh* mesh = host.Add(1, MeshShapes::Grid(1));
    host.Meshes()->SelectObject(1, false);
    EXPECT_TRUE(host.Select(50, 0.5f));
    EXPECT_TRUE(Host::Selected(mesh).empty());
  }
}

TEST(FaceFeatureSelect, EachMeshFindsItsOwnBulkHeight)
{
  // The second mesh lies far above the first; each gets its own height.
  MeshShape low = SpikedField();
  MeshShape high = SpikedField();
  for (auto& p : high.points)
    p.z += 1000.0f;
  Host host;
  twTriMesh* first = host.Add(1, low);
  twTriMesh* second = host.Add(2, high);
  host.Meshes()->SelectObject(1, false);
  host.Meshes()->SelectObject(2, false);
  // A height carried over from the first mesh, about 0.78, would leave the second without any
  // selected face, since its points start at z 1000.
  EXPECT_TRUE(host.Select(50, 0.5f));
  const float h = 100.0f / 128.0f;
  EXPECT_EQ(Host::Selected(first), FacesAround(low, [&](int v) { return low.points[v].z < h; }));
  EXPECT_EQ(Host::Selected(second), FacesAround(high, [&](int v) { return high.points[v].z < 1000.0f + h; }));
}

TEST(FaceFeatureSelect, WalksTheRecordsTargetKind)
{
  Host host;
  twTriMesh* mesh = host.Add(1, MeshShapes::Grid(2));
  // Mode 2 inverts, so it would select every face if the mesh were visited at all. The mesh is not
  // of this kind, and the last run shows the same mode selecting all 8 faces with the matching
  // one.
  for (const int mode : {2, 12, 20, 35, 46})
    EXPECT_TRUE(host.Select(mode, 1, 0, 0, 0, 0x1A000000)) << mode;
  EXPECT_TRUE(Host::Selected(mesh).empty());
  EXPECT_TRUE(host.Select(2, 1, 0, 0, 0, 0x12000000));
  EXPECT_EQ(Host::Selected(mesh).size(), 8u);
}

TEST(FaceFeatureSelect, BadInputChangesNothing)
{
  Host host;
  // Finding nothing to work on is not a failure: the run still returns true.
  EXPECT_TRUE(host.Select(46, 0)) << "no mesh";
  twTriMesh* empty = host.Meshes()->CreateMesh(1, 0x12000000, nullptr, nullptr);
  ASSERT_NE(empty, nullptr);
  // The mesh is made visible so that scope 0 does not pass over it for being hidden; what is
  // tested is a mesh without faces.
  empty->SetFlag0(true, false);
  empty->SetVisible(true, false);
  for (const int mode : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 15, 20, 33, 35, 38, 46, 48, 49, 50, 51})
    EXPECT_TRUE(host.Select(mode, 10)) << mode;
  EXPECT_TRUE(Host::Selected(empty).empty());

  twTriMesh* mesh = host.Add(2, NamedTriangles());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // No face may pass a NaN threshold, not even the collapsed one, which meets the sharp, blunt and
  // aspect tests at ordinary thresholds.
  for (const int mode : {8, 11, 12, 20, 33, 35, 49})
    EXPECT_TRUE(host.Select(mode, nan)) << mode;
  EXPECT_TRUE(Host::Selected(mesh).empty());

  // A record of another task is refused.
  twTaskData* other = host.NewRecord(0x2004);
  if (other) {
    // Only a record of the wrong type makes the run return false; unusable values in a proper
    // record do not.
    EXPECT_FALSE(host.Run(kTask, other));
    other->Release();
  }
}

}  // namespace FaceFeature

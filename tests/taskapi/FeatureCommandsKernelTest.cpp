// The face and edge feature selection commands on the real kernel with the
// real feature selection module: libtwTaskApi.so and libtwAppCore.so as a
// host links them, over a scratch plug-in root with twBasic, twKernel, the
// STL reader, twMesh (its mesh selection tool current) and twMeshSelection,
// one offscreen view.  The meshes come in
// as a host brings them, from STL files the tests write; the expected
// selections are worked out from the fixtures' own triples and positions.
// A selection changes no face: every run ends with the same triples and
// positions and a clean topology.  ctest runs every test in a process of
// its own, so each starts a fresh kernel with fresh default records.

#include "ApiHost.h"
#include "KernelCommandTest.h"
#include "MeshTopologyChecker.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twEdgeKey.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTaskDataMeshEdgeFeatureSelect.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kFaceTask = 0x2003;
constexpr int kEdgeTask = 0x2004;
constexpr int kMeshSelectionTool = 0x3000;
constexpr double kDegree = 0.017453292519943295;

using Faces = std::set<int>;

// ---------------------------------------------------------------------------
// Fixtures: positions and counter-clockwise triples (seen from +z).

struct Shape {
  std::vector<twVec3f> points;
  std::vector<std::array<int, 3>> faces;

  // A grid of nx x ny unit squares from `origin`, each split over its
  // diagonal (i, j)-(i + 1, j + 1) into the triangles (q0, q1, q2) and
  // (q0, q2, q3) of the square q0..q3; squares `keep` refuses are left
  // out.  Appended, vertices renumbered.
  void AddGrid(int nx, int ny, twVec3f origin, const std::function<bool(int, int)>& keep = nullptr)
  {
    const int base = static_cast<int>(points.size());
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
        points.emplace_back(origin.x + float(i), origin.y + float(j), origin.z);
    const auto v = [&](int i, int j) { return base + j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        if (keep && !keep(i, j))
          continue;
        faces.push_back({v(i, j), v(i + 1, j), v(i + 1, j + 1)});
        faces.push_back({v(i, j), v(i + 1, j + 1), v(i, j + 1)});
      }
  }

  int AddTriangle(twVec3f a, twVec3f b, twVec3f c)
  {
    const int base = static_cast<int>(points.size());
    points.insert(points.end(), {a, b, c});
    faces.push_back({base, base + 1, base + 2});
    return static_cast<int>(faces.size()) - 1;
  }

  // Facets in the order of the faces, positions exact as floats.
  std::string Stl() const
  {
    std::string text = "solid fixture\n";
    char line[160];
    for (const auto& f : faces) {
      text += "facet normal 0 0 0\nouter loop\n";
      for (const int v : f) {
        std::snprintf(line, sizeof line, "vertex %.9g %.9g %.9g\n", double(points[v].x), double(points[v].y),
                      double(points[v].z));
        text += line;
      }
      text += "endloop\nendfacet\n";
    }
    return text + "endsolid fixture\n";
  }

  // --- What the command descriptions ask for, worked out on the triples.

  Faces FacesAround(const std::set<int>& vertices) const
  {
    Faces out;
    for (int f = 0; f < int(faces.size()); ++f)
      for (const int v : faces[f])
        if (vertices.count(v)) {
          out.insert(f);
          break;
        }
    return out;
  }

  std::set<int> CornersOf(const Faces& chosen) const
  {
    std::set<int> out;
    for (const int f : chosen)
      out.insert(faces[f].begin(), faces[f].end());
    return out;
  }

  // The faces around the seed vertices grown by `rings` rings: each ring
  // takes in every vertex of the faces around the vertices so far.
  Faces Grown(std::set<int> seeds, int rings) const
  {
    for (int r = 0; r < rings; ++r)
      seeds = CornersOf(FacesAround(seeds));
    return FacesAround(seeds);
  }

  // The vertices on a boundary edge (an edge of one face only).
  std::set<int> RimVertices() const
  {
    std::map<std::pair<int, int>, int> uses;
    for (const auto& f : faces)
      for (int k = 0; k < 3; ++k)
        ++uses[std::minmax(f[k], f[(k + 1) % 3])];
    std::set<int> out;
    for (const auto& [edge, count] : uses)
      if (count == 1) {
        out.insert(edge.first);
        out.insert(edge.second);
      }
    return out;
  }

  std::set<int> VerticesWhere(const std::function<bool(int, const twVec3f&)>& pick) const
  {
    std::set<int> out;
    for (int v = 0; v < int(points.size()); ++v)
      if (pick(v, points[v]))
        out.insert(v);
    return out;
  }

  Faces FacesWhere(const std::function<bool(int)>& pick) const
  {
    Faces out;
    for (int f = 0; f < int(faces.size()); ++f)
      if (pick(f))
        out.insert(f);
    return out;
  }

  // The faces connected to `seed` through shared vertices.
  Faces PieceOf(int seed) const
  {
    Faces piece{seed};
    for (size_t before = 0; before != piece.size();) {
      before = piece.size();
      piece = FacesAround(CornersOf(piece));
    }
    return piece;
  }
};

// A 6 x 6 plate at the origin with a hole of one square at (1, 1) and one
// of 2 x 2 squares at (3..4, 3..4), and beside it a separate square of two
// faces.  Holes: the plate's outer rim (24 edges, the largest), the two
// inner holes and the square's rim.
struct Plate {
  static constexpr int kPlateFaces = 2 * (36 - 1 - 4);
  Shape shape;
  int plateVertices = 0;
  Plate()
  {
    shape.AddGrid(6, 6, {0, 0, 0}, [](int i, int j) {
      const bool small = i == 1 && j == 1;
      const bool large = (i == 3 || i == 4) && (j == 3 || j == 4);
      return !small && !large;
    });
    plateVertices = static_cast<int>(shape.points.size());
    shape.AddGrid(1, 1, {10, 0, 0});
  }
  // The first triangle of the square (i, j) of the plate, as AddGrid wrote it.
  int FaceAt(float x, float y) const
  {
    for (int f = 0; f < kPlateFaces; ++f) {
      const twVec3f& a = shape.points[shape.faces[f][0]];
      if (a.x == x && a.y == y)
        return f;
    }
    return -1;
  }
  std::set<int> OuterRim() const
  {
    return shape.VerticesWhere([this](int v, const twVec3f& p) {
      return v < plateVertices && (p.x == 0 || p.x == 6 || p.y == 0 || p.y == 6);
    });
  }
};

// Four separate triangles: equilateral (60, 60, 60), a 5 degree sliver
// (5, 87.5, 87.5), a blunt one (150, 15, 15) and a 10 x 1 right triangle
// (90, 84.3, 5.7; its long sides 10 and 10.05).  Longest other edge: the
// sliver's 4.
struct Triangles {
  Shape shape;
  int equilateral, sliver, blunt, along;
  Triangles()
  {
    const auto polar = [](float x, double degrees, double r) {
      return twVec3f(x + float(r * std::cos(degrees * kDegree)), float(r * std::sin(degrees * kDegree)), 0.0f);
    };
    equilateral = shape.AddTriangle({0, 0, 0}, {1, 0, 0}, {0.5f, float(std::sqrt(3.0) / 2), 0});
    sliver = shape.AddTriangle({10, 0, 0}, polar(10, -2.5, 4), polar(10, 2.5, 4));
    blunt = shape.AddTriangle({20, 0, 0}, polar(20, 15, 2), polar(20, 165, 2));
    along = shape.AddTriangle({30, 0, 0}, {40, 0, 0}, {30, 1, 0});
  }
};

// A 6 x 3 grid folded along x = 3: the columns beyond rise at 60 degrees,
// so the edges on the fold line carry a 60 degree crease and every other
// interior edge none.
struct Crease {
  Shape shape;
  std::set<int> fold;
  Crease()
  {
    shape.AddGrid(6, 3, {0, 0, 0});
    for (int v = 0; v < int(shape.points.size()); ++v) {
      twVec3f& p = shape.points[v];
      if (p.x == 3)
        fold.insert(v);
      if (p.x > 3) {
        const float run = p.x - 3;
        p.x = 3 + run * 0.5f;
        p.z = run * float(std::sqrt(3.0) / 2);
      }
    }
  }
  // The faces with an edge on the fold line.
  Faces OnFold() const
  {
    return shape.FacesWhere([this](int f) {
      int on = 0;
      for (const int v : shape.faces[f])
        on += int(fold.count(v));
      return on >= 2;
    });
  }
};

// A body of 30 x 30 squares (1800 faces), a piece of 3 x 3 squares (18
// faces) and a strip of 10 x 1 squares (20 faces): 1838 faces, so pieces
// under 18.38 faces are small islands; the strip is not.
struct Floaters {
  Shape shape;
  Faces body, small, strip;
  Floaters()
  {
    shape.AddGrid(30, 30, {0, 0, 0});
    body = shape.FacesWhere([](int) { return true; });
    shape.AddGrid(3, 3, {40, 0, 0});
    small = shape.FacesWhere([this](int f) { return f >= int(body.size()); });
    shape.AddGrid(10, 1, {0, 40, 0});
    strip = shape.FacesWhere([this](int f) { return f >= int(body.size() + small.size()); });
  }
};

// ---------------------------------------------------------------------------
// The host: the real modules, a mesh per imported fixture.

class FeatureCommandsKernelTest : public KernelCommandTest {
protected:
  FeatureCommandsKernelTest()
      : KernelCommandTest({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                           {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                           {TW_STL_PLUGIN, "FileIO/twStlFileIO.so"},
                           {TW_MESH_PLUGIN, "Plugins/twMesh.so"},
                           {TW_MESH_SELECTION_PLUGIN, "Plugins/twMeshSelection.so"}},
                          160, 120)
  {
  }

  void SetUp() override
  {
    KernelCommandTest::SetUp();
    twDataBaseMgr* database = app_->GetDataBaseMgr();
    ASSERT_NE(database, nullptr);
    meshes_ = database->GetSurfaceMgr();
    ASSERT_NE(meshes_, nullptr);
    faceDefaults_ = dynamic_cast<twTaskDataMeshFaceFeatureSelect*>(twApi_GetDefaultTaskData(kFaceTask));
    edgeDefaults_ = dynamic_cast<twTaskDataMeshEdgeFeatureSelect*>(twApi_GetDefaultTaskData(kEdgeTask));
    ASSERT_NE(faceDefaults_, nullptr) << "twMeshSelection registers the face feature selection";
    ASSERT_NE(edgeDefaults_, nullptr) << "twMeshSelection registers the edge feature selection";
    // The current tool hands every request on with its own object kind as
    // the record's target: a host selects faces with the mesh selection
    // tool current, as the desktop program does.
    ASSERT_TRUE(twApi_SetTool(kMeshSelectionTool) == 1 || twApi_GetCurrentToolID() == kMeshSelectionTool);
  }

  // A mesh brought in from the fixture's STL file.  Face k is facet k; the
  // fixture's vertex v is mesh vertex vertex_[mesh][v].
  twTriMesh* Import(const std::string& name, const Shape& shape)
  {
    std::set<int> before;
    int index = -1;
    for (bool more = meshes_->GetFirstObjectIndex(&index); more; more = meshes_->GetNextObjectIndex(&index))
      before.insert(index);
    if (!ImportText((name + ".stl").c_str(), shape.Stl())) {
      ADD_FAILURE() << name << " was not imported";
      return nullptr;
    }
    twTriMesh* mesh = nullptr;
    for (bool more = meshes_->GetFirstObjectIndex(&index); more; more = meshes_->GetNextObjectIndex(&index))
      if (!before.count(index))
        mesh = meshes_->GetMesh(index);
    if (!mesh) {
      ADD_FAILURE() << name << " made no mesh";
      return nullptr;
    }
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twTriSet* faces = mesh->GetTriSet();
    EXPECT_EQ(faces->GetNumLiveElements(), int(shape.faces.size())) << name;
    std::map<std::tuple<float, float, float>, int> byPosition;
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      if (vertices->IsElementUsed(v)) {
        const twVec3f* p = vertices->GetPoint(v);
        byPosition[{p->x, p->y, p->z}] = v;
      }
    std::vector<int>& toMesh = vertex_[mesh];
    toMesh.assign(shape.points.size(), -1);
    for (int v = 0; v < int(shape.points.size()); ++v) {
      const auto it = byPosition.find({shape.points[v].x, shape.points[v].y, shape.points[v].z});
      if (it != byPosition.end())
        toMesh[v] = it->second;
    }
    for (int f = 0; f < int(shape.faces.size()); ++f) {
      std::set<int> want, have;
      for (const int v : shape.faces[f])
        want.insert(toMesh[v]);
      if (const int* t = faces->GetFaceVertices(f))
        have = {t[0], t[1], t[2]};
      EXPECT_EQ(have, want) << name << ": face " << f << " is not facet " << f;
    }
    EXPECT_TRUE(CheckTopology(*mesh)) << name << " as imported";
    return mesh;
  }

  int Vertex(twTriMesh* mesh, int fixtureVertex) { return vertex_[mesh][fixtureVertex]; }

  static Faces Selected(twTriMesh* mesh)
  {
    const twElementSet* s = mesh->GetTriSet()->GetSelectedElements();
    return s ? Faces(s->begin(), s->end()) : Faces{};
  }

  static void SelectOnly(twTriMesh* mesh, const Faces& faces)
  {
    mesh->GetTriSet()->ClearElementSelection();
    for (const int f : faces)
      mesh->GetTriSet()->SelectElement(f, false);
  }

  // What a selection must leave as it was: the live faces' triples and the
  // live vertices' positions.
  struct Geometry {
    std::map<int, std::array<int, 3>> triples;
    std::map<int, std::array<float, 3>> positions;
    bool operator==(const Geometry&) const = default;
  };

  static Geometry GeometryOf(twTriMesh* mesh)
  {
    Geometry g;
    twTriSet* faces = mesh->GetTriSet();
    for (int f = 0; f < faces->GetNumElements(); ++f)
      if (faces->IsElementUsed(f)) {
        const int* t = faces->GetFaceVertices(f);
        g.triples[f] = {t[0], t[1], t[2]};
      }
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      if (vertices->IsElementUsed(v)) {
        const twVec3f* p = vertices->GetPoint(v);
        g.positions[v] = {p->x, p->y, p->z};
      }
    return g;
  }

  // One command as a host calls it: the options (each setter answering
  // true and running nothing), then the run, on a mesh whose face
  // selection is `seeds`; the run answers true and leaves `expected`
  // selected, the faces as they were.
  struct FaceRow {
    const char* what;
    std::function<bool()> options;  // null: none
    std::function<bool()> run;
    Faces seeds;
    Faces expected;
    std::function<void(twTriSet&)> prepare = nullptr;  // e.g. hides a face; undone by the row
  };

  void CheckFaceRows(twTriMesh* mesh, const std::vector<FaceRow>& rows)
  {
    ASSERT_NE(mesh, nullptr);
    twTriSet* faces = mesh->GetTriSet();
    const Geometry geometry = GeometryOf(mesh);
    for (const FaceRow& row : rows) {
      SCOPED_TRACE(row.what);
      SelectOnly(mesh, row.seeds);
      if (row.prepare)
        row.prepare(*faces);
      if (row.options) {
        EXPECT_TRUE(row.options());
        EXPECT_EQ(Selected(mesh), row.seeds) << "an option runs nothing";
      }
      EXPECT_TRUE(row.run());
      EXPECT_EQ(Selected(mesh), row.expected);
      EXPECT_TRUE(GeometryOf(mesh) == geometry) << "a selection changed the faces";
      EXPECT_TRUE(CheckTopology(*mesh));
      if (row.prepare)
        for (int f = 0; f < faces->GetNumElements(); ++f)
          if (faces->IsElementUsed(f))
            faces->SetElementHidden(f, false);
    }
  }

  twSurfaceMgr* meshes_ = nullptr;
  twTaskDataMeshFaceFeatureSelect* faceDefaults_ = nullptr;
  twTaskDataMeshEdgeFeatureSelect* edgeDefaults_ = nullptr;
  std::map<twTriMesh*, std::vector<int>> vertex_;
};

Faces Minus(Faces a, const Faces& b)
{
  for (const int f : b)
    a.erase(f);
  return a;
}

template <class Set>
Set Plus(Set a, const Set& b)
{
  a.insert(b.begin(), b.end());
  return a;
}

// ---------------------------------------------------------------------------
// Face feature selection (0x2003)

// Growing, flooding, holes, inversion and clearing on the plate: the
// commands with their own records and the options that the default record
// keeps for doSelectFaceByFeature.  The ring counts and the hole seeds are
// counted on the fixture's triples.
TEST_F(FeatureCommandsKernelTest, SeedFillsHolesInversionAndClearingSelectWhatTheCommandsSay)
{
  const Plate plate;
  const Shape& s = plate.shape;
  twTriMesh* mesh = Import("plate", s);
  ASSERT_NE(mesh, nullptr);

  const int seed = plate.FaceAt(0, 3);
  const int far = plate.FaceAt(5, 0);
  ASSERT_GE(seed, 0);
  ASSERT_GE(far, 0);
  const Faces all = s.FacesWhere([](int) { return true; });
  const Faces plateFaces = s.PieceOf(seed);
  ASSERT_EQ(plateFaces.size(), size_t(Plate::kPlateFaces));
  const std::set<int> seedCorners = s.CornersOf({seed});
  const std::set<int> rims = s.RimVertices();
  const std::set<int> outer = plate.OuterRim();
  const Faces ears = s.FacesWhere([&](int f) {
    return std::all_of(s.faces[f].begin(), s.faces[f].end(), [&](int v) { return rims.count(v) > 0; });
  });
  // The fixture shows what it is meant to: rings and holes differ.
  ASSERT_NE(s.Grown(seedCorners, 1), s.Grown(seedCorners, 0));
  ASSERT_NE(s.Grown(rims, 0), s.Grown(outer, 0));
  ASSERT_FALSE(ears.empty());
  const int hidden = plate.FaceAt(4, 5);
  ASSERT_GE(hidden, 0);
  const auto hide = [hidden](twTriSet& faces) { faces.SetElementHidden(hidden, true); };

  const std::vector<FaceRow> rows = {
      // Seed fills from the selection: one ring of faces around its
      // vertices, n more rings, the whole piece.
      {"doSeedFillOne", nullptr, doSeedFillOne, {seed}, s.Grown(seedCorners, 0)},
      {"doSeedFillRing 2", nullptr, [] { return doSeedFillRing(2); }, {seed}, s.Grown(seedCorners, 2)},
      {"doSeedFillRing 0", nullptr, [] { return doSeedFillRing(0); }, {seed}, s.Grown(seedCorners, 0)},
      {"doSeedFillRing from two faces", nullptr, [] { return doSeedFillRing(1); }, {seed, far},
       s.Grown(s.CornersOf({seed, far}), 1)},
      {"doSeedFillAll", nullptr, doSeedFillAll, {seed}, plateFaces},
      {"doSeedFillAll floods past a hidden face without selecting it", nullptr, doSeedFillAll, {seed},
       Minus(plateFaces, {hidden}), hide},
      {"doSeedFillOne with nothing selected", nullptr, doSeedFillOne, {}, {}},
      // From the holes: every rim (the plate's outer one, its two holes, the
      // square's), or the largest only, with the default record's rings.
      {"doSeedFillFromHoleRing 0", nullptr, [] { return doSeedFillFromHoleRing(0); }, {}, s.Grown(rims, 0)},
      {"doSeedFillFromHoleRing 1 adds to the selection", nullptr, [] { return doSeedFillFromHoleRing(1); }, {seed},
       Plus(Faces{seed}, s.Grown(rims, 1))},
      {"doSeedFillFromLargestHole", [] { return doSetFaceByFeatureThreshold(0.0f); }, doSeedFillFromLargestHole, {},
       s.Grown(outer, 0)},
      {"doSeedFillFromLargestHole takes the default's rings", [] { return doSetFaceFeatureThreshold(1.0f); },
       doSeedFillFromLargestHole, {}, s.Grown(outer, 1)},
      // Inverse and clear, on both pieces.
      {"doInverseSelectFace", nullptr, doInverseSelectFace, {seed, far}, Minus(all, {seed, far})},
      {"doInverseSelectFace of nothing", nullptr, doInverseSelectFace, {}, all},
      {"doClearFaceSelection", nullptr, doClearFaceSelection, {seed, far, 63}, {}},
      // The options, then doSelectFaceByFeature with what they stored.
      {"seed fill, threshold 2",
       [] { return doSetFaceByFeatureSeedFill() && doSetFaceFeatureThreshold(2.0f); }, doSelectFaceByFeature, {seed},
       s.Grown(seedCorners, 2)},
      {"seed fill all", doSetFaceByFeatureSeedFillAll, doSelectFaceByFeature, {far}, plateFaces},
      {"seed fill from holes, threshold 0",
       [] { return doSetFaceByFeatureSeedFillFromHole() && doSetFaceByFeatureThreshold(0.0f); },
       doSelectFaceByFeature, {}, s.Grown(rims, 0)},
      {"seed fill from the largest hole, threshold 1",
       [] { return doSetFaceByFeatureSeedFillFromLargestHole() && doSetFaceByFeatureThreshold(1.0f); },
       doSelectFaceByFeature, {}, s.Grown(outer, 1)},
      {"ears on holes", doSetFaceByFeatureEarOnHole, doSelectFaceByFeature, {}, ears},
      {"inverse", doSetFaceByFeatureInverse, doSelectFaceByFeature, {seed}, Minus(all, {seed})},
      // The default record keeps the feature for the next run.
      {"inverse again", nullptr, doSelectFaceByFeature, {far}, Minus(all, {far})},
  };
  CheckFaceRows(mesh, rows);
}

// Angles and edge lengths on separate triangles: thresholds in degrees
// (a radian reading would take every face) and lengths in model units,
// strict comparisons, by the commands and by the options.
TEST_F(FeatureCommandsKernelTest, ShapeThresholdsSelectTheTrianglesPastThem)
{
  const Triangles t;
  twTriMesh* mesh = Import("triangles", t.shape);
  ASSERT_NE(mesh, nullptr);
  const std::vector<FaceRow> rows = {
      {"sharpest angle below 10", nullptr, [] { return doSelectFaceBySharpestAngleLessThan(10.0f); }, {},
       {t.sliver, t.along}},
      {"sharpest angle below 5.5", nullptr, [] { return doSelectFaceBySharpestAngleLessThan(5.5f); }, {}, {t.sliver}},
      {"sharpest angle below 1", nullptr, [] { return doSelectFaceBySharpestAngleLessThan(1.0f); }, {}, {}},
      {"sharpest angle adds to the selection", nullptr, [] { return doSelectFaceBySharpestAngleLessThan(5.5f); },
       {t.equilateral}, {t.equilateral, t.sliver}},
      {"blunt angle above 120", nullptr, [] { return doSelectFaceByBluntAngleGreaterThan(120.0f); }, {}, {t.blunt}},
      {"blunt angle above 89", nullptr, [] { return doSelectFaceByBluntAngleGreaterThan(89.0f); }, {},
       {t.blunt, t.along}},
      {"blunt angle above 60.5", nullptr, [] { return doSelectFaceByBluntAngleGreaterThan(60.5f); }, {},
       {t.sliver, t.blunt, t.along}},
      {"edge longer than 5", nullptr, [] { return doSelectFaceByEdgeLengthGreaterThan(5.0f); }, {}, {t.along}},
      {"edge longer than 3.5", nullptr, [] { return doSelectFaceByEdgeLengthGreaterThan(3.5f); }, {},
       {t.sliver, t.blunt, t.along}},
      {"edge longer than 10.1", nullptr, [] { return doSelectFaceByEdgeLengthGreaterThan(10.1f); }, {}, {}},
      {"option: sharp angle, threshold 10",
       [] { return doSetFaceByFeatureSharpAngleLessThan() && doSetFaceFeatureThreshold(10.0f); },
       doSelectFaceByFeature, {}, {t.sliver, t.along}},
      {"option: blunt angle, threshold 120",
       [] { return doSetFaceByFeatureBluntAngleGreaterThan() && doSetFaceByFeatureThreshold(120.0f); },
       doSelectFaceByFeature, {}, {t.blunt}},
      {"option: edge length, threshold 5",
       [] { return doSetFaceByFeatureEdgeLengthGreaterThan() && doSetFaceFeatureThreshold(5.0f); },
       doSelectFaceByFeature, {}, {t.along}},
      // A command's own feature and threshold leave the default's alone:
      // edge length 5 still, where 1 would take three faces.
      {"the default keeps its feature and threshold", nullptr,
       [] { return doSelectFaceBySharpestAngleLessThan(1.0f) && doSelectFaceByFeature(); }, {}, {t.along}},
  };
  CheckFaceRows(mesh, rows);
  EXPECT_EQ(faceDefaults_->selectionMode, 35);
  EXPECT_EQ(faceDefaults_->threshold, 5.0f);
}

// The edge angle: both faces of each interior edge whose dihedral angle is
// above the threshold; the fold carries 60 degrees, flat edges none.
TEST_F(FeatureCommandsKernelTest, EdgeAngleSelectsBothSidesOfTheCrease)
{
  const Crease crease;
  twTriMesh* mesh = Import("crease", crease.shape);
  ASSERT_NE(mesh, nullptr);
  const Faces fold = crease.OnFold();
  ASSERT_EQ(fold.size(), 6u) << "one triangle on each side of the three fold edges";
  const std::vector<FaceRow> rows = {
      {"edge angle above 30", nullptr, [] { return doSelectFaceByEdgeAngleGreaterThan(30.0f); }, {}, fold},
      {"edge angle above 59", nullptr, [] { return doSelectFaceByEdgeAngleGreaterThan(59.0f); }, {}, fold},
      {"edge angle above 61", nullptr, [] { return doSelectFaceByEdgeAngleGreaterThan(61.0f); }, {}, {}},
      {"option: dihedral angle, threshold 30",
       [] { return doSetFaceByFeatureDihedralAngleGreaterThan() && doSetFaceFeatureThreshold(30.0f); },
       doSelectFaceByFeature, {}, fold},
  };
  CheckFaceRows(mesh, rows);
}

// Small islands: pieces under 1 % of the mesh's faces.  The 18-face piece
// is under 18.38, the 20-face strip is not; the selection is added to.
TEST_F(FeatureCommandsKernelTest, FloatersAreThePiecesUnderOnePercentOfTheFaces)
{
  const Floaters f;
  twTriMesh* mesh = Import("floaters", f.shape);
  ASSERT_NE(mesh, nullptr);
  const int inBody = *f.body.begin();
  const std::vector<FaceRow> rows = {
      {"doSelectFaceByFloater", nullptr, doSelectFaceByFloater, {}, f.small},
      {"doSelectFaceByFloater adds to the selection", nullptr, doSelectFaceByFloater, {inBody},
       Plus(Faces{inBody}, f.small)},
      // The threshold is no part of the rule.
      {"option: small island",
       [] { return doSetFaceByFeatureSmallIsland() && doSetFaceFeatureThreshold(50.0f); }, doSelectFaceByFeature, {},
       f.small},
  };
  CheckFaceRows(mesh, rows);
}

// The commands walk every visible mesh (scope 0 of the records they make),
// each mesh by its own counts: the plate's two-face square is 3 % of its
// faces and stays.  Clear and inverse reach both meshes; a hidden mesh is
// left alone.
TEST_F(FeatureCommandsKernelTest, TheCommandsReachEveryVisibleMeshByItsOwnCounts)
{
  const Floaters f;
  const Plate plate;
  twTriMesh* floaters = Import("floaters", f.shape);
  twTriMesh* plates = Import("plate", plate.shape);
  ASSERT_NE(floaters, nullptr);
  ASSERT_NE(plates, nullptr);
  const Geometry before[2] = {GeometryOf(floaters), GeometryOf(plates)};

  ASSERT_TRUE(doSelectFaceByFloater());
  EXPECT_EQ(Selected(floaters), f.small);
  EXPECT_EQ(Selected(plates), Faces{});

  ASSERT_TRUE(doInverseSelectFace());
  EXPECT_EQ(Selected(floaters), Plus(f.body, f.strip));
  EXPECT_EQ(Selected(plates).size(), plate.shape.faces.size());

  ASSERT_TRUE(doClearFaceSelection());
  EXPECT_EQ(Selected(floaters), Faces{});
  EXPECT_EQ(Selected(plates), Faces{});

  plates->SetVisible(false, false);
  plates->GetTriSet()->SelectElement(0, false);
  ASSERT_TRUE(doInverseSelectFace());
  ASSERT_TRUE(doSeedFillAll());
  EXPECT_EQ(Selected(floaters).size(), f.shape.faces.size());
  EXPECT_EQ(Selected(plates), Faces{0}) << "a hidden mesh is no part of the walk";
  ASSERT_TRUE(doClearFaceSelection());
  EXPECT_EQ(Selected(plates), Faces{0});
  EXPECT_EQ(Selected(floaters), Faces{});

  EXPECT_TRUE(GeometryOf(floaters) == before[0]);
  EXPECT_TRUE(GeometryOf(plates) == before[1]);
  EXPECT_TRUE(CheckTopology(*floaters));
  EXPECT_TRUE(CheckTopology(*plates));
}

// ---------------------------------------------------------------------------
// Edge feature selection (0x2004)

// Edges as unordered pairs of fixture vertices.
using Edges = std::set<std::pair<int, int>>;

// A 4 x 4 grid of quads, each the two triangles of one square paired.
class EdgeCommandsKernelTest : public FeatureCommandsKernelTest {
protected:
  static constexpr int kN = 4;
  static int V(int i, int j) { return j * (kN + 1) + i; }

  twTriMesh* ImportQuads(const std::string& name, twVec3f origin)
  {
    Shape grid;
    grid.AddGrid(kN, kN, origin);
    twTriMesh* mesh = Import(name, grid);
    if (!mesh)
      return nullptr;
    for (int f = 0; f + 1 < int(grid.faces.size()); f += 2)
      EXPECT_TRUE(mesh->MakeQuad(f, f + 1)) << name << ": quad " << f / 2;
    EXPECT_TRUE(CheckTopology(*mesh)) << name << " paired";
    return mesh;
  }

  void SelectEdges(twTriMesh* mesh, const Edges& edges)
  {
    mesh->ClearSelectedEdges();
    for (const auto& [a, b] : edges)
      mesh->AddSelectedEdge(Vertex(mesh, a), Vertex(mesh, b));
  }

  // The selected edges in fixture vertices, unordered.
  Edges SelectedEdges(twTriMesh* mesh)
  {
    std::map<int, int> fixture;
    for (int v = 0; v < int(vertex_[mesh].size()); ++v)
      fixture[vertex_[mesh][v]] = v;
    std::set<twEdgeKey> raw;
    mesh->GetSelectedEdges(raw);
    Edges out;
    for (const twEdgeKey& e : raw) {
      const int a = fixture.count(e.lo) ? fixture[e.lo] : -1 - e.lo;
      const int b = fixture.count(e.hi) ? fixture[e.hi] : -1 - e.hi;
      out.insert(std::minmax(a, b));
    }
    return out;
  }

  static Edges Row(int j)
  {
    Edges out;
    for (int i = 0; i < kN; ++i)
      out.insert(std::minmax(V(i, j), V(i + 1, j)));
    return out;
  }
  static Edges Column(int i)
  {
    Edges out;
    for (int j = 0; j < kN; ++j)
      out.insert(std::minmax(V(i, j), V(i, j + 1)));
    return out;
  }
  // The ring of a horizontal edge of column i: one per row of vertices.
  static Edges RingAcross(int i)
  {
    Edges out;
    for (int j = 0; j <= kN; ++j)
      out.insert(std::minmax(V(i, j), V(i + 1, j)));
    return out;
  }
  // The ring of a vertical edge of row j: one per column of vertices.
  static Edges RingUp(int j)
  {
    Edges out;
    for (int i = 0; i <= kN; ++i)
      out.insert(std::minmax(V(i, j), V(i, j + 1)));
    return out;
  }
};

// doSelectEdgeByFeature runs the default record with the select action:
// the method and start edge are what a host or an edge tool left there
// (the module's own default, method 0, walks nothing).  Loops stop at the
// boundary, rings run across every quad.  doClearEdgeSelection clears every
// mesh's edges and only them; selecting after it selects again.
TEST_F(EdgeCommandsKernelTest, EdgeCommandsWalkTheQuadsByTheDefaultRecord)
{
  twTriMesh* mesh = ImportQuads("quads", {0, 0, 0});
  twTriMesh* other = ImportQuads("other", {10, 0, 0});
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(other, nullptr);
  const Geometry geometry[2] = {GeometryOf(mesh), GeometryOf(other)};
  const std::pair<int, int> start = std::minmax(V(1, 2), V(2, 2));
  const std::pair<int, int> otherStart = std::minmax(V(2, 1), V(2, 2));
  const int meshIndex = mesh->GetIndex();
  const int s0 = Vertex(mesh, V(1, 2)), s1 = Vertex(mesh, V(2, 2));

  struct EdgeRow {
    const char* what;
    std::function<void(twTaskDataMeshEdgeFeatureSelect&)> defaults;  // what a host left there; null: nothing
    std::function<bool()> run;
    Edges seeds;
    Edges expected;
    Edges otherExpected;  // from otherStart
  };
  const std::vector<EdgeRow> rows = {
      {"the module's default method walks nothing", nullptr, doSelectEdgeByFeature, {start}, {start}, {otherStart}},
      {"loops from the selection (3)", [](auto& r) { r.method = 3; }, doSelectEdgeByFeature, {start}, Row(2),
       Column(2)},
      {"loops from two edges (3)", [](auto& r) { r.method = 3; }, doSelectEdgeByFeature,
       {start, std::minmax(V(3, 0), V(3, 1))}, Plus(Row(2), Column(3)), Column(2)},
      {"rings from the selection (2)", [](auto& r) { r.method = 2; }, doSelectEdgeByFeature, {start}, RingAcross(1),
       RingUp(1)},
      {"rings from a boundary edge (4)", [](auto& r) { r.method = 4; }, doSelectEdgeByFeature,
       {std::minmax(V(0, 0), V(0, 1))}, RingUp(0), RingUp(1)},
      {"loops limited by the default steps (5)", [](auto& r) { r.method = 5; }, doSelectEdgeByFeature, {start},
       {start}, {otherStart}},
      {"the loop through the start edge of one mesh (7)",
       [=](auto& r) {
         r.method = 7;
         r.meshIndex = meshIndex;
         r.startV0 = s0;
         r.startV1 = s1;
       },
       doSelectEdgeByFeature, {}, Row(2), {otherStart}},
      {"clear", nullptr, doClearEdgeSelection, {start, std::minmax(V(0, 0), V(1, 0))}, {}, {}},
      {"select after a clear", [](auto& r) { r.method = 3; }, doSelectEdgeByFeature, {start}, Row(2), Column(2)},
      {"clear again", nullptr, doClearEdgeSelection, {start}, {}, {}},
  };

  // Two faces selected; the face set takes their quad partners with them.
  SelectOnly(mesh, {3, 7});
  const Faces faceSelection = Selected(mesh);
  ASSERT_EQ(faceSelection, Faces({2, 3, 6, 7}));
  for (const EdgeRow& row : rows) {
    SCOPED_TRACE(row.what);
    SelectEdges(mesh, row.seeds);
    SelectEdges(other, {otherStart});
    if (row.defaults)
      row.defaults(*edgeDefaults_);
    EXPECT_TRUE(row.run());
    EXPECT_EQ(SelectedEdges(mesh), row.expected);
    EXPECT_EQ(SelectedEdges(other), row.otherExpected);
    EXPECT_EQ(edgeDefaults_->targetKind, 0x12000000);
    EXPECT_EQ(Selected(mesh), faceSelection) << "the face selection stays";
    EXPECT_TRUE(GeometryOf(mesh) == geometry[0]);
    EXPECT_TRUE(GeometryOf(other) == geometry[1]);
    EXPECT_TRUE(CheckTopology(*mesh));
    EXPECT_TRUE(CheckTopology(*other));
  }
  EXPECT_EQ(edgeDefaults_->opCode, 4) << "the clear stays in the default record";
}

}  // namespace

// Triangulation of scan grids: cells split along the shorter diagonal,
// cells with a missing corner, open and wrapped columns, orientation, the
// face filter, and the grids that must leave the mesh alone.

#include "GeomTestSupport.h"
#include "MeshFixture.h"
#include "MeshTopologyChecker.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"
#include "twTriangle3f.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Triple = std::array<int, 3>;
using Pair = std::pair<int, int>;

// Builds small scan grids by hand, triangulates them and compares the faces, quad links and
// topology with literal lists. A Scan describes the points and their raster places; MakeScan turns
// it into a mesh without faces and AddGrid writes the grid data; the tests then call
// TriangulateRangeGrid and read the outcome through Faces, QuadPairs and UnlinkedFaces. Point k of
// a scan becomes vertex k, which is what lets the expected triples be written as plain numbers.
// The tables cover the splitting of cells, the filter and the grids that are refused, and separate
// tests check orientation, the closing of a tube and the replacement of old faces.
constexpr int kColumnLow = 39;
// Both attributes hold a vertex's raster place in one 32-bit value. They differ in which half is
// which: 39 keeps the column in the low 16 bits, 40 the row.
constexpr int kRowLow = 40;
constexpr int kQuadLinks = twTriSetImpl::kQuadLinks;

// Column and row each have to fit into 16 bits, 0 to 65535, because AddGrid packs the two into one
// value.
struct ScanPoint {
  int column, row;
  twVec3f position;
};

// A scan as a reader leaves it: vertices with raster places, the row length
// and the grid mode.  Vertices listed in `missing` are deleted afterwards,
// so every other vertex keeps its id.
struct Scan {
  std::vector<ScanPoint> points;
  // The number of columns in the raster, which may exceed the columns that actually hold points.
  // Columns have to be below it.
  int rowLength = 0;
  // Mode 0 is an open grid and mode 2 joins the last column to column 0. The modes 1 and -1 are
  // not triangulated.
  int mode = 0;
  std::vector<int> missing;
  bool rowLowPlaces = false;  // attribute 40 instead of 39
};

// columns x rows points at (column, row, 0), id = row x columns + column.
Scan Raster(int columns, int rows)
{
  Scan scan;
  scan.rowLength = columns;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      scan.points.push_back({column, row, twVec3f(float(column), float(row), 0.0f)});
  return scan;
}

// One cell with free corner positions. The first digit of a name is the column, the second the
// row, and the vertex ids are 0 to 3 in the order of the parameters.
Scan Cell(const twVec3f& p00, const twVec3f& p10, const twVec3f& p01, const twVec3f& p11)
{
  Scan scan = Raster(2, 2);
  scan.points[0].position = p00;
  scan.points[1].position = p10;
  scan.points[2].position = p01;
  scan.points[3].position = p11;
  return scan;
}

// A square tube: column c on the square (1, 0), (0, 1), (-1, 0), (0, -1)
// in x-z, row r at height r; id = row x 4 + column.
Scan Tube(int rows, int mode)
{
  // Neighbouring columns are sqrt(2) apart and so are columns 3 and 0, so the cell that closes the
  // tube has the same shape as the others.
  const float x[4] = {1, 0, -1, 0}, z[4] = {0, 1, 0, -1};
  Scan scan;
  scan.rowLength = 4;
  scan.mode = mode;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < 4; ++column)
      scan.points.push_back({column, row, twVec3f(x[column], float(row), z[column])});
  return scan;
}

// Writes the places first and deletes afterwards, so a missing vertex leaves a gap in the
// numbering and the others keep their ids.
void AddGrid(twTriMeshImpl& mesh, const Scan& scan)
{
  twPointSet* vertices = mesh.VertexSet();
  const int id = scan.rowLowPlaces ? kRowLow : kColumnLow;
  vertices->CreateAttribute(id);
  for (size_t k = 0; k < scan.points.size(); ++k) {
    const ScanPoint& p = scan.points[k];
    // Column 2 in row 1 becomes 0x00010002 for attribute 39 and 0x00020001 for attribute 40. The
    // shift is done unsigned because row 65535 reaches the top bit, and the stored long then
    // simply carries that bit pattern.
    const uint32_t place = scan.rowLowPlaces ? uint32_t(p.column) << 16 | uint32_t(p.row)
                                             : uint32_t(p.row) << 16 | uint32_t(p.column);
    vertices->SetValueLong(id, int(k), int32_t(place));
  }
  for (int v : scan.missing)
    vertices->DeleteElement(v);
  vertices->SetGridKind(scan.mode);
  vertices->SetGridColumns(scan.rowLength);
}

std::unique_ptr<twTriMeshImpl> MakeScan(MeshKernel& kernel, const Scan& scan, bool quads = true)
{
  MeshShape shape;
  for (const ScanPoint& p : scan.points)
    shape.points.push_back(p.position);
  auto mesh = kernel.Make(shape, MeshKernel::kNoTopology);
  AddGrid(*mesh, scan);
  // Quad links are written only where the face set already has the attribute, so a caller that
  // wants to check pairs must have it created before the triangulation.
  if (quads)
    mesh->FaceSet()->CreateAttribute(kQuadLinks);
  return mesh;
}

// Reads the triples in slot order with their corners as stored. A comparison therefore also checks
// the numbering of the faces and which corner comes first, not just the set of triangles.
std::vector<Triple> Faces(twTriMeshImpl& mesh)
{
  twTriSetImpl* faces = mesh.FaceSet();
  std::vector<Triple> out;
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f)) {
      const int* v = faces->GetFaceVertices(f);
      out.push_back({v[0], v[1], v[2]});
    }
  return out;
}

// (first, second) of every quad pair; a face linked one way only shows up
// as (face, -2).
std::vector<Pair> QuadPairs(twTriMeshImpl& mesh)
{
  twTriSetImpl* faces = mesh.FaceSet();
  std::vector<Pair> out;
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    bool first = false;
    // Starting from first triangles alone lists a pair once. Its second triangle is reached
    // through the link.
    if (!faces->IsElementUsed(f) || !faces->GetQuadInfo(f, &first) || !first)
      continue;
    const int second = faces->GetQuadLink(f);
    bool secondIsFirst = true;
    // The pair counts as whole when the second face is marked as second, the partner query agrees
    // and its link leads back. The mask removes the marker bit: 0x80000000 for the second face of
    // pair (0, 1) becomes 0.
    const bool back = faces->GetQuadInfo(second, &secondIsFirst) && !secondIsFirst &&
                      faces->GetQuadPartner(f) == second && (faces->GetQuadLink(second) & 0x0FFFFFFF) == f;
    out.emplace_back(f, back ? second : -2);
  }
  return out;
}

// Counts faces whose link is -1, the value for a triangle that belongs to no quad.
int UnlinkedFaces(twTriMeshImpl& mesh)
{
  twTriSetImpl* faces = mesh.FaceSet();
  int count = 0;
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f) && faces->GetQuadLink(f) == -1)
      ++count;
  return count;
}

class RangeGridTest : public ::testing::Test {
protected:
  MeshKernel kernel;
};

// --- Cells, corners, columns ------------------------------------------------------------------

struct GridCase {
  const char* name;
  Scan scan;
  bool reverse;
  std::vector<Triple> faces;
  std::vector<Pair> quads;
};

Scan WithMissing(Scan scan, std::vector<int> missing)
{
  scan.missing = std::move(missing);
  return scan;
}

// Sets the row length apart from the points, so that a raster can claim more columns than it
// fills.
Scan WithMode(Scan scan, int mode, int rowLength)
{
  scan.mode = mode;
  scan.rowLength = rowLength;
  return scan;
}

Scan WithRowLowPlaces(Scan scan)
{
  scan.rowLowPlaces = true;
  return scan;
}

Scan WithPosition(Scan scan, int vertex, const twVec3f& p)
{
  scan.points[size_t(vertex)].position = p;
  return scan;
}

// Rows 0 and 65535 are not neighbours, however the keys of a 65536-wide
// grid are packed; only the cell at rows 65534-65535 is real.
Scan FarCorner()
{
  Scan scan;
  scan.rowLength = 65536;
  // The y position is the row modulo 2, which makes the real cell a unit square. Row 0 would be
  // the neighbour of row 65535 if 65535 + 1 were cut to 16 bits.
  for (const auto& [column, row] : {Pair{65534, 0}, Pair{65535, 0}, Pair{65534, 65534}, Pair{65535, 65534},
                                    Pair{65534, 65535}, Pair{65535, 65535}})
    scan.points.push_back({column, row, twVec3f(float(column - 65534), float(row % 2), 0.0f)});
  return scan;
}

// A whole cell gives two triangles and a quad, a cell lacking one corner gives one triangle and no
// quad, and a cell lacking two gives nothing. The tables spell out the corner order, in which the
// diagonal of a split cell runs from the last corner to the first.
TEST_F(RangeGridTest, CellsBecomeTrianglesAndQuads)
{
  // Corner ids of the 2 x 2 raster: c00 = 0, c10 = 1, c01 = 2, c11 = 3.
  const GridCase cases[] = {
      {"square cell splits along c01-c10", Raster(2, 2), false, {{1, 0, 2}, {2, 3, 1}}, {{0, 1}}},
      {"shorter c00-c11 diagonal", WithPosition(Raster(2, 2), 3, {0.8f, 0.8f, 0}), false,
       {{3, 1, 0}, {0, 2, 3}}, {{0, 1}}},
      {"places in attribute 40", WithRowLowPlaces(Raster(2, 2)), false, {{1, 0, 2}, {2, 3, 1}}, {{0, 1}}},
      {"c00 missing", WithMissing(Raster(2, 2), {0}), false, {{1, 2, 3}}, {}},
      {"c01 missing", WithMissing(Raster(2, 2), {2}), false, {{0, 3, 1}}, {}},
      {"c10 missing", WithMissing(Raster(2, 2), {1}), false, {{0, 2, 3}}, {}},
      {"c11 missing", WithMissing(Raster(2, 2), {3}), false, {{1, 0, 2}}, {}},
      {"two corners missing", WithMissing(Raster(2, 2), {0, 3}), false, {}, {}},
      {"reversed square cell", Raster(2, 2), true, {{2, 0, 1}, {1, 3, 2}}, {{0, 1}}},
      {"reversed c00-c11 split", WithPosition(Raster(2, 2), 3, {0.8f, 0.8f, 0}), true,
       {{0, 1, 3}, {3, 2, 0}}, {{0, 1}}},
      {"reversed corner triangle", WithMissing(Raster(2, 2), {2}), true, {{1, 3, 0}}, {}},
      {"open tube: the last column forms no cell", Tube(2, 0), false,
       {{1, 0, 4}, {4, 5, 1}, {2, 1, 5}, {5, 6, 2}, {3, 2, 6}, {6, 7, 3}}, {{0, 1}, {2, 3}, {4, 5}}},
      {"wrapped tube: the last column joins column 0", Tube(2, 2), false,
       {{1, 0, 4}, {4, 5, 1}, {2, 1, 5}, {5, 6, 2}, {3, 2, 6}, {6, 7, 3}, {0, 3, 7}, {7, 4, 0}},
       {{0, 1}, {2, 3}, {4, 5}, {6, 7}}},
      {"wrap does not bridge an empty last column", WithMode(Raster(3, 2), 2, 4), false,
       {{1, 0, 3}, {3, 4, 1}, {2, 1, 4}, {4, 5, 2}}, {{0, 1}, {2, 3}}},
      {"two columns do not fold back on themselves", WithMode(Raster(2, 2), 2, 2), false,
       {{1, 0, 2}, {2, 3, 1}}, {{0, 1}}},
      {"unmeasured centre (NaN) is no corner", WithPosition(Raster(3, 3), 4, {kNaN, 0, 0}), false,
       {{1, 0, 3}, {1, 5, 2}, {3, 6, 7}, {5, 7, 8}}, {}},
      {"unmeasured centre (1e20) is no corner", WithPosition(Raster(3, 3), 4, {1, 1, 1e20f}), false,
       {{1, 0, 3}, {1, 5, 2}, {3, 6, 7}, {5, 7, 8}}, {}},
      {"unmeasured centre (-inf) is no corner",
       WithPosition(Raster(3, 3), 4, {1, -std::numeric_limits<float>::infinity(), 1}), false,
       {{1, 0, 3}, {1, 5, 2}, {3, 6, 7}, {5, 7, 8}}, {}},
      {"far corner of the raster", FarCorner(), false, {{3, 2, 4}, {4, 5, 3}}, {{0, 1}}},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = MakeScan(kernel, c.scan);
    const double view[3] = {0, 0, 1};
    // With the filter off the view and the limits after it are not applied, so these cases depend
    // on the grid and the reverse flag.
    EXPECT_TRUE(mesh->TriangulateRangeGrid(false, view, 2.0, 0.0, 0.0, c.reverse));
    EXPECT_EQ(Faces(*mesh), c.faces);
    EXPECT_EQ(QuadPairs(*mesh), c.quads);
    // Two faces per pair are linked and the rest must carry -1, so a lone triangle with a leftover
    // link is noticed here.
    EXPECT_EQ(UnlinkedFaces(*mesh), int(c.faces.size() - 2 * c.quads.size()));
  }
}

// Tries both splits in both directions and checks three things: the normal turns round, the quad's
// corners run around the cell, and the diagonal stays where it was.
TEST_F(RangeGridTest, ReversedCellsFaceTheOtherWayAndStayProperQuads)
{
  for (const twVec3f& p11 : {twVec3f(1, 1, 0), twVec3f(0.8f, 0.8f, 0)}) {
    const Scan scan = WithPosition(Raster(2, 2), 3, p11);
    std::set<int> diagonals[2];
    for (const bool reverse : {false, true}) {
      SCOPED_TRACE(std::string(reverse ? "reversed, " : "forward, ") + (p11.x == 1 ? "square" : "skewed"));
      auto mesh = MakeScan(kernel, scan);
      mesh->TriangulateRangeGrid(false, nullptr, 2.0, 0.0, 0.0, reverse);
      twTriSetImpl* faces = mesh->FaceSet();
      // The loop below reads faces 0 and 1 directly, so the test has to stop here if they do not
      // exist.
      ASSERT_EQ(faces->GetNumLiveElements(), 2);
      for (int f = 0; f < 2; ++f) {
        const int* v = faces->GetFaceVertices(f);
        const twTriangle3f t(scan.points[size_t(v[0])].position, scan.points[size_t(v[1])].position,
                             scan.points[size_t(v[2])].position);
        EXPECT_FLOAT_EQ(t.GetNormal().z, reverse ? 1.0f : -1.0f) << "face " << f;
        // The quad runs around the cell: every side of it is a grid edge.
        int q[4];
        faces->GetQuadVertices(q, f);
        for (int k = 0; k < 4; ++k) {
          const ScanPoint& a = scan.points[size_t(q[k])];
          const ScanPoint& b = scan.points[size_t(q[(k + 1) % 4])];
          // Neighbours along a grid side differ by one step in column or row, which gives 1. Two
          // corners joined by a diagonal would give 2.
          EXPECT_EQ(std::abs(a.column - b.column) + std::abs(a.row - b.row), 1)
              << "quad side " << q[k] << "-" << q[(k + 1) % 4];
        }
        EXPECT_EQ(std::set<int>(q, q + 4), (std::set<int>{0, 1, 2, 3}));
        int d[2];
        faces->GetQuadDiagonal(d, f);
        diagonals[reverse].insert({d[0], d[1]});
      }
    }
    EXPECT_EQ(diagonals[0], diagonals[1]) << "reversing keeps the split";
  }
}

// Rows and columns are the same for both modes. Mode 0 leaves a bent sheet with one rim, mode 2 a
// tube with an upper and a lower rim, and the holes are counted once the topology has been built.
TEST_F(RangeGridTest, WrappedTubeClosesIntoACylinder)
{
  for (const auto& [mode, holes] : {Pair{0, 1}, Pair{2, 2}}) {
    SCOPED_TRACE(mode == 2 ? "wrapped" : "open");
    auto mesh = MakeScan(kernel, Tube(3, mode));
    ASSERT_TRUE(mesh->TriangulateRangeGrid(false, nullptr, 2.0, 0.0, 0.0, false));
    ASSERT_TRUE(mesh->BuildTopology(1, 0, 100));
    EXPECT_TRUE(CheckTopology(*mesh));
    EXPECT_EQ(mesh->FaceSet()->GetNumHoles(), holes) << "an open strip has one rim, a cylinder two";
  }
}

// --- Filter -----------------------------------------------------------------------------------

struct FilterCase {
  const char* name;
  Scan scan;
  bool filter;
  std::array<double, 3> view;
  double minDot, minAngle, maxAspect;
  bool reverse;
  std::vector<Triple> faces;
};

// Each limit is tested just on either side of a value worked out by hand, with the other limits
// opened so that they cannot interfere.
TEST_F(RangeGridTest, FilterDropsTrianglesByViewAngleAndShape)
{
  // Splits along c01-c10: face (1, 0, 2) lies flat with normal (0, 0, -1),
  // face (2, 3, 1) is tilted to (1, 1, -1) / sqrt(3), 54.7 degrees away.
  const Scan tilted = Cell({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1});
  // Both halves are right triangles with a smallest angle of atan(0.1) =
  // 0.0997 radians and an aspect ratio of sqrt(1.01) / 0.1 = 10.05.
  const Scan thin = Cell({0, 0, 0}, {1, 0, 0}, {0, 0.1f, 0}, {1, 0.1f, 0});
  const Scan collapsed = Cell({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
  const std::vector<Triple> both = {{1, 0, 2}, {2, 3, 1}};
  const std::vector<Triple> flatOnly = {{1, 0, 2}};
  // An aspect limit so high that the triangles tested with it pass. The matching open value for
  // the view limit is -2, as a dot product of unit vectors is never below -1.
  constexpr double kOpen = 1e30;

  const FilterCase cases[] = {
      {"view limit keeps the face toward the viewer", tilted, true, {0, 0, -1}, 0.9, 0, kOpen, false, flatOnly},
      {"view direction need not be unit", tilted, true, {0, 0, -5}, 0.9, 0, kOpen, false, flatOnly},
      {"looser view limit keeps both", tilted, true, {0, 0, -1}, 0.5, 0, kOpen, false, both},
      {"faces turned away are dropped", tilted, true, {0, 0, 1}, 0.0, 0, kOpen, false, {}},
      {"view limit of 1 tests no direction", tilted, true, {0, 0, 1}, 1.0, 0, kOpen, false, both},
      {"zero view direction tests no direction", tilted, true, {0, 0, 0}, 0.9, 0, kOpen, false, both},
      {"reverse keeps what the filter kept", tilted, true, {0, 0, -1}, 0.9, 0, kOpen, true, {{2, 0, 1}}},
      {"min angle is in radians", thin, true, {0, 0, -1}, -2.0, 0.1, kOpen, false, {}},
      {"min angle below the smallest angle", thin, true, {0, 0, -1}, -2.0, 0.09, kOpen, false, both},
      {"aspect above the limit", thin, true, {0, 0, -1}, -2.0, 0, 10.0, false, {}},
      {"aspect within the limit", thin, true, {0, 0, -1}, -2.0, 0, 10.1, false, both},
      {"without the filter nothing is judged", thin, false, {0, 0, 1}, 0.9, 1.0, 1.0, false, both},
      {"without the filter degenerate cells stay", collapsed, false, {0, 0, 1}, 0.9, 1.0, 1.0, false, both},
      {"degenerate cells fail the aspect limit", collapsed, true, {0, 0, 1}, -2.0, 0, 1e19, false, {}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = MakeScan(kernel, c.scan);
    EXPECT_TRUE(mesh->TriangulateRangeGrid(c.filter, c.view.data(), c.minDot, c.minAngle, c.maxAspect, c.reverse));
    EXPECT_EQ(Faces(*mesh), c.faces);
    // A cell that lost a half keeps no quad claim on it.
    EXPECT_EQ(QuadPairs(*mesh).size(), c.faces.size() == 2 ? 1u : 0u);
    EXPECT_EQ(UnlinkedFaces(*mesh), c.faces.size() == 1 ? 1 : 0);
  }
}

// --- Grids that are not triangulated -------------------------------------------------------------

struct RefusedCase {
  const char* name;
  bool places;  // grid attribute present
  int mode;
  int rowLength;
  int strayColumn;  // a vertex moved to this column, -1 for none
  // Leaving a mesh alone is not always a failure: the modes that are not triangulated and a
  // missing attribute return true, while a row length or column that does not fit returns false
  // and prints a message.
  bool result;
  int kindAfter;
  const char* printed;
};

// Gives the mesh faces, a quad and a hole beforehand and expects them unchanged afterwards. The
// checks before and after would miss a refusal that came only after the old faces had been cleared
// if the mesh started empty.
TEST_F(RangeGridTest, UnusableGridsLeaveTheMeshAlone)
{
  const RefusedCase cases[] = {
      {"no grid attributes", false, 0, 2, -1, true, -1, ""},
      {"grid mode 1", true, 1, 2, -1, true, 1, ""},
      {"grid mode -1", true, -1, 2, -1, true, -1, ""},
      {"row length never set", true, 0, -1, -1, false, 0, "Create range index failed\n"},
      {"row length 0", true, 2, 0, -1, false, 2, "Create range index failed\n"},
      {"column past the row length", true, 0, 2, 2, false, 0, "Create range index failed\n"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A 2 x 2 scan that already has faces (split the other way than the
    // grid would split it) and their topology, so a hole.
    MeshShape shape;
    for (const ScanPoint& p : Raster(2, 2).points)
      shape.points.push_back(p.position);
    shape.faces = {{0, 1, 3}, {0, 3, 2}};
    auto mesh = kernel.Make(shape);
    mesh->FaceSet()->CreateAttribute(kQuadLinks);
    mesh->MakeQuad(0, 1);
    // Taken after MakeQuad, which may turn the corners of a face. An earlier copy could differ
    // from the result although the triangulation had changed nothing.
    const std::vector<Triple> before = Faces(*mesh);
    if (c.places) {
      Scan scan = Raster(2, 2);
      if (c.strayColumn >= 0)
        scan.points[3].column = c.strayColumn;
      scan.mode = c.mode;
      scan.rowLength = c.rowLength;
      AddGrid(*mesh, scan);
    } else {
      mesh->VertexSet()->SetGridKind(c.mode);
      mesh->VertexSet()->SetGridColumns(c.rowLength);
    }
    const int holes = mesh->FaceSet()->GetNumHoles();
    ASSERT_EQ(holes, 1);

    testing::internal::CaptureStdout();
    const double view[3] = {0, 0, 1};
    const bool result = mesh->TriangulateRangeGrid(true, view, 0.5, 0.1, 5.0, false);
    // The capture has to be ended in each pass, because Google Test allows one capture of standard
    // output at a time.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(mesh->VertexSet()->GetGridKind(), c.kindAfter);
    EXPECT_EQ(Faces(*mesh), before);
    EXPECT_EQ(mesh->FaceSet()->GetNumElements(), 2);
    EXPECT_EQ(QuadPairs(*mesh).size(), 1u);
    EXPECT_EQ(mesh->FaceSet()->GetNumHoles(), holes);
    EXPECT_TRUE(CheckTopology(*mesh));
  }
}

// Starts with four faces, one of them deleted, and their holes. The old faces use the opposite
// diagonals, so any that survived would show in the list.
TEST_F(RangeGridTest, TriangulationReplacesTheFacesThatWereThere)
{
  MeshShape shape;
  for (const ScanPoint& p : Raster(3, 2).points)
    shape.points.push_back(p.position);
  shape.faces = {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}};
  auto mesh = kernel.Make(shape);
  twTriSetImpl* faces = mesh->FaceSet();
  // Reusing slot 1 for a new face, or adding behind the old ones, would change the numbering that
  // the two checks after the call expect.
  faces->DeleteElement(1);  // a free slot that must not be handed out again
  ASSERT_GE(faces->GetNumHoles(), 1);
  AddGrid(*mesh, Raster(3, 2));

  ASSERT_TRUE(mesh->TriangulateRangeGrid(false, nullptr, 2.0, 0.0, 0.0, false));
  EXPECT_EQ(Faces(*mesh), (std::vector<Triple>{{1, 0, 3}, {3, 4, 1}, {2, 1, 4}, {4, 5, 2}}));
  EXPECT_EQ(faces->GetNumElements(), 4) << "numbered from 0, no dead slots";
  EXPECT_TRUE(faces->HasNoDeletedElements());
  // The triangulation does not rebuild the topology, so no new hole appears for the rim until
  // BuildTopology is called.
  EXPECT_EQ(faces->GetNumHoles(), 0) << "the old holes went with the old faces";
  EXPECT_FALSE(faces->HasAttribute(kQuadLinks)) << "quad links are made only where the face set keeps them";
}

}  // namespace

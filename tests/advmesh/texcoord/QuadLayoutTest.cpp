// The rectangular layout of a quad grid (mode 13): evenly spaced rows and
// columns from the strips through the seed quad, one point per border role
// so that a band closing on itself spans 0 to 1 on both sides, and no
// corner left naming a point of the emptied set.
#include "TexCoordFixture.h"

#include <map>
#include <set>

using namespace TexCoord;

namespace QuadLayoutTestDetail {

void SelectAll(twTriMesh* mesh)
{
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f)
    faces->SelectElement(f, false);
}

// Every point each vertex takes over the faces' corners.
std::map<int, std::set<std::pair<float, float>>> PointsPerVertex(twTriMesh* mesh)
{
  std::map<int, std::set<std::pair<float, float>>> out;
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* setB = mesh->GetExtraPointSetB();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const int* v = faces->GetFaceVertices(f);
    const twLong3* c = faces->GetValueLong3(41, f);
    for (int k = 0; k < 3; ++k) {
      const int i = (*c)[k];
      if (i < 0 || i >= setB->GetNumElements())
        continue;
      const twVec2f* st = setB->GetValueVec2f(474, i);
      out[v[k]].insert({st->x, st->y});
    }
  }
  return out;
}

// A closed band of columns x rows quads, facing the axis, whose faces are
// laid so that the seed quad's first strip runs around it: vertex (i, j)
// at index j columns + i.
MeshShape InwardBand(int columns, int rows)
{
  MeshShape s;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const float a = 6.283185307f * float(i) / float(columns);
      s.points.emplace_back(std::cos(a), std::sin(a), float(j));
    }
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const int a = j * columns + i, p = j * columns + (i + 1) % columns, q = a + columns, d = p + columns;
      s.faces.push_back({a, q, d});
      s.faces.push_back({d, p, a});
    }
  return s;
}

}  // namespace QuadLayoutTestDetail

using namespace QuadLayoutTestDetail;

TEST_F(TexCoordTest, AThreeByTwoGridGetsEvenRowsAndColumns)
{
  // Two quads along x, three along y: the seed's first strip runs along y
  // (three columns), its second along x (two rows).
  MeshShape shape = QuadGrid(2, 3);
  // A triangle off the grid whose stale corners must not survive.
  shape.points.emplace_back(-1.0f, 0.5f, 0.0f);
  shape.faces.push_back({12, 0, 3});
  twTriMesh* mesh = host_.AddMesh(1, shape);
  PairQuads(mesh, 6);
  SelectAll(mesh);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(41);
  for (int f = 0; f < faces->GetNumElements(); ++f)
    faces->SetValueLong3(41, f, twLong3{{7, 7, 7}});

  ASSERT_TRUE(Run(13));
  const auto points = PointsPerVertex(mesh);
  const std::set<float> rows = {1.0f, 0.5f, 0.0f}, columns = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
  std::set<std::pair<float, float>> lattice;
  // Vertex (i, j): the row follows i alone and the column j alone.
  std::map<int, float> rowOfI, columnOfJ;
  for (int v = 0; v < 12; ++v) {
    ASSERT_EQ(points.count(v), 1u) << v;
    ASSERT_EQ(points.at(v).size(), 1u) << "an open grid gives one point a vertex: " << v;
    const auto [r, c] = *points.at(v).begin();
    EXPECT_TRUE(rows.count(r)) << r;
    EXPECT_TRUE(columns.count(c)) << c;
    const int i = v % 3, j = v / 3;
    EXPECT_EQ(rowOfI.emplace(i, r).first->second, r) << v;
    EXPECT_EQ(columnOfJ.emplace(j, c).first->second, c) << v;
    lattice.insert({r, c});
  }
  EXPECT_EQ(lattice.size(), 12u);
  // The seed (face 0's quad) holds the grid corner 0; its row is a border
  // row and its column a border column, so it is one of the four corners of
  // the unit square, and the first row's start is (1, 0).
  const auto [r0, c0] = *points.at(0).begin();
  EXPECT_TRUE((r0 == 0.0f || r0 == 1.0f) && (c0 == 0.0f || c0 == 1.0f));
  bool firstRowStart = false;
  for (const int corner : {0, 2, 9, 11})
    firstRowStart |= *points.at(corner).begin() == std::pair{1.0f, 0.0f};
  EXPECT_TRUE(firstRowStart);

  EXPECT_EQ((*faces->GetValueLong3(41, 12))[0], -1) << "the stray triangle names no emptied point";
  EXPECT_EQ((*faces->GetValueLong3(41, 12))[1], -1);
  EXPECT_EQ((*faces->GetValueLong3(41, 12))[2], -1);
  EXPECT_FALSE(mesh->GetPointSetSlot(0)->HasAttribute(12)) << "scratch removed";
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST_F(TexCoordTest, AClosedBandSpansTheRangeOnBothSidesOfItsClosingLine)
{
  const int columns = 6, rows = 2;
  // A control mesh: the finish follows the mode's kind and clears its
  // scratch too.
  twTriMesh* mesh = host_.AddMesh(1, InwardBand(columns, rows), true, kConstrained);
  ASSERT_NE(mesh, nullptr);
  PairQuads(mesh, columns * rows);
  SelectAll(mesh);
  ASSERT_TRUE(Run(13, kConstrained));

  const auto points = PointsPerVertex(mesh);
  int split = 0;
  for (const auto& [v, set] : points) {
    if (set.size() == 1)
      continue;
    ++split;
    ASSERT_EQ(set.size(), 2u) << v;
    EXPECT_EQ(set.begin()->second, 0.0f) << v;
    EXPECT_EQ(set.rbegin()->second, 1.0f) << v;
  }
  EXPECT_EQ(split, rows + 1) << "one column of vertices closes the band";
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const auto st = CornersB(mesh, f);
    float lo = 2.0f, hi = -1.0f;
    for (const twVec2f& p : st) {
      ASSERT_TRUE(Finite(p)) << f;
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
    EXPECT_LE(hi - lo, 1.0f / columns + 1e-6f) << "face " << f << " spans one column";
  }
  EXPECT_FALSE(mesh->GetPointSetSlot(0)->HasAttribute(12));
  EXPECT_FALSE(mesh->GetPointSetSlot(0)->HasAttribute(13));
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST_F(TexCoordTest, OneSelectedFaceSeedsTheWholeGrid)
{
  twTriMesh* mesh = host_.AddMesh(1, QuadGrid(2, 2));
  PairQuads(mesh, 4);
  ASSERT_TRUE(Run(14));  // a set B holding points of a projection
  mesh->GetTriSet()->SelectElement(5, false);
  ASSERT_TRUE(Run(13));
  EXPECT_EQ(mesh->GetExtraPointSetB()->GetNumElements(), 9) << "the old points are gone";
  std::set<std::pair<float, float>> lattice;
  for (const auto& [v, set] : PointsPerVertex(mesh)) {
    ASSERT_EQ(set.size(), 1u) << v;
    lattice.insert(*set.begin());
  }
  EXPECT_EQ(lattice.size(), 9u);
  for (int f = 0; f < 8; ++f)
    for (const twVec2f& st : CornersB(mesh, f))
      EXPECT_TRUE(Finite(st)) << f;
}

// A grid one quad wide either way: one of the two is laid out as a single
// row, whose second chain takes the bottom row.
class OneQuadWideGridTest : public TexCoordTest {
protected:
  void Check(int w, int h)
  {
    twTriMesh* mesh = host_.AddMesh(1, QuadGrid(w, h));
    ASSERT_NE(mesh, nullptr);
    PairQuads(mesh, 3);
    SelectAll(mesh);
    ASSERT_TRUE(Run(13));

    std::set<float> us, vs;
    std::set<std::pair<float, float>> lattice;
    const auto points = PointsPerVertex(mesh);
    for (int v = 0; v < 8; ++v) {
      ASSERT_EQ(points.count(v), 1u) << v;
      ASSERT_EQ(points.at(v).size(), 1u) << v;
      const auto st = *points.at(v).begin();
      us.insert(st.first);
      vs.insert(st.second);
      lattice.insert(st);
    }
    EXPECT_EQ(lattice.size(), 8u);
    EXPECT_EQ(*us.begin(), 0.0f);
    EXPECT_EQ(*us.rbegin(), 1.0f);
    EXPECT_EQ(*vs.begin(), 0.0f);
    EXPECT_EQ(*vs.rbegin(), 1.0f);
    EXPECT_TRUE(CheckTopology(*mesh));
  }
};

TEST_F(OneQuadWideGridTest, ThreeByOne) { Check(3, 1); }
TEST_F(OneQuadWideGridTest, OneByThree) { Check(1, 3); }

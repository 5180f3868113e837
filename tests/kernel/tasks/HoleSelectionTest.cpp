// The hole selection task through the real task manager on the plain
// kernel host: selection by size, by selected faces and by the pick
// rectangle, clearing, inverting, selecting all and dropping the largest,
// and the pick of the hole and boundary vertex under the cursor on a pick
// picture drawn from the real managers' numbering.

#include "TaskHost.h"
#include "twMat4.h"
#include "twPickIndex.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshHoleSelection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kHoleSelection = 0x2018;
using twTypeCode::kMeshes;

// The size of the grid below, in cells per side.
constexpr int kCells = 6;

using Names = std::set<std::string>;

int HoledGridVertex(int i, int j) { return j * (kCells + 1) + i; }

// A 6 x 6 grid of unit cells in z = 0 (vertex (i, j) at index j * 7 + i,
// two triangles per cell, the lower one (i, j), (i+1, j), (i+1, j+1))
// with four holes cut out, all apart from each other and from the rim:
//   A  the lower triangle of cell (1, 2)     3 sides
//   B  the lower triangle of cell (3, 2)     3 sides
//   Q  cell (1, 4)                           4 sides
//   S  cells (3, 4) and (4, 4)               6 sides
// and the rim, 24 sides.
twTriMesh* AddHoledGrid(TaskHost& host, int index)
{
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  for (int j = 0; j <= kCells; ++j)
    for (int i = 0; i <= kCells; ++i)
      vertices->SetPointXYZ(vertices->AddElement(), float(i), float(j), 0.0f);
  const std::set<std::array<int, 3>> cut = {{1, 2, 0}, {3, 2, 0}, {1, 4, 0}, {1, 4, 1},
                                            {3, 4, 0}, {3, 4, 1}, {4, 4, 0}, {4, 4, 1}};
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(27);
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      const int a = HoledGridVertex(i, j), b = HoledGridVertex(i + 1, j), c = HoledGridVertex(i + 1, j + 1),
                d = HoledGridVertex(i, j + 1);
      const int lower[3] = {a, b, c}, upper[3] = {a, c, d};
      if (!cut.count({i, j, 0}))
        faces->SetFaceVertices(faces->AddElement(), lower);
      if (!cut.count({i, j, 1}))
        faces->SetFaceVertices(faces->AddElement(), upper);
    }
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  return mesh;
}

// Each hole of the grid by its number of sides and smallest vertex.
const std::map<std::string, twHoleSignature> kHoles = {
    {"A", {3, uint32_t(HoledGridVertex(1, 2))}}, {"B", {3, uint32_t(HoledGridVertex(3, 2))}},
    {"Q", {4, uint32_t(HoledGridVertex(1, 4))}}, {"S", {6, uint32_t(HoledGridVertex(3, 4))}},
    {"rim", {24, 0u}},
};

int HoleId(twTriMesh* mesh, const std::string& name)
{
  twTriSet* faces = mesh->GetTriSet();
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
    if (faces->GetHoleSignature(hole) == kHoles.at(name))
      return hole;
  ADD_FAILURE() << "no hole " << name;
  return -1;
}

std::string NameOf(twTriMesh* mesh, int hole)
{
  for (const auto& [name, signature] : kHoles)
    if (mesh->GetTriSet()->GetHole(hole) && mesh->GetTriSet()->GetHoleSignature(hole) == signature)
      return name;
  return "?";
}

Names Selected(twTriMesh* mesh)
{
  Names names;
  for (const int hole : mesh->GetTriSet()->GetSelectedHoles())
    names.insert(NameOf(mesh, hole));
  return names;
}

void Select(twTriMesh* mesh, const Names& names)
{
  mesh->GetTriSet()->ClearHoleSelection();
  for (const std::string& name : names)
    mesh->GetTriSet()->SelectHole(HoleId(mesh, name));
}

class HoleSelectionTest : public ::testing::Test {
protected:
  // 16 pixels per unit from (8, 8): the grid covers pixels 8 to 104.
  static constexpr double kScale = 16.0, kOrigin = 8.0;

  HoleSelectionTest() : host_(128, 128) {}

  void SetUp() override
  {
    ASSERT_TRUE(host_.Started());
    host_.View().pixelsPerUnit = kScale;
    host_.View().originX = kOrigin;
    host_.View().originY = kOrigin;
    mesh_ = AddHoledGrid(host_, 1);
    ASSERT_EQ(mesh_->GetTriSet()->GetNumHoles(), 5);
    record_ = dynamic_cast<twTaskDataMeshHoleSelection*>(host_.NewRecord(kHoleSelection));
    ASSERT_NE(record_, nullptr);
  }

  void TearDown() override
  {
    if (record_)
      record_->Release();
  }

  bool Run(int opCode)
  {
    record_->opCode = opCode;
    return host_.Run(kHoleSelection, record_);
  }

  static double Screen(double model) { return kOrigin + kScale * model; }

  // A pick request for the cursor at model point (x, y): the rectangle 3
  // pixels around it, the cursor in window pixels through the view's own
  // window matrix.
  void AimAt(double x, double y, float tolerance)
  {
    const double sx = Screen(x), sy = Screen(y);
    record_->pickLeft = sx - 3, record_->pickRight = sx + 3;
    record_->pickTop = sy - 3, record_->pickBottom = sy + 3;
    record_->pickX = sx, record_->pickY = sy;
    record_->pickTolerance = tolerance;
    twMat4d window;
    window(0, 0) = kScale, window(0, 3) = kOrigin;
    window(1, 1) = kScale, window(1, 3) = kOrigin;
    record_->pickMatrix = window;
  }

  // Every result field set to a value no pick writes.
  void SeedResults()
  {
    record_->resultMesh = 91, record_->resultHole = 92, record_->resultVertexIndex = 93;
    record_->resultSpare = 94, record_->resultAngle = 95.5, record_->resultVertex = 96;
    record_->resultScreenX = 97.5, record_->resultScreenY = 98.5;
  }

  twVec3f Position(int vertex) { return *mesh_->GetPointSetSlot(0)->GetPoint(vertex); }

  TaskHost host_;
  twTriMesh* mesh_ = nullptr;
  twTaskDataMeshHoleSelection* record_ = nullptr;
};

// --- Selection by size, clear, all, invert, largest ----------------------------------------------

TEST_F(HoleSelectionTest, SelectionBySizeTakesTheHolesWhoseSidesLieInTheRange)
{
  struct Case {
    const char* name;
    int opCode, minSides, maxSides;
    Names before, after;
  };
  const Case cases[] = {
      {"three to three: the triangles", 2, 3, 3, {}, {"A", "B"}},
      {"four to six", 2, 4, 6, {}, {"Q", "S"}},
      {"both ends included", 2, 4, 4, {}, {"Q"}},
      {"an empty range", 2, 5, 4, {}, {}},
      {"adding keeps what was selected", 2, 3, 3, {"S"}, {"A", "B", "S"}},
      {"reselect clears first", 1, 3, 3, {"S", "rim"}, {"A", "B"}},
      {"deselect by size still selects", 3, 24, 24, {"A"}, {"A", "rim"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(mesh_, c.before);
    record_->selectBy = 1;
    record_->minSides = c.minSides;
    record_->maxSides = c.maxSides;
    EXPECT_TRUE(Run(c.opCode));
    EXPECT_EQ(Selected(mesh_), c.after);
  }
}

TEST_F(HoleSelectionTest, ANewRecordTakesTheSizeRangeFromTheDefaultRecord)
{
  auto* defaults =
      dynamic_cast<twTaskDataMeshHoleSelection*>(host_.Tasks()->GetDefaultTaskData(kHoleSelection));
  ASSERT_NE(defaults, nullptr);
  const int savedMin = defaults->minSides, savedMax = defaults->maxSides;
  // What doSetHoleSelectionMinSide / MaxSide and then doHoleSelectReselect do.
  defaults->minSides = 3;
  defaults->maxSides = 3;
  auto* fresh = dynamic_cast<twTaskDataMeshHoleSelection*>(host_.NewRecord(kHoleSelection));
  defaults->minSides = savedMin;
  defaults->maxSides = savedMax;
  ASSERT_NE(fresh, nullptr);
  Select(mesh_, {"Q"});
  fresh->opCode = 1;
  fresh->selectBy = 1;
  EXPECT_TRUE(host_.Run(kHoleSelection, fresh));
  EXPECT_EQ(Selected(mesh_), (Names{"A", "B"}));
  fresh->Release();
}

TEST_F(HoleSelectionTest, ClearSelectAllAndInvert)
{
  Select(mesh_, {"A", "S"});
  EXPECT_TRUE(Run(7));
  EXPECT_EQ(Selected(mesh_), Names{});
  EXPECT_EQ(mesh_->GetTriSet()->GetNumSelectedHoles(), 0);

  // Nothing selected: inverting selects every hole.
  EXPECT_TRUE(Run(8));
  EXPECT_EQ(Selected(mesh_), (Names{"A", "B", "Q", "S", "rim"}));

  EXPECT_TRUE(Run(7));
  EXPECT_TRUE(Run(9));
  EXPECT_EQ(Selected(mesh_), (Names{"A", "B", "Q", "S", "rim"}));

  // Twice gives back the start.
  Select(mesh_, {"A", "S"});
  EXPECT_TRUE(Run(8));
  EXPECT_EQ(Selected(mesh_), (Names{"B", "Q", "rim"}));
  EXPECT_TRUE(Run(8));
  EXPECT_EQ(Selected(mesh_), (Names{"A", "S"}));
}

TEST_F(HoleSelectionTest, UnselectLargestDropsTheMostSidedSelectedHoleOfEachMesh)
{
  twTriMesh* other = AddHoledGrid(host_, 2);
  struct Case {
    const char* name;
    Names before, after;
  };
  // A and B tie: the walk visits holes by ascending id, so the one with the
  // smaller id goes.
  const std::string first = HoleId(mesh_, "A") < HoleId(mesh_, "B") ? "A" : "B";
  const std::string second = first == "A" ? "B" : "A";
  const Case cases[] = {
      {"the largest of several", {"A", "Q", "S"}, {"A", "Q"}},
      {"ties: the first visited", {"A", "B"}, {second}},
      {"the rim counts as a hole", {"rim", "S"}, {"S"}},
      {"nothing selected", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(mesh_, c.before);
    Select(other, {"Q", "S"});
    EXPECT_TRUE(Run(10));
    EXPECT_EQ(Selected(mesh_), c.after);
    EXPECT_EQ(Selected(other), Names{"Q"}) << "each mesh loses its own largest";
  }
}

// --- Selection by selected faces -----------------------------------------------------------------

TEST_F(HoleSelectionTest, SelectionByFacesLooksAtTheFirstBoundaryFaceOfEachHole)
{
  twTriSet* faces = mesh_->GetTriSet();
  const twHole* q = faces->GetHole(HoleId(mesh_, "Q"));
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->faces.size(), 4u);
  // Another face on Q's rim that is not its first boundary face.
  int later = -1;
  for (const int f : q->faces)
    if (f != q->faces.front())
      later = f;
  ASSERT_GE(later, 0);

  record_->selectBy = 0;
  faces->SelectElement(later, false);
  EXPECT_TRUE(Run(2));
  EXPECT_EQ(Selected(mesh_), Names{}) << "only the first boundary face counts";

  faces->SelectElement(q->faces.front(), false);
  EXPECT_TRUE(Run(2));
  EXPECT_EQ(Selected(mesh_), Names{"Q"});

  Select(mesh_, {"Q", "A"});
  EXPECT_TRUE(Run(3));
  EXPECT_EQ(Selected(mesh_), Names{"A"});

  Select(mesh_, {"A"});
  EXPECT_TRUE(Run(1));
  EXPECT_EQ(Selected(mesh_), Names{"Q"});
}

// --- Selection by the pick rectangle -------------------------------------------------------------

TEST_F(HoleSelectionTest, SelectionByRectangleTakesTheHolesBorderingTheFacesItShows)
{
  host_.DrawMeshPicks(1);
  // Around A's corner (2, 2): the faces there border A only.
  record_->selectBy = 2;
  AimAt(2.0, 2.0, 0.0f);
  EXPECT_TRUE(Run(2));
  EXPECT_EQ(Selected(mesh_), Names{"A"});

  Select(mesh_, {"A", "Q"});
  EXPECT_TRUE(Run(3));
  EXPECT_EQ(Selected(mesh_), Names{"Q"});

  // A rectangle over the lower half of the grid, corners given in either
  // order and reaching outside the view.
  record_->pickLeft = 500, record_->pickTop = 50;
  record_->pickRight = -500, record_->pickBottom = -500;
  EXPECT_TRUE(Run(1));
  EXPECT_EQ(Selected(mesh_), (Names{"A", "B", "rim"}));
}

// --- The pick -----------------------------------------------------------------------------------

TEST_F(HoleSelectionTest, APickNearABoundaryVertexReportsTheHoleAndTheVertex)
{
  host_.DrawMeshPicks(1);
  const int q = HoleId(mesh_, "Q");
  const twHole* hole = mesh_->GetTriSet()->GetHole(q);
  ASSERT_NE(hole, nullptr);
  // Q's corner (2, 5), 2 pixels right of it and 1 below.
  const int corner = HoledGridVertex(2, 5);
  int position = -1;
  for (int i = 0; i < int(hole->vertices.size()); ++i)
    if (hole->vertices[i] == corner)
      position = i;
  ASSERT_GE(position, 0);
  SeedResults();
  AimAt(2.0 + 2.0 / kScale, 5.0 - 1.0 / kScale, 6.0f);
  EXPECT_TRUE(Run(6));
  EXPECT_EQ(record_->resultMesh, 1);
  EXPECT_EQ(record_->resultHole, q);
  EXPECT_EQ(record_->resultVertexIndex, position);
  EXPECT_EQ(record_->resultVertex, corner);
  EXPECT_EQ(record_->resultSpare, -1);
  EXPECT_DOUBLE_EQ(record_->resultScreenX, Screen(2.0));
  EXPECT_DOUBLE_EQ(record_->resultScreenY, Screen(5.0));
  EXPECT_DOUBLE_EQ(record_->resultAngle, mesh_->GetHoleCornerAngle(q, position, true));
  // The pick changes no selection.
  EXPECT_EQ(Selected(mesh_), Names{});
}

TEST_F(HoleSelectionTest, APickFartherThanTheToleranceFindsNoHole)
{
  host_.DrawMeshPicks(1);
  // Over the faces below Q's bottom side (y = 4), 7.2 pixels from it and
  // 10.8 from its ends (the bottom side may be the one that closes the
  // loop); the rectangle shows faces that border Q and nothing else.
  struct Case {
    float tolerance;
    bool found;
  };
  for (const Case c : {Case{6.0f, false}, Case{7.0f, false}, Case{11.0f, true}}) {
    SCOPED_TRACE(c.tolerance);
    SeedResults();
    AimAt(1.5, 4.0 - 7.2 / kScale, c.tolerance);
    EXPECT_TRUE(Run(6));
    EXPECT_EQ(record_->resultHole, c.found ? HoleId(mesh_, "Q") : -1);
    if (!c.found) {
      EXPECT_EQ(record_->resultVertexIndex, -1);
    }
  }
}

TEST_F(HoleSelectionTest, TheSideThatClosesTheLoopIsNotMeasured)
{
  host_.DrawMeshPicks(1);
  const int q = HoleId(mesh_, "Q");
  const twHole* hole = mesh_->GetTriSet()->GetHole(q);
  ASSERT_NE(hole, nullptr);
  const int n = int(hole->vertices.size());
  // The cursor one pixel inside the hole from the middle of a side: 1 pixel
  // from the side, sqrt(65) from both its ends, 8 from the sides beside it.
  auto aimAtSide = [&](int from, int to) {
    const twVec3f a = Position(hole->vertices[from]), b = Position(hole->vertices[to]);
    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    const double cx = 1.5, cy = 4.5;  // Q's centre
    const double length = std::hypot(cx - mx, cy - my);
    AimAt(mx + (cx - mx) / length / kScale, my + (cy - my) / length / kScale, 6.0f);
  };

  aimAtSide(n - 1, 0);
  EXPECT_TRUE(Run(6));
  EXPECT_EQ(record_->resultHole, -1) << "judged by its ends and the other sides only";

  // Any other side: equally far from both ends, the first end wins.
  aimAtSide(0, 1);
  EXPECT_TRUE(Run(6));
  EXPECT_EQ(record_->resultHole, q);
  EXPECT_EQ(record_->resultVertexIndex, 0);
  aimAtSide(1, 2);
  EXPECT_TRUE(Run(6));
  EXPECT_EQ(record_->resultVertexIndex, 1);
}

TEST_F(HoleSelectionTest, OfTwoHolesInTheRectangleTheFirstInPixelOrderWithinToleranceWins)
{
  host_.DrawMeshPicks(1);
  const int a = HoleId(mesh_, "A"), b = HoleId(mesh_, "B");
  // The cursor at (2.8, 2.2): 12.8 pixels from A's side x = 2, 4.5 from
  // B's corner (3, 2).  The rectangle covers the faces around both; A's
  // lie further left, so A comes first.
  struct Case {
    const char* name;
    double left, right;  // model x of the rectangle
    float tolerance;
    int hole;
    int vertex;
  };
  const Case cases[] = {
      {"both near enough: the first", 1.2, 4.8, 20.0f, a, HoledGridVertex(2, 2)},
      {"the first too far: the next", 1.2, 4.8, 6.0f, b, HoledGridVertex(3, 2)},
      {"only B's faces", 3.45, 4.8, 20.0f, b, HoledGridVertex(3, 2)},
      {"neither near enough", 1.2, 4.8, 4.0f, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeedResults();
    AimAt(2.8, 2.2, c.tolerance);
    record_->pickLeft = Screen(c.left), record_->pickRight = Screen(c.right);
    record_->pickTop = Screen(1.6), record_->pickBottom = Screen(3.4);
    EXPECT_TRUE(Run(6));
    EXPECT_EQ(record_->resultHole, c.hole);
    if (c.hole != -1) {
      EXPECT_EQ(record_->resultVertex, c.vertex);
    }
  }
}

TEST_F(HoleSelectionTest, ThePixelsAreReadColumnByColumn)
{
  // A hand-made picture: a face on A's rim at column 10, row 20, one on
  // B's rim at column 20, row 10; both holes within the tolerance.
  const twPickIndex* numbering = host_.NumberMeshes(1);
  ASSERT_NE(numbering, nullptr);
  const int first = numbering->FirstNumbers().at(1);
  const int faceOfA = mesh_->GetTriSet()->GetHole(HoleId(mesh_, "A"))->faces.front();
  const int faceOfB = mesh_->GetTriSet()->GetHole(HoleId(mesh_, "B"))->faces.front();
  std::vector<int32_t> picture(size_t(host_.Width()) * host_.Height(), -1);
  picture[20 * host_.Width() + 10] = first + faceOfA;
  picture[10 * host_.Width() + 20] = first + faceOfB;
  host_.ShowPicture(1, picture);
  AimAt(2.5, 2.5, 1000.0f);
  record_->pickLeft = 0, record_->pickTop = 0, record_->pickRight = 30, record_->pickBottom = 30;
  EXPECT_TRUE(Run(6));
  EXPECT_EQ(record_->resultHole, HoleId(mesh_, "A"));
}

TEST_F(HoleSelectionTest, APickOnAFaceDeletedSinceThePictureReadsNothing)
{
  host_.DrawMeshPicks(1);
  // The faces around Q's corner (2, 5) go; the picture still shows them.
  std::set<int> gone;
  const std::vector<int> fan = mesh_->GetVertexFaces(HoledGridVertex(2, 5));
  for (const int f : fan)
    if (f >= 0)
      gone.insert(f);
  ASSERT_FALSE(gone.empty());
  mesh_->DeleteFaces(gone, nullptr, nullptr, false);
  SeedResults();
  AimAt(2.0, 5.0, 20.0f);
  EXPECT_TRUE(Run(6));
  EXPECT_EQ(record_->resultHole, -1);
}

// --- Failures -----------------------------------------------------------------------------------

TEST_F(HoleSelectionTest, APickWithoutAPictureAnswersFalseAndChangesNothing)
{
  host_.DropPictures();
  Select(mesh_, {"A"});
  AimAt(2.0, 2.0, 6.0f);
  for (const int opCode : {6, 2, 3, 1}) {
    SCOPED_TRACE(opCode);
    record_->selectBy = 2;
    SeedResults();
    EXPECT_FALSE(Run(opCode));
    EXPECT_EQ(record_->resultMesh, 91);
    EXPECT_EQ(record_->resultHole, 92);
    EXPECT_EQ(record_->resultVertexIndex, 93);
    EXPECT_EQ(record_->resultSpare, 94);
    EXPECT_EQ(record_->resultVertex, 96);
    // Reselecting clears before it looks for the picture, as the face
    // selection's replacing operations do.
    EXPECT_EQ(Selected(mesh_), opCode == 1 ? Names{} : Names{"A"});
  }
}

TEST_F(HoleSelectionTest, OperationsWithoutMeaningAnswerFalseAndChangeNothing)
{
  host_.DrawMeshPicks(1);
  Select(mesh_, {"A", "Q"});
  record_->selectBy = 1;
  record_->minSides = 0;
  record_->maxSides = 100;
  AimAt(2.0, 2.0, 6.0f);
  for (const int opCode : {0, 4, 5, 11, -1, 1000}) {
    SCOPED_TRACE(opCode);
    SeedResults();
    EXPECT_FALSE(Run(opCode));
    EXPECT_EQ(Selected(mesh_), (Names{"A", "Q"}));
    EXPECT_EQ(record_->resultHole, 92);
  }
}

TEST_F(HoleSelectionTest, ARecordOfAnotherClassIsRefused)
{
  Select(mesh_, {"A"});
  twTaskData other;
  other.opCode = 9;
  EXPECT_FALSE(host_.Run(kHoleSelection, &other));
  EXPECT_EQ(Selected(mesh_), Names{"A"});
  twTaskDataMeshHoleSelection copy;
  host_.Tasks()->CopyTaskData(kHoleSelection, &other, &copy);
  EXPECT_EQ(copy.opCode, 0);
}

TEST_F(HoleSelectionTest, ACopyCarriesEveryField)
{
  record_->opCode = 6;
  record_->selectBy = 2;
  record_->pickLeft = 1.5, record_->pickTop = 2.5, record_->pickRight = 3.5, record_->pickBottom = 4.5;
  record_->spare[2] = 5.5;
  record_->pickTolerance = 6.5f;
  record_->spareWord = 7;
  record_->spareSet = {8, 9};
  record_->pickX = 10.5, record_->pickY = 11.5;
  record_->pickMatrix(2, 3) = 12.0;
  SeedResults();
  record_->minSides = 13, record_->maxSides = 14, record_->spareTail = 15;
  twTaskData* copy = host_.NewRecord(kHoleSelection);
  auto* to = dynamic_cast<twTaskDataMeshHoleSelection*>(copy);
  ASSERT_NE(to, nullptr);
  host_.Tasks()->CopyTaskData(kHoleSelection, record_, to);
  EXPECT_EQ(to->opCode, 6);
  EXPECT_EQ(to->selectBy, 2);
  EXPECT_EQ(to->pickBottom, 4.5);
  EXPECT_EQ(to->spare[2], 5.5);
  EXPECT_EQ(to->pickTolerance, 6.5f);
  EXPECT_EQ(to->spareWord, 7);
  EXPECT_EQ(to->spareSet, (std::set<int32_t>{8, 9}));
  EXPECT_EQ(to->pickY, 11.5);
  EXPECT_EQ(to->pickMatrix, record_->pickMatrix);
  EXPECT_EQ(to->resultMesh, 91);
  EXPECT_EQ(to->resultSpare, 94);
  EXPECT_EQ(to->resultScreenY, 98.5);
  EXPECT_EQ(to->minSides, 13);
  EXPECT_EQ(to->maxSides, 14);
  EXPECT_EQ(to->spareTail, 15);
  EXPECT_EQ(to->refCount, 1) << "the copy keeps its own reference count";
  copy->Release();
}

}  // namespace

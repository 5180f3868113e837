// The traversal walks on one small mesh: a 2 x 2 grid (vertices 0-8, faces
// 0-7) beside a lone triangle (vertices 9-11, face 8), so that it has two
// holes, with a deleted face slot 9 and a deleted vertex slot 12.
//
//   6---7---8       faces (counter-clockwise from +z)
//   | 5/| 7/|        0 (0,1,4)  1 (0,4,3)  2 (1,2,5)  3 (1,5,4)
//   |/4 |/6 |        4 (3,4,7)  5 (3,7,6)  6 (4,5,8)  7 (4,8,7)
//   3---4---5        8 (9,10,11)            9 deleted, selected
//   | 1/| 3/|
//   |/0 |/2 |       face flags: 1 hidden, 2 locked, 3 hidden+locked,
//   0---1---2       6 locked; selection {0,1,3,4,6,7,9}, of which 4 and 7
//                   were selected and 5 deselected since the changes were
//                   cleared.  Vertices: 0 and 4 locked, 7 hidden, selection
//                   {3,4,7}.  The pick mask has view 0 on faces {0,2,4,5,9}
//                   and view 1 on {1,3,6,7,8}.

#include "MeshFixture.h"
#include "MeshTopologyChecker.h"
#include "tools/FakeToolKernel.h"
#include "twEdgeFunc.h"
#include "twFaceFunc.h"
#include "twMeshTraversal.h"
#include "twPointFunc.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using twTypeCode::kMeshes;

// Every call a functor received, in order: "B" Begin, "P" ProcessAll, "E"
// End, an applied face, vertex or hole as its number, an applied edge as
// "a-b" (with "@value" when the value is not 0), an evaluated edge as
// "=a-b", and progress reports as "%position".
using Log = std::vector<std::string>;

// Anything that is not a protocol call or a progress report counts as an element, so an evaluated
// edge such as "=0-1" passes here just like an applied "0-1".
bool IsElement(const std::string& entry) { return entry != "B" && entry != "P" && entry != "E" && entry[0] != '%'; }

// Order and duplicates survive the filtering, so a caller that compares the result directly also
// checks the visiting order.
Log Elements(const Log& log)
{
  Log out;
  std::copy_if(log.begin(), log.end(), std::back_inserter(out), IsElement);
  return out;
}

// Formats the numbers with std::to_string as the recorders do, so expected and recorded logs
// compare as plain strings. A hole id that is negative as an int keeps its minus sign on both
// sides.
Log Ids(std::initializer_list<int> ids)
{
  Log out;
  for (int id : ids)
    out.push_back(std::to_string(id));
  return out;
}

// A multiset leaves the order of an edge walk open but still catches an edge visited twice. The
// direction matters, since "1-0" and "0-1" are different strings; the prefix "=" turns the list
// into evaluated edges.
std::multiset<std::string> EdgeSet(std::initializer_list<std::pair<int, int>> edges, const char* prefix = "")
{
  std::multiset<std::string> out;
  for (const auto& [a, b] : edges)
    out.insert(prefix + std::to_string(a) + "-" + std::to_string(b));
  return out;
}

// What a recording functor does besides recording.
struct Script {
  explicit Script(Log* into) : log(into) {}

  // Not owned. The tests clear this log between walks while the same script stays in use, so the
  // counter below can run on while the log starts again.
  Log* log;
  bool processAll = false;
  // ProcessAll answers true once this many elements were applied.
  int processAllAfter = -1;
  // The abort flag is set when this many elements were applied.
  int abortAfter = -1;
  // Must be set whenever abortAfter is, because Applied stores through it without a null test.
  twAbortFlag* abort = nullptr;
  // The vertex walk's Apply answers false for this vertex.
  int refuse = -1;
  // Runs in the middle of the walk, after the element is logged and before it is counted, so a
  // test can change the mesh under a running walk. For edges it receives just the first vertex.
  std::function<void(int)> onApply;
  // Counts over passes and over walks, since Begin does not reset it. A test that reuses a script
  // with a threshold has to set it back to 0 itself.
  int applied = 0;

  void Record(const std::string& entry) { log->push_back(entry); }
  // With processAllAfter at 3 the answer is false while 0, 1 or 2 elements were applied and true
  // from the third on. The default -1 switches the threshold off, whereas 0 would answer true at
  // the first question.
  bool AskedToProcessAll()
  {
    Record("P");
    return processAll || (processAllAfter >= 0 && applied >= processAllAfter);
  }
  void Applied(const std::string& entry, int element)
  {
    Record(entry);
    if (onApply)
      onApply(element);
    // Tests for equality, so the flag is set once, at exactly that count. With the default -1 the
    // counter, which starts at 0 and rises, does not match and the abort pointer stays untouched.
    if (++applied == abortAfter)
      abort->store(true);
  }
};

// Serves the hole walks as well, because ForEachHole takes a face functor; the number logged is
// then the hole id. The script is held by reference and must outlive the recorder.
class FaceRecorder : public twFaceFunc {
public:
  explicit FaceRecorder(Script& script) : s_(script) {}
  void Begin() override { s_.Record("B"); }
  bool ProcessAll(int) override { return s_.AskedToProcessAll(); }
  void Apply(int element) override { s_.Applied(std::to_string(element), element); }
  void End() override { s_.Record("E"); }

private:
  Script& s_;
};

class PointRecorder : public twPointFunc {
public:
  explicit PointRecorder(Script& script) : s_(script) {}
  void Begin() override { s_.Record("B"); }
  bool ProcessAll(int) override { return s_.AskedToProcessAll(); }
  // The refused vertex is logged before the answer is given, so it still appears in the expected
  // logs as the last element of its pass.
  bool Apply(int vertex) override
  {
    s_.Applied(std::to_string(vertex), vertex);
    return vertex != s_.refuse;
  }
  void End() override { s_.Record("E"); }

private:
  Script& s_;
};

// Records both kinds of edge walk: modes that hand edges over come in through Apply, modes that
// ask for a value through Evaluate. Both go through Script::Applied, so abort and ProcessAll
// thresholds count them alike.
class EdgeRecorder : public twEdgeFunc {
public:
  explicit EdgeRecorder(Script& script, bool useQuadInfo = true) : s_(script), useQuadInfo_(useQuadInfo) {}
  // Values with ties, so that the consuming mode shows its order.
  std::function<float(int, int)> value = [](int a, int b) { return static_cast<float>((a + b) % 3); };

  void Begin() override { s_.Record("B"); }
  bool ProcessAll(float) override { return s_.AskedToProcessAll(); }
  void Apply(int a, int b, float v) override
  {
    std::string entry = std::to_string(a) + "-" + std::to_string(b);
    // A zero value leaves no suffix, which lets the plain edge modes compare against bare "a-b"
    // strings. Other values are cut to whole numbers, so a value of 0.5 would be logged as "@0";
    // tests that look at the suffix need whole values.
    if (v != 0.0f)
      entry += "@" + std::to_string(static_cast<int>(v));
    s_.Applied(entry, a);
  }
  // The edge is logged before its value is computed, so a test can replace the value function
  // without changing what is recorded.
  float Evaluate(int a, int b) override
  {
    s_.Applied("=" + std::to_string(a) + "-" + std::to_string(b), a);
    return value(a, b);
  }
  bool UseQuadInfo() override { return useQuadInfo_; }
  void End() override { s_.Record("E"); }

private:
  Script& s_;
  bool useQuadInfo_;
};

class ViewDisplay : public tool_fakes::FakeDisplayMgr {
public:
  int activeView = 0;
  int GetActiveView() override { return activeView; }
};

class WalkDataBase : public FakeDataBaseMgr {
public:
  twSurfaceMgr* surfaces = nullptr;
  twSurfaceMgr* GetSurfaceMgr() override { return surfaces; }
};

// Progress goes to two places: the list gives the bare positions, and the optional shared log
// places each report among the functor calls, which shows the pass it belongs to.
class WalkApp : public FakeApp {
public:
  // Borrowed from the running test and null by default. A test that points it at a local log must
  // clear it before that log goes away.
  Log* log = nullptr;
  std::vector<int> progress;
  twDisplayMgr* display = nullptr;

  twDisplayMgr* GetDisplayMgr() override { return display; }
  void SetProgress(int position) override
  {
    progress.push_back(position);
    if (log)
      log->push_back("%" + std::to_string(position));
  }
};

// The 2 x 2 grid brings nine points, so the three appended ones get the indices 9, 10 and 11 that
// the new face names. No vertex is shared with the grid, which is what gives the triangle a border
// of its own.
MeshShape GridBesideTriangle()
{
  MeshShape shape = MeshShapes::Grid(2);
  shape.points.insert(shape.points.end(), {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
  shape.faces.push_back({9, 10, 11});
  return shape;
}

class WalkTest : public ::testing::Test {
protected:
  // The order of the steps below makes the state: build the mesh, add the deleted slots, select,
  // clear the changes, change the selection again, then delete, hide and lock. Moving a step
  // changes the expected lists of the tests.
  WalkTest()
  {
    database.UseObjectMgr(0x11000000, &kernel.points);
    app.dataBaseMgr = &database;
    app.display = &display;
    mesh = Make(GridBesideTriangle());
    faces = mesh->FaceSet();
    vertices = mesh->VertexSet();

    // The deleted slots come after the topology, which would compact them
    // away.
    const int deletedFace = faces->AddElement();
    // The same corners as face 0, so a walk that took the deleted slot for a live face would still
    // find valid vertices and show up only by visiting a face too many.
    const int corners[3] = {0, 1, 4};
    faces->SetFaceVertices(deletedFace, corners);
    // Vertices 0 to 11 exist already, so this takes slot 12 and frees it at once.
    vertices->DeleteElement(vertices->AddElement());

    // Selected before they are hidden: the face set selects no hidden face.
    for (int f : {0, 1, 3, 5, 6, 9})
      faces->SelectElement(f, false);
    // Sets the starting point for the recorded changes. Face 5 was selected before it and is
    // deselected after it, so it counts as recently deselected; 4 and 7 are selected after it and
    // count as recently selected.
    faces->ClearSelectionChanges();
    faces->SelectElement(4, false);
    faces->SelectElement(7, false);
    faces->DeselectElement(5);
    // Deleted after it was selected, so slot 9 remains in the selection. That separates the modes
    // that walk the raw selection, such as 29, which reports 9, from those that keep to live
    // faces, such as 34, which does not.
    faces->DeleteElement(deletedFace);
    faces->SetElementHidden(1, true);
    faces->SetElementLocked(2, true);
    faces->SetElementHidden(3, true);
    faces->SetElementLocked(3, true);
    faces->SetElementLocked(6, true);

    vertices->SetElementLocked(0, true);
    vertices->SetElementLocked(4, true);
    vertices->SetElementHidden(7, true);
    for (int v : {3, 4, 7})
      vertices->SelectElement(v, false);

    // One byte for each of the ten face slots, the deleted one included. Each slot gets exactly
    // one of the two view bits, so the lists of views 0 and 1 cannot overlap. Hidden faces 1 and 3
    // carry the bit of view 1 to show that a mask bit does not make a hidden face visible.
    mask.assign(10, 0);
    for (int f : {0, 2, 4, 5, 9})
      mask[f] |= 0x01;
    for (int f : {1, 3, 6, 7, 8})
      mask[f] |= 0x02;
    maskLength = mask.size();
    // The source reads mask, maskLength and maskMissing at the moment of the request, so a test
    // can change them between walks without installing a new source. It captures the fixture,
    // which therefore has to outlive the mesh.
    mesh->Traversal().SetPickMaskSource([this](int channel, int meshIndex) {
      maskRequests.emplace_back(channel, meshIndex);
      return twPickMaskSlice{maskMissing ? nullptr : mask.data(), maskLength};
    });
  }

  // The member app is declared after kernel and is destroyed before it, so the shared pointer is
  // turned back to the kernel's application first. The mesh then goes while the mask and the
  // managers it was connected to still exist.
  ~WalkTest() override
  {
    // The application pointer is shared by every object of the module.
    mesh->SetApp(&kernel.app);
    mesh.reset();
  }

  std::unique_ptr<twTriMeshImpl> Make(const MeshShape& shape, int mode = 1)
  {
    // Creating an object makes the kernel's application current again, so SetApp has to follow
    // each creation, also for a second mesh made in the middle of a test.
    auto made = kernel.Make(shape, mode);
    made->SetApp(&app);
    return made;
  }

  // The hole ids in ascending order, and the hole of the lone triangle.
  std::vector<int> HoleIds()
  {
    std::vector<int> ids;
    for (const auto& entry : faces->Holes())
      ids.push_back(static_cast<int>(entry.first));
    // The ids are sorted as signed numbers, after the cast. The hole tests compare their logs with
    // this order exactly, so they also pin the order of the hole walk.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Vertex 9 belongs to the lone triangle alone, so a hole with 9 on its border is the triangle's.
  // Answers 0 if there is none.
  int TriangleHole()
  {
    for (int id : HoleIds()) {
      const auto& around = faces->GetHole(id)->vertices;
      if (std::find(around.begin(), around.end(), 9) != around.end())
        return id;
    }
    return 0;
  }

  // Declared first so that it is destroyed last, after the mesh and the application built on it.
  MeshKernel kernel;
  ViewDisplay display;
  WalkDataBase database;
  WalkApp app;
  std::unique_ptr<twTriMeshImpl> mesh;
  // Borrowed from the mesh, like the vertex set below; both pointers are dead once the mesh is
  // reset.
  twTriSetImpl* faces = nullptr;
  twPointSet* vertices = nullptr;
  std::vector<uint8_t> mask;
  // Kept apart from mask.size() so that a test can offer a shorter mask without touching the
  // bytes.
  size_t maskLength = 0;
  // Makes the source hand out a null slice, the answer for a mesh that is not in the channel.
  bool maskMissing = false;
  // Channel and mesh index of each request since the last clear, for checking which channel was
  // asked and how often.
  std::vector<std::pair<int, int>> maskRequests;
};

// Guards the other tests: their expected lists rest on these counts. Ten face slots with nine live
// ones account for the deleted slot 9, and two holes for the grid border and the triangle border.
TEST_F(WalkTest, FixtureHasTheTopologyItsPictureShows)
{
  EXPECT_TRUE(CheckTopology(*mesh));
  EXPECT_EQ(std::vector<int>(faces->GetFaceVertices(8), faces->GetFaceVertices(8) + 3), (std::vector<int>{9, 10, 11}));
  EXPECT_EQ(faces->GetNumElements(), 10);
  EXPECT_EQ(faces->GetNumLiveElements(), 9);
  EXPECT_EQ(vertices->GetNumLiveElements(), 12);
  ASSERT_EQ(HoleIds().size(), 2u);
}

TEST_F(WalkTest, FaceModesVisitTheirFaces)
{
  // The live faces 0 to 8 without the hidden 1 and 3. Taking away the locked 2 and 6 gives the
  // next list, and those two alone the one after it; face 3 is locked as well but hidden, so it is
  // in none of them.
  const Log shown = Ids({0, 2, 4, 5, 6, 7, 8});
  const Log shownUnlocked = Ids({0, 4, 5, 7, 8});
  const Log shownLocked = Ids({2, 6});
  // Logs are compared in order here, so each row also fixes the visiting order. The view rows
  // follow from the mask: view 0 has {0,2,4,5,9}, and dropping the deleted 9 leaves {0,2,4,5}.
  // Mode 31 is the raw selection without locked 3 and 6 and keeps 9; mode 35 drops 9 too.
  const struct {
    std::vector<int> modes;
    Log faces;
  } rows[] = {
      {{0, 7, 8, 11, 12, 15, 22}, shown},
      {{1}, Ids({0, 1, 2, 3, 4, 5, 6, 7, 8})},
      {{2, 16, 23}, shownUnlocked},
      {{3, 17, 24}, shownLocked},
      {{4, 18, 25}, shown},
      {{19, 26}, shownUnlocked},
      {{20, 27}, shownLocked},
      {{5, 6, 9, 10, 13, 14, 21, 28}, Ids({0, 2, 4, 5})},
      {{29}, Ids({0, 1, 3, 4, 6, 7, 9})},
      {{30}, Ids({2, 5, 8})},
      {{31}, Ids({0, 1, 4, 7, 9})},
      {{32}, Ids({3, 6})},
      {{33}, Ids({4})},
      {{34}, Ids({0, 1, 3, 4, 6, 7})},
      {{35}, Ids({0, 1, 4, 7})},
      {{36}, Ids({3, 6})},
      {{37}, Ids({5})},
      {{38}, Ids({0, 4, 9})},
  };
  for (const auto& row : rows)
    for (int mode : row.modes) {
      SCOPED_TRACE("face mode " + std::to_string(mode));
      Log log;
      Script script{&log};
      FaceRecorder f(script);
      EXPECT_TRUE(mesh->ForEachFace(&f, mode, 0, kMeshes, nullptr, 1));
      EXPECT_EQ(Elements(log), row.faces);
      EXPECT_EQ(std::count(log.begin(), log.end(), "B"), 1);
      EXPECT_EQ(log.back(), "E");
    }
  // An unknown face mode answers false and calls End without a Begin before it, so a functor must
  // cope with a lone End.
  for (int mode : {-1, 39, 40, 1000}) {
    SCOPED_TRACE("face mode " + std::to_string(mode));
    Log log;
    Script script{&log};
    FaceRecorder f(script);
    EXPECT_FALSE(mesh->ForEachFace(&f, mode, 0, kMeshes, nullptr, 1));
    EXPECT_EQ(log, Log{"E"});
  }
}

TEST_F(WalkTest, EdgeModesVisitTheirEdges)
{
  // Both edges are given from the higher to the lower vertex, and so are the two selected edges
  // below. The walk has to hand them over in that direction, not sorted.
  mesh->SetTextureSeamEdges({{1, 0}, {5, 2}});
  mesh->AddSelectedEdge(7, 3);
  mesh->AddSelectedEdge(2, 1);
  const auto everyEdge = EdgeSet({{0, 1}, {1, 4}, {0, 4}, {0, 3}, {3, 4}, {1, 2}, {2, 5}, {1, 5}, {4, 5},
                                  {3, 7}, {4, 7}, {3, 6}, {6, 7}, {5, 8}, {4, 8}, {7, 8}, {9, 10}, {10, 11},
                                  {9, 11}});
  // Edges with a face on both sides. These 8 and the 11 border edges of the next list add up to
  // the 19 edges of the whole mesh.
  const auto interior = EdgeSet({{0, 4}, {1, 4}, {1, 5}, {3, 4}, {4, 5}, {3, 7}, {4, 7}, {4, 8}});
  const auto boundary = EdgeSet({{0, 1}, {0, 3}, {1, 2}, {2, 5}, {3, 6}, {6, 7}, {5, 8}, {7, 8}, {9, 10},
                                 {10, 11}, {9, 11}});
  // Edges that run from a lower to a higher vertex in the corner order of some live face, hidden
  // faces included. The two faces at an interior edge run it in opposite directions, so it counts
  // once. A border edge has one face and drops out if that face runs it downward: 0-3, 3-6, 6-7,
  // 7-8 and 9-11 go, leaving 14 of 19.
  const std::initializer_list<std::pair<int, int>> upward = {{0, 1}, {1, 4}, {0, 4}, {1, 2}, {2, 5},
                                                              {1, 5}, {3, 4}, {4, 7}, {3, 7}, {4, 5},
                                                              {5, 8}, {4, 8}, {9, 10}, {10, 11}};
  // The list above without the edges that touch a locked vertex, 0 or 4. For example 0-1 and 4-8
  // go and 5-8 stays.
  const std::initializer_list<std::pair<int, int>> upwardUnlocked = {{1, 2}, {2, 5}, {1, 5}, {3, 7},
                                                                      {5, 8}, {9, 10}, {10, 11}};
  // For the selected live faces {0,1,3,4,6,7}, mode 14 has the six edges with a selected face on
  // both sides, and mode 15 adds the mesh border edges 0-1, 0-3, 5-8 and 7-8. Mode 24 takes the
  // upward edges of those faces, and mode 25 keeps the two of them without a locked end.
  const struct {
    std::vector<int> modes;
    std::multiset<std::string> edges;
  } rows[] = {
      {{0, 5}, everyEdge},
      {{1, 6}, EdgeSet({{0, 1}, {1, 4}, {1, 2}, {2, 5}, {3, 4}, {4, 7}, {3, 7}, {6, 7}, {3, 6}})},
      {{2, 7}, interior},
      {{3, 8}, boundary},
      {{4, 9}, EdgeSet({{1, 0}, {5, 2}})},
      {{10}, EdgeSet({{2, 1}, {7, 3}})},
      {{13}, EdgeSet({{0, 1}, {1, 4}, {0, 4}, {0, 3}, {1, 5}, {3, 4}, {4, 7}, {4, 5}, {5, 8}, {4, 8}, {7, 8}})},
      {{14}, EdgeSet({{1, 4}, {0, 4}, {3, 4}, {4, 7}, {4, 5}, {4, 8}})},
      {{15}, EdgeSet({{1, 4}, {0, 4}, {3, 4}, {4, 7}, {4, 5}, {4, 8}, {0, 1}, {0, 3}, {5, 8}, {7, 8}})},
      // The selection's border edge 3-7 runs downward in selected face 4
      // and is not reported; neither is 0-3, downward in face 1.
      {{16}, EdgeSet({{0, 1}, {1, 5}, {5, 8}})},
      {{20, 22}, EdgeSet(upward, "=")},
      {{21, 23}, EdgeSet(upwardUnlocked, "=")},
      {{24}, EdgeSet({{0, 1}, {1, 4}, {0, 4}, {1, 5}, {3, 4}, {4, 7}, {4, 5}, {5, 8}, {4, 8}}, "=")},
      {{25}, EdgeSet({{1, 5}, {5, 8}}, "=")},
  };
  for (const auto& row : rows)
    for (int mode : row.modes) {
      SCOPED_TRACE("edge mode " + std::to_string(mode));
      Log log;
      Script script{&log};
      EdgeRecorder f(script);
      EXPECT_TRUE(mesh->ForEachEdge(&f, mode, 0, kMeshes, nullptr, 1));
      // Compared as a multiset, so the order of the edges is left open while their number and
      // direction are not.
      const Log applied = Elements(log);
      EXPECT_EQ(std::multiset<std::string>(applied.begin(), applied.end()), row.edges);
      EXPECT_EQ(log.front(), "B");
      EXPECT_EQ(log.back(), "E");
    }
  // Unlike the face, vertex and hole walks, an unknown edge mode makes no call at all, not even
  // End. Mode 19 is in neither table because it consumes stored edge values and has a test of its
  // own.
  for (int mode : {-1, 11, 12, 17, 18, 26, 100}) {
    SCOPED_TRACE("edge mode " + std::to_string(mode));
    Log log;
    Script script{&log};
    EdgeRecorder f(script);
    EXPECT_FALSE(mesh->ForEachEdge(&f, mode, 0, kMeshes, nullptr, 1));
    EXPECT_TRUE(log.empty());
  }
}

TEST_F(WalkTest, VertexModesVisitTheirVertices)
{
  // Mode 4 shows the face order: face 0 gives 0, 1, 4, face 2 adds 2, 5, face 4 adds 3, 7 and face
  // 5 adds 6. Modes 22 and 24 split the twelve live vertices into the seven corners of selected
  // live faces and the other five. Mode 23 is mode 22 without hidden vertex 7, mode 27 is mode 22
  // without locked 0 and 4.
  const struct {
    std::vector<int> modes;
    Log vertices;
  } rows[] = {
      {{0, 7, 8, 9}, Ids({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
      {{1, 10}, Ids({1, 2, 3, 5, 6, 7, 8, 9, 10, 11})},
      {{2, 11}, Ids({0, 4})},
      {{3, 12}, Ids({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
      // Corners of the faces seen in view 0, in face order, each once.
      {{4, 13}, Ids({0, 1, 4, 2, 5, 3, 7, 6})},
      {{5, 14}, Ids({0, 4})},
      {{6, 15}, Ids({1, 2, 5, 3, 7, 6})},
      {{16}, Ids({3, 4, 7})},
      {{17}, Ids({3, 7})},
      {{18}, Ids({4})},
      {{22, 31, 32}, Ids({0, 1, 3, 4, 5, 7, 8})},
      {{23}, Ids({0, 1, 3, 4, 5, 8})},
      {{24}, Ids({2, 6, 9, 10, 11})},
      {{26}, Ids({4})},
      {{27}, Ids({1, 3, 5, 7, 8})},
      {{28}, Ids({0, 4})},
  };
  for (const auto& row : rows)
    for (int mode : row.modes) {
      SCOPED_TRACE("vertex mode " + std::to_string(mode));
      Log log;
      Script script{&log};
      PointRecorder f(script);
      EXPECT_TRUE(mesh->ForEachPoint(&f, mode, 0, kMeshes, nullptr, 1));
      EXPECT_EQ(Elements(log), row.vertices);
      EXPECT_EQ(log.front(), "B");
      EXPECT_EQ(log.back(), "E");
    }
  for (int mode : {-1, 19, 20, 21, 25, 29, 30, 33, 100}) {
    SCOPED_TRACE("vertex mode " + std::to_string(mode));
    Log log;
    Script script{&log};
    PointRecorder f(script);
    EXPECT_FALSE(mesh->ForEachPoint(&f, mode, 0, kMeshes, nullptr, 1));
    EXPECT_EQ(log, Log{"E"});
  }
}

TEST_F(WalkTest, HoleModesVisitTheirHoles)
{
  const int triangle = TriangleHole();
  // An id that belongs to no hole, as the assertion below confirms. Selecting it anyway shows that
  // the hole selection can hold ids the walk must pass over.
  const int stale = static_cast<int>(0x80001000u);
  ASSERT_EQ(faces->GetHole(stale), nullptr);
  faces->SelectHole(triangle);
  faces->SelectHole(stale);
  Log all;
  for (int id : HoleIds())
    all.push_back(std::to_string(id));

  const struct {
    std::vector<int> modes;
    Log holes;
  } rows[] = {
      {{0, 1, 15, 16}, all},
      {{17}, {}},
      // A selected id without a hole is not handed over.
      {{29, 31}, Ids({triangle})},
      {{32}, {}},
  };
  for (const auto& row : rows)
    for (int mode : row.modes) {
      SCOPED_TRACE("hole mode " + std::to_string(mode));
      Log log;
      Script script{&log};
      FaceRecorder f(script);
      EXPECT_TRUE(mesh->ForEachHole(&f, mode, kMeshes, nullptr, 1));
      EXPECT_EQ(Elements(log), row.holes);
      EXPECT_EQ(log.front(), "B");
      EXPECT_EQ(log.back(), "E");
    }
  // As with faces and vertices, an unknown mode answers false after a lone End.
  for (int mode : {-1, 2, 14, 18, 30, 33}) {
    SCOPED_TRACE("hole mode " + std::to_string(mode));
    Log log;
    Script script{&log};
    FaceRecorder f(script);
    EXPECT_FALSE(mesh->ForEachHole(&f, mode, kMeshes, nullptr, 1));
    EXPECT_EQ(log, Log{"E"});
  }
}

// Whole call sequences: passes, ProcessAll, empty choices, Apply's answer
// and walks that call nothing.
TEST_F(WalkTest, ProtocolOfPassesAndFunctorAnswers)
{
  // Has no live faces and no holes, for the walks that must succeed without calling the functor.
  auto empty = Make(MeshShape{}, MeshKernel::kNoTopology);
  struct Case {
    const char* name;
    std::function<bool(Script&)> walk;
    Log expected;
    bool result;
  };
  // Captures mesh, mode and passes by value, because the returned walk runs later, from the table.
  // The recorder is made anew for each walk, so state is carried in the script alone.
  auto face = [](twTriMesh* m, int mode, int passes) {
    return [=](Script& s) {
      FaceRecorder f(s);
      return m->ForEachFace(&f, mode, 0, kMeshes, nullptr, passes);
    };
  };
  auto point = [](twTriMesh* m, int mode, int passes) {
    return [=](Script& s) {
      PointRecorder f(s);
      return m->ForEachPoint(&f, mode, 0, kMeshes, nullptr, passes);
    };
  };
  auto hole = [](twTriMesh* m, int mode) {
    return [=](Script& s) {
      FaceRecorder f(s);
      return m->ForEachHole(&f, mode, kMeshes, nullptr, 1);
    };
  };
  twTriMesh* m = mesh.get();
  // The last two cases compare these ids with walks over a second mesh of the same shape, so they
  // count on equal shapes getting equal hole ids.
  const std::vector<int> holes = HoleIds();
  const std::string first = std::to_string(holes[0]);
  const std::string second = std::to_string(holes[1]);
  // The rows run in this order on one mesh and keep their changes. The first row needs faces 3 and
  // 6 selected, so it must stay ahead of the row that clears the face selection; a new row that
  // needs the fixture's selection belongs before that one too.
  const Case cases[] = {
      {"every pass repeats the walk", face(m, 32, 2), {"B", "P", "3", "6", "E", "B", "P", "3", "6", "E"}, true},
      {"zero passes call nothing", face(m, 0, 0), {}, true},
      {"ProcessAll does each pass itself",
       [&](Script& s) {
         // Each pass is asked once, and a true answer replaces its loop, not its End or the passes
         // that follow.
         s.processAll = true;
         return face(m, 0, 2)(s);
       },
       {"B", "P", "E", "B", "P", "E"},
       true},
      {"an empty face selection still gets Begin and End",
       [&](Script& s) {
         faces->ClearElementSelection();
         return face(m, 29, 1)(s);
       },
       {"B", "P", "E"},
       true},
      {"no recently deselected face", [&](Script& s) {
         faces->ClearSelectionChanges();
         return face(m, 37, 1)(s);
       },
       {"B", "P", "E"}, true},
      {"a mesh without live faces calls nothing", face(empty.get(), 0, 1), {}, true},
      {"a mode outside the table fails on an empty mesh too", face(empty.get(), 39, 1), {"E"}, false},
      {"vertex mode 0 asks ProcessAll before every vertex",
       [&](Script& s) {
         // One question comes before the loop and one before each vertex. After 0, 1 and 2 the
         // counter stands at 3, so the next question is answered true and vertex 3 is not applied.
         s.processAllAfter = 3;
         return point(m, 0, 1)(s);
       },
       {"B", "P", "P", "0", "P", "1", "P", "2", "P", "E"},
       true},
      {"Apply answering false ends only its pass",
       [&](Script& s) {
         // Mode 2 would visit 0 and 4. The refusal at 0 keeps 4 out of both passes, yet the second
         // pass still begins.
         s.refuse = 0;
         return point(m, 2, 2)(s);
       },
       {"B", "P", "0", "E", "B", "P", "0", "E"},
       true},
      {"a vertex selection mode without selection calls nothing",
       [&](Script& s) {
         // In contrast to face mode 29, which still calls Begin and End for an empty selection,
         // the vertex selection modes stay silent and answer true.
         vertices->ClearElementSelection();
         return point(m, 16, 1)(s);
       },
       {},
       true},
      {"a face selection mode without selection calls nothing",
       [&](Script& s) {
         faces->ClearElementSelection();
         return point(m, 22, 1)(s);
       },
       {},
       true},
      {"a missing texture point set fails before any call",
       [&](Script& s) {
         // Written out because the helper passes selector 0. This selector asks for a texture
         // point set that the mesh does not have yet, so the walk answers false without even an
         // End.
         PointRecorder f(s);
         return m->ForEachPoint(&f, 0, 0x200, kMeshes, nullptr, 1);
       },
       {},
       false},
      {"hole mode 17 applies nothing", hole(m, 17), {"B", "P", "E"}, true},
      {"hole mode 29 without selected holes calls nothing", hole(m, 29), {}, true},
      {"hole mode 32 without selected holes calls nothing", hole(m, 32), {}, true},
      {"a mesh without holes calls nothing", hole(empty.get(), 0), {}, true},
      {"a face hidden by an earlier Apply is passed over",
       [&](Script& s) {
         // Face 0 hides face 2 before the walk gets there. The next Apply, for face 4, shows it
         // again, but by then its turn has passed.
         s.onApply = [&](int f) { faces->SetElementHidden(2, f == 0); };
         return face(m, 0, 1)(s);
       },
       {"B", "P", "0", "4", "5", "6", "7", "8", "E"},
       true},
      {"a collecting mode walks the faces chosen before the first Apply",
       [&](Script& s) {
         // Starts with face 2 visible whatever the row before left behind. Mode 4 has chosen its
         // faces before face 0 hides 2, so 2 is still applied, unlike in mode 0.
         faces->SetElementHidden(2, false);
         s.onApply = [&](int f) { faces->SetElementHidden(2, f == 0); };
         return face(m, 4, 1)(s);
       },
       {"B", "P", "0", "2", "4", "5", "6", "7", "8", "E"},
       true},
      // On a mesh of their own: they close holes.
      {"a hole closed by its own Apply leaves the walk going",
       [&](Script& s) {
         auto own = Make(GridBesideTriangle());
         // The hole being applied vanishes during its own call, so the walk cannot rely on it
         // afterwards to find the next one.
         s.onApply = [&](int id) { own->FaceSet()->EraseHole(id); };
         return hole(own.get(), 0)(s);
       },
       {"B", "P", first, second, "E"},
       true},
      {"a hole closed by an earlier Apply is passed over",
       [&](Script& s) {
         auto own = Make(GridBesideTriangle());
         // Removes the second hole during the first Apply. Its id may already be known to the
         // walk, which therefore has to look it up again before applying it.
         s.onApply = [&](int) { own->FaceSet()->EraseHole(holes[1]); };
         return hole(own.get(), 0)(s);
       },
       {"B", "P", first, "E"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new log and script for each case, so that processAll, refuse and onApply do not carry
    // over; changes to the mesh do.
    Log log;
    Script script{&log};
    EXPECT_EQ(c.walk(script), c.result);
    EXPECT_EQ(log, c.expected);
  }
}

TEST_F(WalkTest, WalksFillTheFunctorFields)
{
  int managerToken = 0;
  // Only compared: the walks hand the manager on without calling it.
  auto* manager = reinterpret_cast<twSurfaceMgr*>(&managerToken);
  database.surfaces = manager;
  // The two extra sets hold 2 and 3 points against 12 in the mesh's own set, so the number of
  // applied vertices alone tells which set was walked.
  twPointSet* setA = kernel.points.CreatePointSet({50, kMeshes, nullptr, nullptr});
  setA->AddElement();
  setA->AddElement();
  mesh->SetExtraPointSetA(50);
  twPointSet* setB = kernel.points.CreatePointSet({51, kMeshes, nullptr, nullptr});
  for (int i = 0; i < 3; ++i)
    setB->AddElement();
  mesh->SetExtraPointSetB(51);
  // A new object takes the module's application over.
  mesh->SetApp(&app);

  Log log;
  Script script{&log};
  // Takes any recorder after its walk. The caller names the vertex set it expects because a vertex
  // walk may run over an extra set; the face set is the mesh's own in each case.
  auto expectFields = [&](auto& f, twPointSet* walked) {
    EXPECT_EQ(f.app, &app);
    EXPECT_EQ(f.manager, manager);
    EXPECT_EQ(f.mesh, static_cast<twTriMesh*>(mesh.get()));
    EXPECT_EQ(f.vertexSet, walked);
    EXPECT_EQ(f.faceSet, mesh->GetTriSet());
  };
  {
    FaceRecorder f(script);
    mesh->ForEachFace(&f, 0, 0, kMeshes, nullptr, 1);
    expectFields(f, vertices);
  }
  {
    EdgeRecorder f(script);
    mesh->ForEachEdge(&f, 0, 0, kMeshes, nullptr, 1);
    expectFields(f, vertices);
  }
  // The low byte of the selector makes no difference: 0xFF walks the same set as 0, and 0x1FF the
  // same as 0x100. The value 0x300 names neither extra set and comes back to the mesh's vertices.
  const struct {
    unsigned selector;
    twPointSet* walked;
    size_t points;
  } selectors[] = {{0, vertices, 12},   {0xFF, vertices, 12}, {0x1FF, setA, 2},
                   {0x100, setA, 2},    {0x200, setB, 3},     {0x2FF, setB, 3},
                   {0x300, vertices, 12}};
  for (const auto& row : selectors) {
    SCOPED_TRACE(row.selector);
    log.clear();
    PointRecorder f(script);
    EXPECT_TRUE(mesh->ForEachPoint(&f, 0, row.selector, kMeshes, nullptr, 1));
    expectFields(f, row.walked);
    EXPECT_EQ(Elements(log).size(), row.points);
  }
  {
    // The hole walk leaves application and manager to the mesh manager.
    FaceRecorder f(script);
    // Set to an application other than the one the mesh uses, so that a hole walk that filled the
    // field would be noticed.
    f.app = &kernel.app;
    mesh->ForEachHole(&f, 0, kMeshes, nullptr, 1);
    EXPECT_EQ(f.app, &kernel.app);
    EXPECT_EQ(f.manager, nullptr);
    EXPECT_EQ(f.mesh, static_cast<twTriMesh*>(mesh.get()));
    EXPECT_EQ(f.vertexSet, vertices);
    EXPECT_EQ(f.faceSet, mesh->GetTriSet());
  }
  // The token is a local, so the pointer to it must not outlive the test body and reach the
  // teardown.
  database.surfaces = nullptr;
}

TEST_F(WalkTest, ViewModesReadTheMaskBitOfTheActiveView)
{
  const Log shown = Ids({0, 2, 4, 5, 6, 7, 8});
  // A channel of 0 means that no mask may be requested. In view 1 the mask has {1,3,6,7,8}, and
  // without the hidden 1 and 3 that leaves {6,7,8}. With a length of 5 just the bytes of faces 0
  // to 4 exist, so face 5 is missing although its byte has the bit.
  const struct {
    const char* name;
    int view;
    bool withDisplay;
    bool missing;
    size_t length;
    int typeCode;
    int channel;
    Log faces;
  } rows[] = {
      {"view 0", 0, true, false, 10, kMeshes, 1, Ids({0, 2, 4, 5})},
      {"view 1", 1, true, false, 10, kMeshes, 1, Ids({6, 7, 8})},
      {"views repeat every 32", 32, true, false, 10, kMeshes, 1, Ids({0, 2, 4, 5})},
      // A mask byte has no bit for views 8 and up: they see every face.
      {"view 8", 8, true, false, 10, kMeshes, 1, shown},
      {"view 9", 9, true, false, 10, kMeshes, 1, shown},
      {"no active view", -1, true, false, 10, kMeshes, 1, shown},
      {"no display", 0, false, false, 10, kMeshes, 0, shown},
      {"mesh not in the channel", 0, true, true, 0, kMeshes, 1, shown},
      {"faces past the mask were not drawn", 0, true, false, 5, kMeshes, 1, Ids({0, 2, 4})},
      {"constrained meshes pick in channel 2", 0, true, false, 10, 0x1A000000, 2, Ids({0, 2, 4, 5})},
      {"composite kinds pick in channel 3", 0, true, false, 10, 0x19000000, 3, Ids({0, 2, 4, 5})},
      {"other kinds pick in channel 1", 0, true, false, 10, 0x13000000, 1, Ids({0, 2, 4, 5})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    display.activeView = row.view;
    app.display = row.withDisplay ? &display : nullptr;
    maskMissing = row.missing;
    maskLength = row.length;
    maskRequests.clear();
    Log log;
    Script script{&log};
    FaceRecorder f(script);
    EXPECT_TRUE(mesh->ForEachFace(&f, 5, 0, row.typeCode, nullptr, 1));
    EXPECT_EQ(Elements(log), row.faces);
    if (row.channel == 0) {
      EXPECT_TRUE(maskRequests.empty());
    } else if (row.view >= 0 && row.view % 32 < 8) {
      // One request serves the whole walk; it is not repeated for each face. Views without a mask
      // bit, such as 8 or -1, are checked through the faces alone, so whether they ask for a mask
      // is left open.
      ASSERT_EQ(maskRequests.size(), 1u);
      EXPECT_EQ(maskRequests[0], std::make_pair(row.channel, mesh->GetIndex()));
    }
  }
}

// Abort: the loop stops before the next element, End closes the pass, no
// further pass starts and the walk still answers true.  The edge walk
// polls whether or not it reports progress; the seam and edge-selection
// modes poll only between passes.
TEST_F(WalkTest, AbortStopsTheLoopWithProgressOnAndOff)
{
  mesh->SetTextureSeamEdges({{1, 0}, {5, 2}});
  struct Case {
    const char* name;
    std::function<bool(Script&, const twAbortFlag*)> walk;
    int abortAfter;
    size_t applied;
  };
  twTriMesh* m = mesh.get();
  // Each walk is given two passes, so a second Begin would show that the abort was missed. The
  // seam row sets the flag at the first of two edges and still gets both. The corner row stops
  // after 0, 1, 4, 2, in the middle of face 2, which shows that the flag is polled inside a face
  // too.
  const Case cases[] = {
      {"faces",
       [m](Script& s, const twAbortFlag* abort) {
         FaceRecorder f(s);
         return m->ForEachFace(&f, 0, 0, kMeshes, abort, 2);
       },
       2, 2},
      {"face selection",
       [m](Script& s, const twAbortFlag* abort) {
         FaceRecorder f(s);
         return m->ForEachFace(&f, 29, 0, kMeshes, abort, 2);
       },
       2, 2},
      {"edges",
       [m](Script& s, const twAbortFlag* abort) {
         EdgeRecorder f(s);
         return m->ForEachEdge(&f, 0, 0, kMeshes, abort, 2);
       },
       2, 2},
      {"edge values",
       [m](Script& s, const twAbortFlag* abort) {
         EdgeRecorder f(s);
         return m->ForEachEdge(&f, 20, 0, kMeshes, abort, 2);
       },
       2, 2},
      {"seams are handed over whole",
       [m](Script& s, const twAbortFlag* abort) {
         EdgeRecorder f(s);
         return m->ForEachEdge(&f, 4, 0, kMeshes, abort, 2);
       },
       1, 2},
      {"vertices",
       [m](Script& s, const twAbortFlag* abort) {
         PointRecorder f(s);
         return m->ForEachPoint(&f, 0, 0, kMeshes, abort, 2);
       },
       2, 2},
      {"face corners",
       [m](Script& s, const twAbortFlag* abort) {
         PointRecorder f(s);
         return m->ForEachPoint(&f, 4, 0, kMeshes, abort, 2);
       },
       4, 4},
      {"holes",
       [m](Script& s, const twAbortFlag* abort) {
         FaceRecorder f(s);
         return m->ForEachHole(&f, 0, kMeshes, abort, 2);
       },
       1, 1},
  };
  for (bool progress : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (progress ? " with progress" : " without progress"));
      mesh->SetTraversalProgress(progress, 0, 100);
      Log log;
      twAbortFlag abort{false};
      Script script{&log};
      script.abortAfter = c.abortAfter;
      script.abort = &abort;
      EXPECT_TRUE(c.walk(script, &abort));
      EXPECT_EQ(Elements(log).size(), c.applied);
      // A single Begin together with the closing End shows that the second pass did not start.
      EXPECT_EQ(std::count(log.begin(), log.end(), "B"), 1);
      EXPECT_EQ(log.back(), "E");

      // Set before the walk: not even the first pass starts.
      log.clear();
      // The flag is still true from the walk before and is not reset, which is the state wanted
      // here. The answer stays true although nothing was called.
      EXPECT_TRUE(c.walk(script, &abort));
      EXPECT_TRUE(log.empty());
    }
}

// Two passes over the range 0-100: the first ends at 50, the second at 100,
// and no report leaves the range or goes back.
TEST_F(WalkTest, ProgressSharesTheRangeOverThePasses)
{
  struct Case {
    const char* name;
    std::function<bool(Script&)> walk;
  };
  twTriMesh* m = mesh.get();
  const Case cases[] = {
      {"faces", [m](Script& s) { FaceRecorder f(s); return m->ForEachFace(&f, 0, 0, kMeshes, nullptr, 2); }},
      {"edges", [m](Script& s) { EdgeRecorder f(s); return m->ForEachEdge(&f, 0, 0, kMeshes, nullptr, 2); }},
      {"vertices", [m](Script& s) { PointRecorder f(s); return m->ForEachPoint(&f, 0, 0, kMeshes, nullptr, 2); }},
      {"holes", [m](Script& s) { FaceRecorder f(s); return m->ForEachHole(&f, 0, kMeshes, nullptr, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    Script script{&log};
    // Mixes the reports into the functor log, so that the second "B" can serve as the boundary
    // between the passes.
    app.log = &log;
    mesh->SetTraversalProgress(true, 0, 100);
    // Cleared after progress is switched on, so that only reports of the walk itself are judged.
    app.progress.clear();
    EXPECT_TRUE(c.walk(script));
    ASSERT_FALSE(app.progress.empty());
    // Finds the first neighbours where the left value is not smaller than the right one; reaching
    // the end means strictly rising. A position reported twice fails as well as one that goes
    // back.
    EXPECT_EQ(std::adjacent_find(app.progress.begin(), app.progress.end(), std::greater_equal<int>()),
              app.progress.end())
        << "reports rise strictly";
    EXPECT_GE(app.progress.front(), 0);
    EXPECT_EQ(app.progress.back(), 100);
    // The inner search finds the first "B", and the outer one goes on behind it to the second.
    const auto secondPass = std::find(std::find(log.begin(), log.end(), "B") + 1, log.end(), "B");
    ASSERT_NE(secondPass, log.end());
    // The reverse iterator starts at the entry just before the second "B", so the first match
    // going backwards is the last report made before the second pass.
    const auto lastOfFirstPass = std::find_if(std::make_reverse_iterator(secondPass), log.rend(),
                                              [](const std::string& e) { return e[0] == '%'; });
    ASSERT_NE(lastOfFirstPass, log.rend());
    EXPECT_EQ(*lastOfFirstPass, "%50") << "the first pass ends at the middle of the range";
    // More than one report before the second pass, so the closing 50 cannot be the only one.
    EXPECT_GT(std::count_if(log.begin(), secondPass, [](const std::string& e) { return e[0] == '%'; }), 1)
        << "the first pass reports as it goes";

    mesh->SetTraversalProgress(false, 0, 100);
    app.progress.clear();
    c.walk(script);
    EXPECT_TRUE(app.progress.empty());
  }
  // The log was local to the loop, while app lives on into the teardown.
  app.log = nullptr;
}

// The grid of one cell has the edges 0-1, 1-3, 2-3, 0-2 and the diagonal 0-3 between its two
// faces.
TEST_F(WalkTest, QuadDiagonalsAreLeftOutWhenTheFunctorAsks)
{
  auto quad = Make(MeshShapes::Grid(1));
  ASSERT_TRUE(quad->MakeQuad(0, 1));
  // Mode 0 has five edges, or four without the diagonal. Mode 2 takes interior edges, and the
  // diagonal is the single one. Mode 20 evaluates the upward edges 0-1, 1-3 and 0-3, so two remain
  // without it.
  const struct {
    bool useQuadInfo;
    int mode;
    size_t edges;
  } rows[] = {{true, 0, 4}, {false, 0, 5}, {true, 2, 0}, {false, 2, 1}, {true, 20, 2}, {false, 20, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.mode) + (row.useQuadInfo ? " dropping diagonals" : " keeping them"));
    Log log;
    Script script{&log};
    EdgeRecorder f(script, row.useQuadInfo);
    EXPECT_TRUE(quad->ForEachEdge(&f, row.mode, 0, kMeshes, nullptr, 1));
    const Log edges = Elements(log);
    EXPECT_EQ(edges.size(), row.edges);
    // The diagonal is logged as "0-3" when applied and "=0-3" when evaluated, so the two counts
    // are added to cover all the rows.
    EXPECT_EQ(std::count(edges.begin(), edges.end(), "0-3") + std::count(edges.begin(), edges.end(), "=0-3"),
              row.useQuadInfo ? 0 : 1);
  }
}

// Asks at compile time whether the mesh offers its edge values, so that the test below can be
// skipped instead of failing.
template <class Mesh>
concept KeepsEdgeValues = requires(Mesh& mesh) { mesh.EdgeValues(); };

// An edge-value walk fills the values, the consuming mode hands them over
// smallest first (ties in the order they came) until ProcessAll says stop,
// and the stopping entry stays for the next walk.
TEST_F(WalkTest, EdgeValuesAreConsumedSmallestFirst)
{
  // The test body is not a template, so the branch not taken is still compiled; what it calls must
  // exist even when the test is skipped.
  if constexpr (!KeepsEdgeValues<twTriMeshImpl>) {
    GTEST_SKIP() << "the mesh does not hand its edge values to the walks";
  } else {
    // Reduces the selection to two faces without a common vertex, so mode 24 gives a short list of
    // values that can be followed by hand.
    faces->ClearElementSelection();
    faces->SelectElement(2, false);
    faces->SelectElement(5, false);
    Log log;
    Script script{&log};
    EdgeRecorder fill(script);
    // Upward edges of faces 2 (1,2,5) and 5 (3,7,6): 1-2, 2-5, 3-7.
    fill.value = [](int a, int) { return a == 2 ? 1.0f : a == 1 ? 2.0f : 1.0f; };
    // Stores 2 for 1-2, 1 for 2-5 and 1 for 3-7. The two ones are the tie: 2-5 comes from face 2
    // and precedes 3-7 from face 5.
    ASSERT_TRUE(mesh->ForEachEdge(&fill, 24, 0, kMeshes, nullptr, 1));
    // Consumed without Apply: vertex 12 is deleted.
    mesh->SetEdgeValue(12, 11, 0.5f);

    log.clear();
    // Filling has already counted three evaluated edges. Without the reset the threshold of 2
    // would be met at the first question.
    script.applied = 0;
    script.processAllAfter = 2;
    EdgeRecorder consume(script);
    EXPECT_TRUE(mesh->ForEachEdge(&consume, 19, 0, kMeshes, nullptr, 1));
    // ProcessAll is asked after each entry, and the entry is removed if the answer is false. The
    // first "P" belongs to 12-11, smallest at 0.5 and passed over without Apply. Then 2-5 is
    // applied and removed; after 3-7 the counter is 2, the answer is true, and 3-7 stays.
    EXPECT_EQ(log, (Log{"B", "P", "2-5@1", "P", "3-7@1", "P", "E"}));

    log.clear();
    // Switches the threshold off, so this walk runs until the values are gone: 3-7 is applied a
    // second time, then 1-2 with its value 2.
    script.processAllAfter = -1;
    EXPECT_TRUE(mesh->ForEachEdge(&consume, 19, 0, kMeshes, nullptr, 1));
    EXPECT_EQ(log, (Log{"B", "3-7@1", "P", "1-2@2", "P", "E"})) << "the entry that stopped the walk stays";

    log.clear();
    EXPECT_TRUE(mesh->ForEachEdge(&consume, 19, 0, kMeshes, nullptr, 1));
    // With no entry left there is nothing to ask about, so "P" is missing while Begin and End are
    // still called.
    EXPECT_EQ(log, (Log{"B", "E"})) << "the values are used up";
  }
}

}  // namespace

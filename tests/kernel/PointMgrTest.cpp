// The point-set manager against the tool tests' stand-in kernel: messages
// as the host sees them, the trash, the functor walks with their filters
// and progress, point numbering and the pick channels read from a fake
// pick image.

#include "FakeToolKernel.h"
#include "twImage.h"
#include "twPointMgrImpl.h"
#include "twPointSet.h"
#include "twPointSetFunc.h"
#include "twPointSetPointFunc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The low bits of a kind are free for other use: Created(3) ORs the index in to expect id
// 0x11000003, and the sub-kind rows OR in 1 to get a kind that is announced like a plain point
// cloud but is not counted in the bounding box.
constexpr int kPoints = 0x11000000;
constexpr int kMesh = 0x12000000;

// Keeps each reported position in call order, repeats included, so a test can compare the whole
// sequence and not just the last value.
class RecordingApp : public tool_fakes::FakeToolApp {
public:
  std::vector<int> progress;
  void SetProgress(int position) override { progress.push_back(position); }
};

using PickDisplay = tool_fakes::FakePickDisplay;

using PickImage = tool_fakes::FakePickImage;

// Answers the same image whatever mesh and layer are asked for, so a wrong request would still
// yield marks; the recorded requests are what shows which view was really asked.
class PickImages : public tool_fakes::FakeImageMgr {
public:
  PickImage image;
  std::vector<std::pair<int, int>> requests;  // mesh, layer
  twImage* GetViewImage(int mesh, int layer) override
  {
    requests.emplace_back(mesh, layer);
    return &image;
  }
};

// What the host reads from a lifecycle message.
struct Seen {
  int code;
  std::wstring typeName;
  int id;
  int subCode;
  std::wstring name;
  // Compares field by field, the texts by content, so a drained queue can be compared with an
  // expected list in one step, order included.
  bool operator==(const Seen&) const = default;
};

// Used by the test framework to print a mismatch. The two texts are left out, so messages that
// differ only in name or type name print alike.
std::ostream& operator<<(std::ostream& os, const Seen& s)
{
  return os << std::hex << s.code << " id " << s.id << std::dec << " sub " << s.subCode;
}

Seen Created(int index) { return {0xA000, L"Point", kPoints | index, 0, L""}; }
Seen Deleted(int index) { return {0xA001, L"Point", kPoints | index, 0, L""}; }
// Only this message carries a sub-code and a text; Drain leaves 0 and an empty string for the
// other codes, which is why Created and Deleted expect exactly those.
Seen Named(int index, const std::wstring& name) { return {0xA002, L"Point", kPoints | index, 1003, name}; }

class PointMgrTest : public ::testing::Test {
protected:
  PointMgrTest()
  {
    app.dataBaseMgr = &database;
    app.displayMgr = &display;
    database.images = &images;
    database.UseObjectMgr(kPoints, &manager);
    manager.SetApp(&app);
    manager.SetTypeCode(kPoints);
  }
  // Runs before any member is destroyed, so sets that a test left behind are deleted while the
  // application, database and display fakes can still be reached.
  ~PointMgrTest() override { manager.Clear(); }

  // A set with `count` points at (i, i, i), messages of its creation taken.
  twPointSet* Make(int index, int count, int kind = kPoints)
  {
    // With null texts the manager makes up the name, so set 2 becomes "point_2" with an empty
    // description. On an index already in use the existing set comes back, and the loop below
    // would then append to its points.
    twPointSet* set = manager.CreatePointSet({index, kind, nullptr, nullptr});
    set->CreateAttribute(27);
    for (int i = 0; i < count; ++i)
      set->SetPointXYZ(set->AddElement(), float(i), float(i), float(i));
    // Discards whatever is queued, not just this set's messages. A test that wants to check the
    // messages of an earlier step has to drain them before it calls Make again.
    Drain();
    return set;
  }

  // Empties the queue and returns its messages in the order they were posted, so each call reports
  // only what happened since the one before it.
  std::vector<Seen> Drain()
  {
    std::vector<Seen> out;
    twMsg m;
    while (app.GetMsg(&m)) {
      // Parameter 0 is the type name and parameter 1 the id. A null type name turns into "?",
      // which fails the comparison instead of building a string from a null pointer.
      const auto* type = static_cast<const wchar_t*>(m.GetPointer(0));
      Seen s{m.code, type ? type : L"?", m.GetInt(1), 0, L""};
      // Parameters 2 and 3 are read for this code alone. The text is copied into the wstring, so
      // the result does not depend on the message once the next one is fetched.
      if (m.code == 0xA002) {
        s.subCode = m.GetInt(2);
        s.name = static_cast<const wchar_t*>(m.GetPointer(3));
      }
      out.push_back(s);
    }
    return out;
  }

  RecordingApp app;
  tool_fakes::FakeToolDataBaseMgr database;
  PickDisplay display;
  PickImages images;
  // Declared last and therefore destroyed first, while the fakes it was given pointers to are
  // still alive. Moving it above them would reverse that.
  twPointMgrImpl manager;
};

// --- Life cycle ------------------------------------------------------------------------------

TEST_F(PointMgrTest, CreateNamesTheSetAndAnnouncesPointCloudsOnly)
{
  struct Row {
    const char* label;
    twPointSetRequest request;
    std::wstring name;
    std::wstring description;
    std::vector<Seen> messages;
  };
  const Row rows[] = {
      {"default name", {3, kPoints, nullptr, nullptr}, L"point_3", L"", {Created(3), Named(3, L"point_3")}},
      {"given texts", {4, kPoints, L"scan A", L"left side"}, L"scan A", L"left side",
       {Created(4), Named(4, L"scan A")}},
      {"sub-kind is still a point cloud", {5, kPoints | 1, nullptr, nullptr}, L"point_5", L"",
       {Created(5), Named(5, L"point_5")}},
      {"a mesh's vertex set is silent", {6, kMesh, nullptr, nullptr}, L"point_6", L"", {}},
  };
  // The sets pile up in one manager, which is why four objects are expected after the loop. Each
  // round drains its own messages, so a stray one is charged to the row that caused it.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    twPointSet* set = manager.CreatePointSet(row.request);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(manager.GetPointSet(row.request.index), set);
    EXPECT_EQ(manager.GetConstPointSet(row.request.index), set);
    EXPECT_EQ(set->GetIndex(), row.request.index);
    EXPECT_EQ(set->GetKind(), static_cast<uint32_t>(row.request.kind));
    EXPECT_EQ(set->GetName(), row.name);
    EXPECT_EQ(set->GetDescription(), row.description);
    EXPECT_EQ(set->GetApp(), &app);
    EXPECT_EQ(Drain(), row.messages);
  }
  EXPECT_EQ(manager.GetNumObjects(), 4);
  EXPECT_EQ(manager.GetPointSet(99), nullptr);
}

TEST_F(PointMgrTest, CreateOnATakenIndexAnswersTheExistingSetQuietly)
{
  twPointSet* first = Make(2, 1);
  // Kind, name and description all differ from the first request, so a create that overwrote any
  // of them would show in the checks below.
  twPointSet* again = manager.CreatePointSet({2, kMesh, L"other", L"text"});
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->GetName(), std::wstring(L"point_2"));
  EXPECT_EQ(first->GetKind(), static_cast<uint32_t>(kPoints));
  EXPECT_TRUE(Drain().empty());
}

TEST_F(PointMgrTest, DeletedSetsWaitInTheTrashAndComeBackUnderTheirIndex)
{
  twPointSet* cloud = Make(1, 2);
  twPointSet* vertices = Make(2, 2, kMesh);
  Make(3, 2);
  manager.SelectObject(1, false);
  Drain();

  // The second argument decides the set's fate: true parks it in the trash, false destroys it at
  // once.
  EXPECT_TRUE(manager.DeleteObject(1, true));
  EXPECT_TRUE(manager.DeleteObject(2, true));
  EXPECT_FALSE(manager.HasObject(1));
  EXPECT_EQ(manager.GetPointSet(1), nullptr);
  EXPECT_FALSE(cloud->IsSelected()) << "a deleted set leaves the selection";
  EXPECT_TRUE(manager.GetSelectionList()->empty());
  EXPECT_EQ(Drain(), (std::vector<Seen>{Deleted(1)})) << "the vertex set goes silently";

  EXPECT_TRUE(manager.RestoreDeletedObjects());
  // The same object returns, not a copy, so a pointer taken before the delete is valid again after
  // the restore.
  EXPECT_EQ(manager.GetPointSet(1), cloud);
  EXPECT_EQ(manager.GetPointSet(2), vertices);
  // Only what was announced as gone is announced as back.
  EXPECT_EQ(Drain(), (std::vector<Seen>{Created(1), Named(1, L"point_1")}));

  EXPECT_TRUE(manager.RestoreDeletedObjects()) << "an empty trash";
  EXPECT_TRUE(Drain().empty());
}

TEST_F(PointMgrTest, DeleteOfAnUnknownIndexAnswersFalseAndStillClearsItsSelection)
{
  Make(1, 1);
  // Index 7 is put into the selection by hand although no such set exists, to show that the delete
  // drops the stale entry even when it answers false.
  manager.SelectedList().push_back(7);
  EXPECT_FALSE(manager.DeleteObject(7, true));
  EXPECT_TRUE(manager.SelectedList().empty());
  EXPECT_TRUE(Drain().empty());
}

TEST_F(PointMgrTest, SetsDestroyedOrPurgedNeverComeBack)
{
  Make(1, 1);
  Make(2, 1);
  // Set 1 is destroyed directly and set 2 goes through the trash and is purged from there, so the
  // restore below has neither to bring back.
  EXPECT_TRUE(manager.DeleteObject(1, false));
  EXPECT_TRUE(manager.DeleteObject(2, true));
  EXPECT_TRUE(manager.PurgeDeletedObjects());
  Drain();
  EXPECT_TRUE(manager.RestoreDeletedObjects());
  EXPECT_EQ(manager.GetNumObjects(), 0);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(PointMgrTest, NewIndicesStayAboveTheTrash)
{
  Make(1, 1);
  twPointSet* parked = Make(4, 1);
  manager.DeleteObject(4, true);
  // Set 1 is live and set 4 is parked, so the answer is 5. Counting live sets alone would give 2,
  // and indices handed out that way would in time reach 4 and block the restore.
  const int index = manager.GetNewObjectIndex();
  EXPECT_EQ(index, 5);
  twPointSet* fresh = Make(index, 1);
  manager.RestoreDeletedObjects();
  EXPECT_EQ(manager.GetPointSet(4), parked);
  EXPECT_EQ(manager.GetPointSet(5), fresh);
}

TEST_F(PointMgrTest, ACallerChosenIndexNeverLosesALiveOrTrashedSetSilently)
{
  // Deleting into a trash slot that is taken: the newer set is the one kept.
  Make(1, 1);
  manager.DeleteObject(1, true);
  // Index 1 is free again once its set is in the trash, so this makes a new set. It has three
  // points where the first had one, which tells the two apart after the restore.
  twPointSet* second = Make(1, 3);
  manager.DeleteObject(1, true);
  Drain();
  manager.RestoreDeletedObjects();
  ASSERT_EQ(manager.GetPointSet(1), second);
  EXPECT_EQ(manager.GetPointSet(1)->GetNumElements(), 3);

  // Restoring onto an index that a live set took meanwhile: the live set
  // stays and nothing is announced.
  manager.DeleteObject(1, true);
  // Make also drains the message of the delete above, so anything left in the queue at the end
  // could only come from the restore.
  twPointSet* live = Make(1, 2);
  manager.RestoreDeletedObjects();
  EXPECT_EQ(manager.GetPointSet(1), live);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(manager.GetNumObjects(), 1);
}

TEST_F(PointMgrTest, ClearAnnouncesTheLivePointCloudsAndEmptiesEverything)
{
  Make(1, 1);
  Make(2, 1, kMesh);
  Make(3, 1);
  Make(4, 1);
  manager.DeleteObject(4, true);
  manager.SelectObject(1, false);
  Drain();
  manager.Clear();
  // Set 2 is silent as a vertex set, and set 4 was already announced when it was parked, a message
  // drained before the clear. That leaves 1 and 3, in index order.
  EXPECT_EQ(Drain(), (std::vector<Seen>{Deleted(1), Deleted(3)}));
  EXPECT_EQ(manager.GetNumObjects(), 0);
  EXPECT_TRUE(manager.GetSelectionList()->empty());
  manager.RestoreDeletedObjects();
  EXPECT_EQ(manager.GetNumObjects(), 0) << "the trash went too";
}

// A set tells its partners that it is gone when it is deleted; a partner
// deleted before it, in the trash or among the live ones, must not be
// found through the manager any more, whichever way the link points.
TEST_F(PointMgrTest, ClearingSetsLinkedOneWayDeletesEachOnce)
{
  for (const bool parked : {false, true}) {
    // Set 1 names a set with a higher index and set 4 one with a lower index, so whichever order
    // the clear takes, one link leads to a set already gone and one to a set still there.
    Make(1, 1)->AddId(2);
    Make(2, 1);
    Make(3, 1);
    Make(4, 1)->AddId(3);
    if (parked)
      manager.DeleteObject(3, true);
    manager.Clear();
    EXPECT_EQ(manager.GetNumObjects(), 0);
  }
  // These two are left for the fixture's destructor, so the clear that runs at teardown meets a
  // one-way link as well.
  Make(5, 1);
  Make(6, 1)->AddId(5);
}

TEST_F(PointMgrTest, ChangingAPointCloudsKindAnnouncesItGone)
{
  twPointSet* set = Make(1, 1);
  // Leaving the point cloud kind posts the same message as a delete, although the object stays
  // alive and can still be found.
  manager.SetObjectKind(1, kMesh);
  EXPECT_EQ(Drain(), (std::vector<Seen>{Deleted(1)}));
  EXPECT_EQ(set->GetKind(), static_cast<uint32_t>(kMesh));
  EXPECT_EQ(manager.GetPointSet(1), set) << "the set stays under its index";
  manager.SetObjectKind(1, kPoints);
  EXPECT_TRUE(Drain().empty()) << "becoming a point cloud is not announced";
  // No set has index 9; the call is ignored and posts nothing.
  manager.SetObjectKind(9, kMesh);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(PointMgrTest, BoundingBoxCountsVisiblePlainPointCloudsByMode)
{
  Make(1, 2);                  // (0,0,0)-(1,1,1)
  // Its points run up to (199, 199, 199), so counting this set by mistake would push the upper
  // corner far beyond the expected 1. The hidden set with 300 points works the same way.
  Make(2, 200, kPoints | 1);   // sub-kind: never counted
  twPointSet* hidden = Make(3, 300);
  hidden->SetVisible(false, false);
  twPointSet* picked = Make(4, 0);
  picked->SetPointXYZ(picked->AddElement(), -5, -5, -5);
  picked->SelectElement(0, false);
  Make(5, 1, kMesh);

  struct Row {
    const char* label;
    int mode;
    bool empty;
    float lo, hi;
  };
  // Sets 1, 2 and 3 are selected but only set 1 is both plain and visible, so mode 1 must give 0
  // to 1. Set 4 stays unselected and enters mode 2 through its selected point alone.
  manager.SelectObject(1, false);
  manager.SelectObject(2, false);
  manager.SelectObject(3, false);
  const Row rows[] = {
      {"all", 0, false, -5, 1},
      {"selection", 1, false, 0, 1},
      {"selected points", 2, false, -5, -5},
      {"unknown mode", 9, true, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const twBox3f box = manager.GetBoundingBox(row.mode, 0);
    // A box around a single point has equal corners but is not empty, as the mode 2 row shows;
    // only an unknown mode yields an empty one.
    ASSERT_EQ(box.IsEmpty(), row.empty);
    if (!row.empty) {
      EXPECT_EQ(box.min, twVec3f(row.lo, row.lo, row.lo));
      EXPECT_EQ(box.max, twVec3f(row.hi, row.hi, row.hi));
    }
  }
}

// --- Walks -------------------------------------------------------------------------------------

class RecordingSetFunc : public twPointSetFunc {
public:
  struct Call {
    int index, from, to;
    twPointSet* set;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  std::vector<std::tuple<twApp*, twPointMgr*>> fields;
  // Points at the flag that was also handed to the walk. Raising it from inside Apply lets a test
  // see whether the walk looks at it before going on to the next set.
  bool* abortAfterFirst = nullptr;
  void Apply(int objectIndex, int from, int to) override
  {
    // The inherited pointSet is recorded at call time because the walk changes it from set to set.
    calls.push_back({objectIndex, from, to, pointSet});
    fields.emplace_back(app, manager);
    if (abortAfterFirst)
      *abortAfterFirst = true;
  }
  std::vector<int> Indices() const
  {
    std::vector<int> out;
    for (const Call& c : calls)
      out.push_back(c.index);
    return out;
  }
};

class RecordingPointFunc : public twPointSetPointFunc {
public:
  // "B<index>" and "E<index>" around the visited points.
  std::vector<std::string> trace;
  bool* abort = nullptr;
  // Counts down once per visited point and raises the flag on reaching 0, so 1 means the first
  // point. Without a flag it is not touched.
  int abortAfter = -1;
  void Begin() override { trace.push_back("B" + std::to_string(pointSet->GetIndex())); }
  void Apply(int pointIndex) override
  {
    trace.push_back(std::to_string(pointIndex));
    if (abort && --abortAfter == 0)
      *abort = true;
  }
  void End() override { trace.push_back("E" + std::to_string(pointSet->GetIndex())); }
};

// Six sets, each failing one test of the walks.
class PointMgrWalkTest : public PointMgrTest {
protected:
  PointMgrWalkTest()
  {
    Make(1, 2);                                   // plain
    Make(2, 2)->SetVisible(false, false);         // hidden
    Make(3, 2)->SetSelectable(false, false);      // not selectable
    Make(4, 2)->SetFlag0(false, false);           // no Flag0
    Make(5, 2);                                   // selected, with selected points
    // The only selected set and the only one with a selected point, which makes it the one that
    // mode 2 finds in both kinds of walk.
    manager.SelectObject(5, false);
    manager.GetPointSet(5)->SelectElement(1, false);
    Make(6, 2, kMesh);                            // a mesh's vertex set
    Drain();
  }
};

TEST_F(PointMgrWalkTest, SetFunctorsMeetTheSetsThatPassTypeFilterAndMode)
{
  struct Row {
    const char* label;
    bool flag0, visible, selectable;
    int mode;
    int typeCode;
    std::vector<int> expected;
  };
  const Row rows[] = {
      {"mode 0 takes all", false, false, false, 0, kPoints, {1, 2, 3, 4, 5}},
      {"mode 1 takes visible", false, false, false, 1, kPoints, {1, 3, 4, 5}},
      {"mode 2 takes selected", false, false, false, 2, kPoints, {5}},
      {"filter Flag0", true, false, false, 0, kPoints, {1, 2, 3, 5}},
      {"filter visible", false, true, false, 0, kPoints, {1, 3, 4, 5}},
      {"filter selectable", false, false, true, 0, kPoints, {1, 2, 4, 5}},
      {"all three filters", true, true, true, 0, kPoints, {1, 5}},
      {"vertex sets by their type code", false, false, false, 0, kMesh, {6}},
      {"full kind is no type code", false, false, false, 0, kPoints | 1, {}},
      {"unknown mode", false, false, false, 3, kPoints, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The filter stays in the manager between walks, so each row sets all three switches anew, the
    // false ones too.
    manager.SetTraversalFilter(row.flag0, row.visible, row.selectable);
    RecordingSetFunc f;
    // The walk answers true when it met at least one set, so the rows that expect no sets also
    // expect false.
    EXPECT_EQ(manager.ApplyPointSetFunc(&f, row.mode, row.typeCode, nullptr, 1), !row.expected.empty());
    EXPECT_EQ(f.Indices(), row.expected);
  }
}

TEST_F(PointMgrWalkTest, SetFunctorsSeeTheirFieldsAndShareTheProgressRange)
{
  manager.SetTraversalFilter(true, true, true);  // sets 1 and 5
  twPointSet* one = manager.GetPointSet(1);
  twPointSet* five = manager.GetPointSet(5);

  RecordingSetFunc quiet;
  EXPECT_TRUE(manager.ApplyPointSetFunc(&quiet, 0, kPoints, nullptr, 1));
  EXPECT_EQ(quiet.calls, (std::vector<RecordingSetFunc::Call>{{1, 0, 0, one}, {5, 0, 0, five}}));
  EXPECT_TRUE(app.progress.empty()) << "no progress range, no reports";
  for (const auto& [a, m] : quiet.fields) {
    EXPECT_EQ(a, &app);
    EXPECT_EQ(m, static_cast<twPointMgr*>(&manager));
  }

  manager.SetProgressRange(true, 0, 100);
  RecordingSetFunc onePass;
  manager.ApplyPointSetFunc(&onePass, 0, kPoints, nullptr, 1);
  // The range is shared evenly among the sets that pass the filter: two sets over 0 to 100 get 50
  // each, and one set's end is the next one's start.
  EXPECT_EQ(onePass.calls, (std::vector<RecordingSetFunc::Call>{{1, 0, 50, one}, {5, 50, 100, five}}));
  EXPECT_EQ(app.progress, (std::vector<int>{0, 50, 100, 100}));

  app.progress.clear();
  manager.SetProgressRange(true, 10, 20);
  RecordingSetFunc twoPasses;
  manager.ApplyPointSetFunc(&twoPasses, 0, kPoints, nullptr, 2);
  // Two passes over two sets make four shares of 2.5. The bounds 12.5 and 17.5 are cut to 12 and
  // 17, so the ranges still join without gaps and the last one ends exactly at 20.
  EXPECT_EQ(twoPasses.calls, (std::vector<RecordingSetFunc::Call>{
                                 {1, 10, 12, one}, {5, 12, 15, five}, {1, 15, 17, one}, {5, 17, 20, five}}));
  EXPECT_EQ(app.progress, (std::vector<int>{10, 12, 15, 17, 20, 20}));
}

TEST_F(PointMgrWalkTest, RaisingTheAbortFlagStopsBothWalks)
{
  bool abort = false;
  RecordingSetFunc sets;
  sets.abortAfterFirst = &abort;
  // Raising the flag ends the remaining sets and passes, yet the answer is still true because one
  // set was visited.
  EXPECT_TRUE(manager.ApplyPointSetFunc(&sets, 0, kPoints, &abort, 3));
  EXPECT_EQ(sets.Indices(), (std::vector<int>{1}));

  // The first walk left the flag raised, so it has to be lowered before the second walk is given
  // it.
  abort = false;
  RecordingPointFunc points;
  points.abort = &abort;
  points.abortAfter = 1;
  EXPECT_TRUE(manager.ApplyPointSetPointFunc(&points, 0, kPoints, &abort, 2));
  EXPECT_EQ(points.trace, (std::vector<std::string>{"B1", "0", "E1"})) << "the begun set is still ended";
}

TEST_F(PointMgrWalkTest, PointFunctorsVisitLivePointsOrTheElementSelection)
{
  manager.GetPointSet(1)->AddElement();  // elements 0, 1, 2
  // Leaves a gap in the numbering, so the walk must report elements 0 and 2 under their own
  // indices and not renumber them.
  manager.GetPointSet(1)->DeleteElement(1);
  twPointSet* five = manager.GetPointSet(5);
  five->SetPointXYZ(five->AddElement(), 0, 0, 0);
  five->SetPointXYZ(five->AddElement(), 0, 0, 0);
  five->SetPointXYZ(five->AddElement(), 0, 0, 0);  // elements 0-4
  // Removes the selection of element 1 that the fixture made. The two elements selected next are
  // taken in descending order, so the expected 2 before 4 proves that the walk sorts them.
  five->ClearElementSelection();
  five->SelectElement(4, false);
  five->SelectElement(2, false);
  manager.SetTraversalFilter(true, true, true);  // sets 1 and 5

  struct Row {
    const char* label;
    int mode;
    int passes;
    std::vector<std::string> trace;
  };
  const Row rows[] = {
      {"mode 0: live points of every set", 0, 1, {"B1", "0", "2", "E1", "B5", "0", "1", "2", "3", "4", "E5"}},
      {"mode 1: selected sets", 1, 1, {"B5", "0", "1", "2", "3", "4", "E5"}},
      {"mode 2: the selection ascending", 2, 1, {"B5", "2", "4", "E5"}},
      {"passes repeat the walk", 2, 2, {"B5", "2", "4", "E5", "B5", "2", "4", "E5"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    RecordingPointFunc f;
    EXPECT_TRUE(manager.ApplyPointSetPointFunc(&f, row.mode, kPoints, nullptr, row.passes));
    EXPECT_EQ(f.trace, row.trace);
    EXPECT_EQ(f.app, &app);
    EXPECT_EQ(f.manager, static_cast<twPointMgr*>(&manager));
  }
  RecordingPointFunc none;
  // Opens the filter so that set 6 is held back only by mode 2, not by a switch it might fail.
  manager.SetTraversalFilter(false, false, false);
  EXPECT_FALSE(manager.ApplyPointSetPointFunc(&none, 2, kMesh, nullptr, 1)) << "no vertex set has a selection";
  EXPECT_TRUE(none.trace.empty());
}

TEST_F(PointMgrTest, PointFunctorsAdvanceProgressByShareOfElements)
{
  struct Row {
    const char* label;
    int points;
    int from, to;
    std::vector<int> reports;
  };
  // Ten points over five steps report once every two points. With three points a division by a
  // hundred steps would give a share of 0, so the share is held at one point and the reports stop
  // at 3, well short of 100.
  const Row rows[] = {
      {"ten points over five steps", 10, 0, 5, {1, 2, 3, 4, 5}},
      {"an empty range still makes one step per set", 3, 7, 7, {8}},
      // Fewer points than steps: one step per point, never a zero share.
      {"three points over a hundred steps", 3, 0, 100, {1, 2, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Frees index 1. Without this, Make would get the previous row's set back and add to its
    // points, and the shares would come out wrong.
    manager.Clear();
    Make(1, row.points);
    app.progress.clear();
    manager.SetProgressRange(true, row.from, row.to);
    RecordingPointFunc f;
    manager.ApplyPointSetPointFunc(&f, 0, kPoints, nullptr, 1);
    EXPECT_EQ(app.progress, row.reports);
  }
}

TEST_F(PointMgrTest, PointsAreNumberedFromZeroInEachSetSkippingDeletedOnes)
{
  twPointSet* a = Make(1, 3);
  twPointSet* b = Make(2, 4);
  // Elements 0, 2 and 3 stay live and get the numbers 0, 1 and 2, so a number differs from its
  // element index after a gap.
  b->DeleteElement(1);
  twPointSet* empty = Make(3, 1);
  empty->DeleteElement(0);

  manager.NumberAllPoints();
  ASSERT_TRUE(a->HasAttribute(12));
  ASSERT_TRUE(b->HasAttribute(12));
  EXPECT_FALSE(empty->HasAttribute(12)) << "a set without live points gets no numbers";
  EXPECT_EQ((std::vector<uint32_t>{a->GetAttr12Value(0), a->GetAttr12Value(1), a->GetAttr12Value(2)}),
            (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ((std::vector<uint32_t>{b->GetAttr12Value(0), b->GetAttr12Value(2), b->GetAttr12Value(3)}),
            (std::vector<uint32_t>{0, 1, 2}));

  manager.ClearPointNumbers();
  // Clearing removes the attribute itself rather than setting the numbers to zero.
  EXPECT_FALSE(a->HasAttribute(12));
  EXPECT_FALSE(b->HasAttribute(12));
}

// --- Pick channels -----------------------------------------------------------------------------

class PointMgrPickTest : public PointMgrTest {
protected:
  PointMgrPickTest()
  {
    // Ten points take pick numbers 0 to 9. The hidden set 2 takes none, so set 4 follows directly
    // with 10 to 14, its deleted point included, for a total of 15.
    first = Make(1, 10);
    Make(2, 3)->SetVisible(false, false);  // no pick numbers
    second = Make(4, 5);
    second->DeleteElement(2);  // deleted points keep their numbers
    Make(5, 4, kMesh);          // vertex sets are drawn by the mesh renderers
    display.width = 4;
    display.height = 2;
    // The pick image is made at the view's size; the marks are read over
    // the image's own size.
    images.image.width = 4;
    images.image.height = 2;
  }

  std::vector<int> Marks(int channel, int objectIndex, int count)
  {
    // The pointer leads into the channel's shared run of marks, so a count larger than the set
    // reads on into the next set's range; some tests use this to see the whole channel at once. It
    // must not be null here, so the channel has to be built and the set admitted.
    const unsigned char* marks = manager.GetPickMarks(channel, objectIndex);
    return std::vector<int>(marks, marks + count);
  }

  twPointSet* first = nullptr;
  twPointSet* second = nullptr;
};

TEST_F(PointMgrPickTest, EachAdmittedSetGetsAContiguousRangeOfPickNumbers)
{
  EXPECT_EQ(manager.BuildPickIndex(3, 0), 15);
  unsigned char* base = manager.GetPickMarks(3, 1);
  ASSERT_NE(base, nullptr);
  // Set 4 begins right after the ten marks of set 1, which shows that the marks lie in one block
  // in set order.
  EXPECT_EQ(manager.GetPickMarks(3, 4), base + 10);
  EXPECT_EQ(Marks(3, 1, 15), std::vector<int>(15, 0));
  EXPECT_EQ(manager.GetPickMarks(3, 2), nullptr) << "hidden set";
  EXPECT_EQ(manager.GetPickMarks(3, 5), nullptr) << "vertex set";
  EXPECT_EQ(manager.GetPickMarks(3, 9), nullptr) << "no such set";
  EXPECT_EQ(manager.GetPickMarks(0, 1), nullptr) << "channel never built";
}

TEST_F(PointMgrPickTest, PickNumbersInTheImageBecomeMarksOfTheActiveView)
{
  ASSERT_EQ(manager.BuildPickIndex(2, 2), 15);
  // A mark is a bit per view, 1 shifted by the view's number, so view 2 writes the value 4 that
  // the checks below expect.
  display.activeView = 2;
  images.image.mask = 0x00FFFFFF;
  images.image.values = {
      -1,               // nothing drawn
      3,                // first set, point 3
      12,               // second set, point 2
      0x7F000000 | 14,  // high bits masked off: second set, point 4
      15,               // beyond the channel
      3,                // seen twice, marked once
      -2,               // masks to 0x00FFFFFE: beyond the channel
      0,
  };
  manager.MarkPickedPoints(2);
  EXPECT_EQ(images.requests, (std::vector<std::pair<int, int>>{{-1, 2}}));
  EXPECT_EQ(Marks(2, 1, 10), (std::vector<int>{4, 0, 0, 4, 0, 0, 0, 0, 0, 0}));
  // Pick number 12 is 10 + 2 and 14 is 10 + 4. Point 2 is the deleted one: it still owns its
  // number and gets marked like the others.
  EXPECT_EQ(Marks(2, 4, 5), (std::vector<int>{0, 0, 4, 0, 4}));
}

TEST_F(PointMgrPickTest, APickValueWithItsTopBitSetIsNoPickNumber)
{
  manager.BuildPickIndex(0, 0);
  // With this mask the top bit survives and the values stay negative. If the sign were dropped,
  // the first one would pass for pick number 3; only the plain 1 may leave a mark.
  images.image.mask = -1;
  images.image.values = {INT32_MIN | 3, -2, -15, INT32_MIN, 1, -1, -1, -1};
  manager.MarkPickedPoints(0);
  EXPECT_EQ(Marks(0, 1, 15), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PointMgrPickTest, AnImageSmallerThanTheViewIsReadOverItsOwnSize)
{
  manager.BuildPickIndex(0, 0);
  // Made before the view grew to 4 x 2: only its two words may be read.
  images.image.width = 2;
  images.image.height = 1;
  // Only two values exist while the view still counts eight pixels, so a loop over the view's size
  // would run past them.
  images.image.values = {4, 6};
  manager.MarkPickedPoints(0);
  EXPECT_EQ(Marks(0, 1, 8), (std::vector<int>{0, 0, 0, 0, 1, 0, 1, 0}));
}

TEST_F(PointMgrPickTest, WithoutAnActiveViewNothingIsMarked)
{
  manager.BuildPickIndex(0, 0);
  // View -1 has no bit of its own, so the numbers in the image, valid as they are, must leave the
  // marks at zero.
  display.activeView = -1;
  images.image.values = {0, 1, 2, 3, 4, 5, 6, 7};
  manager.MarkPickedPoints(0);
  EXPECT_EQ(Marks(0, 1, 10), std::vector<int>(10, 0));
}

TEST_F(PointMgrPickTest, RebuildingKeepsTheOtherViewsMarksOnlyWhileSeveralViewsShow)
{
  manager.BuildPickIndex(1, 0);
  images.image.values = {0, 1, -1, -1, -1, -1, -1, -1};
  display.activeView = 0;
  manager.MarkPickedPoints(1);
  images.image.values = {1, 2, -1, -1, -1, -1, -1, -1};
  display.activeView = 1;
  manager.MarkPickedPoints(1);
  // Point 1 was seen in both views and holds both bits, 1 + 2 = 3, while points 0 and 2 hold one
  // bit each.
  ASSERT_EQ(Marks(1, 1, 3), (std::vector<int>{1, 3, 2}));

  display.visibleViews = 2;
  // With two views showing, the rebuild clears only the bit of view 1, so 1, 3, 2 turns into 1, 1,
  // 0.
  EXPECT_EQ(manager.BuildPickIndex(1, 1), 15);
  EXPECT_EQ(Marks(1, 1, 3), (std::vector<int>{1, 1, 0})) << "view 1 starts over, view 0 stays";

  display.visibleViews = 1;
  // With a single view showing, the rebuild clears the bits of view 0 as well, although it is
  // asked for view 1.
  manager.BuildPickIndex(1, 1);
  EXPECT_EQ(Marks(1, 1, 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(PointMgrPickTest, AGrowingChannelStartsFromCleanMarks)
{
  manager.BuildPickIndex(0, 0);
  images.image.values = {0, 14, -1, -1, -1, -1, -1, -1};
  manager.MarkPickedPoints(0);
  Make(7, 6);
  EXPECT_EQ(manager.BuildPickIndex(0, 0), 21);
  // The new set is numbered after the existing ones, from 15 to 20, so their ranges do not shift.
  EXPECT_EQ(manager.GetPickMarks(0, 7), manager.GetPickMarks(0, 1) + 15);
  // Points 0 and 14 were marked before the channel grew from 15 to 21; those marks must not be
  // carried over into the larger one.
  EXPECT_EQ(Marks(0, 1, 21), std::vector<int>(21, 0));
}

}  // namespace

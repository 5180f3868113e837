// The marker edit task (0x2027) against the tests' recording marker
// manager: each scope with positions and offsets, the command, and the
// requests it refuses without moving a marker.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "twDataBaseMgr.h"
#include "twMarkerMgr.h"
#include "twTaskDataEditMarker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kEditMarkerTask = 0x2027;
constexpr float kInf = std::numeric_limits<float>::infinity();

using AddMarkerFn = int (*)(const ConstrainedPoint*, const float*, const float*, bool);
using MarkerRecordFn = bool (*)(int, ConstrainedPoint*, float*);

// Each test gets its own host, and within a test the cases share it. The log, add and record
// pointers are fetched once in SetUp and lead into the plugin, so they are usable only while the
// host keeps that module loaded.
class EditMarkerTaskTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Started());
    markers = host.Database()->GetMarkerMgr();
    ASSERT_NE(markers, nullptr);
    // Exports are found by name and cast from an untyped pointer, so the compiler cannot check
    // these signatures: a change to one in the plugin has to be repeated here by hand.
    auto reset = reinterpret_cast<void (*)()>(host.ModuleExport("twTestMorphPeers.so", "TestResetPeers"));
    auto runs = reinterpret_cast<std::string* (*)()>(host.ModuleExport("twTestMorphPeers.so", "TestPeerRuns"));
    add = reinterpret_cast<AddMarkerFn>(host.ModuleExport("twTestMorphPeers.so", "TestAddMarker"));
    record = reinterpret_cast<MarkerRecordFn>(host.ModuleExport("twTestMorphPeers.so", "TestMarkerRecord"));
    ASSERT_TRUE(reset && runs && add && record);
    reset();
    log = runs();
  }

  // Markers 1, 2 and 3 at (1,2,3), (4,5,6), (7,8,9), standing in faces of
  // mesh 1; the listed ones selected.
  void AddMarkers(const std::vector<int>& selected)
  {
    const float normal[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
      ConstrainedPoint p;
      p.kind = 3;
      p.meshId = 1;
      p.element = i;
      p.face = {0.25f, 0.25f};
      const float at[3] = {float(3 * i + 1), float(3 * i + 2), float(3 * i + 3)};
      // The expected numbers 1 to 3 hold only on an empty marker list, so a reset has to come
      // before each call of this helper.
      ASSERT_EQ(add(&p, at, normal, false), i + 1);
    }
    // Selection follows the order of the list, and the expected log depends on it: {3, 1} is
    // written as point 3 first, then point 1.
    for (const int m : selected)
      markers->SelectObject(m, false);
  }

  // Returns null when no record is made or it has another class. The caller owns the result and
  // has to release it.
  twTaskDataEditMarker* NewRequest(int opCode)
  {
    auto* request = dynamic_cast<twTaskDataEditMarker*>(host.NewRecord(kEditMarkerTask));
    if (request)
      request->opCode = opCode;
    return request;
  }

  MeshTaskHost host{{TW_TEST_MORPH_PEERS_PLUGIN}};
  twMarkerMgr* markers = nullptr;
  std::string* log = nullptr;
  AddMarkerFn add = nullptr;
  MarkerRecordFn record = nullptr;
};

struct MoveCase {
  const char* name;
  // 0 moves the selected markers, 1 the one named by markerIndex; any other value is refused.
  int scope;
  // True takes x, y, z as the new position, false as an offset from the present one.
  bool absolute;
  std::vector<int> selected;
  int markerIndex;
  float x, y, z;
  // An empty log alone does not mean refusal: an offset with nothing selected succeeds and writes
  // nothing, while a position needs exactly one selected marker.
  bool ok;
  // The manager's notes of the points written; empty when none moved.
  const char* written;
};

TEST_F(EditMarkerTaskTest, MovesByScopeAndRefusesWithoutMovingAny)
{
  // In the first case markers 1 and 3 start at (1,2,3) and (7,8,9); adding (0.5,0,-1) gives
  // (1.5,2,2) and (7.5,8,8). The named cases select other markers or none, which shows that scope
  // 1 ignores the selection.
  const MoveCase cases[] = {
      {"selected by offset", 0, false, {1, 3}, 0, 0.5f, 0, -1, true, "point:1:0:1.5,2,2 point:3:0:7.5,8,8 "},
      {"selected, zero offset frees", 0, false, {3, 1}, 0, 0, 0, 0, true, "point:3:0:7,8,9 point:1:0:1,2,3 "},
      {"selected, none", 0, false, {}, 0, 1, 1, 1, true, ""},
      {"one selected to a position", 0, true, {2}, 0, 10, 20, 30, true, "point:2:0:10,20,30 "},
      {"two selected to one position", 0, true, {1, 2}, 0, 10, 20, 30, false, ""},
      {"none selected to a position", 0, true, {}, 0, 10, 20, 30, false, ""},
      {"named by offset", 1, false, {1}, 2, -4, 0, 1, true, "point:2:0:0,5,7 "},
      {"named to a position", 1, true, {1, 3}, 3, -1, -2, -3, true, "point:3:0:-1,-2,-3 "},
      {"named, missing", 1, false, {}, 9, 1, 0, 0, false, ""},
      {"unknown scope", 2, false, {1}, 1, 1, 0, 0, false, ""},
      {"not a number", 0, false, {1, 2}, 0, kNaN, 0, 0, false, ""},
      {"infinite position", 1, true, {}, 1, 0, kInf, 0, false, ""},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a reset per case, markers would be numbered on from 4 and the log would still hold
    // the previous case's notes.
    auto reset = reinterpret_cast<void (*)()>(host.ModuleExport("twTestMorphPeers.so", "TestResetPeers"));
    reset();
    AddMarkers(c.selected);
    twTaskDataEditMarker* request = NewRequest(1);
    ASSERT_NE(request, nullptr);
    request->target = c.scope;
    request->absolute = c.absolute;
    request->markerIndex = c.markerIndex;
    request->x = c.x;
    request->y = c.y;
    request->z = c.z;
    const bool ok = host.Run(kEditMarkerTask, request);
    request->Release();
    EXPECT_EQ(ok, c.ok);
    // The whole text is compared, so an extra write, a missing one or a different order fails too.
    EXPECT_EQ(*log, c.written);
    // A refused request leaves every marker on its surface point.
    if (!c.ok)
      for (int m = 1; m <= 3; ++m) {
        ConstrainedPoint p;
        float at[3];
        ASSERT_TRUE(record(m, &p, at));
        EXPECT_EQ(p.kind, 3);
        // Marker m was added with i = m - 1, so its x is 3(m - 1) + 1 = 3m - 2: 1, 4 and 7.
        EXPECT_EQ(at[0], float(3 * m - 2));
      }
  }
}

TEST_F(EditMarkerTaskTest, CommandPassesTheParameterAndOperationZeroDoesNothing)
{
  // With markers selected, an operation that wrongly moved them would show up in the log.
  AddMarkers({1, 2});
  twTaskDataEditMarker* request = NewRequest(2);
  ASSERT_NE(request, nullptr);
  request->value = 17;
  EXPECT_TRUE(host.Run(kEditMarkerTask, request));
  EXPECT_EQ(*log, "command:17 ");

  log->clear();
  // The record is reused with value still 17 and now an x offset, so the empty log at the end
  // proves that neither operation 0 nor 3 acts on leftover fields.
  request->opCode = 0;
  request->x = 5;
  EXPECT_TRUE(host.Run(kEditMarkerTask, request));
  request->opCode = 3;
  EXPECT_FALSE(host.Run(kEditMarkerTask, request));
  EXPECT_EQ(*log, "");
  request->Release();
}

TEST(EditMarkerTaskWithoutManagerTest, MovesAndCommandsFailNothingSucceeds)
{
  // This host is built without the peers plugin, which leaves the database with no marker manager.
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  ASSERT_EQ(host.Database()->GetMarkerMgr(), nullptr);
  auto* request = dynamic_cast<twTaskDataEditMarker*>(host.NewRecord(kEditMarkerTask));
  ASSERT_NE(request, nullptr);
  for (const int op : {1, 2}) {
    request->opCode = op;
    EXPECT_FALSE(host.Run(kEditMarkerTask, request)) << op;
  }
  // Operation 0 succeeds even here, so the missing manager fails only the operations that need
  // one.
  request->opCode = 0;
  EXPECT_TRUE(host.Run(kEditMarkerTask, request));
  request->Release();
}

}  // namespace

// The conversions between a remaining percentage and a remaining face
// count (operations 1 to 4), as the user interface asks for them.

#include "DecimateFixture.h"
#include "twMsg.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace DecimateConversion {

using Decimate::Host;

// Notices of the given code still queued.
std::vector<twMsg> Notices(Host& host, uint16_t code)
{
  // Messages of other classes and codes are taken off the queue too and are lost, so a call whose
  // result is ignored serves to empty the queue before a run.
  std::vector<twMsg> out;
  twMsg msg;
  while (host.App().GetMsg(&msg))
    if (msg.msgClass == twMsg::kNotice && msg.code == code)
      out.push_back(msg);
  return out;
}

class DecimateConversionTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running on a host that did not start.
  void SetUp() override { ASSERT_TRUE(host.Started()); }
  Host host;
};

TEST_F(DecimateConversionTest, PercentToFaceCountReportsTheLastMeshNotTheSum)
{
  // 200 and 2 faces.
  host.Add(1, MeshShapes::Grid(10));
  host.Add(2, MeshShapes::Grid(1));
  host.SelectMesh(1);
  host.SelectMesh(2);
  twTaskDataDecimateMesh answer;
  Notices(host, 0xF00);
  ASSERT_TRUE(host.Run([](auto& r) { r.opCode = 2; r.scope = 1; r.percent = 50.0f; }, &answer));
  // Half of the second mesh's 2 faces is 1; the first mesh alone would give 100 and the sum of
  // both 101.
  EXPECT_EQ(answer.faceCount, 1);
  const auto notices = Notices(host, 0xF00);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].GetInt(0), 1);

  // Scope 2 counts nothing and posts nothing.
  ASSERT_TRUE(host.Run([](auto& r) { r.opCode = 2; r.scope = 2; r.faceCount = 7; }, &answer));
  EXPECT_EQ(answer.faceCount, 7);
  EXPECT_TRUE(Notices(host, 0xF00).empty());
}

TEST_F(DecimateConversionTest, NoMeshGivesZeroAndLockedFacesCountInFull)
{
  // The 9 put in beforehand shows that the 0 is written by the run and not merely left there.
  twTaskDataDecimateMesh answer;
  ASSERT_TRUE(host.Run([](auto& r) { r.opCode = 1; r.scope = 0; r.percent = 50.0f; r.faceCount = 9; }, &answer));
  EXPECT_EQ(answer.faceCount, 0);

  // 200 faces, 40 locked: 160 × 0.5 + 40.
  twTriMesh* mesh = host.Add(1, MeshShapes::Grid(10));
  for (int f = 0; f < 40; ++f)
    mesh->GetTriSet()->SetElementLocked(f, true);
  ASSERT_TRUE(host.Run([](auto& r) { r.opCode = 1; r.scope = 0; r.percent = 50.0f; }, &answer));
  // Taking half of all 200 faces, locked ones included, would give 100 instead.
  EXPECT_EQ(answer.faceCount, 120);
}

TEST_F(DecimateConversionTest, FaceCountToPercentOnTheActiveMesh)
{
  // 1000 faces: a 25 x 20 grid.
  MeshShape grid;
  for (int y = 0; y <= 20; ++y)
    for (int x = 0; x <= 25; ++x)
      grid.points.emplace_back(float(x), float(y), 0.0f);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 25; ++x) {
      // A row of 25 cells has 26 points, so a + 26 lies directly above a, and a + 27 is the
      // opposite corner. At x = 0, y = 1 the faces are 26 27 53 and 26 53 52, sharing the diagonal
      // 26-53.
      const int a = y * 26 + x;
      grid.faces.push_back({a, a + 1, a + 27});
      grid.faces.push_back({a, a + 27, a + 26});
    }
  host.Add(1, grid);
  host.SelectMesh(1);
  struct Row {
    std::string name;
    int scope, faceCount;
    float percent;
    int expectedCount;
    float expectedPercent;
  };
  // Counts outside 0 to 1000 come back clamped, with the percentage to match. In the last row 250
  // faces would be 25 percent, so the surviving 42 proves that nothing was converted.
  const Row rows[] = {
      {"quarter", 1, 250, 0.0f, 250, 25.0f},
      {"above the count", 1, 1500, 0.0f, 1000, 100.0f},
      {"negative", 0, -5, 50.0f, 0, 0.0f},
      {"scope 3 leaves the record", 3, 250, 42.0f, 250, 42.0f},
  };
  // The rows share one mesh, so their expected values also rely on a conversion leaving its 1000
  // faces alone.
  for (const Row& row : rows) {
    twTaskDataDecimateMesh answer;
    ASSERT_TRUE(host.Run(
        [&](auto& r) {
          r.opCode = 3;
          r.scope = row.scope;
          r.faceCount = row.faceCount;
          r.percent = row.percent;
        },
        &answer))
        << row.name;
    EXPECT_EQ(answer.faceCount, row.expectedCount) << row.name;
    EXPECT_FLOAT_EQ(answer.percent, row.expectedPercent) << row.name;
  }
  Notices(host, 0xF01);
  ASSERT_TRUE(host.Run([](auto& r) { r.opCode = 4; r.scope = 1; r.faceCount = 250; }));
  const auto notices = Notices(host, 0xF01);
  ASSERT_EQ(notices.size(), 1u);
  // The notice carries the share to be removed, 100 - 25 = 75, followed by the remaining face
  // count.
  EXPECT_EQ(notices[0].GetInt(0), 75);
  EXPECT_EQ(notices[0].GetInt(1), 250);
}

}  // namespace DecimateConversion

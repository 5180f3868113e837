// The view and camera commands on the stand-in kernel.  The expected table
// is written from the command descriptions: task 0, the camera-operation
// record, which record, which operation code, which fields, which flag.

#include "CommandRow.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataCameraOp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using CameraOp = twTaskDataCameraOp;
using CameraRow = CommandRow<CameraOp>;
using CameraImage = RecordImage<CameraOp>;

using familyrows::kNoRedraw;
using familyrows::kRedraw;

// Values no command writes, so that a field a command sets always shows.
void SeedCamera(CameraOp& r)
{
  // Neighbouring fields get different seeds, so a value written to the wrong coordinate or copied
  // from its neighbour also shows. The task id is the exception: it already holds 0, the id the
  // rows expect.
  r.taskId = 0;
  r.status = 3;
  r.targetKind = 0x5A000000;
  r.flags = 0xA5;
  r.runMode = 2;
  r.opCode = 99;
  r.rotationStyle = 7;
  r.rotationAxis = 9;
  r.startX = -101.5, r.startY = -102.5, r.endX = -103.5, r.endY = -104.5;
  r.x = -7.75, r.y = -8.75, r.z = -9.75;
  r.spare[0] = 1e3, r.spare[1] = 2e3, r.spare[2] = 3e3;
  r.angleDegrees = -555.0f;
  r.viewType = 13;
}

// Builds an edit of the expected record and applies nothing yet. The capture is by value because
// the edit runs after this function has returned. In the rows, axis codes 1 to 3 go with world X,
// Y and Z, and 4 to 6 with screen X, Y and Z.
CameraRow::Fields Axis(int axis, float degrees)
{
  return [=](CameraImage& e) {
    e.Set(&CameraOp::rotationAxis, int32_t{axis});
    e.Set(&CameraOp::angleDegrees, degrees);
  };
}

// Takes floats although the record holds doubles, so that the expectation is widened from float
// just like the command's own arguments. 3.1f becomes about 3.0999999046 as a double; an
// expectation written as the double 3.1 would not match it.
CameraRow::Fields Point(float x, float y, float z)
{
  return [=](CameraImage& e) {
    e.Set(&CameraOp::x, double{x});
    e.Set(&CameraOp::y, double{y});
    e.Set(&CameraOp::z, double{z});
  };
}

// Used by the three rows that expect no request at all: there the edit stands in the slot after
// the empty request list.
CameraRow::Fields Style(int style)
{
  return [=](CameraImage& e) { e.Set(&CameraOp::rotationStyle, int32_t{style}); };
}

CameraRow::Fields ViewType(int type)
{
  return [=](CameraImage& e) { e.Set(&CameraOp::viewType, int32_t{type}); };
}

// The caller's floats of doSetCameraEyeToScanCenter.
constexpr float kUnwritten = -1234.5f;
// Global because the row's call is a plain function and its check is a lambda that captures
// nothing; both reach the floats only this way.
float g_eye[3];
constexpr int kScanCenterFlag = 0x6F000;
constexpr float kScanCenter[3] = {4.5f, -6.25f, 812.125f};

// Puts the marker value back before every call. Without that, the centre left by a successful run
// would still be there when a later run is expected to write nothing, and the row's check would
// take it for a write. The centre is also planted anew here, so the row depends on no earlier
// setup of the stub.
bool EyeToScanCenter()
{
  g_eye[0] = g_eye[1] = g_eye[2] = kUnwritten;
  twStubKernel::Get().vec3fFlags[kScanCenterFlag] = {kScanCenter[0], kScanCenter[1], kScanCenter[2]};
  return doSetCameraEyeToScanCenter(&g_eye[0], &g_eye[1], &g_eye[2]);
}

// A row that expects requests lists them in order, each with its operation code, its redraw flag
// and the fields that differ from the seed. An empty edit means that no field beyond those is
// expected to change.
std::vector<CameraRow> ViewRows()
{
  return {
      {"doResetActiveView", [] { return doResetActiveView(); }, 0, true, {{1, kRedraw, {}}}, {}, {}},
      {"doResetAllView", [] { return doResetAllView(); }, 0, true, {{2, kRedraw, {}}}, {}, {}},
      {"doFrameActiveView", [] { return doFrameActiveView(); }, 0, true, {{15, kRedraw, {}}}, {}, {}},
      {"doFrameAllViews", [] { return doFrameAllViews(); }, 0, true, {{16, kRedraw, {}}}, {}, {}},
      {"doSetCameraRotateScreenXScreenY", [] { return doSetCameraRotateScreenXScreenY(); }, 0, false, {}, Style(0), {}},
      {"doSetCameraRotateScreenXModelY", [] { return doSetCameraRotateScreenXModelY(); }, 0, false, {}, Style(1), {}},
      {"doSetCameraRotateTrackingBall", [] { return doSetCameraRotateTrackingBall(); }, 0, false, {}, Style(2), {}},
      {"doRotateCameraWorldX", [] { return doRotateCameraWorldX(90.0f); }, 0, true, {{5, kRedraw, Axis(1, 90.0f)}}, {}, {}},
      {"doRotateCameraWorldY", [] { return doRotateCameraWorldY(-37.5f); }, 0, true, {{5, kRedraw, Axis(2, -37.5f)}}, {}, {}},
      {"doRotateCameraWorldZ", [] { return doRotateCameraWorldZ(0.125f); }, 0, true, {{5, kRedraw, Axis(3, 0.125f)}}, {}, {}},
      {"doRotateCameraScreenX", [] { return doRotateCameraScreenX(720.0f); }, 0, true, {{5, kRedraw, Axis(4, 720.0f)}}, {}, {}},
      {"doRotateCameraScreenY", [] { return doRotateCameraScreenY(-1.0f); }, 0, true, {{5, kRedraw, Axis(5, -1.0f)}}, {}, {}},
      {"doRotateCameraScreenZ", [] { return doRotateCameraScreenZ(45.0f); }, 0, true, {{5, kRedraw, Axis(6, 45.0f)}}, {}, {}},
      {"doSetCameraEyePosition", [] { return doSetCameraEyePosition(1.5f, -2.25f, 3.1f); }, 0, true,
       {{20, kRedraw, Point(1.5f, -2.25f, 3.1f)}}, {}, {}},
      {"doSetCameraEyeToScanCenter", EyeToScanCenter, 0, true,
       {{20, kRedraw, Point(kScanCenter[0], kScanCenter[1], kScanCenter[2])}}, {},
       [](bool found) {
         // The centre goes back through the pointers only when the command
         // ran.
         for (int i = 0; i < 3; ++i)
           EXPECT_EQ(g_eye[i], found ? kScanCenter[i] : kUnwritten) << "component " << i;
       }},
      {"doSetCameraAtPosition", [] { return doSetCameraAtPosition(-0.3f, 1e6f, 0.0f); }, 0, true,
       {{22, kRedraw, Point(-0.3f, 1e6f, 0.0f)}}, {}, {}},
      {"doSetCameraAtBoxCenter", [] { return doSetCameraAtBoxCenter(); }, 0, true, {{23, kRedraw, {}}}, {}, {}},
      {"doSetCameraUpDirection", [] { return doSetCameraUpDirection(0.0f, 0.0f, 1.0f); }, 0, true,
       {{25, kRedraw, Point(0.0f, 0.0f, 1.0f)}}, {}, {}},
      // One record for both runs: the type, without redraw, then every view
      // reset, with redraw; the type stays in the record.
      {"doSetCameraViewMode", [] { return doSetCameraViewMode(4); }, 0, true,
       {{26, kNoRedraw, ViewType(4)}, {2, kRedraw, ViewType(4)}}, {}, {}},
      {"doCameraFullRedraw", [] { return doCameraFullRedraw(); }, 0, true, {{27, kNoRedraw, {}}}, {}, {}},
  };
}

TEST(ViewCommandsTest, EveryCommandFillsItsRecordRequestsItsTaskAndFreesWhatItMade)
{
  for (const CameraRow& row : ViewRows())
    CheckCommandRow<CameraOp>(row, SeedCamera);
}

// A view type outside 0-7 is stored as given (the camera task decides), and
// the views are reset all the same.
TEST(ViewCommandsTest, ViewModeStoresAnyTypeAndStillResetsTheViews)
{
  // One below the range, one above it, and the largest int, which would show clamping or narrowing
  // on the way to the record.
  for (const int type : {-1, 8, std::numeric_limits<int>::max()}) {
    CameraRow row{"doSetCameraViewMode", [type] { return doSetCameraViewMode(type); }, 0, true,
                  {{26, kNoRedraw, ViewType(type)}, {2, kRedraw, ViewType(type)}}, {}, {}};
    CheckCommandRow<CameraOp>(row, SeedCamera);
  }
}

// Odd floats travel unchanged: the frame neither filters nor rounds.
TEST(ViewCommandsTest, AnglesAndPointsReachTheRecordBitForBit)
{
  // Values that an ordinary comparison judges wrongly or a conversion could lose: nan is unequal
  // even to itself, and -0.0f equals 0.0f although the sign bit differs. The smallest float
  // denormal widens to double exactly.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const std::vector<CameraRow> rows = {
      {"doRotateCameraWorldX(-0)", [] { return doRotateCameraWorldX(-0.0f); }, 0, true, {{5, kRedraw, Axis(1, -0.0f)}}, {}, {}},
      {"doRotateCameraWorldY(nan)", [=] { return doRotateCameraWorldY(nan); }, 0, true, {{5, kRedraw, Axis(2, nan)}}, {}, {}},
      {"doSetCameraEyePosition(inf, denormal, -inf)", [=] { return doSetCameraEyePosition(inf, tiny, -inf); }, 0, true,
       {{20, kRedraw, Point(inf, tiny, -inf)}}, {}, {}},
  };
  for (const CameraRow& row : rows)
    CheckCommandRow<CameraOp>(row, SeedCamera);
}

// The stub kernel is one shared instance, so it is reset on both sides of each test. The record
// factory captures the fixture and counts into its ledger, which is still alive when TearDown
// resets the stub.
class ScanCenterTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    twStubKernel& stub = twStubKernel::Get();
    stub.Reset();
    stub.newRecords[0] = [this]() -> twTaskData* { return new CountedRecord<CameraOp>(ledger_); };
    stub.vec3fFlags[kScanCenterFlag] = {1.0f, 2.0f, 3.0f};
  }
  void TearDown() override { twStubKernel::Get().Reset(); }
  RecordLedger ledger_;
};

TEST_F(ScanCenterTest, ReadsTheCentreComponentsInOrderBeforeItsRequest)
{
  float x = 0, y = 0, z = 0;
  ASSERT_TRUE(doSetCameraEyeToScanCenter(&x, &y, &z));
  std::vector<std::string> order;
  // Only these two functions are kept, so other kernel calls may fall between them without failing
  // the test. The component index is appended to the name: a read of component 1 becomes
  // "GetVec3fFlag1".
  for (const twStubCall& call : twStubKernel::Get().calls)
    if (call.function == "GetVec3fFlag" || call.function == "OnTaskRequest")
      order.push_back(call.function + (call.function == "GetVec3fFlag" ? std::to_string(call.value) : ""));
  EXPECT_EQ(order, (std::vector<std::string>{"GetVec3fFlag0", "GetVec3fFlag1", "GetVec3fFlag2", "OnTaskRequest"}));
  // The strings above carry the component but not the flag, so the flag id is checked separately.
  for (const twStubCall& call : twStubKernel::Get().CallsOf("GetVec3fFlag"))
    EXPECT_EQ(call.id, kScanCenterFlag);
}

// A null pointer would be written through: the command refuses before it
// makes a record, and the other floats stay as they were.
TEST_F(ScanCenterTest, ANullPointerGivesFalseWithoutRecordRequestOrWrite)
{
  // Each position is null in turn, since a command that tested only the first pointer would pass a
  // single case. With missing at 1, the pointers are the first float, null and the third float.
  for (int missing = 0; missing < 3; ++missing) {
    SCOPED_TRACE("null component " + std::to_string(missing));
    // Cleared each round, so that the check for no calls speaks of this round alone.
    twStubKernel::Get().calls.clear();
    float values[3] = {kUnwritten, kUnwritten, kUnwritten};
    float* pointers[3] = {&values[0], &values[1], &values[2]};
    pointers[missing] = nullptr;
    EXPECT_FALSE(doSetCameraEyeToScanCenter(pointers[0], pointers[1], pointers[2]));
    EXPECT_TRUE(twStubKernel::Get().calls.empty()) << "not even the record is made";
    for (const float v : values)
      EXPECT_EQ(v, kUnwritten);
  }
  // The ledger runs across all three rounds, so one check covers them.
  EXPECT_EQ(ledger_.deletes, 0);
  EXPECT_FALSE(doSetCameraEyeToScanCenter(nullptr, nullptr, nullptr));
}

}  // namespace

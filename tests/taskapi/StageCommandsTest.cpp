// The profile sensor and motion stage commands on the stand-in kernel.  The
// expected tables are written from the command descriptions: the sensor's
// settings and samplings (0x8049), the stage's settings and actions
// (0xA001).  The samplings and the actions answer what the kernel answered
// their request; the stand-in answers 1 unless a test says otherwise.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "StubKernelTest.h"
#include "twTaskApi.h"
#include "twTaskDataLumetraPS2800Control.h"
#include "twTaskDataMotionStager0.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using familyrows::Field;
using familyrows::Fields;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;

using Sensor = twTaskDataLumetraPS2800Control;
using Stage = twTaskDataMotionStager0;

constexpr int kSensorTask = 0x8049, kStageTask = 0xA001;

// Gives each sensor field its own value, 101 to 108, so a command that writes the wrong field, or
// one field too many, leaves a difference that can be traced back to that field. The same seeds
// fill the default record and the records handed out as new ones in the request tests below.
void SeedSensor(Sensor& r)
{
  SeedHeader(r);
  r.activeResolution = 101;
  r.firewireBufferCount = 102;
  r.firewirePacketSize = 103;
  r.cameraShutterTime = 104;
  r.cameraDeadTime = 105;
  r.laserPower = 106;
  // Neither 0 nor 1, so both trigger rows have to write the field: a setter that did nothing would
  // leave 107 and match neither expectation.
  r.internalTrigger = 107;
  r.scanTime = 108;
}

// The stage counterpart of SeedSensor. The fractions are halves, which a float holds exactly, so
// comparing values or bytes needs no tolerance.
void SeedStage(Stage& r)
{
  SeedHeader(r);
  // No axis the stage accepts, so a move or jog that stores its axis always shows, even for axis
  // 0, and an action without an axis must leave 77 standing.
  r.axis = 77;
  // The bases lie ten apart, so the arrays share no value: velocity gets 1.5, 2.5, 3.5 and
  // acceleration 11.5, 12.5, 13.5. An element written into the wrong array or at the wrong index
  // can be told from its neighbours.
  for (int i = 0; i < Stage::kAxisCount; ++i) {
    r.velocity[i] = 1.5f + i;
    r.acceleration[i] = 11.5f + i;
    r.moveAmount[i] = 21.5f + i;
    r.jogAmount[i] = 31.5f + i;
  }
  r.scanXSteps = 41;
  r.scanXStepSize = 42.5f;
  r.scanAcceleration = 43.5f;
  r.scanVelocity = 44.5f;
  r.scanFeedVelocity = 45.5f;
  r.scanYAmount = 46.5f;
  r.zNear = 47.5f;
  r.zFar = 48.5f;
  r.laserPower = 49;
  r.measuringField = 50;
  r.threshold = 51;
}

TEST(StageCommandsTest, SensorSettingsStayInTheDefaultRecordAndRunNothing)
{
  // Every row pairs one call with the single field it may change. The arguments differ from the
  // seeds, and -3, 0 and the largest int are expected back unchanged, which pins down that the
  // setters pass values through without clamping or rejecting them.
  const std::vector<CommandRow<Sensor>> rows = {
      Option<Sensor>("doSetLumetraPSActiveRes", [] { return doSetLumetraPSActiveRes(640); }, kSensorTask,
                     Field<Sensor>(&Sensor::activeResolution, int32_t{640})),
      Option<Sensor>("doSetLumetraPSFirewireBuffer", [] { return doSetLumetraPSFirewireBuffer(8); }, kSensorTask,
                     Field<Sensor>(&Sensor::firewireBufferCount, int32_t{8})),
      Option<Sensor>("doSetLumetraPSFirewirePacket", [] { return doSetLumetraPSFirewirePacket(4096); }, kSensorTask,
                     Field<Sensor>(&Sensor::firewirePacketSize, int32_t{4096})),
      Option<Sensor>("doSetLumetraPSCameraShutter", [] { return doSetLumetraPSCameraShutter(250); }, kSensorTask,
                     Field<Sensor>(&Sensor::cameraShutterTime, int32_t{250})),
      Option<Sensor>("doSetLumetraPSCameraDeadtime", [] { return doSetLumetraPSCameraDeadtime(-3); }, kSensorTask,
                     Field<Sensor>(&Sensor::cameraDeadTime, int32_t{-3})),
      Option<Sensor>("doSetLumetraPSLaserPower", [] { return doSetLumetraPSLaserPower(0); }, kSensorTask,
                     Field<Sensor>(&Sensor::laserPower, int32_t{0})),
      Option<Sensor>("doSetLumetraPSScanTime", [] { return doSetLumetraPSScanTime(std::numeric_limits<int>::max()); },
                     kSensorTask, Field<Sensor>(&Sensor::scanTime, std::numeric_limits<int32_t>::max())),
      // The record keeps the opposite of the argument.
      Option<Sensor>("doSetLumetraPSExternalTrigger(true)", [] { return doSetLumetraPSExternalTrigger(true); },
                     kSensorTask, Field<Sensor>(&Sensor::internalTrigger, int32_t{0})),
      Option<Sensor>("doSetLumetraPSExternalTrigger(false)", [] { return doSetLumetraPSExternalTrigger(false); },
                     kSensorTask, Field<Sensor>(&Sensor::internalTrigger, int32_t{1})),
  };
  for (const auto& row : rows)
    CheckCommandRow<Sensor>(row, SeedSensor);
}

// Each sampling makes a new record; the four that go on in the background
// ask for the worker thread, the one shot keeps the run mode the record
// came with (the seed's 7 shows that it was not touched).
TEST(StageCommandsTest, SamplingsRunOnNewRecordsTheContinuousAndPolledOnesOnTheWorkerThread)
{
  // Run mode 1 is the expected request for the worker thread. The member belongs to the base
  // twTaskData, and the expectation is shared by the four background samplings; the one-shot row
  // leaves it out and so expects the seeded mode to survive.
  const Fields<Sensor> worker = Field<Sensor>(&twTaskData::runMode, int32_t{1});
  // In these rows the flag true stands for a run on a new record, and the number after it is the
  // operation code the task should see: 2, 3, 4, 7 and 8. The codes are not consecutive, so a
  // row's position says nothing about its code.
  const std::vector<CommandRow<Sensor>> rows = {
      familyrows::Run<Sensor>("doLumetraPSContinuousTimedSample", doLumetraPSContinuousTimedSample, kSensorTask, true, 2,
                              kRedraw, worker),
      familyrows::Run<Sensor>("doLumetraPSContinuousStartSample", doLumetraPSContinuousStartSample, kSensorTask, true, 3,
                              kRedraw, worker),
      familyrows::Run<Sensor>("doLumetraPSPollStartSample", doLumetraPSPollStartSample, kSensorTask, true, 4, kRedraw,
                              worker),
      familyrows::Run<Sensor>("doLumetraPSPollTimedSample", doLumetraPSPollTimedSample, kSensorTask, true, 7, kRedraw,
                              worker),
      familyrows::Run<Sensor>("doLumetraPSOneShotSample", doLumetraPSOneShotSample, kSensorTask, true, 8, kRedraw),
  };
  for (const auto& row : rows)
    CheckCommandRow<Sensor>(row, SeedSensor);
}

// Builds the expected change for one element of a per-axis array. Taking the array as a pointer to
// member lets one helper serve velocity, acceleration, move and jog amounts alike.
Fields<Stage> Element(float (Stage::*array)[Stage::kAxisCount], size_t axis, float value)
{
  // Captures by value because the returned function is called after this one has returned, when
  // references to its parameters would dangle.
  return [=](RecordImage<Stage>& e) { e.SetElement(array, axis, value); };
}

// Every axis of every per-axis setting changes only its own element.
TEST(StageCommandsTest, PerAxisSettingsChangeOnlyTheElementOfTheirAxis)
{
  struct Setter {
    const char* name;
    bool (*call)(int, float);
    float (Stage::*array)[Stage::kAxisCount];
  };
  // Pairs each setter with the array it must write; a new per-axis setting needs one more line
  // here and is then tried on every axis.
  const Setter setters[] = {
      {"doSetMotionStagger0VEL", doSetMotionStagger0VEL, &Stage::velocity},
      {"doSetMotionStagger0ACC", doSetMotionStagger0ACC, &Stage::acceleration},
      {"doSetMotionStagger0MoveAmt", doSetMotionStagger0MoveAmt, &Stage::moveAmount},
      {"doSetMotionStagger0JogAmt", doSetMotionStagger0JogAmt, &Stage::jogAmount},
  };
  for (const Setter& setter : setters)
    for (int axis = 0; axis < Stage::kAxisCount; ++axis) {
      // A named string rather than a temporary, so the pointer from c_str() stays valid until the
      // check of this row is done.
      const std::string name = std::string(setter.name) + "(" + std::to_string(axis) + ")";
      // Gives -0.25, -1.25 and -2.25 for axes 0, 1 and 2. The per-axis seeds are all positive, so
      // the new value cannot be mistaken for a seeded one, and a value stored under another axis
      // stands out.
      const float value = -0.25f - static_cast<float>(axis);
      CheckCommandRow<Stage>(Option<Stage>(name.c_str(), [=] { return setter.call(axis, value); }, kStageTask,
                                           Element(setter.array, static_cast<size_t>(axis), value)),
                             SeedStage);
    }
}

TEST(StageCommandsTest, RasterWindowAndSensorSettingsStayInTheDefaultRecordAndRunNothing)
{
  // The negative arguments must arrive as given: a Y amount of -75, a near limit of -20 and a
  // threshold of -1. The two Z limits are set independently, so moving the near one to -20 leaves
  // the far one at its seed of 48.5. The fractions 0.125 and 12.5 are exact in a float.
  const std::vector<CommandRow<Stage>> rows = {
      Option<Stage>("doSetMotionStagger0ScanXSteps", [] { return doSetMotionStagger0ScanXSteps(120); }, kStageTask,
                    Field<Stage>(&Stage::scanXSteps, int32_t{120})),
      Option<Stage>("doSetMotionStagger0ScanXStepSize", [] { return doSetMotionStagger0ScanXStepSize(0.125f); },
                    kStageTask, Field<Stage>(&Stage::scanXStepSize, 0.125f)),
      Option<Stage>("doSetMotionStagger0ScanAcc", [] { return doSetMotionStagger0ScanAcc(200.0f); }, kStageTask,
                    Field<Stage>(&Stage::scanAcceleration, 200.0f)),
      Option<Stage>("doSetMotionStagger0ScanVel", [] { return doSetMotionStagger0ScanVel(12.5f); }, kStageTask,
                    Field<Stage>(&Stage::scanVelocity, 12.5f)),
      Option<Stage>("doSetMotionStagger0ScanFVel", [] { return doSetMotionStagger0ScanFVel(30.0f); }, kStageTask,
                    Field<Stage>(&Stage::scanFeedVelocity, 30.0f)),
      Option<Stage>("doSetMotionStagger0ScanYAmt", [] { return doSetMotionStagger0ScanYAmt(-75.0f); }, kStageTask,
                    Field<Stage>(&Stage::scanYAmount, -75.0f)),
      Option<Stage>("setMotionStagger0ZNear", [] { return setMotionStagger0ZNear(-20.0f); }, kStageTask,
                    Field<Stage>(&Stage::zNear, -20.0f)),
      Option<Stage>("setMotionStagger0ZFar", [] { return setMotionStagger0ZFar(140.0f); }, kStageTask,
                    Field<Stage>(&Stage::zFar, 140.0f)),
      Option<Stage>("setMotionStagger0LaserPower", [] { return setMotionStagger0LaserPower(2); }, kStageTask,
                    Field<Stage>(&Stage::laserPower, int32_t{2})),
      Option<Stage>("setMotionStagger0MeasureField", [] { return setMotionStagger0MeasureField(5); }, kStageTask,
                    Field<Stage>(&Stage::measuringField, int32_t{5})),
      Option<Stage>("setMotionStagger0Threshold", [] { return setMotionStagger0Threshold(-1); }, kStageTask,
                    Field<Stage>(&Stage::threshold, int32_t{-1})),
  };
  for (const auto& row : rows)
    CheckCommandRow<Stage>(row, SeedStage);
}

// The actions run on the default record with redraw; a move or a jog first
// stores its axis, and the jog's direction picks the operation.
TEST(StageCommandsTest, StageActionsRunOnTheDefaultRecordWithRedraw)
{
  // Expected change for the actions that take an axis. Rows without it require the seeded axis to
  // stay as it was.
  const auto axis = [](int32_t a) { return Field<Stage>(&Stage::axis, a); };
  // The flag false marks a run on the default record, followed by the operation code: connect 0,
  // disconnect 1, scan 2, move 3, jog 4 for true and 5 for false, stop 6. Move is tried on both
  // ends of the axis range, and lambdas bind the arguments where a command takes any.
  const std::vector<CommandRow<Stage>> rows = {
      familyrows::Run<Stage>("doMotionStagger0ConnectLLT", doMotionStagger0ConnectLLT, kStageTask, false, 0, kRedraw),
      familyrows::Run<Stage>("doMotionStagger0DisconnectLLT", doMotionStagger0DisconnectLLT, kStageTask, false, 1,
                             kRedraw),
      familyrows::Run<Stage>("doMotionStagger0StartSCan", doMotionStagger0StartSCan, kStageTask, false, 2, kRedraw),
      familyrows::Run<Stage>("doMotionStagger0Move(0)", [] { return doMotionStagger0Move(0); }, kStageTask, false, 3,
                             kRedraw, axis(0)),
      familyrows::Run<Stage>("doMotionStagger0Move(2)", [] { return doMotionStagger0Move(2); }, kStageTask, false, 3,
                             kRedraw, axis(2)),
      familyrows::Run<Stage>("doMotionStagger0Jog(1, true)", [] { return doMotionStagger0Jog(1, true); }, kStageTask,
                             false, 4, kRedraw, axis(1)),
      familyrows::Run<Stage>("doMotionStagger0Jog(2, false)", [] { return doMotionStagger0Jog(2, false); }, kStageTask,
                             false, 5, kRedraw, axis(2)),
      familyrows::Run<Stage>("doMotionStagger0Stop", doMotionStagger0Stop, kStageTask, false, 6, kRedraw),
  };
  for (const auto& row : rows)
    CheckCommandRow<Stage>(row, SeedStage);
}

// The samplings and the stage actions answer the request's own result:
// false when the task refused, true for any other answer than 0, and in
// either case one request made and a new record freed.
class StageRequestAnswerTest : public StubKernelTest {
protected:
  void SetUp() override
  {
    StubKernelTest::SetUp();
    SeedSensor(sensorDefaults_);
    SeedStage(stageDefaults_);
    // The stub gets plain pointers to members of the fixture, so the defaults live as long as the
    // test that uses them and must not be deleted by a command.
    stub().defaultRecords[kSensorTask] = &sensorDefaults_;
    stub().defaultRecords[kStageTask] = &stageDefaults_;
    // Makes a fresh, seeded record on the heap for each sampling and passes it on to the caller.
    // It counts into madeLedger_, where the test later looks for the release and the deletion.
    stub().newRecords[kSensorTask] = [this]() -> twTaskData* {
      auto* record = new CountedRecord<Sensor>(madeLedger_);
      SeedSensor(*record);
      return record;
    };
  }

  // Declared before the records, because members are built in this order and destroyed in reverse:
  // the ledgers exist before a record counts into them and outlast it. Two ledgers keep traffic on
  // new records apart from traffic on the defaults.
  RecordLedger madeLedger_, defaultLedger_;
  CountedRecord<Sensor> sensorDefaults_{defaultLedger_};
  CountedRecord<Stage> stageDefaults_{defaultLedger_};
};

TEST_F(StageRequestAnswerTest, EachActionAnswersWhatTheKernelAnsweredItsRequest)
{
  struct Action {
    const char* name;
    std::function<bool()> call;
    int task;
  };
  const std::vector<Action> actions = {
      {"doLumetraPSContinuousTimedSample", doLumetraPSContinuousTimedSample, kSensorTask},
      {"doLumetraPSContinuousStartSample", doLumetraPSContinuousStartSample, kSensorTask},
      {"doLumetraPSPollStartSample", doLumetraPSPollStartSample, kSensorTask},
      {"doLumetraPSPollTimedSample", doLumetraPSPollTimedSample, kSensorTask},
      {"doLumetraPSOneShotSample", doLumetraPSOneShotSample, kSensorTask},
      {"doMotionStagger0ConnectLLT", doMotionStagger0ConnectLLT, kStageTask},
      {"doMotionStagger0DisconnectLLT", doMotionStagger0DisconnectLLT, kStageTask},
      {"doMotionStagger0StartSCan", doMotionStagger0StartSCan, kStageTask},
      {"doMotionStagger0Move", [] { return doMotionStagger0Move(1); }, kStageTask},
      {"doMotionStagger0Jog", [] { return doMotionStagger0Jog(0, true); }, kStageTask},
      {"doMotionStagger0Stop", doMotionStagger0Stop, kStageTask},
  };
  // The answers 2 and -1 separate "not 0" from stricter readings: a command testing for exactly 1
  // would fail on 2, and one testing for a positive answer would fail on -1.
  const struct {
    int answer;
    bool expected;
  } answers[] = {{0, false}, {1, true}, {2, true}, {-1, true}};

  for (const Action& action : actions)
    for (const auto& [answer, expected] : answers) {
      SCOPED_TRACE(std::string(action.name) + " answered " + std::to_string(answer));
      // Calls and ledger start empty in every round, so the counts below belong to one command and
      // one answer. Without this the second round would already find two requests.
      stub().calls.clear();
      madeLedger_ = {};
      stub().requestAnswer = answer;
      EXPECT_EQ(action.call(), expected);
      const auto requests = stub().CallsOf("OnTaskRequest");
      // An ASSERT, since the next lines read requests[0], which does not exist if the command
      // asked for nothing.
      ASSERT_EQ(requests.size(), 1u) << "asked once, whatever the answer";
      EXPECT_EQ(requests[0].id, action.task);
      EXPECT_EQ(requests[0].value, 1) << "with redraw";
      // Only the samplings make a record; the stage actions work on the default one and have
      // nothing to free.
      if (action.task == kSensorTask) {
        EXPECT_EQ(madeLedger_.releases, 1);
        EXPECT_EQ(madeLedger_.deletes, 1) << "the new record is freed on a refusal too";
      }
    }
  // The default ledger is not cleared between rounds, so this covers all 44 combinations of eleven
  // actions and four answers: none of them took or gave back a reference on a default record.
  EXPECT_EQ(defaultLedger_.addRefs + defaultLedger_.releases + defaultLedger_.deletes, 0);
}

// A refused stage action still leaves its operation and axis in the
// default record, as every run on a default record does.
TEST_F(StageRequestAnswerTest, ARefusedJogLeavesItsOperationAndAxisInTheDefaultRecord)
{
  stub().requestAnswer = 0;
  EXPECT_FALSE(doMotionStagger0Jog(2, false));
  // Operation and axis are written before the request is made and are not rolled back: direction
  // false selects 5, and axis 2 has replaced the seeded 77.
  EXPECT_EQ(stageDefaults_.opCode, 5);
  EXPECT_EQ(stageDefaults_.axis, 2);
}

// An axis the stage does not have would write past the per-axis arrays
// into the fields after them, or drive an axis the task knows nothing of:
// refused before the record is asked for.
class StageAxisTest : public DefaultRecordTest<Stage> {
protected:
  // Hands the base the task and the seeding function, so the record under test holds known,
  // distinct values before a command is tried.
  StageAxisTest() : DefaultRecordTest(kStageTask, SeedStage) {}
};

TEST_F(StageAxisTest, AnAxisOutsideZeroToTwoIsRefusedAndChangesNothing)
{
  struct Command {
    const char* name;
    std::function<bool(int axis)> call;
  };
  // The setters pass 9.0, a value SeedStage gives to no field, so a write that slipped through
  // would alter the record's bytes wherever in it the write landed.
  const std::vector<Command> commands = {
      {"doSetMotionStagger0VEL", [](int a) { return doSetMotionStagger0VEL(a, 9.0f); }},
      {"doSetMotionStagger0ACC", [](int a) { return doSetMotionStagger0ACC(a, 9.0f); }},
      {"doSetMotionStagger0MoveAmt", [](int a) { return doSetMotionStagger0MoveAmt(a, 9.0f); }},
      {"doSetMotionStagger0JogAmt", [](int a) { return doSetMotionStagger0JogAmt(a, 9.0f); }},
      {"doMotionStagger0Move", [](int a) { return doMotionStagger0Move(a); }},
      {"doMotionStagger0Jog(true)", [](int a) { return doMotionStagger0Jog(a, true); }},
      {"doMotionStagger0Jog(false)", [](int a) { return doMotionStagger0Jog(a, false); }},
  };
  // Taken once, ahead of all the calls, so each comparison is against the seeded state and not
  // against what the previous command left behind.
  const std::vector<uint8_t> before = Bytes();
  // -1 and 3 lie just outside the valid range on either side. The int limits catch a check that
  // tests one side only, or that does arithmetic on the axis first and overflows.
  for (const Command& command : commands)
    for (const int axis : {-1, 3, 4, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
      SCOPED_TRACE(std::string(command.name) + " axis " + std::to_string(axis));
      EXPECT_FALSE(command.call(axis));
      // The comparison covers the operation code and the stored axis too. A move or jog with a bad
      // axis therefore leaves no trace, unlike one the kernel refuses, which has already written
      // both.
      EXPECT_TRUE(SameBytes(Bytes(), before));
    }
  // Checked after the loop because calls pile up over all 35 attempts; a single lookup of the
  // default record by one of them would show here.
  EXPECT_TRUE(stub().calls.empty()) << "nothing asked of the kernel";
  EXPECT_EQ(ledger_.addRefs + ledger_.releases + ledger_.deletes, 0);
}

}  // namespace

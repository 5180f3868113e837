// The stereo matching commands on the stand-in kernel.  The expected table
// is written from the command descriptions: task, record class, new or
// default record, operation code, fields, flag.  The table runs over a
// record whose switches are all off and over one whose switches are all
// on, so that a switch a command sets shows whichever way it goes.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataStereoMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

using familyrows::Field;
using familyrows::Fields;
using familyrows::kKeep;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;
using Stereo = twTaskDataStereoMatch;
// Both the row helpers and the StereoRecordTest fixture pass this id, so the table and the
// separate cases are tied to the same task.
constexpr int kStereoTask = 0x9008;
// The seeded image set. The reader's row expects exactly this number back, which shows that the
// answer comes from the record; the setter's row writes 12, so the two cannot be mistaken for each
// other.
constexpr int32_t kImageSet = 37;

// Gives the numeric fields below values that differ from one another and from what the rows write.
// A command that writes the wrong field, or none, therefore leaves a visible difference. Keep this
// when adding a field or a row: the seeded floats are negative halves, the integers are 37, 41 and
// 51 to 67.
void Seed(Stereo& r, bool on)
{
  SeedHeader(r);
  r.step = 41;
  r.imageSet = kImageSet;
  r.previewScale = -1.5f, r.previewRotation = -2.5f;
  // The text arrays are filled to their last unit with a non-zero character and no terminator, so
  // a terminator written by a command differs from what was there. The two cameras get different
  // letters, which tells a write to the wrong one apart.
  std::fill(std::begin(r.calibration), std::end(r.calibration), u'#');
  std::fill(std::begin(r.workingFolder), std::end(r.workingFolder), u'$');
  std::fill(std::begin(r.leftCamera), std::end(r.leftCamera), u'L');
  std::fill(std::begin(r.rightCamera), std::end(r.rightCamera), u'R');
  // A bool has no third value to serve as a neutral seed, so all thirteen switches take the same
  // state and the caller picks it. A row must then pass the opposite state, or a command that does
  // nothing would look right.
  r.dumpRectifiedImage = r.dumpCoarseImage = r.fineMatch = r.dumpFineImage = on;
  r.subMatch = r.dumpSubMatchImage = r.checkHue = r.deleteBadFace = r.removeFloater = on;
  r.fillSmallHole = r.fillHoleEdge = r.smoothHole = r.smoothMesh = on;
  r.coarseDSRate = 51, r.coarseWinX = 52, r.coarseWinY = 53;
  r.fineDSRate = 54, r.fineWinX = 55, r.fineWinY = 56;
  r.fineRedThreshold = 57, r.fineGreenThreshold = 58, r.fineBlueThreshold = 59;
  r.subMatchThreshold = -3.5f, r.subMatchRange = 60, r.subWinX = 61, r.subWinY = 62;
  r.minHue = -4.5f, r.maxHue = -5.5f, r.zNear = -6.5f, r.zFar = -7.5f;
  r.badFaceViewingAngle = -8.5f, r.badFaceAspectRatio = -9.5f, r.badFaceSharpestAngle = -10.5f;
  r.smallHoleSize = 63, r.holeEdgeAngle = -11.5f, r.smoothHoleLoop = 64, r.smoothHoleInfluence = -12.5f;
  // The three levels differ, so a value written to the wrong level shows: setting level 1 to 101
  // must leave 65 and 67 on either side.
  r.smoothLoop[0] = 65, r.smoothLoop[1] = 66, r.smoothLoop[2] = 67;
  r.smoothForce[0] = -13.5f, r.smoothForce[1] = -14.5f, r.smoothForce[2] = -15.5f;
  r.meshRotation = -16.5f;
}
// The checks take a seed as a function of the record alone, so these two wrappers fix the switch
// state.
void SeedOff(Stereo& r) { Seed(r, false); }
void SeedOn(Stereo& r) { Seed(r, true); }

// T is deduced from the member and from the value, and both must agree exactly: a float field
// needs 0.5f, since 0.5 is a double and would not compile. The Cox algorithm row names T itself
// because opCode belongs to the base twTaskData; deduction would fail on a base member pointer,
// while with T given it converts to a Stereo one.
template <class T>
Fields<Stereo> Set(T Stereo::*member, T value)
{
  return Field<Stereo>(member, value);
}
// The run commands state their operation in the record's step field, apart from the header's
// opCode that the Cox row uses for the algorithm. The seed is 41 and the rows expect 0 to 11, so
// even a step of 0 has to be written to match.
Fields<Stereo> Step(int32_t step) { return Set(&Stereo::step, step); }

// Takes a std::function so that a plain command and a lambda capturing the switch state both fit.
// The fields in kept are the expected changes; the image set reader passes {} because reading must
// change none.
CommandRow<Stereo> Keep(const char* name, std::function<bool()> call, Fields<Stereo> kept)
{
  return Option<Stereo>(name, std::move(call), kStereoTask, std::move(kept));
}
// A run that is expected on a new record, hence the true. The redraw flag is a parameter because
// the download and clear commands expect no redraw, while the other commands listed this way
// expect one.
CommandRow<Stereo> NewRun(const char* name, bool (*call)(), int flag, int32_t step)
{
  return familyrows::Run<Stereo>(name, call, kStereoTask, true, kKeep, flag, Step(step));
}
// The counterpart for runs on the default record, hence the false. The four image set moves are
// the rows that use it, and they all expect a redraw, so the flag is fixed here.
CommandRow<Stereo> DefaultRun(const char* name, bool (*call)(), int32_t step)
{
  return familyrows::Run<Stereo>(name, call, kStereoTask, false, kKeep, kRedraw, Step(step));
}
// The lambda copies the pointer, not the characters, and builds the string only when the row is
// checked. The text must live that long, as the string literals in the table do. The array length
// is part of the parameter type, so only fields of kPathUnits fit.
Fields<Stereo> Text(char16_t (Stereo::*field)[Stereo::kPathUnits], const char16_t* text)
{
  return [=](RecordImage<Stereo>& e) { e.SetText(field, std::u16string(text)); };
}
// Same as Text for the shorter camera arrays, whose length makes them a different type.
Fields<Stereo> Camera(char16_t (Stereo::*field)[Stereo::kCameraUnits], const char16_t* text)
{
  return [=](RecordImage<Stereo>& e) { e.SetText(field, std::u16string(text)); };
}
// Expects a change in a single element of the array, so the other levels must still hold their
// seeds. The type of the member pointer chooses between this overload and the float one.
Fields<Stereo> Level(int32_t (Stereo::*loops)[Stereo::kSmoothLevels], size_t level, int32_t value)
{
  return [=](RecordImage<Stereo>& e) { e.SetElement(loops, level, value); };
}
Fields<Stereo> Level(float (Stereo::*force)[Stereo::kSmoothLevels], size_t level, float value)
{
  return [=](RecordImage<Stereo>& e) { e.SetElement(force, level, value); };
}

// Builds the table with on as the argument of the switch commands. The caller must pair it with
// the opposite seed. The lambdas copy on, since they are called after this function has returned.
std::vector<CommandRow<Stereo>> Rows(bool on)
{
  // Commands that return bool are called directly; the image set reader returns an index, so its
  // row turns the comparison with kImageSet into the bool a row needs. Texts go in as wide strings
  // and are expected as UTF-16, with é in the working folder to take the conversion beyond ASCII.
  std::vector<CommandRow<Stereo>> rows = {
      // Set-up and image sets
      Keep("doStereoMatchImageSetCalibration", [] { return doStereoMatchImageSetCalibration(L"/cal/brenna.cal"); },
           Text(&Stereo::calibration, u"/cal/brenna.cal")),
      Keep("doStereoMatchImageSetWorkingFolder", [] { return doStereoMatchImageSetWorkingFolder(L"/work/é"); },
           Text(&Stereo::workingFolder, u"/work/é")),
      Keep("doStereoMatchImageSetLeftCamera", [] { return doStereoMatchImageSetLeftCamera(L"CamL"); },
           Camera(&Stereo::leftCamera, u"CamL")),
      Keep("doStereoMatchImageSetRightrCamera", [] { return doStereoMatchImageSetRightrCamera(L"CamR"); },
           Camera(&Stereo::rightCamera, u"CamR")),
      Keep("doStereoMatchImageSetImageSet", [] { return doStereoMatchImageSetImageSet(12); },
           Set(&Stereo::imageSet, int32_t{12})),
      Keep("doStereoMatchImageDetImageSet", [] { return doStereoMatchImageDetImageSet() == kImageSet; }, {}),
      Keep("doStereoMatchImagePreviewScale", [] { return doStereoMatchImagePreviewScale(0.5f); },
           Set(&Stereo::previewScale, 0.5f)),
      Keep("doStereoMatchImagePreviewRotate", [] { return doStereoMatchImagePreviewRotate(90.0f); },
           Set(&Stereo::previewRotation, 90.0f)),
      Keep("doStereoMatchImageSetZNear", [] { return doStereoMatchImageSetZNear(100.0f); }, Set(&Stereo::zNear, 100.0f)),
      Keep("doStereoMatchImageSetZFar", [] { return doStereoMatchImageSetZFar(900.0f); }, Set(&Stereo::zFar, 900.0f)),
      Keep("doStereoMatchImageDumpRectifiedImage", [=] { return doStereoMatchImageDumpRectifiedImage(on); },
           Set(&Stereo::dumpRectifiedImage, on)),
      NewRun("doDownloadImageBrenna", doDownloadImageBrenna, kNoRedraw, 0),
      NewRun("doClearImageBrenna", doClearImageBrenna, kNoRedraw, 1),
      DefaultRun("doGotoFirstImageSet", doGotoFirstImageSet, 4),
      DefaultRun("doGotoNextImageSet", doGotoNextImageSet, 5),
      DefaultRun("doGotoPrevImageSet", doGotoPrevImageSet, 6),
      DefaultRun("doGotoLastImageSet", doGotoLastImageSet, 7),
      NewRun("doUndistortImages", doUndistortImages, kRedraw, 9),
      NewRun("doRectifyImages", doRectifyImages, kRedraw, 10),
      NewRun("doStereoMatchImage", doStereoMatchImage, kRedraw, 11),
      NewRun("doTestStereoMatchImage", doTestStereoMatchImage, kRedraw, 8),
      NewRun("doTest1", doTest1, kRedraw, 2),
      NewRun("doTest2", doTest2, kRedraw, 3),

      // Cox matcher: the algorithm is the header's operation code.
      Keep("doStereoMatchImageAlgorithmCox", doStereoMatchImageAlgorithmCox, Set<int32_t>(&twTaskData::opCode, 0)),
      Keep("doStereoMatchImageCoxCoarseDSRate", [] { return doStereoMatchImageCoxCoarseDSRate(4); },
           Set(&Stereo::coarseDSRate, int32_t{4})),
      Keep("doStereoMatchImageCoxCoarseWinX", [] { return doStereoMatchImageCoxCoarseWinX(5); },
           Set(&Stereo::coarseWinX, int32_t{5})),
      Keep("doStereoMatchImageCoxCoarseWinY", [] { return doStereoMatchImageCoxCoarseWinY(6); },
           Set(&Stereo::coarseWinY, int32_t{6})),
      Keep("doStereoMatchImageCoxDumpCoarseImage", [=] { return doStereoMatchImageCoxDumpCoarseImage(on); },
           Set(&Stereo::dumpCoarseImage, on)),
      Keep("doStereoMatchImageCoxFineMatch", [=] { return doStereoMatchImageCoxFineMatch(on); },
           Set(&Stereo::fineMatch, on)),
      Keep("doStereoMatchImageCoxFineDSRate", [] { return doStereoMatchImageCoxFineDSRate(2); },
           Set(&Stereo::fineDSRate, int32_t{2})),
      Keep("doStereoMatchImageCoxFineWinX", [] { return doStereoMatchImageCoxFineWinX(7); },
           Set(&Stereo::fineWinX, int32_t{7})),
      Keep("doStereoMatchImageCoxFineWinY", [] { return doStereoMatchImageCoxFineWinY(8); },
           Set(&Stereo::fineWinY, int32_t{8})),
      Keep("doStereoMatchImageCoxFineRedThreasold", [] { return doStereoMatchImageCoxFineRedThreasold(200); },
           Set(&Stereo::fineRedThreshold, int32_t{200})),
      Keep("doStereoMatchImageCoxFineGreenThreashold", [] { return doStereoMatchImageCoxFineGreenThreashold(201); },
           Set(&Stereo::fineGreenThreshold, int32_t{201})),
      Keep("doStereoMatchImageCoxFineBlueThreshold", [] { return doStereoMatchImageCoxFineBlueThreshold(202); },
           Set(&Stereo::fineBlueThreshold, int32_t{202})),
      Keep("doStereoMatchImageCoxDumpFineImage", [=] { return doStereoMatchImageCoxDumpFineImage(on); },
           Set(&Stereo::dumpFineImage, on)),
      Keep("doStereoMatchImageCoxSubMatch", [=] { return doStereoMatchImageCoxSubMatch(on); },
           Set(&Stereo::subMatch, on)),
      Keep("doStereoMatchImageCoxSubMatchThreshold", [] { return doStereoMatchImageCoxSubMatchThreshold(0.25f); },
           Set(&Stereo::subMatchThreshold, 0.25f)),
      Keep("doStereoMatchImageCoxSubMatchRange", [] { return doStereoMatchImageCoxSubMatchRange(3); },
           Set(&Stereo::subMatchRange, int32_t{3})),
      Keep("doStereoMatchImageCoxSubWinX", [] { return doStereoMatchImageCoxSubWinX(9); },
           Set(&Stereo::subWinX, int32_t{9})),
      Keep("doStereoMatchImageCoxSubWinY", [] { return doStereoMatchImageCoxSubWinY(10); },
           Set(&Stereo::subWinY, int32_t{10})),
      Keep("doStereoMatchImageCoxDumpSubMatchImage", [=] { return doStereoMatchImageCoxDumpSubMatchImage(on); },
           Set(&Stereo::dumpSubMatchImage, on)),
      Keep("doStereoMatchCheckHue", [=] { return doStereoMatchCheckHue(on); }, Set(&Stereo::checkHue, on)),
      Keep("doStereoMatchMinHue", [] { return doStereoMatchMinHue(20.0f); }, Set(&Stereo::minHue, 20.0f)),
      Keep("doStereoMatchMaxHue", [] { return doStereoMatchMaxHue(340.0f); }, Set(&Stereo::maxHue, 340.0f)),

      // Mesh clean-up
      Keep("doStereoMatchDeleteBadFace", [=] { return doStereoMatchDeleteBadFace(on); },
           Set(&Stereo::deleteBadFace, on)),
      Keep("doStereoMatchBadFaceViewingAngle", [] { return doStereoMatchBadFaceViewingAngle(75.0f); },
           Set(&Stereo::badFaceViewingAngle, 75.0f)),
      Keep("doStereoMatchBadFaceAspectRatio", [] { return doStereoMatchBadFaceAspectRatio(4.0f); },
           Set(&Stereo::badFaceAspectRatio, 4.0f)),
      Keep("doStereoMatchBadFaceSharpestAngle", [] { return doStereoMatchBadFaceSharpestAngle(5.0f); },
           Set(&Stereo::badFaceSharpestAngle, 5.0f)),
      Keep("doStereoMatchRemoveFloater", [=] { return doStereoMatchRemoveFloater(on); },
           Set(&Stereo::removeFloater, on)),
      Keep("doStereoMatchFillSmallHole", [=] { return doStereoMatchFillSmallHole(on); },
           Set(&Stereo::fillSmallHole, on)),
      Keep("doStereoMatchFilleSmallHoleSize", [] { return doStereoMatchFilleSmallHoleSize(12); },
           Set(&Stereo::smallHoleSize, int32_t{12})),
      Keep("doStereoMatchFillHoleEdge", [=] { return doStereoMatchFillHoleEdge(on); }, Set(&Stereo::fillHoleEdge, on)),
      Keep("doStereoMatchFillHoleEdgeAngle", [] { return doStereoMatchFillHoleEdgeAngle(30.0f); },
           Set(&Stereo::holeEdgeAngle, 30.0f)),
      Keep("doStereoMatchSmoothHole", [=] { return doStereoMatchSmoothHole(on); }, Set(&Stereo::smoothHole, on)),
      Keep("doStereoMatchSmoothHoleLoop", [] { return doStereoMatchSmoothHoleLoop(6); },
           Set(&Stereo::smoothHoleLoop, int32_t{6})),
      Keep("doStereoMatchSmoothHoleInfluence", [] { return doStereoMatchSmoothHoleInfluence(0.75f); },
           Set(&Stereo::smoothHoleInfluence, 0.75f)),
      Keep("doStereoMatchSmoothMesh", [=] { return doStereoMatchSmoothMesh(on); }, Set(&Stereo::smoothMesh, on)),
      Keep("doStereoMatchMeshRotation", [] { return doStereoMatchMeshRotation(-90.0f); },
           Set(&Stereo::meshRotation, -90.0f)),
  };
  // One level at a time; the other two stay.
  for (int level = 0; level < Stereo::kSmoothLevels; ++level) {
    const auto at = static_cast<size_t>(level);
    // The lambda must capture by value: level moves on and is gone by the time the row runs. The
    // expected loops are 100, 101 and 102, so a value cannot match at the wrong level.
    rows.push_back(Keep("doStereoMatchSmoothLoop", [=] { return doStereoMatchSmoothLoop(level, 100 + level); },
                        Level(&Stereo::smoothLoop, at, 100 + level)));
    // The forces are 0.5, 1.5 and 2.5, which a float holds exactly, so an exact comparison is
    // sound.
    rows.push_back(Keep("doStereoMatchSmoothForce", [=] { return doStereoMatchSmoothForce(level, 0.5f + level); },
                        Level(&Stereo::smoothForce, at, 0.5f + level)));
  }
  return rows;
}

TEST(StereoCommandsTest, EveryCommand)
{
  // The switch commands pass true onto a record seeded with false, so each must flip its own
  // switch and leave the other twelve off.
  for (const auto& row : Rows(true))
    CheckCommandRow<Stereo>(row, SeedOff);
  // The reverse pass shows that false is really stored, which a command that sets its switch
  // regardless of the argument would fail.
  for (const auto& row : Rows(false))
    CheckCommandRow<Stereo>(row, SeedOn);
}

// ---------------------------------------------------------------------------
// Cases a row cannot state

class StereoRecordTest : public DefaultRecordTest<Stereo> {
protected:
  // One seed is enough here because none of these cases touches a switch.
  StereoRecordTest() : DefaultRecordTest(kStereoTask, SeedOff) {}
};

TEST_F(StereoRecordTest, TheImageSetSetIsTheImageSetRead)
{
  // None of these equals the seeded 37, so a setter that does nothing is caught. The -1 shows that
  // the index is stored as given, with no range check.
  for (const int index : {0, 5, -1}) {
    ASSERT_TRUE(doStereoMatchImageSetImageSet(index));
    EXPECT_EQ(doStereoMatchImageDetImageSet(), index);
  }
  // Setting and reading the image set work on the record alone and must not ask the kernel to run
  // the task.
  EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
}

// A smoothing level other than 0, 1 and 2 is refused: false, nothing
// changed, with or without the task.
TEST_F(StereoRecordTest, ASmoothingLevelOutsideTheThreeIsRefused)
{
  // The copy covers the whole record, because a write at level 3 or -1 would land beside the
  // array, in a neighbouring field, and not in the array itself.
  const std::vector<uint8_t> before = Bytes();
  // 3 and -1 are the first values outside each end. INT32_MIN is the lowest int, where a check
  // that negates or subtracts would overflow.
  for (const int level : {3, -1, 1000, INT32_MIN}) {
    SCOPED_TRACE(level);
    EXPECT_FALSE(doStereoMatchSmoothLoop(level, 9));
    EXPECT_FALSE(doStereoMatchSmoothForce(level, 9.0f));
  }
  EXPECT_TRUE(SameBytes(Bytes(), before));
  EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
}

// Texts fit when their UTF-16 length is below the array: a camera name of
// 7 units, a path of 1023; a character outside the basic plane takes two.
// A longer text, or none, is refused whole, not cut.
TEST_F(StereoRecordTest, ATextFitsWhenItsUtf16LengthIsBelowTheArray)
{
  // The command and its field are paired by hand, and the two cameras share one array type, so a
  // swapped pair would still compile. With the camera limit of 7 units, five plain letters and one
  // character outside the basic plane make 7 and fit; six letters and that character make 8 and
  // are refused.
  CheckTextRule("left camera", doStereoMatchImageSetLeftCamera, defaults_.leftCamera);
  CheckTextRule("right camera", doStereoMatchImageSetRightrCamera, defaults_.rightCamera);
  CheckTextRule("calibration", doStereoMatchImageSetCalibration, defaults_.calibration);
  CheckTextRule("working folder", doStereoMatchImageSetWorkingFolder, defaults_.workingFolder);}

TEST_F(StereoRecordTest, WithoutTheTaskOrWithAnotherRecordTheHandWrittenCommandsAnswerFalse)
{
  // The same expectations are handed over as one lambda, so they hold unchanged in each situation
  // the helper sets up.
  CheckRefusedWithoutItsRecord([] {
    EXPECT_FALSE(doStereoMatchImageSetCalibration(L"/cal"));
    EXPECT_FALSE(doStereoMatchImageSetWorkingFolder(L"/work"));
    EXPECT_FALSE(doStereoMatchImageSetLeftCamera(L"L"));
    EXPECT_FALSE(doStereoMatchImageSetRightrCamera(L"R"));
    // The reader has no separate way to report failure, so 0 stands for it. A caller cannot tell
    // this from a stored image set 0, which the read-back test above shows to be a normal value.
    EXPECT_EQ(doStereoMatchImageDetImageSet(), 0);
    // Levels 0 and 2 are valid, so their refusal can only come from the record; 3 is wrong on both
    // counts and must give the same answer.
    for (const int level : {0, 2, 3}) {
      EXPECT_FALSE(doStereoMatchSmoothLoop(level, 1));
      EXPECT_FALSE(doStereoMatchSmoothForce(level, 1.0f));
    }
  });
}

}  // namespace

// The image commands on the stand-in kernel.  The expected table is written
// from the command descriptions: the dithering method in the default record
// of 0x9000, the colour image operations of 0x9004, and the screen capture
// that answers the image id its task leaves in the record.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataDitherImage.h"
#include "twTaskDataEditRGBImage.h"

#include <gtest/gtest.h>

namespace {

using familyrows::Field;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;

using Dither = twTaskDataDitherImage;
using Edit = twTaskDataEditRGBImage;

constexpr int kDitherTask = 0x9000, kEditTask = 0x9004;
void SeedDither(Dither& r)
{
  SeedHeader(r);
  r.imageId = 61;
  r.threshold = 0.625f;
}

constexpr int32_t kSeedImage = 71;

void SeedEdit(Edit& r)
{
  SeedHeader(r);
  r.imageId = kSeedImage;
  r.secondImageId = 72;
  r.resultImageId = 73;
  r.radius = 74;
  r.hueHigh = 75.5f;
  r.hueLow = 76.5f;
  r.passes = 77;
}

CommandRow<Dither> DitherMethod(const char* name, bool (*call)(), int method)
{
  // An option that is an operation code: stored, nothing runs.
  return Option<Dither>(name, call, kDitherTask, Field<Dither>(&twTaskData::opCode, int32_t{method}));
}

TEST(ImageCommandsTest, DitheringSettersStoreTheMethodAndRunNothing)
{
  const std::vector<CommandRow<Dither>> rows = {
      DitherMethod("doSetDitherFloydSteinberg", doSetDitherFloydSteinberg, 0),
      DitherMethod("doSetStucki", doSetStucki, 1),
      DitherMethod("doSetJarvis", doSetJarvis, 2),
      DitherMethod("doSetVictorOstromoukhov", doSetVictorOstromoukhov, 3),
      DitherMethod("doSetBayerOrdered2x2", doSetBayerOrdered2x2, 4),
      DitherMethod("doSetBayerOrdered3x3", doSetBayerOrdered3x3, 5),
      DitherMethod("doSetBayerOrdered4x4", doSetBayerOrdered4x4, 6),
      DitherMethod("doSetBayerOrdered", doSetBayerOrdered, 7),
  };
  for (const auto& row : rows)
    CheckCommandRow<Dither>(row, SeedDither);
}

// What the capture answered, for the row's after-check.
int g_captured = -1;

TEST(ImageCommandsTest, ColourImageCommandsFillTheirRecordRequestTheirTaskAndFreeWhatTheyMade)
{
  const std::vector<CommandRow<Edit>> rows = {
      {"doConvertHutToSineGrey", [] { return doConvertHutToSineGrey(); }, kEditTask, true, {{3, kRedraw, {}}}, {}, {}},
      {"doCombineRGBImage", [] { return doCombineRGBImage(); }, kEditTask, true, {{12, kRedraw, {}}}, {}, {}},
      {"doCreatePatternImage", [] { return doCreatePatternImage(); }, kEditTask, true, {{13, kRedraw, {}}}, {}, {}},
      // The capture runs on the default record without redraw and answers
      // the record's image id: here the one it already held, since the
      // stand-in runs nothing; 0 when the record is missing.
      {"doCaptureScreenImage",
       [] {
         g_captured = doCaptureScreenImage();
         return g_captured != 0;
       },
       kEditTask, false, {{0, kNoRedraw, {}}}, {},
       [](bool found) { EXPECT_EQ(g_captured, found ? kSeedImage : 0); }},
  };
  for (const auto& row : rows)
    CheckCommandRow<Edit>(row, SeedEdit);
}

class ScreenCaptureTest : public DefaultRecordTest<Edit> {
protected:
  ScreenCaptureTest() : DefaultRecordTest(kEditTask, SeedEdit) {}
};

// The id is read after the request, as the task left it.
TEST_F(ScreenCaptureTest, TheCaptureAnswersTheIdTheTaskLeftInTheRecord)
{
  stub().onRequest = [](int, twTaskData* record, int) { static_cast<Edit*>(record)->imageId = 4711; };
  EXPECT_EQ(doCaptureScreenImage(), 4711);
  EXPECT_EQ(defaults_.imageId, 4711) << "a following read of the record gives the same id";
  EXPECT_EQ(stub().CallsOf("OnTaskRequest").size(), 1u);
  EXPECT_TRUE(stub().CallsOf("CreateTaskData").empty());
}

}  // namespace

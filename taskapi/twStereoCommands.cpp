// The stereo matching commands that a table row cannot state: the four
// texts, which may be refused; the image-set query; and the two smoothing
// settings that pick one of the three levels by an argument.  The rest of
// the family is in the command table.

#include "twTaskApi.h"
#include "twTaskDataStereoMatch.h"
#include "twTaskFrame.h"

#include <span>

namespace {

using Stereo = twTaskDataStereoMatch;
constexpr int kStereoTask = twTaskDataStereoMatch::kTaskId;

using StereoTextField = std::span<char16_t> (*)(Stereo&);

// A text that does not fit its array with its terminating zero (a camera
// name of 8 units or more, a path of 1024 or more), or no text at all, is
// refused and the stored one stays: a cut camera name would name another
// camera.
bool SetStereoText(StereoTextField field, const wchar_t* text)
{
  return twTaskFrame::Guard(false, [&] {
    const twTaskRecord<Stereo> record = twTaskRecord<Stereo>::Default(kStereoTask);
    if (!record)
      return false;
    const std::span<char16_t> units = field(*record);
    return twTaskFrame::CopyText(units.data(), units.size(), text);
  });
}

// A level outside the three is refused before anything is looked up:
// false, and no record changes.
template <class Set>
bool SetSmoothLevel(int level, Set&& set)
{
  if (level < 0 || level >= Stereo::kSmoothLevels)
    return false;
  return twTaskFrame::Guard(false, [&] {
    return twTaskFrame::Run<Stereo>(kStereoTask, twTaskFrame::Source::kDefault, twTaskFrame::kNoOp,
                                    twTaskFrame::kNoRequest, [&](Stereo& r) { set(r, level); });
  });
}

}  // namespace

TW_TASKAPI bool doStereoMatchImageSetCalibration(const wchar_t* calibration)
{
  return SetStereoText([](Stereo& r) { return std::span<char16_t>(r.calibration); }, calibration);
}

TW_TASKAPI bool doStereoMatchImageSetWorkingFolder(const wchar_t* folder)
{
  return SetStereoText([](Stereo& r) { return std::span<char16_t>(r.workingFolder); }, folder);
}

TW_TASKAPI bool doStereoMatchImageSetLeftCamera(const wchar_t* name)
{
  return SetStereoText([](Stereo& r) { return std::span<char16_t>(r.leftCamera); }, name);
}

TW_TASKAPI bool doStereoMatchImageSetRightrCamera(const wchar_t* name)
{
  return SetStereoText([](Stereo& r) { return std::span<char16_t>(r.rightCamera); }, name);
}

TW_TASKAPI int doStereoMatchImageDetImageSet(void)
{
  return twTaskFrame::Guard(0, [] {
    return twTaskFrame::Query<int, Stereo>(
        kStereoTask, twTaskFrame::Source::kDefault, twTaskFrame::kNoOp, twTaskFrame::kNoRequest, [](Stereo&) {},
        [](const Stereo& r) { return r.imageSet; });
  });
}

TW_TASKAPI bool doStereoMatchSmoothLoop(int level, int loops)
{
  return SetSmoothLevel(level, [&](Stereo& r, int at) { r.smoothLoop[at] = loops; });
}

TW_TASKAPI bool doStereoMatchSmoothForce(int level, float force)
{
  return SetSmoothLevel(level, [&](Stereo& r, int at) { r.smoothForce[at] = force; });
}

#pragma once
// The colour image task (0x9004): screen capture (0 front, 1 back), hue
// image (2), HSV split of the selected images (3), hue masks on black (4)
// and green (6) backgrounds, mask edit (5), hole filling (11), combining
// the manager's images (12) and the random colour-block patterns (13).
//
// The files it writes go to output paths held by the task: the combined
// JPEG, the hue, saturation and value TIFFs and the four pattern PNGs.
// Each is a fixed name in the temporary folder until set otherwise, taken
// from that folder when the file is written.
//
// The captures read GL and so run only where the active view's context is
// current: on the kernel's worker thread they fail.  An operation that
// writes into an image refuses one of three channels (no alpha, no words)
// and images of unequal sizes, before anything is changed.

#include "twImageTask.h"

#include <array>
#include <string>

class twTaskEditRGBImage : public twImageTask {
public:
  static constexpr int kTaskId = 0x9004;

  enum OutputPath {
    kCombinedImage,
    kHueImage,
    kSaturationImage,
    kValueImage,
    kPatternA1600,
    kPatternA2400,
    kPatternB1600,
    kPatternB2400,
    kOutputPathCount
  };
  // An empty path goes back to the default name.
  void SetOutputPath(OutputPath which, const std::wstring& path);
  std::wstring GetOutputPath(OutputPath which) const;
  static std::wstring DefaultOutputPath(OutputPath which);

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  bool Capture(int which, int& imageId);
  bool HueImage(int sourceId, int& resultId);
  bool SplitHSV(int& resultId);
  bool HueMask(int sourceId, float hueLow, float hueHigh, bool greenBackground, int radius, int& resultId);
  bool EditMask(int sourceId, int maskId, float hueLow, float hueHigh, int radius);
  bool FillHoles(int imageId, int passes);
  bool Combine(int& resultId);
  bool Patterns(int& resultId);
  // A new 4-channel image of the words, written to the path when one is
  // given; -1 when the image cannot be made.
  int NewImage(int width, int height, bool floatMode);
  bool Write(int imageId, OutputPath which);

  std::array<std::wstring, kOutputPathCount> paths_;
};

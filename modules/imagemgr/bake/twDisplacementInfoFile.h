#pragma once
// The small text files that a bake leaves next to its displacement maps
// (".info"): LF line ends, numbers in the C locale whatever the user's
// locale, line 1 empty, line 2 the text of a setting.

#include "twDisplacementStats.h"

#include <string>

class twApp;

class twDisplacementInfoFile {
public:
  // Wide-string flag whose text is line 2 of every file; while the flag is
  // not set, kDefaultText.  Only its first line is used.
  static constexpr int kTextFlag = 0x5202A;
  static constexpr const char* kDefaultText = "Corvane displacement map statistics";

  // The texts the two writers put in their files (tests compare them).
  static std::string LevelText(const std::string& line2, int level, const twDisplacementStats& stats, float minimum,
                               float maximum, float userClamp, float clampLow, float clampHigh);
  static std::string MeshText(const std::string& line2, const twDisplacementStats& stats, float clamp);
  // Line 2 as the application's setting gives it.
  static std::string SettingText(twApp* app);

  // The writers replace the file at `path` whole or leave it as it was;
  // false when it cannot be written.
  // Per level of a control-mesh bake.  With a user clamp (userClamp not 0)
  // the clamp line names it; otherwise the clamp range's two ends.
  static bool WriteLevel(twApp* app, const std::string& path, int level, const twDisplacementStats& stats,
                         float minimum, float maximum, float userClamp, float clampLow, float clampHigh);
  // Per mesh of a plain-mesh bake; clamp = |mean| + 3 deviations.
  static bool WriteMesh(twApp* app, const std::string& path, const twDisplacementStats& stats, float clamp);
};
